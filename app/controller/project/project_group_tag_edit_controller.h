#pragma once

#include "controller/main/permission_keys.h"
#include "model/project_group_tag.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

// The writes of "新增栏目" and "编辑栏目": creates a project column, filed at
// once on the group project (pgid) or project (pid) when one is given, or
// renames one. "管理项目" is tested first. The writes announce the columns
// (and their filings) changed, whatever their ending; a new column the
// backend answered, filed on nothing, is also announced with
// ProjectGroupTagEventType::created and the column. A create whose outcome
// stayed unknown is looked for before it is sent again, from any dialog.
class ProjectGroupTagEditController : public Controller
{
    Q_OBJECT
public:
    using PermissionTest = std::function<bool(PermissionKey key)>;
    // How the save ended, with the column when the backend answered it.
    using Saved = std::function<void(const Written<ProjectGroupTag> &written)>;

    ProjectGroupTagEditController(qint64 pgid, qint64 pid, std::optional<ProjectGroupTag> renamed,
                                  QObject *parent = nullptr);

    bool renames() const { return _renamed.has_value(); }
    // Sends the trimmed title.
    void save(const QString &title, Saved done);

    void setPermissionTest(PermissionTest test) { _permissionTest = std::move(test); }

private:
    bool _allowed() const;

    qint64 _pgid;
    qint64 _pid;
    std::optional<ProjectGroupTag> _renamed;
    PermissionTest _permissionTest;
};

} // namespace vantrel
