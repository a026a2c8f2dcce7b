#include "service/home_member_service.h"

#include "model/json_writer.h"
#include "service/call_forms.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void HomeMemberService::getList(QObject *context, Done<QList<HomeMember>> done) const
{
    getData(QStringLiteral("/home/member/list"), Json::object(), context,
            ServiceRules::list<HomeMember>(std::move(done)));
}

void HomeMemberService::save(std::optional<qint64> id, const std::optional<QString> &intro,
                             const std::optional<QString> &cover, const QString &name, const QString &title,
                             QObject *context, Done<std::optional<HomeMember>> done) const
{
    postData(QStringLiteral("/home/member/save"),
             JsonWriter()
                 .add("name", name)
                 .add("title", title)
                 .addIfPresent("id", id)
                 .addIfPresent("cover", cover)
                 .addIfPresent("intro", intro)
                 .take(),
             context, ServiceRules::record<HomeMember>(std::move(done)), CallForms::once());
}

void HomeMemberService::remove(qint64 id, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/home/member/remove"), JsonWriter().add("id", id).take(), context,
             ServiceRules::flag(std::move(done)));
}

void HomeMemberService::reorder(qint64 oldId, qint64 newId, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/home/member/reorder"), JsonWriter().add("oldId", oldId).add("newId", newId).take(),
             context, ServiceRules::flag(std::move(done)));
}

} // namespace vantrel
