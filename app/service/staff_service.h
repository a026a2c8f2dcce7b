#pragma once

#include "model/staff.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// The studio's staff members. Role and permission ids travel as one text of
// decimals joined by "," (ServiceRules::joinIds); the dialling prefix is
// left out for "86".
class StaffService : public BaseService
{
public:
    void getList(QObject *context, Done<QList<Staff>> done) const;
    void getListByRole(qint64 rid, QObject *context, Done<QList<Staff>> done) const;
    // Writes (write.h). A create is known by its number and looked for, with
    // the name sent, in a fresh read of the members; a change is checked the
    // same way; a delete of a member already gone ("成员不存在") is done.
    void create(const QString &mobileNum, const QString &name, const QString &roleIds, const QString &prefix,
                QObject *context, WriteDone<Staff> done) const;
    // `roleIds`: the member's complete new set of roles.
    void update(qint64 sid, const QString &mobileNum, const QString &name, const QString &roleIds,
                const QString &prefix, QObject *context, WriteDone<Staff> done) const;
    void deleteStaff(qint64 sid, QObject *context, WriteDone<> done) const;
    void addRole(qint64 sid, qint64 rid, QObject *context, WriteDone<> done) const;
    // The signed-in member's own avatar: the object key of the uploaded image.
    void updateInfo(const QString &avatar, QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
