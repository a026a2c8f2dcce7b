#include "calendar/utils/lunar_util.h"

#include <QDate>
#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace vantrel {
namespace {

QDate unpack(int packed)
{
    return QDate(packed >> 9, (packed >> 5) & 0xF, packed & 0x1F);
}

// The month lengths of a LUNAR_MONTH_DAYS entry, in calendar order.
QList<int> monthLengths(int info)
{
    const int count = ((info >> 13) & 0xF) != 0 ? 13 : 12;
    QList<int> lengths;
    for (int i = 0; i < count; ++i)
        lengths.append(((info >> (12 - i)) & 1) != 0 ? 30 : 29);
    return lengths;
}

int sum(const QList<int> &values)
{
    int total = 0;
    for (int v : values)
        total += v;
    return total;
}

TEST(LunarTables, QuotedRowsHold)
{
    const std::map<int, int> solar = {{0, 1887},        {1, 966732},    {2, 967231},
                                      {136, 1035830}, {137, 1036362}, {224, 1080904}};
    for (const auto &[index, value] : solar)
        EXPECT_EQ(LunarUtil::SOLAR[index], value) << "SOLAR[" << index << "]";

    const std::map<int, int> monthDays = {{0, 1887},     {1, 5780},    {3, 19157},   {136, 18869},
                                          {137, 2412}, {146, 92509}, {224, 5548}};
    for (const auto &[index, value] : monthDays)
        EXPECT_EQ(LunarUtil::LUNAR_MONTH_DAYS[index], value) << "LUNAR_MONTH_DAYS[" << index << "]";

    const std::map<int, int> info = {
        {1900, 8697535}, {2023, 2415286}, {2024, 308810}, {2033, 11841215}, {2099, 2986677}};
    for (const auto &[year, value] : info)
        EXPECT_EQ(LunarUtil::LUNAR_INFO[year - 1900], value) << "LUNAR_INFO for " << year;
}

// Each lunar year ends the day before the next one begins, has 12 months or
// 13 with a leap month, and LUNAR_INFO tells the same as the other two tables.
TEST(LunarTables, AreConsistentWithEachOther)
{
    for (int i = 1; i < static_cast<int>(LunarUtil::SOLAR.size()); ++i) {
        const int year = 1887 + i;
        const QDate newYear = unpack(LunarUtil::SOLAR[i]);
        ASSERT_TRUE(newYear.isValid()) << year;
        EXPECT_EQ(newYear.year(), year);
        // The lunar new year falls between 21 January and 20 February.
        EXPECT_GE(newYear, QDate(year, 1, 21)) << year;
        EXPECT_LE(newYear, QDate(year, 2, 20)) << year;

        const int monthDays = LunarUtil::LUNAR_MONTH_DAYS[i];
        const int leap = (monthDays >> 13) & 0xF;
        EXPECT_LE(leap, 11) << year;
        EXPECT_EQ(monthDays >> 17, 0) << year;
        const int days = sum(monthLengths(monthDays));
        if (leap == 0) {
            EXPECT_EQ(monthDays & 1, 0) << year << ": a thirteenth month without a leap month";
            EXPECT_TRUE(days >= 353 && days <= 355) << year << ": " << days << " days";
        } else {
            EXPECT_TRUE(days >= 383 && days <= 385) << year << ": " << days << " days";
        }
        if (i + 1 < static_cast<int>(LunarUtil::SOLAR.size())) {
            EXPECT_EQ(newYear.addDays(days), unpack(LunarUtil::SOLAR[i + 1])) << year;
        }

        if (year >= 1900 && year <= 2099) {
            const int info = LunarUtil::LUNAR_INFO[year - 1900];
            EXPECT_EQ(info >> 20, leap) << year;
            EXPECT_EQ((info >> 7) & 0x1FFF, monthDays & 0x1FFF) << year;
            EXPECT_EQ(QDate(year, (info >> 5) & 0x3, info & 0x1F), newYear) << year;
        }
    }
}

struct LunarCase
{
    int year, month, day;
    QList<int> lunar;
};

TEST(LunarUtil, ConvertsGregorianDates)
{
    const LunarCase cases[] = {
        {2023, 1, 22, {2023, 1, 1, 0}},   // new year
        {2023, 1, 21, {2022, 12, 30, 0}}, // the day before
        {2023, 3, 21, {2023, 2, 30, 0}},  // last day of the second month
        {2023, 3, 22, {2023, 2, 1, 1}},   // first day of the leap second month
        {2023, 4, 20, {2023, 3, 1, 0}},   // the month after the leap month
        {2024, 2, 9, {2023, 12, 30, 0}},  // last day of a year with a leap month
        {2024, 2, 10, {2024, 1, 1, 0}},
        {2020, 5, 23, {2020, 4, 1, 1}},
        {2009, 6, 27, {2009, 5, 5, 1}},
        {2033, 12, 22, {2033, 11, 1, 1}}, // leap eleventh month
        {2034, 2, 19, {2034, 1, 1, 0}},
        {1888, 2, 12, {1888, 1, 1, 0}},   // first day of the tables
        {1900, 1, 31, {1900, 1, 1, 0}},
        {1971, 1, 1, {1970, 12, 5, 0}},   // first day of the month calendar
        {2056, 1, 1, {2055, 11, 15, 0}},  // just after its last day
        {2112, 1, 28, {2111, 12, 29, 0}}, // last day of the tables
    };
    for (const LunarCase &c : cases)
        EXPECT_EQ(LunarUtil::solarToLunar(c.year, c.month, c.day), c.lunar)
            << c.year << "-" << c.month << "-" << c.day;
}

TEST(LunarUtil, AnswersZerosOutsideTheTablesAndForImpossibleDates)
{
    const QList<int> none = {0, 0, 0, 0};
    EXPECT_EQ(LunarUtil::solarToLunar(1888, 2, 11), none);
    EXPECT_EQ(LunarUtil::solarToLunar(1887, 6, 1), none);
    EXPECT_EQ(LunarUtil::solarToLunar(2112, 1, 29), none);
    EXPECT_EQ(LunarUtil::solarToLunar(2112, 12, 31), none);
    EXPECT_EQ(LunarUtil::solarToLunar(2113, 3, 1), none);
    EXPECT_EQ(LunarUtil::solarToLunar(-5, 1, 1), none);
    EXPECT_EQ(LunarUtil::solarToLunar(2023, 2, 29), none);
    EXPECT_EQ(LunarUtil::solarToLunar(2023, 13, 1), none);
    EXPECT_EQ(LunarUtil::solarToLunar(2023, 4, 0), none);
    EXPECT_EQ(LunarUtil::solarToLunar(2023, 4, 40), none);
    EXPECT_EQ(LunarUtil::solarToLunar(std::numeric_limits<int>::max(), 1, 1), none);
}

TEST(LunarUtil, CountsDaysBetweenDates)
{
    EXPECT_EQ(LunarUtil::solarToInt(2024, 3, 1) - LunarUtil::solarToInt(2024, 2, 28), 2);
    EXPECT_EQ(LunarUtil::solarToInt(2023, 3, 1) - LunarUtil::solarToInt(2023, 2, 28), 1);
    EXPECT_EQ(LunarUtil::solarToInt(2000, 1, 1) - LunarUtil::solarToInt(1900, 1, 1), 36524);
    EXPECT_EQ(LunarUtil::solarToInt(2112, 1, 28) - LunarUtil::solarToInt(1888, 2, 12),
              QDate(1888, 2, 12).daysTo(QDate(2112, 1, 28)));
    // Far years give far numbers, not an overflow.
    EXPECT_GT(LunarUtil::solarToInt(std::numeric_limits<int>::max(), 12, 31), 0);
}

// Walks every day of the tables: the lunar day counts up within a month, a
// new month follows the previous one (a leap month repeats its number right
// after it), and the year changes only at month 1, day 1.
TEST(LunarUtil, ConversionRunsWithoutGapsOverTheWholeRange)
{
    QDate date(1888, 2, 12);
    QList<int> previous = LunarUtil::solarToLunar(date.year(), date.month(), date.day());
    ASSERT_EQ(previous, (QList<int>{1888, 1, 1, 0}));
    int leapMonths = 0;
    for (date = date.addDays(1); date <= QDate(2112, 1, 28); date = date.addDays(1)) {
        const QList<int> lunar = LunarUtil::solarToLunar(date.year(), date.month(), date.day());
        ASSERT_EQ(lunar.size(), 4);
        if (lunar[2] != 1) {
            ASSERT_EQ(lunar[2], previous[2] + 1) << qPrintable(date.toString(Qt::ISODate));
            ASSERT_EQ(lunar[1], previous[1]);
            ASSERT_EQ(lunar[3], previous[3]);
            ASSERT_EQ(lunar[0], previous[0]);
        } else {
            ASSERT_TRUE(previous[2] == 29 || previous[2] == 30) << qPrintable(date.toString(Qt::ISODate));
            if (lunar[3] == 1) {
                ++leapMonths;
                ASSERT_EQ(lunar[1], previous[1]) << qPrintable(date.toString(Qt::ISODate));
                ASSERT_EQ(previous[3], 0);
            } else if (previous[1] == 12) {
                ASSERT_EQ(lunar[1], 1) << qPrintable(date.toString(Qt::ISODate));
                ASSERT_EQ(lunar[0], previous[0] + 1);
            } else {
                ASSERT_EQ(lunar[1], previous[1] + 1) << qPrintable(date.toString(Qt::ISODate));
            }
            if (lunar[1] != 1 || lunar[3] == 1) {
                ASSERT_EQ(lunar[0], previous[0]);
            }
        }
        previous = lunar;
    }
    EXPECT_EQ(previous, (QList<int>{2111, 12, 29, 0}));
    EXPECT_EQ(leapMonths, 82);
}

TEST(LunarUtil, KnowsTheLeapMonthsOfTheCalendarYears)
{
    const std::map<int, int> leaps = {
        {1971, 5}, {1974, 4}, {1976, 8}, {1979, 6}, {1982, 4}, {1984, 10}, {1987, 6},
        {1990, 5}, {1993, 3}, {1995, 8}, {1998, 5}, {2001, 4}, {2004, 2},  {2006, 7},
        {2009, 5}, {2012, 4}, {2014, 9}, {2017, 6}, {2020, 4}, {2023, 2},  {2025, 6},
        {2028, 5}, {2031, 3}, {2033, 11}, {2036, 6}, {2039, 5}, {2042, 2}, {2044, 7},
        {2047, 5}, {2050, 3}, {2052, 8}, {2055, 6},
    };
    for (int year = 1971; year <= 2055; ++year) {
        const auto it = leaps.find(year);
        const int expected = it == leaps.end() ? 0 : it->second;
        EXPECT_EQ((LunarUtil::LUNAR_MONTH_DAYS[year - 1887] >> 13) & 0xF, expected) << year;
    }
}

TEST(LunarUtil, NamesDaysAndMonths)
{
    EXPECT_EQ(LunarUtil::numToChinese(1, 1, 0), QStringLiteral("春节"));
    EXPECT_EQ(LunarUtil::numToChinese(3, 1, 1), QStringLiteral("闰三月"));
    EXPECT_EQ(LunarUtil::numToChinese(11, 1, 0), QStringLiteral("冬月"));
    EXPECT_EQ(LunarUtil::numToChinese(8, 15, 0), QStringLiteral("十五"));
    EXPECT_EQ(LunarUtil::numToChinese(8, 15, 1), QStringLiteral("十五"));
    EXPECT_EQ(LunarUtil::numToChinese(12, 30, 0), QStringLiteral("三十"));
    EXPECT_EQ(LunarUtil::numToChinese(4, 21, 0), QStringLiteral("廿一"));
    EXPECT_EQ(LunarUtil::numToChineseMonth(12, 0), QStringLiteral("腊月"));
    EXPECT_EQ(LunarUtil::numToChineseMonth(2, 1), QStringLiteral("闰二月"));
    EXPECT_EQ(LunarUtil::LUNAR_MONTH_NAMES.size(), 12);
    EXPECT_EQ(LunarUtil::LUNAR_DAY_NAMES.size(), 30);
}

TEST(LunarUtil, NamesNothingForNumbersOutOfRange)
{
    EXPECT_EQ(LunarUtil::numToChinese(0, 0, 0), QString());
    EXPECT_EQ(LunarUtil::numToChinese(5, 31, 0), QString());
    EXPECT_EQ(LunarUtil::numToChinese(5, -3, 0), QString());
    EXPECT_EQ(LunarUtil::numToChinese(13, 1, 0), QString());
    EXPECT_EQ(LunarUtil::numToChineseMonth(0, 1), QString());
}

TEST(LunarUtil, FormatsKeys)
{
    EXPECT_EQ(LunarUtil::getString(5, 8), QStringLiteral("0508"));
    EXPECT_EQ(LunarUtil::getString(12, 25), QStringLiteral("1225"));
    EXPECT_EQ(LunarUtil::dateToString(2024, 2, 4), QStringLiteral("20240204"));
}

TEST(LunarUtil, FindsFestivalsByKey)
{
    EXPECT_EQ(LunarUtil::gregorianFestival(1, 1), QStringLiteral("元旦"));
    EXPECT_EQ(LunarUtil::gregorianFestival(12, 25), QStringLiteral("圣诞节"));
    EXPECT_EQ(LunarUtil::gregorianFestival(3, 15), QStringLiteral("消权日"));
    EXPECT_EQ(LunarUtil::gregorianFestival(1, 2), QString());
    EXPECT_EQ(LunarUtil::getTraditionFestival(2024, 1, 15), QStringLiteral("元宵"));
    EXPECT_EQ(LunarUtil::getTraditionFestival(2024, 9, 9), QStringLiteral("重阳"));
    EXPECT_EQ(LunarUtil::getTraditionFestival(2024, 9, 10), QString());
    EXPECT_EQ(LunarUtil::getTraditionFestival(0, 0, 0), QString());
}

struct SpecialCase
{
    int year;
    QStringList festivals;
};

TEST(LunarUtil, PlacesTheWeekdayRuleFestivals)
{
    const SpecialCase cases[] = {
        // May 1 a Sunday.
        {2022, {"20220508母亲节", "20220619父亲节", "20221124感恩节"}},
        // June 1 a Sunday.
        {2025, {"20250511母亲节", "20250615父亲节", "20251127感恩节"}},
        // November 1 a Sunday.
        {2026, {"20260510母亲节", "20260621父亲节", "20261126感恩节"}},
        // November 1 a Friday, then a Saturday.
        {2024, {"20240512母亲节", "20240616父亲节", "20241128感恩节"}},
        {2014, {"20140511母亲节", "20140615父亲节", "20141127感恩节"}},
    };
    for (const SpecialCase &c : cases)
        EXPECT_EQ(LunarUtil::getSpecialFestivals(c.year), c.festivals) << c.year;

    EXPECT_EQ(LunarUtil::getSpecialFestival(2022, 5, 8), QStringLiteral("母亲节"));
    EXPECT_EQ(LunarUtil::getSpecialFestival(2022, 5, 15), QString());
    EXPECT_EQ(LunarUtil::getSpecialFestival(2026, 11, 26), QStringLiteral("感恩节"));
}

TEST(LunarUtil, KnowsTheLengthOfTheTwelfthMonth)
{
    EXPECT_EQ(LunarUtil::daysInLunarMonth(2023), 30); // with a leap month
    EXPECT_EQ(LunarUtil::daysInLunarMonth(2022), 30);
    EXPECT_EQ(LunarUtil::daysInLunarMonth(2024), 29);
    EXPECT_EQ(LunarUtil::daysInLunarMonth(2033), 30); // leap eleventh month
    // Beyond LUNAR_INFO, from the longer table; beyond both, nothing.
    EXPECT_EQ(LunarUtil::daysInLunarMonth(1890), 30);
    EXPECT_EQ(LunarUtil::daysInLunarMonth(2111), 29);
    EXPECT_EQ(LunarUtil::daysInLunarMonth(1887), 0);
    EXPECT_EQ(LunarUtil::daysInLunarMonth(2112), 0);
    for (int year = 1888; year <= 2111; ++year) {
        const int index = year - 1887;
        const QDate next = index + 1 < 225 ? unpack(LunarUtil::SOLAR[index + 1]) : QDate(2112, 1, 29);
        const QDate eve = next.addDays(-1);
        const QList<int> lunar = LunarUtil::solarToLunar(eve.year(), eve.month(), eve.day());
        EXPECT_EQ(lunar[1], 12) << year;
        EXPECT_EQ(LunarUtil::daysInLunarMonth(year), lunar[2]) << year;
    }
}

struct CellCase
{
    QDate date;
    QString text;
};

TEST(LunarUtil, ChoosesTheDayCellText)
{
    const CellCase cases[] = {
        {QDate(2024, 2, 9), "除夕"}, // twelfth month of a year with a leap month
        {QDate(2024, 2, 8), "廿九"},
        {QDate(2024, 2, 10), "春节"},
        {QDate(2023, 1, 21), "除夕"},    // a year without a leap month
        {QDate(2025, 1, 28), "除夕"},    // a twelfth month of 29 days
        {QDate(2023, 3, 22), "闰二月"},
        {QDate(2020, 5, 23), "闰四月"},
        {QDate(2033, 12, 22), "闰冬月"},
        {QDate(2015, 2, 19), "雨水"},    // solar term before the new year
        {QDate(2020, 6, 21), "夏至"},    // before the third Sunday of June
        {QDate(2018, 11, 22), "小雪"},   // before the fourth Thursday of November
        {QDate(2010, 2, 14), "情人节"},  // Gregorian festival before the new year
        {QDate(2020, 10, 1), "国庆节"},  // before 中秋
        {QDate(2022, 5, 8), "母亲节"},
        {QDate(2025, 6, 15), "父亲节"},
        {QDate(2026, 11, 26), "感恩节"},
        {QDate(2009, 6, 27), "端午"},    // fifth day of the leap fifth month
        {QDate(2009, 5, 28), "端午"},
        {QDate(2024, 9, 17), "中秋"},
        {QDate(2024, 2, 24), "元宵"},
        {QDate(2024, 3, 10), "二月"},    // first day of a month
        {QDate(2024, 3, 11), "初二"},
        {QDate(1888, 2, 11), ""},        // before the tables, no term or festival
    };
    for (const CellCase &c : cases)
        EXPECT_EQ(LunarUtil::lunarString(c.date.year(), c.date.month(), c.date.day()), c.text)
            << qPrintable(c.date.toString(Qt::ISODate));
}

TEST(LunarUtil, FindsTheSolarTermOfADay)
{
    EXPECT_EQ(LunarUtil::getSolarTerm(2024, 2, 4), QStringLiteral("立春"));
    EXPECT_EQ(LunarUtil::getSolarTerm(2024, 12, 21), QStringLiteral("冬至"));
    EXPECT_EQ(LunarUtil::getSolarTerm(2024, 1, 6), QStringLiteral("小寒"));
    EXPECT_EQ(LunarUtil::getSolarTerm(2024, 2, 5), QString());
    // The second reading of a year comes from the cache and answers the same.
    EXPECT_EQ(LunarUtil::getSolarTerm(2024, 2, 4), QStringLiteral("立春"));
}

} // namespace
} // namespace vantrel
