/*
 * Reads roles and their permissions, and creates, changes and deletes roles. A create or a change
 * is checked by two reads in a row: the role list gives the id of the role with the sent title,
 * then that role's permissions are compared with those sent. The events of the writes carry a Role
 * rebuilt from the form. Since check and event both work from the form, its keys must stay the
 * ones that the helpers read.
 */
#include "service/role_service.h"

#include "model/json_writer.h"
#include "model/json_reader.h"
#include "service/service_rules.h"

#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

// Adds to the writer passed in and returns that same writer. A text such as " a " is sent as "a",
// and a blank one adds no key.
JsonWriter &addDesc(JsonWriter &form, const QString &desc)
{
    const QString trimmed = desc.trimmed();
    return trimmed.isEmpty() ? form : form.add("desc", trimmed);
}

// A set makes order and repeats irrelevant: "3, 5,,3" gives {3, 5}. The empty part is skipped,
// blanks around a number are trimmed, and a part that is no number turns into 0.
QSet<qint64> roleServiceSentIds(const Json &sent)
{
    QSet<qint64> ids;
    for (const QString &part : JsonReader(sent).textOr("permissionIds", QString()).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.insert(part.trimmed().toLongLong());
    return ids;
}

// A fresh read of the roles: the one `sent` names (by its id, or for a new
// one by its title) holding the title and the permissions sent.
void roleServiceLook(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    const JsonReader reader(sent);
    const std::optional<qint64> rid = reader.optIntOrText("rid");
    const QString title = reader.textOr("title", QString()).trimmed();
    // The context is captured as a plain pointer for the second read, so it must still exist when
    // the list arrives.
    RoleService().getList(context, [sent, rid, title, context, answer](QList<Role> roles, const CallStatus &status) {
        // A failed list read says nothing about the role, so it is reported as unread and not as
        // missing.
        if (!status.ok())
            return answer({false, false});
        const auto hit = std::find_if(roles.cbegin(), roles.cend(), [&](const Role &role) {
            // A change must match both id and title; a create has no "rid", so its title alone
            // picks the role. Blanks around either title are ignored.
            return (!rid || role.id == *rid) && role.title.trimmed() == title;
        });
        // The list was read and has no such role: a definite no, which the caller can tell from a
        // failed read.
        if (hit == roles.cend())
            return answer({true, false});
        // The list gives no permissions to compare, so they are fetched for the role just found.
        const QSet<qint64> wanted = roleServiceSentIds(sent);
        RoleService().getPermissionList(hit->id, context, [wanted, answer](QList<Permission> held, const CallStatus &read) {
            QSet<qint64> ids;
            for (const Permission &permission : held)
                ids.insert(permission.id);
            // The sets must be equal, not merely overlap: with "3,5" sent, a role holding only 3
            // fails, and so does one holding 3, 5 and 8. The description is not compared.
            answer({read.ok(), read.ok() && ids == wanted});
        });
    });
}

// The role events carry the role, as far as the write names it.
QVariant roleServiceSentRole(const Json &sent)
{
    const JsonReader reader(sent);
    Role role;
    // A create has no "rid", so its event carries id 0; a delete sends only "rid", so its event
    // has an empty title.
    role.id = reader.optIntOrText("rid").value_or(0);
    role.title = reader.textOr("title", QString()).trimmed();
    role.desc = reader.optText("desc");
    return QVariant::fromValue(role);
}

const Write &kRoleCreate = declareWrite(
    Write::post(QStringLiteral("/role/create"), {Write::Touch{Events::roleCreated, roleServiceSentRole}}).creates({QStringLiteral("title")}, roleServiceLook));
const Write &kRoleUpdate = declareWrite(Write::post(QStringLiteral("/role/update"), {Write::Touch{Events::roleUpdated, roleServiceSentRole}})
                                            .checkedBy(roleServiceLook)
                                            .refusalTitled(QStringLiteral("修改失败：")));
// A role already gone is deleted: a second try after a lost answer hears so.
const Write &kRoleDelete = declareWrite(Write::post(QStringLiteral("/role/delete"), {Write::Touch{Events::roleDeleted, roleServiceSentRole}})
                                            .alreadyDoneWhen({QStringLiteral("角色不存在")})
                                            .refusalTitled(QStringLiteral("删除失败：")));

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
                         QObject *context, WriteDone<Role> done) const
{
    JsonWriter form;
    form.add("title", title).add("permissionIds", permissionIds);
    // The returned reference can be dropped, as the writer is changed in place.
    addDesc(form, desc);
    write<Role>(kRoleCreate, form.take(), context, std::move(done));
}

void RoleService::update(qint64 rid, const QString &title, const QString &permissionIds, const QString &desc,
                         QObject *context, WriteDone<Role> done) const
{
    JsonWriter form;
    // The "rid" in the form is what makes the check look for this very role and not for any role
    // with the title.
    form.add("rid", rid).add("title", title).add("permissionIds", permissionIds);
    addDesc(form, desc);
    write<Role>(kRoleUpdate, form.take(), context, std::move(done));
}

void RoleService::remove(qint64 rid, QObject *context, WriteDone<> done) const
{
    write(kRoleDelete, JsonWriter().add("rid", rid).take(), context, std::move(done));
}

} // namespace vantrel
