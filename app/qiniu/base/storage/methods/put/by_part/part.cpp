/*
 * Converts parts to and from JSON. The complete request lists them through toJson, while the
 * resume cache keeps whole lists as text, which is checked item by item when it is read back.
 */
#include "qiniu/base/storage/methods/put/by_part/part.h"

#include "model/json_reader.h"
#include "qiniu/base/storage/error/format_error.h"
#include "qiniu/base/storage/methods/put/by_part/json_fields.h"

namespace vantrel {

using Json = nlohmann::ordered_json;
using json_fields::text;
using json_fields::wrong;

Outcome<Part> Part::fromJson(const Json &json)
{
    Part part;
    if (!json.is_object() || !text(json, "etag", part.etag))
        return wrong<Part>("part without an etag");
    // find is reached only for an object. A number in quotes or with a fraction is refused before
    // the range check.
    const auto number = json.find("partNumber");
    // Part numbers run from 1 to 10000.
    const std::optional<qint64> checked =
        number != json.end() && number->is_number_integer() ? JsonReader::wholeNumberIn(*number, 1, 10000) : std::nullopt;
    if (!checked)
        return wrong<Part>("part without a partNumber");
    // The narrowing to int loses nothing, as the value has passed the range check.
    part.partNumber = int(*checked);
    return Outcome<Part>::success(part);
}

Json Part::toJson() const
{
    return Json{{"etag", etag.toStdString()}, {"partNumber", partNumber}};
}

Outcome<QList<Part>> Part::listFromJsonText(const QString &text)
{
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    // Text that does not parse gives a FormatError; JSON that is something other than a list gives
    // a ProgramError.
    if (json.is_discarded())
        return Outcome<QList<Part>>::failure(FormatError::make(QStringLiteral("cached parts are not JSON")));
    if (!json.is_array())
        return wrong<QList<Part>>("cached parts are not a list");
    QList<Part> parts;
    for (const Json &item : json) {
        Outcome<Part> part = Part::fromJson(item);
        // One bad item fails the whole list, so callers never get a partial one.
        if (!part.ok())
            return Outcome<QList<Part>>::failure(part.error());
        parts.append(part.value());
    }
    return Outcome<QList<Part>>::success(parts);
}

QString Part::listToJsonText(const QList<Part> &parts)
{
    // Starting from array() makes an empty list dump as "[]". A default value would dump as
    // "null", which listFromJsonText refuses.
    Json list = Json::array();
    for (const Part &part : parts)
        list.push_back(part.toJson());
    return QString::fromStdString(list.dump());
}

} // namespace vantrel
