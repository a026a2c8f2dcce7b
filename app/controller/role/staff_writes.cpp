/*
 * Puts a permission test in front of the staff writes and passes them to the service. A caller
 * without the right gets its refusal in the same form as a write's ending, so it handles one kind
 * of answer. No state is kept here.
 */
#include "controller/role/staff_writes.h"

#include "controller/main/main_controller.h"
#include "controller/main/permission_keys.h"
#include "service/staff_service.h"

#include <QCoreApplication>

namespace vantrel {

namespace {

// The answers go to the caller whether or not its screen is still open.
QObject *staffWritesHome()
{
    // The application object outlives the screens, so closing one does not end the context of a
    // write.
    return QCoreApplication::instance();
}

// A write refused here, before anything was sent.
template <class V> Written<V> staffNoRight()
{
    return Written<V>{WriteEnding::Refused, std::nullopt, CallStatus::refused(QString(), StaffWrites::noRightText())};
}

} // namespace

bool StaffWrites::mayManage()
{
    // With no main controller registered the right counts as missing.
    const MainController *main = MainController::find();
    return main && main->hasPermission(PermissionKeys::manageStaff);
}

void StaffWrites::save(std::optional<qint64> member, const QString &mobile, const QString &name,
                       const QString &roleIds, const QString &prefix, WriteDone<Staff> done)
{
    if (!mayManage()) {
        // This answer runs before `save` returns, so the caller must be ready for it by then.
        done(staffNoRight<Staff>());
        return;
    }
    // Whether a number is present decides, not its value: a `member` of 0 is still an update.
    if (member)
        StaffService().update(*member, mobile, name, roleIds, prefix, staffWritesHome(), std::move(done));
    else
        StaffService().create(mobile, name, roleIds, prefix, staffWritesHome(), std::move(done));
}

void StaffWrites::remove(qint64 member, WriteDone<> done)
{
    if (!mayManage()) {
        done(staffNoRight<NoData>());
        return;
    }
    StaffService().deleteStaff(member, staffWritesHome(), std::move(done));
}

void StaffWrites::addRole(qint64 member, const Role &role, WriteDone<> done)
{
    if (!mayManage()) {
        done(staffNoRight<NoData>());
        return;
    }
    // Only the role's id is passed on; `role` itself is not needed after the call.
    StaffService().addRole(member, role.id, staffWritesHome(), std::move(done));
}

void StaffWrites::updateOwnAvatar(const QString &key, WriteDone<> done)
{
    // No member number is passed, so there is no other member to choose here.
    StaffService().updateInfo(key, staffWritesHome(), std::move(done));
}

} // namespace vantrel
