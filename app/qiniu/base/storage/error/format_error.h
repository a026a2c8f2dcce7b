#pragma once

#include "qiniu/base/storage/error/qiniu_error.h"

namespace vantrel {

// Text that is not what it claims to be (Base64, JSON).
class FormatError : public QiniuError
{
public:
    explicit FormatError(QString message) : QiniuError(Kind::Format, std::move(message)) {}
    QString toString() const override { return QStringLiteral("FormatError: ") + message(); }

    static ErrorPtr make(QString message) { return std::make_shared<FormatError>(std::move(message)); }
};

} // namespace vantrel
