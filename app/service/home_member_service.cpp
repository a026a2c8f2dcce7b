/*
 * Reads and changes the studio's team members. Creating and changing share one backend path, and
 * the presence of an id picks which write declaration applies. Both declarations use
 * findHomeMember(), which reads the list again and compares it with the JSON that was sent, so the
 * keys built in save() must match those read there.
 */
#include "service/home_member_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/service_rules.h"
#include "service/write.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

// A fresh read of the members: one of the name sent with the portrait sent
// (a new member's portrait is its own upload), and, for a change, the id,
// the job title and the introduction sent.
void findHomeMember(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    const JsonReader r(sent);
    const std::optional<qint64> id = r.optInteger("id");
    const std::optional<QString> cover = r.optText("cover");
    // Name and title are compared trimmed, so outer spaces in the sent text do not hide a member
    // stored without them.
    const QString name = r.textOr("name", QString()).trimmed();
    const QString title = r.textOr("title", QString()).trimmed();
    const std::optional<QString> intro = r.optText("intro");
    HomeMemberService().getList(context, [=](QList<HomeMember> members, const CallStatus &status) {
        const bool found = std::any_of(members.cbegin(), members.cend(), [&](const HomeMember &m) {
            // The cover sent is an object key, so it only has to end the cover read back, which
            // may carry a longer address in front. A cover that was not sent is not compared.
            if (m.name != name || (cover && !m.cover.endsWith(*cover)))
                return false;
            // Without an id, name and cover have already decided. With one, a missing introduction
            // counts as equal to an empty one.
            return !id || (m.id == *id && m.title == title && m.intro.value_or(QString()) == intro.value_or(QString()));
        });
        // A failed read reports false in both fields, which keeps it distinct from a successful
        // read that found no such member.
        answer({status.ok(), status.ok() && found});
    });
}

const Write &kHomeMemberCreate =
    declareWrite(Write::post(QStringLiteral("/home/member/save"), {Events::homeMembersChanged})
                     .creates({"cover", "name"}, findHomeMember));
const Write &kHomeMemberChange = declareWrite(
    Write::post(QStringLiteral("/home/member/save"), {Events::homeMembersChanged}).checkedBy(findHomeMember));
// The listed message is the backend's answer for a member that no longer exists, which is the
// state a removal wants.
const Write &kHomeMemberRemove =
    declareWrite(Write::post(QStringLiteral("/home/member/remove"), {Events::homeMembersChanged})
                     .alreadyDoneWhen({QStringLiteral("成员不存在")}));
const Write &kHomeMemberReorder =
    declareWrite(Write::post(QStringLiteral("/home/member/reorder"), {Events::homeMembersChanged}));

} // namespace

void HomeMemberService::getList(QObject *context, Done<QList<HomeMember>> done) const
{
    getData(QStringLiteral("/home/member/list"), Json::object(), context,
            ServiceRules::list<HomeMember>(std::move(done)));
}

void HomeMemberService::save(std::optional<qint64> id, const std::optional<QString> &intro,
                             const std::optional<QString> &cover, const QString &name, const QString &title,
                             QObject *context, WriteDone<HomeMember> done) const
{
    // Absent optionals leave their keys out of the body, and findHomeMember() reads a missing id
    // as a creation.
    write<HomeMember>(id ? kHomeMemberChange : kHomeMemberCreate,
                      JsonWriter()
                          .add("name", name)
                          .add("title", title)
                          .addIfPresent("id", id)
                          .addIfPresent("cover", cover)
                          .addIfPresent("intro", intro)
                          .take(),
                      context, std::move(done));
}

void HomeMemberService::remove(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kHomeMemberRemove, JsonWriter().add("id", id).take(), context, std::move(done));
}

void HomeMemberService::reorder(qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const
{
    write(kHomeMemberReorder, JsonWriter().add("oldId", oldId).add("newId", newId).take(), context, std::move(done));
}

} // namespace vantrel
