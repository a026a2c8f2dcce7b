#pragma once

#include "qiniu/base/storage/error/qiniu_error.h"

namespace vantrel {

// A file that cannot be measured, opened or read.
class IoError : public QiniuError
{
public:
    explicit IoError(QString message) : QiniuError(Kind::Io, std::move(message)) {}
    QString toString() const override { return QStringLiteral("IoError: ") + message(); }

    static ErrorPtr make(QString message) { return std::make_shared<IoError>(std::move(message)); }
};

} // namespace vantrel
