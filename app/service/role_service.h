#pragma once

#include "model/permission.h"
#include "model/role.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// The studio's roles and the permissions they hold. `permissionIds` is one
// text of decimals joined by ","; a description of blanks only is left out.
class RoleService : public BaseService
{
public:
    void getList(QObject *context, Done<QList<Role>> done) const;
    void getListByStaff(qint64 sid, QObject *context, Done<QList<Role>> done) const;
    void getPermissionList(qint64 rid, QObject *context, Done<QList<Permission>> done) const;
    // Writes (write.h): a create is known by its title and looked for, with
    // its permissions, in a fresh read; a change is checked the same way; a
    // delete of a role already gone is done.
    void create(const QString &title, const QString &permissionIds, const QString &desc, QObject *context,
                WriteDone<Role> done) const;
    void update(qint64 rid, const QString &title, const QString &permissionIds, const QString &desc,
                QObject *context, WriteDone<Role> done) const;
    void remove(qint64 rid, QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
