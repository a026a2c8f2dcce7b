#pragma once

#include "controller/main/permission_keys.h"
#include "model/project_group_tag.h"
#include "platform/controller.h"
#include "service/call_status.h"

#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

// The writes of "新增栏目" and "编辑栏目": creates a project column, filed at
// once on the group project (pgid) or project (pid) when one is given, or
// renames one. A column filed on nothing is announced with
// ProjectGroupTagEventType::created and the new column, one filed on
// something with createAndMaped, a renamed one with updated. "管理项目" is
// tested first. A save of unknown outcome (or "已存在" after a lost answer)
// reads the columns again: a column of the typed name ends it as done.
class ProjectGroupTagEditController : public Controller
{
    Q_OBJECT
public:
    using PermissionTest = std::function<bool(PermissionKey key)>;
    // The saved column on success (found by the read after an unknown
    // outcome too), else none, with the call's status.
    using Saved = std::function<void(std::optional<ProjectGroupTag> tag, const CallStatus &status)>;

    ProjectGroupTagEditController(qint64 pgid, qint64 pid, std::optional<ProjectGroupTag> renamed,
                                  QObject *parent = nullptr);

    bool renames() const { return _renamed.has_value(); }
    bool isSending() const { return _sending; }
    // Sends the trimmed title; a second call while one is on its way is dropped.
    void save(const QString &title, Saved done);

    void setPermissionTest(PermissionTest test) { _permissionTest = std::move(test); }

private:
    bool _allowed() const;
    void _finish(const Saved &done, std::optional<ProjectGroupTag> tag, const CallStatus &status);
    void _settle(const CallStatus &status, const QString &title, Saved done);

    qint64 _pgid;
    qint64 _pid;
    std::optional<ProjectGroupTag> _renamed;
    bool _sending = false;
    PermissionTest _permissionTest;
};

} // namespace vantrel
