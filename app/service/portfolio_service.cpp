/*
 * Reads and changes portfolios under "/portfolio". Reads go to getData or postRead with a rule
 * that shapes the answer. Writes go through Write declarations made once at static initialisation,
 * which hold the path, the events that belong to the change and, for several, a check. Such a
 * check reads the data back through this same service and answers with a pair: whether the read
 * can be judged, and whether it shows what was sent.
 */
#include "service/portfolio_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/mini_code_calls.h"
#include "service/service_rules.h"
#include "service/showcase_looks.h"
#include "service/write.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

// The event takes its portfolio from the sent body, so a body without "id" would name portfolio 0.
QVariant portfolioSentId(const Json &sent)
{
    return QVariant(JsonReader(sent).integerOr("id", 0));
}

// The cover request calls its portfolio "pid"; reading "id" from that body would give 0.
QVariant portfolioSentPid(const Json &sent)
{
    return QVariant(JsonReader(sent).integerOr("pid", 0));
}

// A fresh read of the portfolio the write names, and whether it holds what
// was sent.
void portfolioLookAt(qint64 id, QObject *context, std::function<bool(const Portfolio &)> holds,
                     std::function<void(Write::Looked)> answer)
{
    // Without a record the answer is {false, false}: nothing could be judged, which differs from
    // {true, false}, a record that lacks the change. The lambda holds copies of `holds` and
    // `answer` because it can run after this function has returned.
    PortfolioService().getInfo(id, context, [holds, answer](std::optional<Portfolio> portfolio, const CallStatus &) {
        answer({portfolio.has_value(), portfolio && holds(*portfolio)});
    });
}

void findPortfolioCreated(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    // Only the sent title is trimmed: " Spring " is looked for as "Spring" among the titles as the
    // list gives them.
    const QString title = JsonReader(sent).textOr("title", QString()).trimmed();
    // The newest come first: a portfolio made by the send is on the first page.
    PortfolioService().getList(JsonReader(sent).integerOr("catId", 0), 0, 0, ShowcaseLooks::kFirstPage, context,
                               [title, answer](QList<Portfolio> portfolios, const CallStatus &status) {
                                   const bool found = std::any_of(portfolios.cbegin(), portfolios.cend(),
                                                                  [&](const Portfolio &p) { return p.title == title; });
                                   // A failed read also arrives as a list, so the status has to go
                                   // into both values; otherwise an empty list would pass for
                                   // proof that nothing was created.
                                   answer({status.ok(), status.ok() && found});
                               });
}

// The two keys named here are the ones findPortfolioCreated reads back from the sent body.
const Write &kPortfolioCreate =
    declareWrite(Write::post(QStringLiteral("/portfolio/create"), {Events::portfolioListChanged})
                     .creates({"title", "catId"}, findPortfolioCreated));

const Write &kPortfolioUpdate = declareWrite(
    Write::post(QStringLiteral("/portfolio/update"), {Write::Touch{Events::portfolioUpdated, portfolioSentId}})
        .checkedBy([](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
            const JsonReader r(sent);
            const QString title = r.textOr("title", QString()).trimmed();
            const QString desc = r.textOr("desc", QString()).trimmed();
            portfolioLookAt(r.integerOr("id", 0), context,
                            [title, desc](const Portfolio &p) {
                                // A portfolio without a description counts as one with an empty
                                // text, so a description cleared by sending "" is recognised
                                // either way.
                                return p.title == title && p.desc.value_or(QString()).trimmed() == desc;
                            },
                            std::move(answer));
        }));

const Write &kPortfolioReorder = declareWrite(
    Write::post(QStringLiteral("/portfolio/reorder"), {Events::portfolioListChanged}).shows(Write::Shows::ShownFirst));

// The card shows "删除中…" while it runs; the list is read again after it.
const Write &kPortfolioRemove = declareWrite(
    Write::post(QStringLiteral("/portfolio/remove/forever"),
                {Events::portfolioListChanged, Events::storageUpdated})
        .alreadyDoneWhen({QStringLiteral("作品不存在")})
        .shows(Write::Shows::OwnBusySign));

const Write &kPortfolioCover = declareWrite(
    Write::post(QStringLiteral("/portfolio/cover/set"), {Write::Touch{Events::portfolioUpdated, portfolioSentPid}})
        .checkedBy([](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
            // An absent "cover" becomes an empty text, which the comparison below turns down.
            const QString cover = JsonReader(sent).textOr("cover", QString());
            portfolioLookAt(JsonReader(sent).integerOr("pid", 0), context,
                            [cover](const Portfolio &p) {
                                // The record holds the picture's address, the request its key or address.
                                const QString first = p.cover.split(QLatin1Char(',')).first();
                                // The match works in both directions: with "p/7.jpg" sent and
                                // "host/p/7.jpg" stored, `first` ends with `cover`; with a full
                                // address sent and a key stored it is the reverse. Both empty
                                // tests must stay, since a text always ends with the empty one and
                                // any cover would then match. Splitting an empty cover still gives
                                // one empty part, so first() has something to return.
                                return !cover.isEmpty() && !first.isEmpty() && (first == cover || first.endsWith(cover) || cover.endsWith(first));
                            },
                            std::move(answer));
        }));

const Write &kPortfolioSetting = declareWrite(
    Write::post(QStringLiteral("/portfolio/setting/save/v2"), {Write::Touch{Events::portfolioUpdated, portfolioSentId}})
        .checkedBy([](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
            // The whole sent body is captured, because the comparison needs every setting in it
            // and not just the id.
            portfolioLookAt(JsonReader(sent).integerOr("id", 0), context,
                            [sent](const Portfolio &p) { return ShowcaseLooks::portfolioHolds(p, sent); },
                            std::move(answer));
        }));

const Write &kPortfolioPreset = declareWrite(
    Write::post(QStringLiteral("/portfolio/global/setting/save"), {Events::showcasePresetSaved})
        .checkedBy([](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
            // The global setting has no portfolio id, so it is read with getGlobalSetting instead
            // of portfolioLookAt, but answers by the same pair.
            PortfolioService().getGlobalSetting(context, [sent, answer](std::optional<PortfolioSetting> setting,
                                                                        const CallStatus &) {
                answer({setting.has_value(), setting && ShowcaseLooks::presetHolds(*setting, sent)});
            });
        }));

} // namespace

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
                              WriteDone<Portfolio> done) const
{
    // The title is sent as given; the search for a created portfolio does its own trimming.
    write<Portfolio>(kPortfolioCreate, JsonWriter().add("title", title).add("desc", desc).add("catId", catId).take(),
                     context, std::move(done));
}

void PortfolioService::update(qint64 id, const QString &title, const QString &desc, QObject *context,
                              WriteDone<Portfolio> done) const
{
    write<Portfolio>(kPortfolioUpdate, JsonWriter().add("id", id).add("title", title).add("desc", desc).take(),
                     context, std::move(done));
}

void PortfolioService::reorder(qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const
{
    write(kPortfolioReorder, JsonWriter().add("oldId", oldId).add("newId", newId).take(), context, std::move(done));
}

void PortfolioService::removePortfolioForever(qint64 id, QObject *context, WriteDone<> done) const
{
    // A refusal saying that the portfolio does not exist is declared as already done, so removing
    // one twice need not end as a failure.
    write(kPortfolioRemove, JsonWriter().add("id", id).take(), context, std::move(done));
}

void PortfolioService::setCover(const QString &cover, qint64 pid, QObject *context, WriteDone<> done) const
{
    // The key "pid" is read again by the event and by the check of kPortfolioCover; change all
    // three together.
    write(kPortfolioCover, JsonWriter().add("pid", pid).add("cover", cover).take(), context, std::move(done));
}

void PortfolioService::save(const Json &body, QObject *context, WriteDone<Portfolio> done) const
{
    // `body` must carry "id": the event and the check both take the portfolio from it and would
    // use 0 without it.
    write<Portfolio>(kPortfolioSetting, body, context, std::move(done));
}

void PortfolioService::getGlobalSetting(QObject *context, Done<std::optional<PortfolioSetting>> done) const
{
    getData(QStringLiteral("/portfolio/global/setting"), Json::object(), context,
            ServiceRules::quietRecord<PortfolioSetting>(std::move(done)));
}

void PortfolioService::updateGlobalSetting(const Json &body, QObject *context, WriteDone<PortfolioSetting> done) const
{
    write<PortfolioSetting>(kPortfolioPreset, body, context, std::move(done));
}

void PortfolioService::getMiniCode(qint64 pid, QObject *context, Done<std::optional<QString>> done) const
{
    // The code is fetched by a POST but changes nothing, so it goes through postRead and has no
    // Write declaration or event.
    postRead(QStringLiteral("/portfolio/mini/code"), MiniCodeCalls::form("pid", pid), context,
             MiniCodeCalls::rule(std::move(done)));
}

void PortfolioService::getListMiniCode(qint64 tab, QObject *context, Done<std::optional<QString>> done) const
{
    // Differs from getMiniCode in the path and in the form's key, "tab" in place of "pid".
    postRead(QStringLiteral("/portfolio/list/mini/code"), MiniCodeCalls::form("tab", tab), context,
             MiniCodeCalls::rule(std::move(done)));
}

} // namespace vantrel
