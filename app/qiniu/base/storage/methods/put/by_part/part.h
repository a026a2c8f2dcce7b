#pragma once

#include "qiniu/base/storage/outcome.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

namespace vantrel {

// One part of a multipart upload as the complete step lists it.
struct Part
{
    QString etag;
    int partNumber = 0;

    static Outcome<Part> fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    // A JSON list of parts, as the resume cache keeps it.
    static Outcome<QList<Part>> listFromJsonText(const QString &text);
    static QString listToJsonText(const QList<Part> &parts);
};

} // namespace vantrel
