#pragma once

#include "model/plan.h"
#include "model/project_group.h"
#include "widget/dialog_handle.h"

#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace vantrel {

// What the opener of the creation dialog fixes in advance.
struct ProjectCreateOptions
{
    // 1 standard, 2 group, 3 fast; none lets the user choose.
    std::optional<int> type;
    // The shooting plan the project is made for.
    std::optional<Plan> plan;
    // Set when a member project of this group project is created.
    std::optional<ProjectGroup> projectGroup;
    // A project tag to preselect; 0 or less preselects nothing.
    qint64 tagId = 0;
};

// The dialog in which a user starts a new project. It creates nothing: it
// closes with the map {"title", "setting", "planId", "type", "tagIds"}, or
// with nothing when cancelled, and the opener creates the project.
class ProjectCreateDialog
{
public:
    static DialogHandle open(QWidget *context, const ProjectCreateOptions &options,
                             std::function<void(const QVariant &result)> onClosed);
};

} // namespace vantrel
