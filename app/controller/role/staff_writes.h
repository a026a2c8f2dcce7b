#pragma once

#include "model/role.h"
#include "model/staff.h"
#include "service/call_status.h"

#include <QObject>
#include <QString>

#include <optional>

namespace vantrel {

// The team's member writes (create, update, delete, a role given). Each
// tests the "manageStaff" permission before it sends (refused with
// "无「管理成员」权限" and nothing sent) and answers with the call's status.
// After an unknown outcome, or a refusal that says it is so already
// ("该手机号已是团队成员", "成员不存在", "已是…"), the members are read
// again and the write answers by what the backend holds: the member of the
// mobile number sent, the member gone, the member holding the role. The
// answers come also when `context` has gone, so that the lists learn of
// what was done; `context` only guards the caller's screen.
class StaffWrites
{
public:
    static bool mayManage();
    static QString noRightText() { return QStringLiteral("无「管理成员」权限"); }

    // `member` none: a new member; else that member's new values.
    static void save(std::optional<qint64> member, const QString &mobile, const QString &name, const QString &roleIds,
                     const QString &prefix, Done<std::optional<Staff>> done);
    static void remove(qint64 member, Done<bool> done);
    static void addRole(qint64 member, const Role &role, Done<bool> done);
    // The signed-in member's own avatar (the key of the uploaded image):
    // anyone signed in may change their own.
    static void updateOwnAvatar(const QString &key, Done<bool> done);
};

} // namespace vantrel
