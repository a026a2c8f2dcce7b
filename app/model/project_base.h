#pragma once

#include "model/picking_settings.h"
#include "model/project_group_tag.h"
#include "model/staff_simple.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// What a project and a group project share beyond the picking settings.
class ProjectBase : public PickingSettings
{
public:
    qint64 id = 0;
    QString title;
    std::optional<QString> password; // picking password; none or empty: none
    qint64 watermarkType = 0;        // 1 one in the centre, 2 tiled
    qint64 watermarkOpacity = 0;     // percent
    std::optional<QString> negativeDnUrl;
    qint64 status = 0;        // project status 1 to 6
    qint64 statusRemoved = 0; // 1: in the recycle bin
    std::optional<qint64> timeLimit; // picking deadline, epoch ms
    qint64 lastUpdateTime = 0;       // for a deleted one, the time of deletion
    qint64 createTime = 0;
    std::optional<StaffSimple> staff; // the creator; none: the main account
    QList<ProjectGroupTag> groupTags;

protected:
    void readProjectBase(const JsonReader &r);
};

} // namespace vantrel
