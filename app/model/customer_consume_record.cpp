/*
 * Turns a consumption record to and from JSON; one template lists the fields for both the JSON
 * writer and the text form, so their keys and order stay the same.
 */
#include "model/customer_consume_record.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "model/record_text.h"

namespace vantrel {

void CustomerConsumeRecord::reset()
{
    *this = CustomerConsumeRecord();
    // The assignment leaves the id absent as well, so the 0 has to be set after it.
    id = 0;
}

CustomerConsumeRecord CustomerConsumeRecord::fromJson(const Json &json)
{
    const JsonReader r(json);
    CustomerConsumeRecord c;
    c.id = r.optInteger("id");
    c.title = r.optShortText("title");
    c.consumeWay = r.optInteger("consumeWay");
    c.consumeType = r.optInteger("consumeType");
    c.consumeTypeName = r.optShortText("consumeTypeName");
    // A negative amount fails the whole record, not just this field.
    c.amount = r.optNonNegative("amount");
    // Takes 1700 and "1700" alike, while the plain integer fields above refuse a text.
    c.consumeTime = r.optIntOrText("consumeTime");
    c.updateTime = r.optIntOrText("updateTime");
    return c;
}

template <class Sink> void CustomerConsumeRecord::putFields(Sink &sink) const
{
    sink.add("id", id)
        .add("title", title)
        .add("consumeWay", consumeWay)
        .add("consumeType", consumeType)
        .add("consumeTypeName", consumeTypeName)
        .add("amount", amount)
        .add("consumeTime", consumeTime)
        .add("updateTime", updateTime);
}

Json CustomerConsumeRecord::toJson() const
{
    JsonWriter writer;
    putFields(writer);
    return writer.take();
}

QString CustomerConsumeRecord::toString() const
{
    RecordText text("CustomerConsumeRecord");
    putFields(text);
    return text.text();
}

} // namespace vantrel
