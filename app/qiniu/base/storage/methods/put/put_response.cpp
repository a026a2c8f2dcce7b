/*
 * Turns the body of a put answer into a PutResponse or a program error. fromBody rejects a blank
 * body and text that is not JSON, then fromJson checks the types of the fields.
 */
#include "qiniu/base/storage/methods/put/put_response.h"

#include "qiniu/base/storage/error/program_error.h"

namespace vantrel {

Outcome<PutResponse> PutResponse::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        return Outcome<PutResponse>::failure(ProgramError::make(QStringLiteral("put answer is not an object")));
    PutResponse response;
    // Null counts as absent, so {"key": null} succeeds without a key while {"key": 5} fails.
    // "hash" is checked here but not kept.
    for (const char *field : {"key", "hash"}) {
        const auto it = json.find(field);
        if (it != json.end() && !it->is_null() && !it->is_string())
            return Outcome<PutResponse>::failure(
                ProgramError::make(QStringLiteral("put answer's %1 is not a text").arg(QLatin1String(field))));
    }
    const auto key = json.find("key");
    if (key != json.end() && key->is_string())
        response.key = QString::fromStdString(key->get<std::string>());
    return Outcome<PutResponse>::success(std::move(response));
}

Outcome<PutResponse> PutResponse::fromBody(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return Outcome<PutResponse>::failure(ProgramError::make(QStringLiteral("put answer has no body")));
    // The false argument turns parse exceptions off; malformed text gives a discarded value
    // instead.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(body.toStdString(), nullptr, false);
    if (json.is_discarded())
        return Outcome<PutResponse>::failure(ProgramError::make(QStringLiteral("put answer is not JSON")));
    return fromJson(json);
}

} // namespace vantrel
