/*
 * Builds the answers handlers return: the envelope makers go through `json`, which goes through
 * `bytes`, so that is where a written answer gets its status, type and body.
 */
#include "route_reply.h"

#include "api_code.h"

namespace vantrel::standin {

RouteReply RouteReply::success(const nlohmann::ordered_json &data)
{
    nlohmann::ordered_json envelope{{"code", ApiCode::success}, {"message", "成功"}};
    // Only null leaves "data" out; an empty object or array is still sent.
    if (!data.is_null())
        envelope["data"] = data;
    return json(200, envelope);
}

RouteReply RouteReply::failure(const QString &code, const QString &message)
{
    return json(200, {{"code", code.toStdString()}, {"message", message.toStdString()}});
}

RouteReply RouteReply::json(int status, const nlohmann::ordered_json &value)
{
    return bytes(status, "application/json; charset=utf-8", QByteArray::fromStdString(value.dump()));
}

RouteReply RouteReply::bytes(int status, const QByteArray &contentType, const QByteArray &body)
{
    RouteReply reply;
    reply.status = status;
    reply.contentType = contentType;
    reply.body = body;
    return reply;
}

// `status` keeps its default of 200 in the three answers without a body, so tell them apart by
// `kind`.
RouteReply RouteReply::silence()
{
    RouteReply reply;
    reply.kind = Kind::Silence;
    return reply;
}

RouteReply RouteReply::close()
{
    RouteReply reply;
    reply.kind = Kind::Close;
    return reply;
}

RouteReply RouteReply::closeAfterReading()
{
    RouteReply reply;
    reply.kind = Kind::CloseAfterReading;
    return reply;
}

} // namespace vantrel::standin
