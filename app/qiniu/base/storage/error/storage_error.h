#pragma once

#include "qiniu/base/storage/error/qiniu_error.h"

#include <optional>

namespace vantrel {

enum class StorageErrorType {
    CONNECT_TIMEOUT,
    SEND_TIMEOUT,
    RECEIVE_TIMEOUT,
    RESPONSE,
    CANCEL,
    UNKNOWN,
    NO_AVAILABLE_HOST,
    IN_PROGRESS,
};

// "StorageErrorType.RESPONSE"
QString storageErrorTypeName(StorageErrorType type);

// How a put failed, as its caller sees it.
class StorageError : public QiniuError
{
public:
    StorageError(StorageErrorType type, std::optional<int> code = std::nullopt,
                 std::optional<QString> message = std::nullopt, ErrorPtr rawError = nullptr,
                 QString stackTrace = QString());

    StorageErrorType type() const { return _type; }
    std::optional<int> code() const { return _code; }
    const ErrorPtr &rawError() const { return _rawError; }

    // Its own message, else the raw error's, else empty.
    QString message() const override;
    // Where it was raised: the raw error's when that is a program error.
    QString stackTrace() const;
    // "StorageError [StorageErrorType.RESPONSE, 503]: message\n" + stack trace
    QString toString() const override;

    static ErrorPtr make(StorageErrorType type, std::optional<int> code = std::nullopt,
                         std::optional<QString> message = std::nullopt, ErrorPtr rawError = nullptr);
    // The final error of a transport failure that is not retried (again).
    static ErrorPtr fromTransport(const ErrorPtr &transportError);
    // A program error wrapped for the caller: type UNKNOWN, its text as message.
    static ErrorPtr fromProgramError(const ErrorPtr &programError);

private:
    StorageErrorType _type;
    std::optional<int> _code;
    std::optional<QString> _message;
    ErrorPtr _rawError;
    QString _stackTrace;
};

} // namespace vantrel
