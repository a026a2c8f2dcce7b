#pragma once

#include "qiniu/base/storage/outcome.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace vantrel {

// The answer of the open step of a multipart upload.
struct InitParts
{
    QString uploadId;
    qint64 expireAt = 0;

    static Outcome<InitParts> fromJson(const nlohmann::ordered_json &json);
    // An answer body: a JSON object.
    static Outcome<InitParts> fromBody(const QByteArray &body);
    nlohmann::ordered_json toJson() const;
};

} // namespace vantrel
