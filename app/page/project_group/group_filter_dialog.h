#pragma once

#include "controller/project_group/group_filter_controller.h"
#include "page/tools/filter_dialog_base.h"
#include "platform/registry.h"

#include <QList>

namespace vantrel {

class Project;
class ProjectGroup;

// "快速分片" for a whole group: the picks of every member, extracted in one
// run, optionally into one folder per member.
class GroupFilterDialog : public FilterDialogBase
{
    Q_OBJECT
public:
    // The members the opener has just loaded are not needed: the picks carry them.
    GroupFilterDialog(const ProjectGroup &group, const QList<Project> &members, QWidget *parent = nullptr);
    ~GroupFilterDialog() override;

    GroupFilterController *controller() const { return _lease.get(); }

protected:
    bool isLoadingNames() const override;
    std::optional<CallStatus> namesFailure() const override;
    void reloadNames() override;
    void startRun() override;
    void refresh() override;

private:
    Lease<GroupFilterController> _lease;
};

} // namespace vantrel
