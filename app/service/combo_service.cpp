#include "service/combo_service.h"

#include "model/json_writer.h"
#include "service/mini_code_calls.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void ComboService::getList(qint64 catId, qint64 tagId, qint64 offset, qint64 limit, std::optional<qint64> status,
                           QObject *context, Done<QList<Combo>> done) const
{
    JsonWriter query;
    query.add("catId", catId).add("tagId", tagId).add("offset", offset).add("limit", limit);
    query.addIfPresent("status", status);
    getData(QStringLiteral("/combo/list"), query.take(), context, ServiceRules::list<Combo>(std::move(done)));
}

void ComboService::getCount(QObject *context, Done<qint64> done) const
{
    getData(QStringLiteral("/combo/count"), Json::object(), context, ServiceRules::count(std::move(done)));
}

void ComboService::getInfo(qint64 id, QObject *context, Done<std::optional<Combo>> done) const
{
    getData(QStringLiteral("/combo/info"), JsonWriter().add("id", id).take(), context,
            ServiceRules::quietRecord<Combo>(std::move(done)));
}

void ComboService::create(const QString &title, qint64 catId, QObject *context,
                          Done<std::optional<ComboSimple>> done) const
{
    postData(QStringLiteral("/combo/create"), JsonWriter().add("title", title).add("catId", catId).take(), context,
             ServiceRules::record<ComboSimple>(std::move(done)));
}

void ComboService::update(qint64 id, const QString &title, QObject *context, Done<std::optional<Combo>> done) const
{
    postData(QStringLiteral("/combo/update"), JsonWriter().add("id", id).add("title", title).take(), context,
             ServiceRules::record<Combo>(std::move(done)));
}

void ComboService::reorder(qint64 oldId, qint64 newId, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/combo/reorder"), JsonWriter().add("oldId", oldId).add("newId", newId).take(), context,
             ServiceRules::flag(std::move(done)));
}

void ComboService::removeComboForever(qint64 id, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/combo/remove/forever"), JsonWriter().add("id", id).take(), context,
             ServiceRules::flag(std::move(done)));
}

void ComboService::uploadCover(const QString &key, qint64 pid, QObject *context, Done<bool> done) const
{
    // `flag` without its bar: the data true of a success, read quietly.
    postData(QStringLiteral("/combo/cover/upload"), JsonWriter().add("pid", pid).add("key", key).take(), context,
             ServiceRules::quietRecord<bool>(AnswerReader::boolean(),
                                             [done = std::move(done)](std::optional<bool> value,
                                                                      const CallStatus &status) {
                                                 done(value.value_or(false), status);
                                             }));
}

void ComboService::updateSetting(const Json &body, QObject *context, Done<std::optional<Combo>> done) const
{
    postData(QStringLiteral("/combo/setting/save/v2"), body, context, ServiceRules::record<Combo>(std::move(done)));
}

void ComboService::getGlobalSetting(QObject *context, Done<std::optional<ComboSetting>> done) const
{
    getData(QStringLiteral("/combo/global/setting"), Json::object(), context,
            ServiceRules::quietRecord<ComboSetting>(std::move(done)));
}

void ComboService::updateGlobalSetting(const Json &body, QObject *context,
                                       Done<std::optional<ComboSetting>> done) const
{
    postData(QStringLiteral("/combo/global/setting/save"), body, context,
             ServiceRules::record<ComboSetting>(std::move(done)));
}

void ComboService::getMiniCode(qint64 pid, QObject *context, Done<std::optional<QString>> done) const
{
    postData(QStringLiteral("/combo/mini/code"), MiniCodeCalls::form("pid", pid), context,
             MiniCodeCalls::rule(std::move(done)), {.readsOnly = true});
}

void ComboService::getListMiniCode(qint64 tab, QObject *context, Done<std::optional<QString>> done) const
{
    postData(QStringLiteral("/combo/list/mini/code"), MiniCodeCalls::form("tab", tab), context,
             MiniCodeCalls::rule(std::move(done)), {.readsOnly = true});
}

} // namespace vantrel
