/*
 * Decides whether a record read back from the backend already shows what an earlier write sent.
 * Each check wraps the sent JSON in a JsonReader, brings texts, id lists and numbers to a
 * comparable form and joins the comparisons with &&, so the first mismatch settles it. An integer
 * key the form left out does not count against the record, while a left-out text reads as blank
 * and matches only a blank field. Nothing is kept between calls.
 */
#include "service/showcase_looks.h"

#include "model/combo.h"
#include "model/combo_setting.h"
#include "model/json_reader.h"
#include "model/portfolio.h"
#include "model/portfolio_setting.h"

#include <QSet>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// A text key as the backend keeps it: trimmed, a blank one as none.
QString lookText(const JsonReader &sent, const char *key)
{
    return sent.textOr(key, QString()).trimmed();
}

// A set makes order and repeats irrelevant: "3,5,3" and "5,3" both give {3, 5}. An empty text
// gives an empty set; a part that is no number goes in as 0.
QSet<qint64> lookIds(const QString &joined)
{
    QSet<qint64> ids;
    for (const QString &part : joined.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.insert(part.trimmed().toLongLong());
    return ids;
}

template <class Item> QSet<qint64> lookIdsOf(const QList<Item> &items)
{
    QSet<qint64> ids;
    for (const Item &item : items)
        ids.insert(item.id);
    return ids;
}

// An integer key that was sent equals the record's value.
bool lookSame(const JsonReader &sent, const char *key, qint64 held)
{
    // Without a value the key cannot contradict the record, so it passes.
    const std::optional<qint64> value = sent.optIntOrText(key);
    return !value || *value == held;
}

// The watermark switch and its values as a preset holds them.
bool lookMark(const JsonReader &sent, const std::optional<QString> &watermark, const std::optional<qint64> &type)
{
    // A left-out switch reads as off. On the record's side a non-empty watermark text stands for
    // on; only its presence is compared, not its wording.
    const bool on = sent.integerOr("watermarkCheck", 0) != 0;
    if (on != (watermark && !watermark->isEmpty()))
        return false;
    // The type counts only with the switch on and a type sent; a record holding no type then
    // differs from the one sent.
    const std::optional<qint64> sentType = sent.optIntOrText("watermarkType");
    return !on || !sentType || sentType == type;
}

} // namespace

bool ShowcaseLooks::comboHolds(const Combo &combo, const Json &sent)
{
    const JsonReader r(sent);
    return combo.title == lookText(r, "title") && lookSame(r, "price", combo.price)
           && lookSame(r, "priceDiscuss", combo.priceDiscuss) && lookSame(r, "status", combo.status)
           && lookSame(r, "isMultiple", combo.isMultiple) && lookSame(r, "draftCount", combo.draftCount)
           && lookSame(r, "finalCount", combo.finalCount) && lookSame(r, "needPay", combo.needPay)
           && lookSame(r, "isPublic", combo.isPublic) && combo.desc.value_or(QString()) == lookText(r, "desc")
           && combo.address.value_or(QString()) == lookText(r, "address")
           && lookIdsOf(combo.cats) == lookIds(r.textOr("cats", QString()));
}

bool ShowcaseLooks::portfolioHolds(const Portfolio &portfolio, const Json &sent)
{
    const JsonReader r(sent);
    return portfolio.title == lookText(r, "title") && portfolio.desc.value_or(QString()) == lookText(r, "desc")
           && lookSame(r, "publicCheck", portfolio.isPublic) && lookSame(r, "downEnable", portfolio.downEnable)
           && lookSame(r, "displayMode", portfolio.displayMode) && lookSame(r, "captureCheck", portfolio.statusCapture)
           && lookIdsOf(portfolio.cats) == lookIds(r.textOr("cats", QString()));
}

bool ShowcaseLooks::presetHolds(const ComboSetting &setting, const Json &sent)
{
    const JsonReader r(sent);
    // A left-out needPay takes the held value, so it passes and the held value decides whether the
    // rate counts. With 2, a sent payRate of 30 needs a held 30, and a held null compares as 0;
    // with another value the rate is ignored.
    const qint64 needPay = r.integerOr("needPay", setting.needPay);
    return lookSame(r, "captureCheck", setting.statusCapture) && needPay == setting.needPay
           && (needPay != 2 || lookSame(r, "payRate", setting.payRate.value_or(0)))
           && lookMark(r, setting.watermark, setting.watermarkType);
}

bool ShowcaseLooks::presetHolds(const PortfolioSetting &setting, const Json &sent)
{
    const JsonReader r(sent);
    // Same pattern as needPay, except that a left-out password is not skipped: with 2 it reads as
    // blank and needs a blank one held.
    const qint64 hidden = r.integerOr("hiddenDisplay", setting.hiddenDisplay);
    return lookSame(r, "captureCheck", setting.statusCapture) && hidden == setting.hiddenDisplay
           && (hidden != 2 || setting.hiddenPassword.value_or(QString()) == lookText(r, "hiddenPassword"))
           && lookMark(r, setting.watermark, setting.watermarkType);
}

} // namespace vantrel
