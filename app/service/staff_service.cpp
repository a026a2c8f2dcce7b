/*
 * Sends the staff calls: two list reads, and five writes declared once at namespace scope. A
 * service method only builds the JSON form and passes it on with its declaration, which holds the
 * path, the events touched and, for four of the five, a look that reads the members again. Those
 * looks go through StaffService's own list reads. They and the event arguments read the sent form
 * by key, so a key renamed in a method must be renamed in them too.
 */
#include "service/staff_service.h"

#include "model/json_writer.h"
#include "service/mobile_prefix_param.h"
#include "model/json_reader.h"
#include "model/role.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

// A fresh read of the members (all, or a role's): whether one `matches`.
void staffServiceLook(std::optional<qint64> role, QObject *context, std::function<bool(const Staff &)> matches,
                      std::function<void(Write::Looked)> answer)
{
    // The callbacks are captured by value, so they stay valid if the reply comes after this
    // function has returned. A failed read answers {false, false}, distinct from a good read
    // without a match, {true, false}.
    const auto read = [matches, answer](QList<Staff> members, const CallStatus &status) {
        answer({status.ok(), status.ok() && std::any_of(members.cbegin(), members.cend(), matches)});
    };
    // An optional holding 0 is still a role here; only nullopt reads all members.
    if (role)
        StaffService().getListByRole(*role, context, read);
    else
        StaffService().getList(context, read);
}

// The member of the number sent (of the id sent, for a change), with the
// name sent.
void staffServiceFindSaved(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    // Shared by create and update. Texts are trimmed on both sides, so "555 " sent matches "555"
    // held. The roles sent are not part of the comparison.
    const JsonReader reader(sent);
    // A create sends no sid, so the id test drops out and number and name decide; an update must
    // find both on that very member.
    const std::optional<qint64> sid = reader.optIntOrText("sid");
    const QString mobile = reader.textOr("mobileNum", QString()).trimmed();
    const QString name = reader.textOr("name", QString()).trimmed();
    staffServiceLook(std::nullopt, context,
                     [sid, mobile, name](const Staff &s) {
                         return (!sid || s.id == *sid) && s.mobileNum.trimmed() == mobile && s.nickname.trimmed() == name;
                     },
                     std::move(answer));
}

// Found when the member sent is gone from the list.
void staffServiceFindGone(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    // Searches for the member, then turns the result round: a good read that finds it answers
    // {true, false}, one that does not answers {true, true}. The readOk test matters because a
    // failed read finds nothing either and would otherwise pass for a deletion.
    const qint64 sid = JsonReader(sent).optIntOrText("sid").value_or(0);
    staffServiceLook(std::nullopt, context, [sid](const Staff &s) { return s.id == sid; },
                     [answer](Write::Looked still) { answer({still.readOk, still.readOk && !still.found}); });
}

// Found when the role's members hold the member sent.
void staffServiceFindHolder(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    // The list is already narrowed to the role sent, so finding the member's id in it is enough.
    const JsonReader reader(sent);
    const qint64 sid = reader.optIntOrText("sid").value_or(0);
    staffServiceLook(reader.optIntOrText("rid").value_or(0), context, [sid](const Staff &s) { return s.id == sid; },
                     std::move(answer));
}

// "staffDeleted" carries the member, "roleUpdated" the role, as far as the
// write names them.
QVariant staffServiceSentMember(const Json &sent)
{
    // Just the id is filled in, 0 when no sid was sent; listeners cannot count on the other fields
    // of this Staff.
    Staff member;
    member.id = JsonReader(sent).optIntOrText("sid").value_or(0);
    return QVariant::fromValue(member);
}

// The same for the role: an id from `rid` and nothing else.
QVariant staffServiceSentRole(const Json &sent)
{
    Role role;
    role.id = JsonReader(sent).optIntOrText("rid").value_or(0);
    return QVariant::fromValue(role);
}

// The number alone is the identity, so sending "555" gives the key "/staff/create|555" whatever
// the name. The look is stricter and wants the name to match as well.
const Write &kStaffCreate =
    declareWrite(Write::post(QStringLiteral("/staff/create"), {Events::staffCreated})
                     .creates({QStringLiteral("mobileNum")}, staffServiceFindSaved));
// Without an identity this is a change, not a create: its key is built from the whole form.
const Write &kStaffUpdate =
    declareWrite(Write::post(QStringLiteral("/staff/update"), {Events::staffUpdated}).checkedBy(staffServiceFindSaved));
// Two ways lead to a good ending without a plain success: a refusal in these words, or a fresh
// list that no longer holds the member.
const Write &kStaffDelete = declareWrite(Write::post(QStringLiteral("/staff/delete"), {Write::Touch{Events::staffDeleted, staffServiceSentMember}})
                                             .alreadyDoneWhen({QStringLiteral("成员不存在")})
                                             .checkedBy(staffServiceFindGone));
// The role list counts its members: it reloads on "roleUpdated".
const Write &kStaffRoleAdd =
    declareWrite(Write::post(QStringLiteral("/staff/role/add"), {Write::Touch{Events::roleUpdated, staffServiceSentRole}})
                     .checkedBy(staffServiceFindHolder));
// The account record (HomeController) holds the avatar the dialog shows.
const Write &kStaffInfoUpdate = declareWrite(Write::post(QStringLiteral("/staff/info/update"), {Events::photogUpdated}));

} // namespace

void StaffService::getList(QObject *context, Done<QList<Staff>> done) const
{
    getData(QStringLiteral("/staff/list"), Json::object(), context, ServiceRules::list<Staff>(std::move(done)));
}

// Besides its outside callers, this serves the look that follows a role add.
void StaffService::getListByRole(qint64 rid, QObject *context, Done<QList<Staff>> done) const
{
    getData(QStringLiteral("/staff/list/role"), JsonWriter().add("rid", rid).take(), context,
            ServiceRules::list<Staff>(std::move(done)));
}

// `mobileNum` and `name` are what staffServiceFindSaved later compares with the list. The prefix
// is added to the form before take() hands the JSON over.
void StaffService::create(const QString &mobileNum, const QString &name, const QString &roleIds,
                          const QString &prefix, QObject *context, WriteDone<Staff> done) const
{
    JsonWriter form;
    form.add("mobileNum", mobileNum).add("name", name).add("roleIds", roleIds);
    MobilePrefixParam::add(form, prefix);
    write<Staff>(kStaffCreate, form.take(), context, std::move(done));
}

// Sending `sid` is what ties the shared look to this one member.
void StaffService::update(qint64 sid, const QString &mobileNum, const QString &name, const QString &roleIds,
                          const QString &prefix, QObject *context, WriteDone<Staff> done) const
{
    JsonWriter form;
    form.add("sid", sid).add("mobileNum", mobileNum).add("name", name).add("roleIds", roleIds);
    MobilePrefixParam::add(form, prefix);
    write<Staff>(kStaffUpdate, form.take(), context, std::move(done));
}

void StaffService::deleteStaff(qint64 sid, QObject *context, WriteDone<> done) const
{
    write(kStaffDelete, JsonWriter().add("sid", sid).take(), context, std::move(done));
}

// Both ids are used again after sending: `rid` picks the list the look reads and fills the event's
// role, `sid` is the member sought in it.
void StaffService::addRole(qint64 sid, qint64 rid, QObject *context, WriteDone<> done) const
{
    // The backend takes the role first.
    write(kStaffRoleAdd, JsonWriter().add("rid", rid).add("sid", sid).take(), context, std::move(done));
}

// Its declaration has no look, unlike the other four writes here.
void StaffService::updateInfo(const QString &avatar, QObject *context, WriteDone<> done) const
{
    write(kStaffInfoUpdate, JsonWriter().add("avatar", avatar).take(), context, std::move(done));
}

} // namespace vantrel
