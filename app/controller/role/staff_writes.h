#pragma once

#include "model/role.h"
#include "model/staff.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QObject>
#include <QString>

#include <optional>

namespace vantrel {

// The team's member writes (create, update, delete, a role given). Each
// tests the "manageStaff" permission before it sends (refused with
// "无「管理成员」权限" and nothing sent) and answers with the write's ending.
// The writes are declared in StaffService: the runner shows the wait, tells
// a refusal or an unknown outcome, reads the members again after a lost
// answer (the member of the number sent, the member gone, the member holding
// the role), never sends a create twice, and announces "staffCreated",
// "staffUpdated", "staffDeleted" or "roleUpdated" once the write has ended.
// The answers come also when the caller's screen has gone; the caller guards
// its own screen.
class StaffWrites
{
public:
    static bool mayManage();
    static QString noRightText() { return QStringLiteral("无「管理成员」权限"); }

    // `member` none: a new member; else that member's new values.
    static void save(std::optional<qint64> member, const QString &mobile, const QString &name, const QString &roleIds,
                     const QString &prefix, WriteDone<Staff> done);
    static void remove(qint64 member, WriteDone<> done);
    static void addRole(qint64 member, const Role &role, WriteDone<> done);
    // The signed-in member's own avatar (the key of the uploaded image):
    // anyone signed in may change their own.
    static void updateOwnAvatar(const QString &key, WriteDone<> done);
};

} // namespace vantrel
