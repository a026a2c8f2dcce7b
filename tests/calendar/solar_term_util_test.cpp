/*
 * Checks the computation of the solar terms against known dates and against the lunar tables. Some
 * cases read the year lists, whose entries are a yyyyMMdd date in Beijing time followed by a
 * two-character name. Others call the steps beneath them: the sun's longitude, the search for a
 * moment, the Julian day conversion and the clock correction. Those steps count in dynamical time,
 * so the tests add or subtract atomTimeDiff where they compare with a clock. The cases share no
 * changing state and can run in any order.
 */
#include "calendar/utils/lunar_util.h"
#include "calendar/utils/solar_term_util.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace vantrel {
namespace {

constexpr double kJ2000 = 2451545.0;

// The Julian day (universal time) of a Beijing wall-clock time.
double julianDayOf(const QDateTime &beijing)
{
    // 2440587.5 is the Julian day of 1970-01-01 0h UTC. The milliseconds are already UTC, so the
    // eight hours of Beijing need no correction here.
    return beijing.toMSecsSinceEpoch() / 86400000.0 + 2440587.5;
}

QDateTime beijing(int year, int month, int day, int hour, int minute)
{
    // A fixed offset needs no time zone database and brings in no summer time.
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(8 * 3600));
}

TEST(SolarTermUtil, ListsTheTermsOf2024)
{
    const QStringList expected = {
        "20240204立春", "20240219雨水", "20240305惊蛰", "20240320春分", "20240404清明",
        "20240419谷雨", "20240505立夏", "20240520小满", "20240605芒种", "20240621夏至",
        "20240706小暑", "20240722大暑", "20240807立秋", "20240822处暑", "20240907白露",
        "20240922秋分", "20241008寒露", "20241023霜降", "20241107立冬", "20241122小雪",
        "20241206大雪", "20241221冬至", "20240106小寒", "20240120大寒",
    };
    EXPECT_EQ(SolarTermUtil::getSolarTerms(2024), expected);
    // Both calls are given 2023 and return terms that fall in 2024: the first three of the list,
    // then 小寒 and 大寒, which stand last although they are the January terms.
    EXPECT_EQ(SolarTermUtil::getSolarTermsPreOffset(2023), expected.mid(0, 3));
    EXPECT_EQ(SolarTermUtil::getSolarTermsNextOffset(2023), expected.mid(22, 2));
}

TEST(SolarTermUtil, FindsTheMomentOfATerm)
{
    struct Case
    {
        // The index counts steps of 15 degrees from 春分: 18 is 270 degrees, 冬至. Index 21, 立春 at 315
        // degrees, falls after the new year, so the 2024 one has 2023 as its base year.
        int baseYear, index;
        QDateTime expected; // Beijing time
    };
    const Case cases[] = {
        {2023, 21, beijing(2024, 2, 4, 16, 27)},   // 立春
        {2024, 18, beijing(2024, 12, 21, 17, 21)}, // 冬至
        {2024, 0, beijing(2024, 3, 20, 11, 6)},    // 春分
    };
    for (const Case &c : cases) {
        // The first argument is a starting point in days from J2000, not the answer. For index 0
        // of 2024 it is 365.2422 * 24 = 8765.8, which is 1 January 2024, while the equinox comes
        // 79 days later.
        const double t = SolarTermUtil::getTimeFromAngle(365.2422 * (c.baseYear - 2000) + 15.2 * c.index,
                                                         15.0 * c.index);
        // The result is in dynamical time. The correction is about a minute, so leaving it out
        // would use up most of the tolerance below.
        const double ut = t + kJ2000 - SolarTermUtil::atomTimeDiff(t);
        EXPECT_NEAR((ut - julianDayOf(c.expected)) * 1440, 0, 1.5) << "minutes off for term " << c.index;
    }
}

struct TermDate
{
    int year;
    QString text;
};

TEST(SolarTermUtil, DatesTermsInBeijingTime)
{
    const TermDate cases[] = {
        {2015, "20150219雨水"},
        {2020, "20200621夏至"},
        {2018, "20181122小雪"},
        {2033, "20331221冬至"},
        // At 23:59 Beijing time.
        {2021, "20211221冬至"},
        // At 00:43 and 00:53 Beijing time, still the day before in universal time.
        {2022, "20220219雨水"},
        {1985, "19850908白露"},
    };
    for (const TermDate &c : cases)
        EXPECT_TRUE(SolarTermUtil::getSolarTerms(c.year).contains(c.text)) << qPrintable(c.text);
}

// In every year of the month calendar the list holds each name once, every
// date lies in the year asked for, and the terms follow each other 14 to 17
// days apart.
TEST(SolarTermUtil, GivesTwentyFourTermsInEveryCalendarYear)
{
    for (int year = 1971; year <= 2055; ++year) {
        const QStringList terms = SolarTermUtil::getSolarTerms(year);
        ASSERT_EQ(terms.size(), 24) << year;
        QSet<QString> names;
        QList<QDate> dates;
        for (const QString &term : terms) {
            // Eight digits and two characters of name. The cuts at 8 below rely on it.
            ASSERT_EQ(term.size(), 10) << qPrintable(term);
            const QDate date = QDate::fromString(term.left(8), QStringLiteral("yyyyMMdd"));
            ASSERT_TRUE(date.isValid()) << qPrintable(term);
            EXPECT_EQ(date.year(), year) << qPrintable(term);
            names.insert(term.mid(8));
            dates.append(date);
        }
        EXPECT_EQ(names.size(), 24) << year;
        EXPECT_EQ(names, QSet<QString>(SolarTermUtil::SOLAR_TERMS.begin(), SolarTermUtil::SOLAR_TERMS.end()));
        EXPECT_TRUE(terms[0].endsWith(QStringLiteral("立春"))) << year;
        EXPECT_TRUE(terms[21].endsWith(QStringLiteral("冬至"))) << year;
        // 小寒, 大寒, then 立春 to 冬至 in the order of the year.
        QList<QDate> ordered = dates.mid(22) + dates.mid(0, 22);
        for (int i = 1; i < ordered.size(); ++i) {
            const qint64 gap = ordered[i - 1].daysTo(ordered[i]);
            EXPECT_TRUE(gap >= 14 && gap <= 17) << year << ": " << gap << " days before term " << i;
        }
    }
}

// The solar terms and the lunar tables come from separate computations; the
// rules of the calendar tie them: the month holding 冬至 is the eleventh, and
// a leap month holds no principal term.
TEST(SolarTermUtil, AgreesWithTheLunarTables)
{
    const QSet<QString> principal = {"雨水", "春分", "谷雨", "小满", "夏至", "大暑",
                                     "处暑", "秋分", "霜降", "小雪", "冬至", "大寒"};
    int leapDays = 0;
    for (QDate date(1971, 1, 1); date <= QDate(2055, 12, 31); date = date.addDays(1)) {
        const QList<int> lunar = LunarUtil::solarToLunar(date.year(), date.month(), date.day());
        // Element 3 is 1 on days of a leap month and 0 otherwise, so the sum counts such days;
        // element 1 is the month.
        leapDays += lunar[3];
        const QString term = LunarUtil::getSolarTerm(date.year(), date.month(), date.day());
        if (!principal.contains(term))
            continue;
        EXPECT_EQ(lunar[3], 0) << qPrintable(date.toString(Qt::ISODate)) << " " << qPrintable(term);
        if (term == QStringLiteral("冬至")) {
            EXPECT_EQ(lunar[1], 11) << qPrintable(date.toString(Qt::ISODate));
        }
    }
    // Had no day been flagged as leap, the check that principal terms avoid leap months would have
    // passed without testing anything.
    EXPECT_GT(leapDays, 0);
}

TEST(SolarTermUtil, GivesNoTermsFarOutsideItsSeries)
{
    EXPECT_EQ(SolarTermUtil::getSolarTerms(6000).size(), 24);
    EXPECT_TRUE(SolarTermUtil::getSolarTerms(6001).isEmpty());
    EXPECT_TRUE(SolarTermUtil::getSolarTerms(-4001).isEmpty());
    EXPECT_TRUE(SolarTermUtil::getSolarTerms(std::numeric_limits<int>::min()).isEmpty());
    // Both offset calls look at the year after the one given, and adding 1 to the largest int
    // would overflow.
    EXPECT_TRUE(SolarTermUtil::getSolarTermsPreOffset(std::numeric_limits<int>::max()).isEmpty());
    EXPECT_TRUE(SolarTermUtil::getSolarTermsNextOffset(std::numeric_limits<int>::max()).isEmpty());
    EXPECT_EQ(LunarUtil::getSolarTerm(std::numeric_limits<int>::min(), 1, 1), QString());
    // Neither NaN nor 1e300 fits an int, and converting them would be undefined, so an empty
    // string is expected.
    EXPECT_EQ(SolarTermUtil::Time::doubleToString(std::nan("")), QString());
    EXPECT_EQ(SolarTermUtil::Time::doubleToString(1e300), QString());
}

TEST(SolarTermUtil, ComputesTheSunsApparentLongitude)
{
    // 1992-10-13 0h dynamical time: 199°54'21.8" (Meeus, Astronomical
    // Algorithms, example 25.b, with the full series).
    const double t = 2448908.5 - kJ2000;
    // angleDiff gives the angle the sun still has to travel to the target, so the longitude is a
    // full circle less the way to 0.
    const double longitude = 2 * std::numbers::pi - SolarTermUtil::angleDiff(t, 0);
    const double expected = (199 + 54 / 60.0 + 21.818 / 3600) / SolarTermUtil::ANGLE_PER_RAD;
    EXPECT_NEAR((longitude - expected) * SolarTermUtil::SECOND_PER_RAD, 0, 0.5) << "arc seconds";
}

TEST(SolarTermUtil, ConvertsJulianDaysToDates)
{
    struct Case
    {
        double jd; // universal time
        int year, month, day;
    };
    const Case cases[] = {
        {2451545.0, 2000, 1, 1},
        {2451544.49, 1999, 12, 31},
        {2460344.5, 2024, 2, 4},
        {2299160.5, 1582, 10, 15}, // first day of the Gregorian calendar
        {2299159.5, 1582, 10, 4},  // the Julian calendar's last day
        {2415020.5, 1900, 1, 1},
    };
    for (const Case &c : cases) {
        // The cases ending in .5 lie exactly on midnight. Without the added correction the
        // conversion back to universal time would land about a minute earlier, on the day before.
        const double jd = c.jd + SolarTermUtil::atomTimeDiff(c.jd - kJ2000);
        const SolarTermUtil::Time time = SolarTermUtil::setFromJulian(jd);
        EXPECT_EQ(time.year, c.year) << c.jd;
        EXPECT_EQ(time.month, c.month) << c.jd;
        EXPECT_EQ(time.day, c.day) << c.jd;
    }
}

TEST(SolarTermUtil, InterpolatesDeltaT)
{
    EXPECT_DOUBLE_EQ(SolarTermUtil::worldTimeDiff(2000), 64.7);
    EXPECT_DOUBLE_EQ(SolarTermUtil::worldTimeDiff(1980), 51.0);
    // 1990 lies halfway between the rows of 1980 and 2000, where the row's variable is 5: 51 +
    // 6.45 - 0.65 + 0.4 = 57.2 seconds.
    EXPECT_NEAR(SolarTermUtil::worldTimeDiff(1990), 51.0 + 1.29 * 5 - 0.026 * 25 + 0.0032 * 125, 1e-9);
    // The last row runs from 2150 up to its end year 6000 and beyond.
    EXPECT_DOUBLE_EQ(SolarTermUtil::worldTimeDiff(2150), 279.4);
    // 2535 is a tenth of the way from 2150 to 6000, so the variable is 1 and the result is the
    // plain sum of the row's coefficients, 1441.9448.
    EXPECT_NEAR(SolarTermUtil::worldTimeDiff(2535), 279.4 + 732.95 + 429.579 + 0.0158, 1e-6);
    EXPECT_GT(SolarTermUtil::worldTimeDiff(7000), SolarTermUtil::worldTimeDiff(6000));
    EXPECT_DOUBLE_EQ(SolarTermUtil::worldTimeDiff(-4000), 108371.7);
    EXPECT_NEAR(SolarTermUtil::atomTimeDiff(0), 64.7 / 86400, 1e-12);
}

TEST(SolarTermUtil, ReducesAnglesAndWritesDateParts)
{
    const double pi = std::numbers::pi;
    EXPECT_NEAR(SolarTermUtil::rad2mrad(-pi / 2), 1.5 * pi, 1e-12);
    EXPECT_NEAR(SolarTermUtil::rad2mrad(5 * pi), pi, 1e-12);
    EXPECT_EQ(SolarTermUtil::rad2mrad(0), 0);
    // Adding 2 pi to so small a negative number rounds to 2 pi itself, which is outside the
    // half-open range.
    const double tiny = SolarTermUtil::rad2mrad(-1e-18);
    EXPECT_TRUE(tiny >= 0 && tiny < 2 * pi);

    EXPECT_EQ(SolarTermUtil::Time::doubleToString(5), QStringLiteral("05"));
    EXPECT_EQ(SolarTermUtil::Time::doubleToString(12), QStringLiteral("12"));
    EXPECT_EQ(SolarTermUtil::Time::doubleToString(2024), QStringLiteral("2024"));
}

} // namespace
} // namespace vantrel
