/*
 * Reads and writes one dictionary entry through a shared field list; the id goes out as text and
 * is taken back as either a text or a number.
 */
#include "model/customer_data_dic.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "model/record_text.h"

namespace vantrel {

CustomerDataDic CustomerDataDic::fromJson(const Json &json)
{
    const JsonReader r(json);
    CustomerDataDic d;
    d.id = r.optIntOrText("id");
    d.type = r.optInteger("type");
    d.name = r.optShortText("name");
    d.form = r.optText("form");
    d.sortNo = r.optInteger("sortNo");
    d.isUse = r.optInteger("isUse");
    d.isShow = r.optInteger("isShow");
    d.isDeleted = r.optInteger("isDeleted");
    // Read at full length, unlike the name: a cut would lose the end of an address value.
    d.value = r.optText("value");
    return d;
}

template <class Sink> void CustomerDataDic::putFields(Sink &sink) const
{
    // An id of 12 goes out as "12", which optIntOrText reads back; an absent id stays absent.
    std::optional<QString> idText;
    if (id)
        idText = QString::number(*id);
    sink.add("id", idText)
        .add("type", type)
        .add("name", name)
        .add("form", form)
        .add("sortNo", sortNo)
        .add("isUse", isUse)
        .add("isShow", isShow)
        .add("isDeleted", isDeleted)
        .add("value", value);
}

Json CustomerDataDic::toJson() const
{
    JsonWriter writer;
    putFields(writer);
    return writer.take();
}

QString CustomerDataDic::toString() const
{
    RecordText text("CustomerDataDic");
    putFields(text);
    return text.text();
}

} // namespace vantrel
