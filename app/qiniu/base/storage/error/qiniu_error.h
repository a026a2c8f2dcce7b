#pragma once

#include <QString>

#include <memory>

namespace vantrel {

// Base of every failure of the upload client. The kind tells how a task
// treats it: storage errors end a task as they are, transport failures may
// be retried, program errors (answers of the wrong shape, an unreadable
// token) become storage errors of type UNKNOWN, input/output and format
// failures end the task unchanged.
class QiniuError
{
public:
    enum class Kind { Storage, Transport, Program, Format, Io };

    virtual ~QiniuError() = default;

    Kind kind() const { return _kind; }
    virtual QString message() const { return _message; }
    virtual QString toString() const { return message(); }

protected:
    QiniuError(Kind kind, QString message) : _kind(kind), _message(std::move(message)) {}

private:
    Kind _kind;
    QString _message;
};

using ErrorPtr = std::shared_ptr<const QiniuError>;

} // namespace vantrel
