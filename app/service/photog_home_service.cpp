/*
 * Reads the home page settings and saves them, settling a save of unknown outcome by a fresh read.
 * save picks one of two declared writes that share path, event and look; the look, findPhotogHome,
 * calls getInfo and has photogHomeHolds compare the record with the body that was sent, numbers
 * directly and lists by parsing their JSON text. A key missing from the body is not compared,
 * since a save carries only part of the settings.
 */
#include "service/photog_home_service.h"

#include "model/json_reader.h"
#include "service/service_rules.h"
#include "service/write.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// The ids of a list's items, in order, from the JSON text of their writers.
template <class Item> bool photogHomeSameIds(const std::string &sentText, const QList<Item> &held)
{
    // With exceptions switched off, text that does not parse gives a discarded value; it is no
    // array, so the next test answers false.
    const Json sent = Json::parse(sentText, nullptr, false);
    if (!sent.is_array() || sent.size() != size_t(held.size()))
        return false;
    // Order counts: ids 3, 5 sent against 5, 3 held fail at the first item, so a save that only
    // reorders the list is told from one that never arrived.
    for (qsizetype i = 0; i < held.size(); ++i)
        if (!sent[size_t(i)].is_object() || JsonReader(sent[size_t(i)]).integerOr("id", 0) != held[i].id)
            return false;
    return true;
}

bool photogHomeSameTabs(const std::string &sentText, const QList<HomeTab> &held)
{
    const Json sent = Json::parse(sentText, nullptr, false);
    if (!sent.is_array() || sent.size() != size_t(held.size()))
        return false;
    for (qsizetype i = 0; i < held.size(); ++i) {
        // Only title and action decide whether two tabs are the same; a difference in other fields
        // would go unnoticed.
        const HomeTab tab = HomeTab::fromJson(sent[size_t(i)]);
        if (tab.title != held[i].title || tab.action != held[i].action)
            return false;
    }
    return true;
}

// Whether the settings read hold each setting sent.
bool photogHomeHolds(const PhotogHome &home, const Json &sent)
{
    const JsonReader r(sent);
    // A key with no value in the body counts as matching: for a body of just "template" 2, only
    // home.template_ has to be 2.
    const auto same = [&r](const char *key, qint64 held) {
        const std::optional<qint64> value = r.optIntOrText(key);
        return !value || *value == held;
    };
    // The lists are sent as strings of JSON text, so a value of another type is treated as not
    // sent.
    const auto text = [&sent](const char *key) -> std::optional<std::string> {
        const auto found = sent.find(key);
        if (found == sent.end() || !found->is_string())
            return std::nullopt;
        return found->get<std::string>();
    };
    if (!same("template", home.template_) || !same("templateCombo", home.templateCombo)
        || !same("templatePortfolio", home.templatePortfolio) || !same("reservable", home.reservable))
        return false;
    if (const auto combos = text("combos"); combos && !photogHomeSameIds(*combos, home.combos))
        return false;
    if (const auto portfolios = text("portfolios"); portfolios && !photogHomeSameIds(*portfolios, home.portfolios))
        return false;
    if (const auto tabs = text("tabs"); tabs && !photogHomeSameTabs(*tabs, home.tabs))
        return false;
    return true;
}

void findPhotogHome(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    // The body is captured by copy because the answer may come after the caller's reference has
    // ended. Without a record both flags are false, and the test on home keeps the empty optional
    // from being dereferenced.
    PhotogHomeService().getInfo(context, [sent, answer](std::optional<PhotogHome> home, const CallStatus &) {
        answer({home.has_value(), home && photogHomeHolds(*home, sent)});
    });
}

const Write &kPhotogHomeSave = declareWrite(
    Write::post(QStringLiteral("/photog/home/save"), {Events::photogHomeUpdated}).checkedBy(findPhotogHome));
// The 快捷预约 switch shows its new place before the answer.
const Write &kPhotogHomeSwitch =
    declareWrite(Write::post(QStringLiteral("/photog/home/save"), {Events::photogHomeUpdated})
                     .checkedBy(findPhotogHome)
                     .shows(Write::Shows::ShownFirst));

} // namespace

void PhotogHomeService::getInfo(QObject *context, Done<std::optional<PhotogHome>> done) const
{
    getData(QStringLiteral("/photog/home/info"), Json::object(), context,
            ServiceRules::quietRecord<PhotogHome>(std::move(done)));
}

void PhotogHomeService::save(const Json &body, QObject *context, WriteDone<PhotogHome> done) const
{
    // A body of "reservable" alone takes the shown-first write; "reservable" together with
    // "template" has size 2 and goes as an ordinary save.
    const bool switchOnly = body.is_object() && body.size() == 1 && body.contains("reservable");
    write<PhotogHome>(switchOnly ? kPhotogHomeSwitch : kPhotogHomeSave, body, context, std::move(done));
}

} // namespace vantrel
