#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace vantrel {

// Texts of times (epoch milliseconds) in the computer's local time zone.
class DateFormatUtil
{
public:
    // The relative text of a list item: "刚刚", "12秒前", "3分钟前", "2小时前",
    // "昨天 08:05", "前天 21:30", "03月04日 ", "2023年03月04日 "; "" for 0.
    static QString format(qint64 timeMs);
    // With `now` given, a list painting many times asks the clock once; under
    // a LocalTimeBatch the zone's offsets come from its table.
    static QString format(qint64 timeMs, const QDateTime &now);
    class LocalZone;
    // The same, converted in `zone`.
    static QString format(qint64 timeMs, const QDateTime &now, const LocalZone &zone);

    // The pieces "yyyy", "mm", "dd", "HH" and "nn" become the local date's
    // fields; every other piece is copied.
    static QString formatSimple(qint64 timeMs, const QStringList &formats = defaultFormats());
    static QString formatHours(qint64 timeMs);

    static double toMinutes(qint64 durationMs);
    static double toHours(qint64 durationMs);
    static bool isMidnight(qint64 timeMs);

    static QStringList defaultFormats();

    // The local date and time of `timeMs`, for reading its fields and texts
    // only (while a LocalTimeBatch lives on this thread its spec is UTC
    // shifted by the zone's offset, not the instant).
    static QDateTime wallClock(qint64 timeMs);

    // While one lives on a thread, wallClock() takes the zone's offset from a
    // table per UTC day instead of asking the C library, which reads the
    // zone's state on every call: for sheets of many thousand times. A day
    // whose offset changes is converted exactly.
    class LocalTimeBatch
    {
    public:
        LocalTimeBatch();
        ~LocalTimeBatch();
        LocalTimeBatch(const LocalTimeBatch &) = delete;
        LocalTimeBatch &operator=(const LocalTimeBatch &) = delete;
    };

    // The computer's time zone as read when this is made: a view writing
    // times at every paint keeps one, and converts without asking the C
    // library (which reads the zone's state on every call) or the zone's
    // rules more than once a UTC day. A day whose offset changes is
    // converted exactly.
    class LocalZone
    {
    public:
        LocalZone();
        // The local date and time of `timeMs`, for reading its fields only
        // (its spec is UTC shifted by the zone's offset).
        QDateTime wallClock(qint64 timeMs) const;

    private:
        QTimeZone _zone;
        mutable QHash<qint64, std::optional<int>> _dayOffsets;
    };

private:
    static QString _format(const QDateTime &local, const QStringList &formats);
    template <class WallClock>
    static QString _relative(qint64 timeMs, const QDateTime &now, const WallClock &clock);
};

} // namespace vantrel
