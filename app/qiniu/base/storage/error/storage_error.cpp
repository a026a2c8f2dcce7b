/*
 * Builds the error that the caller of a put sees out of a lower-level one. fromTransport and
 * fromProgramError choose type, code and message and keep their source as the raw error. message()
 * and stackTrace() can draw on that raw error later, and toString joins the parts into one text.
 */
#include "qiniu/base/storage/error/storage_error.h"

#include "qiniu/base/storage/error/transport_error.h"

namespace vantrel {

QString storageErrorTypeName(StorageErrorType type)
{
    // Indexed by the enum's value, so the order must match StorageErrorType: RESPONSE is 3 and
    // picks the fourth name.
    static const char *const names[] = {
        "CONNECT_TIMEOUT", "SEND_TIMEOUT", "RECEIVE_TIMEOUT", "RESPONSE",
        "CANCEL",          "UNKNOWN",      "NO_AVAILABLE_HOST", "IN_PROGRESS",
    };
    return QStringLiteral("StorageErrorType.") + QLatin1String(names[int(type)]);
}

StorageError::StorageError(StorageErrorType type, std::optional<int> code, std::optional<QString> message,
                           ErrorPtr rawError, QString stackTrace)
    : QiniuError(Kind::Storage, QString()), _type(type), _code(code), _message(std::move(message)),
      _rawError(std::move(rawError)), _stackTrace(std::move(stackTrace))
{
}

QString StorageError::message() const
{
    if (_message)
        return *_message;
    if (_rawError)
        return _rawError->message();
    return QString();
}

QString StorageError::stackTrace() const
{
    if (_rawError && _rawError->kind() == Kind::Program)
        return _rawError->toString();
    return _stackTrace;
}

QString StorageError::toString() const
{
    return QStringLiteral("StorageError [") + storageErrorTypeName(_type) + QStringLiteral(", ")
        + (_code ? QString::number(*_code) : QStringLiteral("null")) + QStringLiteral("]: ") + message()
        + QLatin1Char('\n') + stackTrace();
}

ErrorPtr StorageError::make(StorageErrorType type, std::optional<int> code, std::optional<QString> message,
                            ErrorPtr rawError)
{
    return std::make_shared<StorageError>(type, code, std::move(message), std::move(rawError));
}

ErrorPtr StorageError::fromTransport(const ErrorPtr &transportError)
{
    // The cast relies on the caller passing a non-null error of kind Transport.
    const auto &t = static_cast<const TransportError &>(*transportError);
    StorageErrorType type = StorageErrorType::UNKNOWN;
    switch (t.failure()) {
    case TransportError::Failure::ConnectTimeout: type = StorageErrorType::CONNECT_TIMEOUT; break;
    case TransportError::Failure::SendTimeout: type = StorageErrorType::SEND_TIMEOUT; break;
    case TransportError::Failure::ReceiveTimeout: type = StorageErrorType::RECEIVE_TIMEOUT; break;
    case TransportError::Failure::Response: type = StorageErrorType::RESPONSE; break;
    case TransportError::Failure::Cancel: type = StorageErrorType::CANCEL; break;
    // Certificate, Connection and Other end here; the exact failure stays reachable through the
    // raw error.
    default: type = StorageErrorType::UNKNOWN; break;
    }
    std::optional<int> code;
    QString message = t.message();
    // Status 503 with body "busy" gives code 503 and message "busy"; status 0 gives no code and
    // the transport's own message. An empty body stays an empty message, since a message that is
    // set keeps message() from falling back to the raw error.
    if (t.status() >= 100) {
        code = t.status();
        message = QString::fromUtf8(t.body());
    }
    return make(type, code, message, transportError);
}

ErrorPtr StorageError::fromProgramError(const ErrorPtr &programError)
{
    return make(StorageErrorType::UNKNOWN, std::nullopt, programError->message(), programError);
}

} // namespace vantrel
