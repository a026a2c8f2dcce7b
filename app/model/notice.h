#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// An announcement shown on the dashboard.
class Notice
{
public:
    qint64 id = 0;
    QString title;
    QString content;
    std::optional<QString> url; // opened on a click; none: not clickable
    qint64 status = 0;

    static Notice fromJson(const Json &json);
};

} // namespace vantrel
