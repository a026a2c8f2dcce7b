/*
 * Fits the shared filter dialog to a whole group: it leases a new controller, gives it to the
 * base's build(), and answers the base's hooks from it.
 */
#include "page/project_group/group_filter_dialog.h"

#include "model/project.h"
#include "model/project_group.h"

#include <QCheckBox>

namespace vantrel {

GroupFilterDialog::GroupFilterDialog(const ProjectGroup &group, const QList<Project> &, QWidget *parent)
    : FilterDialogBase(parent)
{
    setObjectName(QStringLiteral("groupFilterDialog"));
    _lease = Registry::shared().leaseNew<GroupFilterController>(this, group);
    // The lease comes first, because build() takes its raw pointer and the hooks reach the
    // controller through it.
    build(_lease.get(), {false, true});
    // clicked() comes from the user alone, so setChecked() in refresh() does not call
    // changeDistinct() again.
    connect(distinctBox(), &QCheckBox::clicked, this, [this](bool on) { controller()->changeDistinct(on); });
    refresh();
}

GroupFilterDialog::~GroupFilterDialog() = default;

bool GroupFilterDialog::isLoadingNames() const
{
    return controller() && controller()->isLoading();
}

std::optional<CallStatus> GroupFilterDialog::namesFailure() const
{
    return controller() ? controller()->namesFailure() : std::nullopt;
}

void GroupFilterDialog::reloadNames()
{
    if (controller())
        controller()->initNameList();
}

void GroupFilterDialog::startRun()
{
    if (controller())
        controller()->startGroup();
}

void GroupFilterDialog::refresh()
{
    FilterDialogBase::refresh();
    if (controller())
        distinctBox()->setChecked(controller()->distinct());
}

} // namespace vantrel
