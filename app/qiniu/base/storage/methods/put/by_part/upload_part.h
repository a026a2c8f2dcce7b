#pragma once

#include "qiniu/base/storage/outcome.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace vantrel {

// The answer to one uploaded part.
struct UploadPart
{
    QString md5;
    QString etag;

    static Outcome<UploadPart> fromJson(const nlohmann::ordered_json &json);
    // An answer body: a JSON object.
    static Outcome<UploadPart> fromBody(const QByteArray &body);
};

} // namespace vantrel
