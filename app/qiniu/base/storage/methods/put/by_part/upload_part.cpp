/*
 * Reads a part's answer, which must hold both md5 and etag as strings.
 */
#include "qiniu/base/storage/methods/put/by_part/upload_part.h"

#include "qiniu/base/storage/methods/put/by_part/json_fields.h"

namespace vantrel {

using Json = nlohmann::ordered_json;
using json_fields::text;
using json_fields::wrong;

Outcome<UploadPart> UploadPart::fromJson(const Json &json)
{
    UploadPart part;
    if (!json.is_object() || !text(json, "md5", part.md5) || !text(json, "etag", part.etag))
        return wrong<UploadPart>("part answer without md5 or etag");
    return Outcome<UploadPart>::success(part);
}

Outcome<UploadPart> UploadPart::fromBody(const QByteArray &body)
{
    // A malformed body becomes a discarded value instead of an exception, and fromJson refuses it
    // like any other non-object.
    return fromJson(Json::parse(body.toStdString(), nullptr, false));
}

} // namespace vantrel
