/*
 * Offers the backend's package calls. Reads go out through `getData` or `postRead`, while each
 * change goes through `write` with a declaration made once at the top of the file. A declaration
 * ties a path to the events it raises and, for the create, update, cover and two setting writes,
 * to a look that reads the backend again through this service and compares the result with what
 * was sent. The looks find their values by key in the sent JSON, so a method's body and its
 * declaration must use the same keys.
 */
#include "service/combo_service.h"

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

// Takes the package id for the event from the body's own "id"; a body without one gives 0.
QVariant comboSentId(const Json &sent)
{
    return QVariant(JsonReader(sent).integerOr("id", 0));
}

// A fresh read of the package the write names, and whether it holds what
// was sent.
void comboLookAt(qint64 id, QObject *context, std::function<bool(const Combo &)> holds,
                 std::function<void(Write::Looked)> answer)
{
    // The answer is a pair: whether the read brought a package, and whether that package matches.
    // Without a package it is {false, false}, and `holds` is not called.
    ComboService().getInfo(id, context, [holds, answer](std::optional<Combo> combo, const CallStatus &status) {
        answer({combo.has_value(), combo && holds(*combo)});
    });
}

// A create has no id to read back, so it is looked for by title in the category it was sent to,
// with tag 0 and no status filter.
void findComboCreated(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    // Only the sent title is trimmed: " A " is looked for as "A" and must equal a listed title
    // exactly.
    const QString title = JsonReader(sent).textOr("title", QString()).trimmed();
    // The newest come first: a package made by the send is on the first page.
    ComboService().getList(JsonReader(sent).integerOr("catId", 0), 0, 0, ShowcaseLooks::kFirstPage, std::nullopt,
                           context, [title, answer](QList<Combo> combos, const CallStatus &status) {
                               const bool found = std::any_of(combos.cbegin(), combos.cend(),
                                                              [&](const Combo &c) { return c.title == title; });
                               // A failed read answers {false, false}, which keeps "could not
                               // look" apart from "looked and not there", {true, false}.
                               answer({status.ok(), status.ok() && found});
                           });
}

const Write &kComboCreate = declareWrite(Write::post(QStringLiteral("/combo/create"), {Events::comboListChanged})
                                             .creates({"title", "catId"}, findComboCreated));

// The title is the one value this write sends besides the id, so comparing it is enough to tell
// whether the update took hold.
const Write &kComboUpdate = declareWrite(
    Write::post(QStringLiteral("/combo/update"), {Write::Touch{Events::comboUpdated, comboSentId}})
        .checkedBy([](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
            const QString title = JsonReader(sent).textOr("title", QString()).trimmed();
            comboLookAt(JsonReader(sent).integerOr("id", 0), context,
                        [title](const Combo &combo) { return combo.title == title; }, std::move(answer));
        }));

const Write &kComboReorder = declareWrite(
    Write::post(QStringLiteral("/combo/reorder"), {Events::comboListChanged}).shows(Write::Shows::ShownFirst));

// The card shows "删除中…" while it runs; the list is read again after it.
const Write &kComboRemove = declareWrite(
    Write::post(QStringLiteral("/combo/remove/forever"),
                {Events::comboListChanged, Events::storageUpdated})
        .alreadyDoneWhen({QStringLiteral("套系不存在")})
        .shows(Write::Shows::OwnBusySign));

// This body names its package under "pid", not "id", so `comboSentId` would give 0 here and the
// event needs its own reader.
const Write &kComboCover = declareWrite(
    Write::post(QStringLiteral("/combo/cover/upload"),
                {Write::Touch{Events::comboUpdated, [](const Json &sent) {
                                  return QVariant(JsonReader(sent).integerOr("pid", 0));
                              }}})
        .checkedBy([](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
            // A cover may hold several parts joined by commas, and only the first is compared, by
            // its ending: "x/b.jpg,c.jpg" matches the key "b.jpg". An empty cover still splits
            // into one empty part, so taking the first is valid.
            const QString key = JsonReader(sent).textOr("key", QString());
            comboLookAt(JsonReader(sent).integerOr("pid", 0), context,
                        [key](const Combo &combo) { return combo.cover.split(QLatin1Char(',')).first().endsWith(key); },
                        std::move(answer));
        }));

const Write &kComboSetting = declareWrite(
    Write::post(QStringLiteral("/combo/setting/save/v2"), {Write::Touch{Events::comboUpdated, comboSentId}})
        .checkedBy([](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
            // The whole body is captured by value, because the comparison runs only when the later
            // read answers and needs every setting that was sent.
            comboLookAt(JsonReader(sent).integerOr("id", 0), context,
                        [sent](const Combo &combo) { return ShowcaseLooks::comboHolds(combo, sent); },
                        std::move(answer));
        }));

const Write &kComboPreset = declareWrite(
    Write::post(QStringLiteral("/combo/global/setting/save"), {Events::showcasePresetSaved})
        .checkedBy([](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
            // The preset is one record for the whole account of calls here, read without an id, so
            // the sent body alone decides whether it matches.
            ComboService().getGlobalSetting(context, [sent, answer](std::optional<ComboSetting> setting,
                                                                    const CallStatus &) {
                answer({setting.has_value(), setting && ShowcaseLooks::presetHolds(*setting, sent)});
            });
        }));

} // namespace

void ComboService::getList(qint64 catId, qint64 tagId, qint64 offset, qint64 limit, std::optional<qint64> status,
                           QObject *context, Done<QList<Combo>> done) const
{
    JsonWriter query;
    query.add("catId", catId).add("tagId", tagId).add("offset", offset).add("limit", limit);
    // Without a status the key is left out of the query altogether, rather than sent as some
    // default value.
    query.addIfPresent("status", status);
    getData(QStringLiteral("/combo/list"), query.take(), context, ServiceRules::list<Combo>(std::move(done)));
}

void ComboService::getCount(QObject *context, Done<qint64> done) const
{
    getData(QStringLiteral("/combo/count"), Json::object(), context, ServiceRules::count(std::move(done)));
}

// The looks of the update, cover and setting writes read through this method too, so a change to
// what it answers also changes how those writes are checked.
void ComboService::getInfo(qint64 id, QObject *context, Done<std::optional<Combo>> done) const
{
    getData(QStringLiteral("/combo/info"), JsonWriter().add("id", id).take(), context,
            ServiceRules::quietRecord<Combo>(std::move(done)));
}

void ComboService::create(const QString &title, qint64 catId, QObject *context, WriteDone<ComboSimple> done) const
{
    // `findComboCreated` reads "title" and "catId" from what is sent, so these keys must stay in
    // step with it.
    write<ComboSimple>(kComboCreate, JsonWriter().add("title", title).add("catId", catId).take(), context,
                       std::move(done));
}

void ComboService::update(qint64 id, const QString &title, QObject *context, WriteDone<Combo> done) const
{
    write<Combo>(kComboUpdate, JsonWriter().add("id", id).add("title", title).take(), context, std::move(done));
}

void ComboService::reorder(qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const
{
    write(kComboReorder, JsonWriter().add("oldId", oldId).add("newId", newId).take(), context, std::move(done));
}

void ComboService::removeComboForever(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kComboRemove, JsonWriter().add("id", id).take(), context, std::move(done));
}

void ComboService::uploadCover(const QString &key, qint64 pid, QObject *context, WriteDone<> done) const
{
    write(kComboCover, JsonWriter().add("pid", pid).add("key", key).take(), context, std::move(done));
}

// The body goes out as the caller built it and must carry "id": both the event and the look take
// the package from there and would fall back to 0.
void ComboService::updateSetting(const Json &body, QObject *context, WriteDone<Combo> done) const
{
    write<Combo>(kComboSetting, body, context, std::move(done));
}

void ComboService::getGlobalSetting(QObject *context, Done<std::optional<ComboSetting>> done) const
{
    getData(QStringLiteral("/combo/global/setting"), Json::object(), context,
            ServiceRules::quietRecord<ComboSetting>(std::move(done)));
}

void ComboService::updateGlobalSetting(const Json &body, QObject *context, WriteDone<ComboSetting> done) const
{
    write<ComboSetting>(kComboPreset, body, context, std::move(done));
}

// Sent as a POST but treated as a read: it needs no declaration, raises no event, and a lost
// answer is a plain failure, not an unknown outcome.
void ComboService::getMiniCode(qint64 pid, QObject *context, Done<std::optional<QString>> done) const
{
    postRead(QStringLiteral("/combo/mini/code"), MiniCodeCalls::form("pid", pid), context,
             MiniCodeCalls::rule(std::move(done)));
}

void ComboService::getListMiniCode(qint64 tab, QObject *context, Done<std::optional<QString>> done) const
{
    postRead(QStringLiteral("/combo/list/mini/code"), MiniCodeCalls::form("tab", tab), context,
             MiniCodeCalls::rule(std::move(done)));
}

} // namespace vantrel
