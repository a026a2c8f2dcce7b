#include "service/staff_service.h"

#include "model/json_writer.h"
#include "service/mobile_prefix_param.h"
#include "service/call_forms.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void StaffService::getList(QObject *context, Done<QList<Staff>> done) const
{
    getData(QStringLiteral("/staff/list"), Json::object(), context, ServiceRules::list<Staff>(std::move(done)));
}

void StaffService::getListByRole(qint64 rid, QObject *context, Done<QList<Staff>> done) const
{
    getData(QStringLiteral("/staff/list/role"), JsonWriter().add("rid", rid).take(), context,
            ServiceRules::list<Staff>(std::move(done)));
}

void StaffService::create(const QString &mobileNum, const QString &name, const QString &roleIds,
                          const QString &prefix, QObject *context, Done<std::optional<Staff>> done) const
{
    JsonWriter form;
    form.add("mobileNum", mobileNum).add("name", name).add("roleIds", roleIds);
    MobilePrefixParam::add(form, prefix);
    postData(QStringLiteral("/staff/create"), form.take(), context, ServiceRules::record<Staff>(std::move(done)),
             CallForms::once());
}

void StaffService::update(qint64 sid, const QString &mobileNum, const QString &name, const QString &roleIds,
                          const QString &prefix, QObject *context, Done<std::optional<Staff>> done) const
{
    JsonWriter form;
    form.add("sid", sid).add("mobileNum", mobileNum).add("name", name).add("roleIds", roleIds);
    MobilePrefixParam::add(form, prefix);
    postData(QStringLiteral("/staff/update"), form.take(), context, ServiceRules::record<Staff>(std::move(done)));
}

void StaffService::deleteStaff(qint64 sid, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/staff/delete"), JsonWriter().add("sid", sid).take(), context,
             ServiceRules::flag(std::move(done)));
}

void StaffService::addRole(qint64 sid, qint64 rid, QObject *context, Done<bool> done) const
{
    // The backend takes the role first.
    postData(QStringLiteral("/staff/role/add"), JsonWriter().add("rid", rid).add("sid", sid).take(), context,
             ServiceRules::flag(std::move(done)));
}

void StaffService::updateInfo(const QString &avatar, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/staff/info/update"), JsonWriter().add("avatar", avatar).take(), context,
             ServiceRules::flag(std::move(done)));
}

} // namespace vantrel
