#pragma once

#include "model/json.h"
#include "model/project_base.h"
#include "model/project_group_simple.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A photo project: one shoot for one customer, with its counts and the
// settings that govern picking, add-on purchases and delivery.
class Project : public ProjectBase
{
public:
    qint64 type = 1; // 1 standard (also a member project), 3 fast
    std::optional<qint64> groupId;
    qint64 trailerPhotoCount = 0;
    qint64 draftPhotoCount = 0;
    qint64 draftPhotoSelectCount = 0;
    qint64 finalPhotoCount = 0;
    qint64 size = 0; // KB
    QString cover;
    qint64 hasTrailer = 0;
    qint64 trailerSave = 0;
    qint64 orderType = 0; // 1 shooting time, 2 file name, 3 random
    qint64 recommendTop = 0;
    qint64 mode = 0;
    qint64 statusLocked = 0; // above 0: locked after screenshots
    qint64 statusNegative = 0;
    qint64 statusFinal = 0;
    std::optional<ProjectGroupSimple> projectGroup;

    // The colour of the status tag in the project lists.
    QColor statusColor() const;

    static Project fromJson(const Json &json);
};

} // namespace vantrel
