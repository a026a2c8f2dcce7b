/*
 * Reads the customer figures, failing on one that is missing or negative, and gives them as JSON
 * or text through one list of the fields both forms share.
 */
#include "model/customer_summary.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "model/record_text.h"

namespace vantrel {

CustomerSummary CustomerSummary::fromJson(const Json &json)
{
    const JsonReader r(json);
    CustomerSummary s;
    s.customerCount = r.count("customerCount");
    s.enterCount = r.count("enterCount");
    s.unenterCount = r.count("unenterCount");
    s.newUnenterCount = r.count("newUnenterCount");
    s.consumeCustomerCount = r.count("consumeCustomerCount");
    s.consumeCount = r.count("consumeCount");
    // Not read as a count, since an amount in cents may pass the count limit of 2147483647.
    s.consumeAmount = r.nonNegative("consumeAmount");
    s.remind = r.list<Customer>("remind");
    s.newCustomerCountYesterday = r.count("newCustomerCountYesterday");
    return s;
}

template <class Sink> Sink &CustomerSummary::putFields(Sink &sink) const
{
    // Handing the sink back lets toJson take the result at once and toString append one more field
    // first.
    return sink.add("customerCount", customerCount)
        .add("enterCount", enterCount)
        .add("unenterCount", unenterCount)
        .add("newUnenterCount", newUnenterCount)
        .add("consumeCustomerCount", consumeCustomerCount)
        .add("consumeCount", consumeCount)
        .add("consumeAmount", consumeAmount)
        .add("remind", remind);
}

Json CustomerSummary::toJson() const
{
    JsonWriter writer;
    return putFields(writer).take();
}

QString CustomerSummary::toString() const
{
    RecordText text("CustomerSummary");
    // Added here because putFields would put the key into the JSON too.
    return putFields(text).add("newCustomerCountYesterday", newCustomerCountYesterday).text();
}

} // namespace vantrel
