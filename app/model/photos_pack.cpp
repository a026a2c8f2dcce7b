/*
 * Translates an add-on pack between its dash-joined text and `PhotosPack`. Reading accepts short
 * and full forms and tells them apart by the number of parts; writing produces the full form.
 * Bought and gift photos are merged into one count on reading, so their split is not kept.
 */
#include "model/photos_pack.h"

#include "model/decimal_text.h"
#include "model/record_error.h"

namespace vantrel {

namespace {

// `index` counts from 0 and must be in range, so callers compare `parts.size()` first; the error
// message counts from 1.
qint64 numberPart(const QStringList &parts, qsizetype index)
{
    const std::optional<qint64> value = DecimalText::toInteger(parts.at(index));
    if (!value)
        throw RecordError({}, "pack part " + std::to_string(index + 1) + " is no decimal integer");
    return *value;
}

} // namespace

PhotosPack PhotosPack::fromStr(const QString &text)
{
    const QStringList parts = text.split('-');
    if (parts.size() < 3)
        throw RecordError({}, "a pack needs at least three parts");

    const qint64 bought = numberPart(parts, 0);
    const qint64 gift = numberPart(parts, 1);

    PhotosPack pack;
    // "10-2-500" has three parts, so the title becomes "买10赠2", the count 12 and the price 500.
    pack.title = parts.size() > 3 ? parts.at(3) : QStringLiteral("买%1赠%2").arg(bought).arg(gift);
    pack.linePrice = parts.size() >= 5 ? numberPart(parts, 4) : 0;
    pack.isRecommend = parts.size() >= 6 ? numberPart(parts, 5) : 0;
    if (parts.size() >= 7) {
        const QString &wrapped = parts.at(6);
        // Drops the outer "#" pair: "#a#b#" leaves "a#b", which splits into two services. "##"
        // leaves nothing, and the check below keeps `split` from turning that into one empty
        // service.
        const QString inner = wrapped.size() >= 2 ? wrapped.mid(1, wrapped.size() - 2) : QString();
        if (!inner.isEmpty())
            pack.services = inner.split('#');
    }
    if (__builtin_add_overflow(bought, gift, &pack.count))
        throw RecordError({}, "pack photo count out of range");
    pack.price = numberPart(parts, 2);
    return pack;
}

QString PhotosPack::toStr() const
{
    QString wrapped = QStringLiteral("#");
    for (const QString &service : services)
        wrapped += service + '#';
    if (services.isEmpty())
        wrapped += '#';
    return QStringList{QString::number(count), QStringLiteral("0"), QString::number(price), title,
                       QString::number(linePrice), QString::number(isRecommend), wrapped}
        .join('-');
}

} // namespace vantrel
