/*
 * Builds scripted faults and turns one into the reply that the client gets. Each factory sets the
 * kind and the fields that this kind needs, and the reply is made from those same fields. Whether
 * the route runs first is a separate question, answered by handlesRequest; its answer is used only
 * for a delay.
 */
#include "fault.h"

#include "api_code.h"

namespace vantrel::standin {

namespace {

QString defaultMessage(const QString &code)
{
    if (code == QLatin1String(ApiCode::signedOut))
        return QString::fromUtf8(ApiCode::signedOutMessage);
    if (code == QLatin1String(ApiCode::noPermission))
        return QString::fromUtf8(ApiCode::noPermissionMessage);
    return QStringLiteral("模拟的失败");
}

Fault make(Fault::Kind kind)
{
    Fault fault;
    fault.kind = kind;
    return fault;
}

} // namespace

Fault Fault::httpStatus(int status)
{
    Fault fault = make(Kind::HttpStatus);
    fault.status = status;
    return fault;
}

Fault Fault::silence()
{
    return make(Kind::Silence);
}

Fault Fault::bodyCode(const QString &code, const QString &message)
{
    Fault fault = make(Kind::BodyCode);
    fault.code = code;
    fault.message = message.isEmpty() ? defaultMessage(code) : message;
    return fault;
}

Fault Fault::successWith(const QByteArray &jsonData)
{
    Fault fault = make(Kind::SuccessData);
    fault.data = jsonData;
    return fault;
}

Fault Fault::notJson()
{
    return make(Kind::NotJson);
}

Fault Fault::closeConnection()
{
    return make(Kind::Close);
}

Fault Fault::delay(int ms)
{
    Fault fault = make(Kind::Delay);
    fault.delayMs = ms;
    return fault;
}

Fault Fault::lostAnswer()
{
    return make(Kind::LostAnswer);
}

// Works on its own copy, so the fault passed in stays unapplied.
Fault Fault::afterApplying(Fault fault)
{
    fault.applied = true;
    return fault;
}

Fault Fault::closeAfterReading()
{
    return make(Kind::CloseAfterReading);
}

RouteReply Fault::reply(RouteReply normal) const
{
    switch (kind) {
    case Kind::Delay:
        normal.delayMs = delayMs;
        return normal;
    case Kind::HttpStatus:
        return RouteReply::bytes(status, "text/plain; charset=utf-8",
                                 "scripted status " + QByteArray::number(status));
    // Both look alike to the client; they differ earlier, as handlesRequest lets the route run for
    // LostAnswer.
    case Kind::Silence:
    case Kind::LostAnswer:
        return RouteReply::silence();
    case Kind::BodyCode:
        return RouteReply::failure(code, message);
    case Kind::NotJson:
        return RouteReply::bytes(200, "text/html; charset=utf-8",
                                 "<html><body>Bad Gateway</body></html>");
    case Kind::Close:
        return RouteReply::close();
    case Kind::CloseAfterReading:
        return RouteReply::closeAfterReading();
    case Kind::SuccessData:
        // Malformed text gives a discarded value here, not an exception. Scripts are checked when
        // read, but successWith takes its text unchecked.
        return RouteReply::success(nlohmann::ordered_json::parse(data.toStdString(), nullptr, false));
    }
    // Reached only by a value outside the enumeration, since every kind returns above.
    return RouteReply::close();
}

} // namespace vantrel::standin
