#pragma once

#include "model/json.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// The short form of a project nested in plans, draft photos and orders.
class ProjectSimple
{
public:
    qint64 id = 0;
    QString title;
    QString cover;
    std::optional<qint64> status;
    qint64 statusRemoved = 0;
    std::optional<qint64> groupId;

    // As Project::statusColor, with a light green for status 1; no status
    // gives white at 20 %.
    QColor statusColor() const;

    static ProjectSimple fromJson(const Json &json);
};

} // namespace vantrel
