#include "controller/role/staff_writes.h"

#include "controller/main/main_controller.h"
#include "controller/main/permission_keys.h"
#include "service/staff_service.h"
#include "service/write_outcome.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <memory>

namespace vantrel {

namespace {

QObject *staffWritesHome()
{
    return QCoreApplication::instance();
}

// The members read again (all, or a role's) and the one `matches` finds.
void staffLook(std::optional<qint64> role, std::function<bool(const Staff &)> matches,
               std::function<void(bool readOk, std::optional<Staff> found)> done)
{
    const auto answer = [matches, done](QList<Staff> members, const CallStatus &status) {
        if (!status.ok()) {
            done(false, std::nullopt);
            return;
        }
        const auto hit = std::find_if(members.cbegin(), members.cend(), matches);
        done(true, hit == members.cend() ? std::nullopt : std::optional<Staff>(*hit));
    };
    if (role)
        StaffService().getListByRole(*role, staffWritesHome(), answer);
    else
        StaffService().getList(staffWritesHome(), answer);
}

CallStatus staffNoRight()
{
    return CallStatus::refused(QString(), StaffWrites::noRightText());
}

} // namespace

bool StaffWrites::mayManage()
{
    const MainController *main = MainController::find();
    return main && main->hasPermission(PermissionKeys::manageStaff);
}

void StaffWrites::save(std::optional<qint64> member, const QString &mobile, const QString &name,
                       const QString &roleIds, const QString &prefix, Done<std::optional<Staff>> done)
{
    if (!mayManage()) {
        done(std::nullopt, staffNoRight());
        return;
    }
    const QString sentMobile = mobile.trimmed();
    const QString sentName = name.trimmed();
    const auto settle = [member, sentMobile, sentName, done](std::optional<Staff> staff, const CallStatus &status) {
        const bool look = !staff && (member ? status.unknown() : status.needsReread());
        if (!look) {
            done(std::move(staff), status);
            return;
        }
        // Perhaps stored: the member of the number sent, with the name sent.
        WriteOutcome::settleFound<Staff>(
            status, staffWritesHome(),
            [member, sentMobile, sentName](auto answer) {
                staffLook(std::nullopt,
                          [member, sentMobile, sentName](const Staff &s) {
                              return (!member || s.id == *member) && s.mobileNum.trimmed() == sentMobile
                                     && s.nickname.trimmed() == sentName;
                          },
                          answer);
            },
            done);
    };
    if (member)
        StaffService().update(*member, mobile, name, roleIds, prefix, staffWritesHome(), settle);
    else
        StaffService().create(mobile, name, roleIds, prefix, staffWritesHome(), settle);
}

void StaffWrites::remove(qint64 member, Done<bool> done)
{
    if (!mayManage()) {
        done(false, staffNoRight());
        return;
    }
    StaffService().deleteStaff(member, staffWritesHome(), [member, done](bool ok, const CallStatus &status) {
        if (ok || !status.needsReread()) {
            done(ok, status);
            return;
        }
        // Perhaps deleted ("成员不存在"): gone from the list read again.
        WriteOutcome::afterSettled(status, staffWritesHome(), [member, status, done] {
            staffLook(std::nullopt, [member](const Staff &s) { return s.id == member; },
                      [status, done](bool readOk, std::optional<Staff> still) {
                          const bool gone = readOk && !still;
                          done(gone, gone ? CallStatus::done() : status);
                      });
        });
    });
}

void StaffWrites::addRole(qint64 member, const Role &role, Done<bool> done)
{
    if (!mayManage()) {
        done(false, staffNoRight());
        return;
    }
    const qint64 rid = role.id;
    StaffService().addRole(member, rid, staffWritesHome(), [member, rid, done](bool ok, const CallStatus &status) {
        if (ok || !status.needsReread()) {
            done(ok, status);
            return;
        }
        // Perhaps given ("已是…"): the role's members read again.
        WriteOutcome::afterSettled(status, staffWritesHome(), [member, rid, status, done] {
            staffLook(rid, [member](const Staff &s) { return s.id == member; },
                      [status, done](bool readOk, std::optional<Staff> holder) {
                          const bool held = readOk && holder.has_value();
                          done(held, held ? CallStatus::done() : status);
                      });
        });
    });
}

void StaffWrites::updateOwnAvatar(const QString &key, Done<bool> done)
{
    StaffService().updateInfo(key, staffWritesHome(), std::move(done));
}

} // namespace vantrel
