/*
 * Turns epoch milliseconds into local calendar fields and assembles texts from them. The public
 * formatters convert a time to a QDateTime holding the local wall clock, then _format() or
 * _relative() reads its fields. Conversion goes directly through Qt, through a per-thread offset
 * table while a LocalTimeBatch lives, or through the table inside a LocalZone. Both tables share
 * dayOffsetWallClock(), which stores one offset per UTC day. A batch must end on the thread that
 * began it, since its table and counter are thread-local.
 */
#include "utils/date_format_util.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vantrel {

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

constexpr qint64 kDayMs = 86400000;

// The offsets per UTC day of the batch living on this thread (none: no
// value for a day whose offset changes).
thread_local QHash<qint64, std::optional<int>> *t_dayOffsets = nullptr;
thread_local int t_batches = 0;

QStringList hoursMinutes()
{
    return {QStringLiteral("HH"), QStringLiteral(":"), QStringLiteral("nn")};
}

} // namespace

QStringList DateFormatUtil::defaultFormats()
{
    return {QStringLiteral("yyyy"), QStringLiteral("-"), QStringLiteral("mm"), QStringLiteral("-"),
            QStringLiteral("dd")};
}

DateFormatUtil::LocalTimeBatch::LocalTimeBatch()
{
    // The outermost batch owns the table.
    if (t_batches++ == 0)
        t_dayOffsets = new QHash<qint64, std::optional<int>>;
}

DateFormatUtil::LocalTimeBatch::~LocalTimeBatch()
{
    // An inner batch leaves the table to the outer ones. Once the last is gone, the null pointer
    // sends wallClock() back to direct conversion.
    if (--t_batches == 0) {
        delete t_dayOffsets;
        t_dayOffsets = nullptr;
    }
}

namespace {

// The wall clock of `timeMs` from the offsets per UTC day in `offsets`,
// `exact` converting a day not in the table yet and a day whose offset
// changes within it.
template <class Exact>
QDateTime dayOffsetWallClock(QHash<qint64, std::optional<int>> &offsets, qint64 timeMs, const Exact &exact)
{
    // Division rounded down, also before 1970: -1 ms gives -((1 + 86399999) / 86400000) = -1.
    // Plain division would give 0 and mix the last day of 1969 with the first of 1970.
    const qint64 day = timeMs >= 0 ? timeMs / kDayMs : -((-timeMs + kDayMs - 1) / kDayMs);
    auto found = offsets.constFind(day);
    if (found == offsets.constEnd()) {
        // Probes the first and last millisecond of the UTC day; equal offsets are taken to hold
        // for the whole day.
        const int first = exact(day * kDayMs).offsetFromUtc();
        const int last = exact(day * kDayMs + kDayMs - 1).offsetFromUtc();
        // A changing day is stored too, as an empty optional, so it is not probed again although
        // each of its times is converted exactly.
        found = offsets.insert(day, first == last ? std::optional<int>(first) : std::nullopt);
    }
    if (!*found)
        return exact(timeMs);
    // The offset is in seconds, the time in milliseconds. With an offset of 28800, time 0 becomes
    // 28800000 ms and reads 08:00. Qt::UTC keeps Qt from adding the zone a second time.
    return QDateTime::fromMSecsSinceEpoch(timeMs + qint64(**found) * 1000, Qt::UTC);
}

} // namespace

QDateTime DateFormatUtil::wallClock(qint64 timeMs)
{
    if (!t_dayOffsets)
        return QDateTime::fromMSecsSinceEpoch(timeMs);
    return dayOffsetWallClock(*t_dayOffsets, timeMs, [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms); });
}

DateFormatUtil::LocalZone::LocalZone() : _zone(QTimeZone::systemTimeZone())
{
}

QDateTime DateFormatUtil::LocalZone::wallClock(qint64 timeMs) const
{
    // This const call may insert into the mutable table, so one LocalZone must not be used by two
    // threads at once.
    return dayOffsetWallClock(_dayOffsets, timeMs,
                              [this](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, _zone); });
}

QString DateFormatUtil::_format(const QDateTime &local, const QStringList &formats)
{
    const QDate date = local.date();
    const QTime time = local.time();
    QString text;
    for (const QString &piece : formats) {
        // Pieces are compared whole, so "yyyymm" as a single piece would be copied literally. Here
        // "mm" is the month and "nn" the minute, unlike Qt's own format strings.
        if (piece == QLatin1String("yyyy"))
            text += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
        else if (piece == QLatin1String("mm"))
            text += twoDigits(date.month());
        else if (piece == QLatin1String("dd"))
            text += twoDigits(date.day());
        else if (piece == QLatin1String("HH"))
            text += twoDigits(time.hour());
        else if (piece == QLatin1String("nn"))
            text += twoDigits(time.minute());
        else
            text += piece;
    }
    return text;
}

QString DateFormatUtil::format(qint64 timeMs)
{
    return format(timeMs, QDateTime::currentDateTime());
}

template <class WallClock>
QString DateFormatUtil::_relative(qint64 timeMs, const QDateTime &now, const WallClock &clock)
{
    // Zero stands for "no time" and not for the start of 1970.
    if (timeMs == 0)
        return QString();
    const QDateTime local = clock(timeMs);
    // `now` goes through the same clock as the time, so both dates are in the same zone when
    // compared.
    const QDateTime nowLocal = clock(now.toMSecsSinceEpoch());
    const QDate day = local.date();
    // Calendar days decide, not elapsed hours: 23:50 seen at 00:10 is already "昨天 23:50", though
    // only twenty minutes have passed.
    if (day == nowLocal.date()) {
        // The elapsed time comes from the real instants, so a change of offset during the day does
        // not distort it.
        const qint64 d = now.toMSecsSinceEpoch() - timeMs;
        // A time later today gives a negative difference and ends here as "刚刚", as does anything
        // under three seconds. 3000 ms reads "3秒前".
        if (d < 60000) {
            const double s = double(d) / 1000;
            return s >= 3 ? QString::number(qint64(s)) + QStringLiteral("秒前") : QStringLiteral("刚刚");
        }
        if (d >= 3600000) {
            const double h = double(d) / 3600000;
            // The cast cuts the fraction: 5400000 ms is 1.5 hours and reads "1小时前".
            return QString::number(qint64(std::max(h, 1.0))) + QStringLiteral("小时前");
        }
        const double m = double(d) / 60000;
        return QString::number(qint64(std::max(m, 1.0))) + QStringLiteral("分钟前");
    }
    if (day == nowLocal.date().addDays(-1))
        return QStringLiteral("昨天 ") + _format(local, hoursMinutes());
    if (day == nowLocal.date().addDays(-2))
        return QStringLiteral("前天 ") + _format(local, hoursMinutes());
    // Later days of this year also get here, as the tests above match only today and the two days
    // before.
    if (day.year() == nowLocal.date().year()) {
        return _format(local, {QStringLiteral("mm"), QStringLiteral("月"), QStringLiteral("dd"),
                               QStringLiteral("日 ")});
    }
    return _format(local, {QStringLiteral("yyyy"), QStringLiteral("年"), QStringLiteral("mm"),
                           QStringLiteral("月"), QStringLiteral("dd"), QStringLiteral("日 ")});
}

QString DateFormatUtil::format(qint64 timeMs, const QDateTime &now)
{
    return _relative(timeMs, now, [](qint64 ms) { return wallClock(ms); });
}

QString DateFormatUtil::format(qint64 timeMs, const QDateTime &now, const LocalZone &zone)
{
    return _relative(timeMs, now, [&zone](qint64 ms) { return zone.wallClock(ms); });
}

QString DateFormatUtil::formatSimple(qint64 timeMs, const QStringList &formats)
{
    return _format(wallClock(timeMs), formats);
}

QString DateFormatUtil::formatHours(qint64 timeMs)
{
    // Converts directly even while a batch is alive, unlike formatSimple().
    return _format(QDateTime::fromMSecsSinceEpoch(timeMs), hoursMinutes());
}

double DateFormatUtil::toMinutes(qint64 durationMs)
{
    // Keeps the fraction: 90000 ms is 1.5 minutes.
    return double(durationMs) / 1000 / 60;
}

double DateFormatUtil::toHours(qint64 durationMs)
{
    return toMinutes(durationMs) / 60;
}

bool DateFormatUtil::isMidnight(qint64 timeMs)
{
    const QTime time = QDateTime::fromMSecsSinceEpoch(timeMs).time();
    // Milliseconds are ignored, so 00:00:00.999 still counts as midnight.
    return time.hour() == 0 && time.minute() == 0 && time.second() == 0;
}

} // namespace vantrel
