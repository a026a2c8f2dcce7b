/*
 * Reads and writes the open step's result. Answer bodies and cached entries both pass through
 * fromJson, so the same checks hold for both.
 */
#include "qiniu/base/storage/methods/put/by_part/init_parts.h"

#include "model/json_reader.h"
#include "qiniu/base/storage/methods/put/by_part/json_fields.h"

namespace vantrel {

using Json = nlohmann::ordered_json;
using json_fields::text;
using json_fields::wrong;

Outcome<InitParts> InitParts::fromJson(const Json &json)
{
    InitParts parts;
    if (!json.is_object() || !text(json, "uploadId", parts.uploadId))
        return wrong<InitParts>("open answer without an uploadId");
    // A fraction or a quoted number fails is_number_integer and never reaches JsonReader.
    const auto expire = json.find("expireAt");
    const std::optional<qint64> checked =
        expire != json.end() && expire->is_number_integer() ? JsonReader::wholeNumber(*expire) : std::nullopt;
    if (!checked)
        return wrong<InitParts>("open answer without an integer expireAt");
    parts.expireAt = *checked;
    return Outcome<InitParts>::success(parts);
}

Json InitParts::toJson() const
{
    return Json{{"uploadId", uploadId.toStdString()}, {"expireAt", expireAt}};
}

Outcome<InitParts> InitParts::fromBody(const QByteArray &body)
{
    // With exceptions off, malformed text gives a discarded value, which is no object, so fromJson
    // returns a failure.
    return fromJson(Json::parse(body.toStdString(), nullptr, false));
}

} // namespace vantrel
