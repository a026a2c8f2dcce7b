#pragma once

#include "qiniu/base/storage/error/qiniu_error.h"

namespace vantrel {

// A failure that is a fault of the data the client was handed or answered:
// an unreadable upload token, an answer of the wrong shape.
class ProgramError : public QiniuError
{
public:
    explicit ProgramError(QString message) : QiniuError(Kind::Program, std::move(message)) {}
    QString toString() const override { return QStringLiteral("ProgramError: ") + message(); }

    static ErrorPtr make(QString message) { return std::make_shared<ProgramError>(std::move(message)); }
};

} // namespace vantrel
