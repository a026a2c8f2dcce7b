#include "service/role_service.h"

#include "model/json_writer.h"
#include "service/call_forms.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

JsonWriter &addDesc(JsonWriter &form, const QString &desc)
{
    const QString trimmed = desc.trimmed();
    return trimmed.isEmpty() ? form : form.add("desc", trimmed);
}

} // namespace

void RoleService::getList(QObject *context, Done<QList<Role>> done) const
{
    getData(QStringLiteral("/role/list"), Json::object(), context, ServiceRules::list<Role>(std::move(done)));
}

void RoleService::getListByStaff(qint64 sid, QObject *context, Done<QList<Role>> done) const
{
    getData(QStringLiteral("/role/list/staff"), JsonWriter().add("sid", sid).take(), context,
            ServiceRules::list<Role>(std::move(done)));
}

void RoleService::getPermissionList(qint64 rid, QObject *context, Done<QList<Permission>> done) const
{
    getData(QStringLiteral("/role/permissions"), JsonWriter().add("rid", rid).take(), context,
            ServiceRules::list<Permission>(std::move(done)));
}

void RoleService::create(const QString &title, const QString &permissionIds, const QString &desc,
                         QObject *context, Done<std::optional<Role>> done) const
{
    JsonWriter form;
    form.add("title", title).add("permissionIds", permissionIds);
    addDesc(form, desc);
    postData(QStringLiteral("/role/create"), form.take(), context, ServiceRules::record<Role>(std::move(done)),
             CallForms::once());
}

void RoleService::update(qint64 rid, const QString &title, const QString &permissionIds, const QString &desc,
                         QObject *context, Done<std::optional<Role>> done) const
{
    JsonWriter form;
    form.add("rid", rid).add("title", title).add("permissionIds", permissionIds);
    addDesc(form, desc);
    postData(QStringLiteral("/role/update"), form.take(), context,
             ServiceRules::record<Role>(std::move(done), ErrorBar::titled(QStringLiteral("修改失败："))));
}

void RoleService::remove(qint64 rid, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/role/delete"), JsonWriter().add("rid", rid).take(), context,
             ServiceRules::flag(std::move(done), ErrorBar::titled(QStringLiteral("删除失败："))));
}

} // namespace vantrel
