#include "model/customer_summary.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "model/record_text.h"

namespace vantrel {

CustomerSummary CustomerSummary::fromJson(const Json &json)
{
    const JsonReader r(json);
    CustomerSummary s;
    s.customerCount = r.integer("customerCount");
    s.enterCount = r.integer("enterCount");
    s.unenterCount = r.integer("unenterCount");
    s.newUnenterCount = r.integer("newUnenterCount");
    s.consumeCustomerCount = r.integer("consumeCustomerCount");
    s.consumeCount = r.integer("consumeCount");
    s.consumeAmount = r.integer("consumeAmount");
    s.remind = r.list<Customer>("remind");
    s.newCustomerCountYesterday = r.integer("newCustomerCountYesterday");
    return s;
}

template <class Sink> Sink &CustomerSummary::putFields(Sink &sink) const
{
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
    return putFields(text).add("newCustomerCountYesterday", newCustomerCountYesterday).text();
}

} // namespace vantrel
