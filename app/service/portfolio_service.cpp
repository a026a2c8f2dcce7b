#include "service/portfolio_service.h"

#include "model/json_writer.h"
#include "service/mini_code_calls.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void PortfolioService::getList(qint64 catId, qint64 tagId, qint64 offset, qint64 limit, QObject *context,
                               Done<QList<Portfolio>> done) const
{
    getData(QStringLiteral("/portfolio/list"),
            JsonWriter().add("catId", catId).add("tagId", tagId).add("offset", offset).add("limit", limit).take(),
            context, ServiceRules::list<Portfolio>(std::move(done)));
}

void PortfolioService::getCount(QObject *context, Done<qint64> done) const
{
    getData(QStringLiteral("/portfolio/count"), Json::object(), context, ServiceRules::count(std::move(done)));
}

void PortfolioService::getInfo(qint64 id, QObject *context, Done<std::optional<Portfolio>> done) const
{
    getData(QStringLiteral("/portfolio/info/v2"), JsonWriter().add("id", id).take(), context,
            ServiceRules::quietRecord<Portfolio>(std::move(done)));
}

void PortfolioService::create(const QString &title, const QString &desc, qint64 catId, QObject *context,
                              Done<std::optional<Portfolio>> done) const
{
    postData(QStringLiteral("/portfolio/create"),
             JsonWriter().add("title", title).add("desc", desc).add("catId", catId).take(), context,
             ServiceRules::record<Portfolio>(std::move(done)));
}

void PortfolioService::update(qint64 id, const QString &title, const QString &desc, QObject *context,
                              Done<std::optional<Portfolio>> done) const
{
    postData(QStringLiteral("/portfolio/update"),
             JsonWriter().add("id", id).add("title", title).add("desc", desc).take(), context,
             ServiceRules::record<Portfolio>(std::move(done)));
}

void PortfolioService::reorder(qint64 oldId, qint64 newId, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/portfolio/reorder"), JsonWriter().add("oldId", oldId).add("newId", newId).take(),
             context, ServiceRules::flag(std::move(done)));
}

void PortfolioService::removePortfolioForever(qint64 id, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/portfolio/remove/forever"), JsonWriter().add("id", id).take(), context,
             ServiceRules::flag(std::move(done)));
}

void PortfolioService::setCover(const QString &cover, qint64 pid, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/portfolio/cover/set"), JsonWriter().add("pid", pid).add("cover", cover).take(),
             context, ServiceRules::flag(std::move(done)));
}

void PortfolioService::save(const Json &body, QObject *context, Done<std::optional<Portfolio>> done) const
{
    postData(QStringLiteral("/portfolio/setting/save/v2"), body, context,
             ServiceRules::record<Portfolio>(std::move(done)));
}

void PortfolioService::getGlobalSetting(QObject *context, Done<std::optional<PortfolioSetting>> done) const
{
    getData(QStringLiteral("/portfolio/global/setting"), Json::object(), context,
            ServiceRules::quietRecord<PortfolioSetting>(std::move(done)));
}

void PortfolioService::updateGlobalSetting(const Json &body, QObject *context,
                                           Done<std::optional<PortfolioSetting>> done) const
{
    postData(QStringLiteral("/portfolio/global/setting/save"), body, context,
             ServiceRules::record<PortfolioSetting>(std::move(done)));
}

void PortfolioService::getMiniCode(qint64 pid, QObject *context, Done<std::optional<QString>> done) const
{
    postData(QStringLiteral("/portfolio/mini/code"), MiniCodeCalls::form("pid", pid), context,
             MiniCodeCalls::rule(std::move(done)), {.readsOnly = true});
}

void PortfolioService::getListMiniCode(qint64 tab, QObject *context, Done<std::optional<QString>> done) const
{
    postData(QStringLiteral("/portfolio/list/mini/code"), MiniCodeCalls::form("tab", tab), context,
             MiniCodeCalls::rule(std::move(done)), {.readsOnly = true});
}

} // namespace vantrel
