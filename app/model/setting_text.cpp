/*
 * Converts between what the settings boxes hold and what a record stores. Box texts are in yuan
 * and stored prices in cents, so the same parser serves two units, and rounding applies just to
 * the stored form. The remaining functions pick a link out of pasted text and filter number boxes.
 */
#include "model/setting_text.h"

#include "model/record_error.h"
#include "utils/number_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace vantrel {

namespace {

// A stored amount in cents written as a decimal ("150.0"), rounded to whole
// cents; 0 when it is no number.
qint64 settingTextStoredCents(const QString &text)
{
    // The parser returns hundredths of the text's unit, here hundredths of a cent: "150.0" gives
    // 15000.
    const std::optional<qint64> hundredths = NumberText::parseHundredths(text);
    if (!hundredths)
        return 0;
    const qint64 whole = *hundredths / 100;
    const qint64 rest = *hundredths % 100;
    // Rounds half away from zero. "150.5" is 15050, so 150 rest 50 gives 151; "-150.5" gives -151,
    // as % keeps the sign.
    return whole + (rest >= 50 ? 1 : rest <= -50 ? -1 : 0);
}

void settingTextAddPack(QList<PhotosPack> &packs, const QString &item)
{
    try {
        packs << PhotosPack::fromStr(item);
    } catch (const RecordError &) {
        // A short or non-numeric item is left out; the others stay.
    }
}

// A whole number from 1 up without a leading zero.
const QRegularExpression &settingTextPositive()
{
    // There is no end anchor, so "12a" still matches with "12"; callers that need the whole text
    // must compare lengths.
    static const QRegularExpression pattern(QStringLiteral("^[1-9][0-9]*"));
    return pattern;
}

} // namespace

qint64 SettingText::cents(const QString &yuanText)
{
    return NumberText::parseHundredths(yuanText.trimmed()).value_or(0);
}

QString SettingText::yuan(qint64 cents)
{
    if (cents <= 0)
        return QStringLiteral("0");
    const qint64 rest = cents % 100;
    QString text = QString::number(cents / 100);
    if (rest == 0)
        return text;
    // The tens digit is written even when it is 0: 1905 gives "19.05", while 1950 stops at "19.5".
    text += '.' + QString::number(rest / 10);
    if (rest % 10)
        text += QString::number(rest % 10);
    return text;
}

SettingText::AddServicePrice SettingText::readAddServicePrice(qint64 type, const QString &text)
{
    AddServicePrice read;
    if (type == 1) {
        read.extraPhotoCents = settingTextStoredCents(text.trimmed());
        return read;
    }
    QStringList items = text.split(',');
    // A pack item contains "-", so a first item without one is the price and is taken off before
    // the packs are read.
    if (type != 2 && !items.isEmpty() && !items.first().contains('-')) {
        const QString first = items.takeFirst().trimmed();
        if (!first.isEmpty())
            read.extraPhotoCents = settingTextStoredCents(first);
    }
    for (const QString &item : items)
        settingTextAddPack(read.packs, item);
    return read;
}

QString SettingText::writeAddServicePrice(const QString &extraPhotoPrice, const QList<PhotosPack> &packs)
{
    QStringList items;
    // A box of "15" becomes "1500.0", which readAddServicePrice turns back into 1500 cents.
    if (!extraPhotoPrice.trimmed().isEmpty())
        items << QString::number(cents(extraPhotoPrice)) + QStringLiteral(".0");
    for (const PhotosPack &pack : packs)
        items << pack.toStr();
    return items.join(',');
}

std::optional<SettingText::ShareLink> SettingText::recogniseShareLink(const QString &text)
{
    // The address ends at the first character outside this set, such as a space or a Chinese
    // character.
    static const QRegularExpression link(QStringLiteral("https?://[a-zA-Z0-9#./_-]+"));
    static const QRegularExpression code(QStringLiteral("提取码[:：]\\s*(\\w+)"));
    const QRegularExpressionMatch found = link.match(text);
    if (!found.hasMatch())
        return std::nullopt;
    const QRegularExpressionMatch codeFound = code.match(text);
    return ShareLink{found.captured(0), codeFound.hasMatch() ? codeFound.captured(1) : QString()};
}

int SettingText::vendorOfLink(const QString &url)
{
    // An empty address gives 2 here but 1 in vendorOfSavedLink.
    return url.contains(QLatin1String(kNetDiskHost)) ? 1 : 2;
}

int SettingText::vendorOfSavedLink(const QString &url)
{
    return url.isEmpty() || url.startsWith(QLatin1String(kNetDiskSharePrefix)) ? 1 : 2;
}

QString SettingText::limitFilter(const QString &typed)
{
    return settingTextPositive().match(typed).captured(0);
}

QString SettingText::daysFilter(const QString &typed)
{
    const QString kept = settingTextPositive().match(typed).captured(0);
    // Equal lengths mean the whole text matched: "30" stays, "30a" and "1000" both empty the box.
    return kept.size() == typed.size() && kept.size() <= 3 ? typed : QString();
}

} // namespace vantrel
