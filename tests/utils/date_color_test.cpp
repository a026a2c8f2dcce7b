/*
 * Checks relative date texts, date patterns, durations, colour texts and the conversion of epoch
 * milliseconds to the local wall clock. Most times are built by local() and turned into
 * milliseconds by ms(), so the expected texts hold only in the pinned zone, which the first test
 * confirms. The relative formatter takes "now" as an argument, which keeps its results independent
 * of the real clock. The last test changes TZ for the whole process and sets it back at its end,
 * because the other tests depend on it.
 */
#include "utils/color_util.h"
#include "utils/date_format_util.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <ctime>
#include <optional>

using namespace vantrel;

namespace {

// Local (Asia/Shanghai) times, as the test main pins the zone.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

qint64 ms(const QDateTime &t)
{
    return t.toMSecsSinceEpoch();
}

} // namespace

TEST(DateFormatUtil, TimeZoneIsPinned)
{
    // If this fails, failures in the date tables below come from the zone and not from the
    // formatter.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(0).offsetFromUtc(), 8 * 3600);
}

TEST(DateFormatUtil, RelativeTexts)
{
    const QDateTime now = local(2024, 3, 15, 14, 30);
    struct RelCase
    {
        const char *name;
        qint64 time;
        const char *text;
    };
    // Under three seconds, or later today, reads as just now. Beyond that the calendar day
    // decides, not the elapsed time: today's midnight is 14.5 hours ago and reads in hours, while
    // 23:59:59, one second earlier, already reads as yesterday. Units are cut, not rounded, and
    // date texts end in a space.
    const RelCase cases[] = {
        {"zero", 0, ""},
        {"2 s ago", ms(now) - 2000, "刚刚"},
        {"3 s ago", ms(now) - 3000, "3秒前"},
        {"45 s ago", ms(now) - 45000, "45秒前"},
        {"in the future today", ms(now) + 3600000, "刚刚"},
        {"61 s ago", ms(now) - 61000, "1分钟前"},
        {"59 min ago", ms(now) - 59 * 60000, "59分钟前"},
        {"3 h ago", ms(now) - 3 * 3600000 - 59000, "3小时前"},
        {"today's midnight", ms(local(2024, 3, 15, 0, 0)), "14小时前"},
        {"yesterday 08:05", ms(local(2024, 3, 14, 8, 5)), "昨天 08:05"},
        {"yesterday 23:59", ms(local(2024, 3, 14, 23, 59, 59)), "昨天 23:59"},
        {"the day before", ms(local(2024, 3, 13, 21, 30)), "前天 21:30"},
        {"this year", ms(local(2024, 1, 2, 10, 0)), "01月02日 "},
        {"last year", ms(local(2023, 12, 31, 10, 0)), "2023年12月31日 "},
        {"tomorrow", ms(local(2024, 3, 16, 10, 0)), "03月16日 "},
    };
    // The same texts converted in a zone read once, as the lists painting
    // many times do.
    const DateFormatUtil::LocalZone zone;
    for (const auto &c : cases) {
        EXPECT_EQ(DateFormatUtil::format(c.time, now), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(DateFormatUtil::format(c.time, now, zone), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST(DateFormatUtil, RelativeTextsJustAfterMidnight)
{
    // 23:59 is only 90 seconds ago but lies on the previous day, so it reads as yesterday. The two
    // preceding days win over the change of year; 29 December is the first to show its year.
    const QDateTime now = local(2024, 1, 1, 0, 0, 30);
    EXPECT_EQ(DateFormatUtil::format(ms(local(2023, 12, 31, 23, 59)), now), "昨天 23:59");
    EXPECT_EQ(DateFormatUtil::format(ms(local(2023, 12, 30, 7, 0)), now), "前天 07:00");
    EXPECT_EQ(DateFormatUtil::format(ms(local(2023, 12, 29, 7, 0)), now), "2023年12月29日 ");
}

TEST(DateFormatUtil, PatternsAndDurations)
{
    const qint64 t = ms(local(2024, 3, 5, 7, 8, 9));
    EXPECT_EQ(DateFormatUtil::formatSimple(t), "2024-03-05");
    // Each list entry is either a whole token or literal text. "mm" is the month and "nn" the
    // minute; " ss" with its space matches no token and is copied as it stands.
    EXPECT_EQ(DateFormatUtil::formatSimple(t, {"yyyy", "年", "mm", "月", "dd", "日 ", "HH", ":", "nn", " ss"}),
              "2024年03月05日 07:08 ss");
    EXPECT_EQ(DateFormatUtil::formatHours(t), "07:08");
    EXPECT_EQ(DateFormatUtil::formatHours(ms(local(2024, 3, 5, 23, 0))), "23:00");

    EXPECT_DOUBLE_EQ(DateFormatUtil::toMinutes(90000), 1.5);
    EXPECT_DOUBLE_EQ(DateFormatUtil::toHours(5400000), 1.5);

    // Midnight is judged to the second: 500 ms past still counts, one second past does not.
    EXPECT_TRUE(DateFormatUtil::isMidnight(ms(local(2024, 3, 5, 0, 0, 0, 500))));
    EXPECT_FALSE(DateFormatUtil::isMidnight(ms(local(2024, 3, 5, 0, 0, 1))));
    EXPECT_FALSE(DateFormatUtil::isMidnight(ms(local(2024, 3, 5, 12, 0))));
}

TEST(ColorUtil, HexTextsAndArgbValues)
{
    // Six digits get alpha FF, eight bring their own alpha in front, and other lengths are
    // refused. "-12345" has six characters, so the length alone would let it through; a number
    // parser that accepts signs is not enough.
    const struct
    {
        const char *text;
        std::optional<quint32> value;
    } cases[] = {
        {"1A2B3C", 0xFF1A2B3Cu}, {"ffffff", 0xFFFFFFFFu}, {"000000", 0xFF000000u},
        {"GGGGGG", std::nullopt}, {"#1A2B3C", std::nullopt}, {"12345", std::nullopt},
        {"1234567", std::nullopt}, {"", std::nullopt}, {"-12345", std::nullopt},
        {"801A2B3C", 0x801A2B3Cu}, {"00ffffff", 0x00FFFFFFu}, {"123456789", std::nullopt}, {"#FF5050", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColorUtil::hexToInt(c.text), c.value) << c.text;

    // The alpha is dropped and leading zeros are kept, so 00E64B does not shrink. The result
    // carries a "#", which hexToInt refuses, so it cannot be passed straight back.
    EXPECT_EQ(ColorUtil::inToHex6(0xFFFFFFFFu), "#ffffff");
    EXPECT_EQ(ColorUtil::inToHex6(0xFF00E64Bu), "#00e64b");
    EXPECT_EQ(ColorUtil::inToHex6(0x0A123456u), "#123456") << "a low alpha keeps six digits";
    EXPECT_EQ(ColorUtil::inToHex6(*ColorUtil::hexToInt("1A2B3C")), "#1a2b3c");
}

// A batch and a zone read once read the same wall clock as the exact
// conversion, also on the days a zone with summer time moves its clocks,
// and nested batches end cleanly.
TEST(DateFormatUtil, BatchesReadTheExactWallClock)
{
    const QByteArray pinned = qgetenv("TZ");
    // One zone without a clock change in 2024, one with it, and one whose offset also includes a
    // half hour.
    for (const char *zone : {"Asia/Shanghai", "Europe/Berlin", "America/St_Johns"}) {
        qputenv("TZ", zone);
        // Makes the C library take up the new TZ; without it, local times could still be converted
        // in the previous zone.
        tzset();
        const qint64 exactBefore = QDateTime::fromMSecsSinceEpoch(0).offsetFromUtc();
        // The negative times lie before 1970, where a division that cuts towards zero would land
        // on the wrong day. The odd 7 ms in the step below moves the samples off round times.
        QList<qint64> times{0, -1, -86400000, 86399999};
        // Each hour across both of 2024's clock changes in Europe and America.
        for (const QDate day : {QDate(2024, 3, 30), QDate(2024, 3, 9), QDate(2024, 10, 26), QDate(2024, 11, 2)})
            for (qint64 t = QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch(), end = t + 3 * 86400000; t < end;
                 t += 1800000 + 7)
                times << t;
        // Must be built after tzset(), since it reads the zone once and keeps it.
        const DateFormatUtil::LocalZone zoneRead;
        for (const qint64 t : times) {
            const QDateTime exact = QDateTime::fromMSecsSinceEpoch(t);
            // Date and time are compared separately because equal QDateTime values mean the same
            // instant, not the same clock reading.
            ASSERT_EQ(zoneRead.wallClock(t).date(), exact.date()) << zone << " " << t;
            ASSERT_EQ(zoneRead.wallClock(t).time(), exact.time()) << zone << " " << t;
        }
        const DateFormatUtil::LocalTimeBatch outer;
        {
            const DateFormatUtil::LocalTimeBatch inner;
            for (const qint64 t : times) {
                const QDateTime exact = QDateTime::fromMSecsSinceEpoch(t);
                const QDateTime read = DateFormatUtil::wallClock(t);
                ASSERT_EQ(read.date(), exact.date()) << zone << " " << t;
                ASSERT_EQ(read.time(), exact.time()) << zone << " " << t;
                ASSERT_EQ(DateFormatUtil::formatSimple(t, {"yyyy", "-", "mm", "-", "dd", " ", "HH", ":", "nn"}),
                          exact.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                    << zone << " " << t;
            }
        }
        // The inner batch has ended here while the outer one is still open, and conversions must
        // go on working.
        EXPECT_EQ(DateFormatUtil::wallClock(0).date(), QDateTime::fromMSecsSinceEpoch(0).date());
        EXPECT_EQ(exactBefore, QDateTime::fromMSecsSinceEpoch(0).offsetFromUtc());
    }
    // Without a batch the conversion is the exact local one.
    qputenv("TZ", pinned);
    tzset();
    EXPECT_EQ(DateFormatUtil::wallClock(0).timeSpec(), Qt::LocalTime);
}
