#pragma once

#include "controller/tools/filter_base_controller.h"
#include "platform/declared_name.h"
#include "service/call_status.h"

#include <functional>

namespace vantrel {

class ProjectGroup;
struct PermissionKeys;
using PermissionKey = DeclaredName<PermissionKeys>;

// The group's extraction: the picks of every member at once, matched in
// the library folder and its direct sub-folders, a member's own folder
// first; optionally one output folder per member.
class GroupFilterController : public FilterBaseController
{
    Q_OBJECT
public:
    GroupFilterController(QWidget *context, const ProjectGroup &group, QObject *parent = nullptr);
    ~GroupFilterController() override;

    void onInit() override;

    bool isLoading() const { return _isLoading; }
    bool distinct() const { return _distinct; }
    qint64 groupId() const { return _groupId; }
    void changeDistinct(bool value);
    // Loads the picks of every member; a failed load keeps the names as
    // they were and shows the error bar.
    void initNameList();
    // The status of the last load of the picks when it failed; none once one came.
    const std::optional<CallStatus> &namesFailure() const { return _namesFailure; }
    // Checks "filterPhoto", then starts.
    bool startGroup();

    void setPermissionTest(std::function<bool(PermissionKey)> test) { _permissionTest = std::move(test); }

protected:
    bool groupRules() const override { return true; }
    std::optional<QString> outputTitle() const override { return _groupTitle; }
    ExtractionPlan makePlan() const override;
    BackendCall backendCall() const override;

private:
    qint64 _groupId = 0;
    QString _groupTitle;
    QList<ExtractionPick> _picks;
    bool _isLoading = true;
    std::optional<CallStatus> _namesFailure;
    bool _distinct = false;
    std::function<bool(PermissionKey)> _permissionTest;
};

} // namespace vantrel
