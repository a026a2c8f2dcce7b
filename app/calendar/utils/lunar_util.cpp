/*
 * Converts solar dates to lunar ones by table lookup and picks the festival, solar term or lunar
 * name for a day. The conversion finds the lunar year whose new year precedes the date, then walks
 * that year's month lengths. Festivals are found by matching a date key against the start of table
 * entries that hold the key followed by the name. Special festivals and solar terms are cached by
 * year in hashes without a lock, so those lookups must stay on one thread; the conversion does not
 * touch them.
 */
#include "calendar/utils/lunar_util.h"

#include "calendar/utils/solar_term_util.h"

#include <QDate>

namespace vantrel {

namespace {

constexpr int kFirstTableYear = 1888; // entry 1 of SOLAR and LUNAR_MONTH_DAYS
constexpr int kLastTableYear = 2111;  // their last entry
constexpr int kFirstInfoYear = 1900;  // entry 0 of LUNAR_INFO
constexpr int kLastInfoYear = 2099;

QList<int> noLunarDate()
{
    // The list is as long as a real result, so callers can read all four positions without a
    // check. Month and day 0 match no festival and no name.
    return {0, 0, 0, 0};
}

// The text after the key of the first entry that begins with it, or "".
QString entryFor(const QStringList &entries, const QString &key)
{
    for (const QString &entry : entries) {
        if (entry.startsWith(key))
            return entry.mid(key.size());
    }
    return {};
}

} // namespace

const QStringList LunarUtil::LUNAR_DAY_NAMES = {
    QStringLiteral("初一"), QStringLiteral("初二"), QStringLiteral("初三"), QStringLiteral("初四"),
    QStringLiteral("初五"), QStringLiteral("初六"), QStringLiteral("初七"), QStringLiteral("初八"),
    QStringLiteral("初九"), QStringLiteral("初十"), QStringLiteral("十一"), QStringLiteral("十二"),
    QStringLiteral("十三"), QStringLiteral("十四"), QStringLiteral("十五"), QStringLiteral("十六"),
    QStringLiteral("十七"), QStringLiteral("十八"), QStringLiteral("十九"), QStringLiteral("二十"),
    QStringLiteral("廿一"), QStringLiteral("廿二"), QStringLiteral("廿三"), QStringLiteral("廿四"),
    QStringLiteral("廿五"), QStringLiteral("廿六"), QStringLiteral("廿七"), QStringLiteral("廿八"),
    QStringLiteral("廿九"), QStringLiteral("三十"),
};

// These names stand in for the day name on the first of a lunar month, which is why the first
// entry is the festival and not "正月".
const QStringList LunarUtil::LUNAR_MONTH_NAMES = {
    QStringLiteral("春节"), QStringLiteral("二月"), QStringLiteral("三月"), QStringLiteral("四月"),
    QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"), QStringLiteral("八月"),
    QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("冬月"), QStringLiteral("腊月"),
};

// Each entry is a two-digit month and a two-digit day followed by the name; the lookup relies on
// that width.
const QStringList LunarUtil::SOLAR_CALENDAR = {
    QStringLiteral("0101元旦"),   QStringLiteral("0214情人节"), QStringLiteral("0308妇女节"),
    QStringLiteral("0312植树节"), QStringLiteral("0315消权日"), QStringLiteral("0401愚人节"),
    QStringLiteral("0422地球日"), QStringLiteral("0501劳动节"), QStringLiteral("0504青年节"),
    QStringLiteral("0601儿童节"), QStringLiteral("0701建党节"), QStringLiteral("0801建军节"),
    QStringLiteral("0910教师节"), QStringLiteral("1001国庆节"), QStringLiteral("1031万圣节"),
    QStringLiteral("1111光棍节"), QStringLiteral("1224平安夜"), QStringLiteral("1225圣诞节"),
};

// Entry 0 has no date key because the last day of the lunar year may be the 29th or the 30th. It
// is returned by position and must stay first.
const QStringList LunarUtil::TRADITION_FESTIVAL_STR = {
    QStringLiteral("除夕"),     QStringLiteral("0101春节"), QStringLiteral("0115元宵"),
    QStringLiteral("0505端午"), QStringLiteral("0707七夕"), QStringLiteral("0815中秋"),
    QStringLiteral("0909重阳"),
};

// The order is fixed: getSpecialFestivals takes May's, June's and November's festival by position.
const QStringList LunarUtil::SPECIAL_FESTIVAL_STR = {
    QStringLiteral("母亲节"),
    QStringLiteral("父亲节"),
    QStringLiteral("感恩节"),
};

qint64 LunarUtil::solarToInt(int year, int month, int day)
{
    // Months count from March, so March is 0 and January and February are 10 and 11 of the
    // previous year. A leap day then falls at the end of the counted year, and (306 * m + 5) / 10
    // gives the days before month m: 0, 31, 61, 92. Only differences between results matter: 29
    // February and 1 March 2024 come out 1 apart.
    const qint64 m = (static_cast<qint64>(month) + 9) % 12;
    const qint64 y = year - m / 10;
    return 365 * y + y / 4 - y / 100 + y / 400 + (306 * m + 5) / 10 + day - 1;
}

QList<int> LunarUtil::solarToLunar(int year, int month, int day)
{
    // The packed form below only orders real dates, and the tables end with
    // lunar year 2111, whose last day lies in January 2112.
    if (year < kFirstTableYear || year > kLastTableYear + 1 || !QDate::isValid(year, month, day))
        return noLunarDate();

    int index = year - SOLAR[0];
    // This is the layout of the SOLAR entries: day in the low 5 bits, month in the next 4, year
    // above. Such numbers sort like their dates; 10 February 2024 is 2024 * 512 + 2 * 32 + 10 =
    // 1036362.
    const int packed = year * 512 + month * 32 + day;
    // A date before its year's lunar new year belongs to the previous lunar year. The size test
    // comes first, so a date in 2112 steps back to the last entry without reading past the table.
    if (index >= static_cast<int>(SOLAR.size()) || packed < SOLAR[index])
        --index;
    // Entry 0 is the base year and not a packed date, so a day in 1888 before that year's lunar
    // new year has no result.
    if (index < 1)
        return noLunarDate();

    const int newYear = SOLAR[index];
    // The count starts at 1: the lunar new year's day itself gives offset 1.
    int offset = static_cast<int>(solarToInt(year, month, day)
                                  - solarToInt(newYear >> 9, (newYear >> 5) & 0xF, newYear & 0x1F))
                 + 1;

    const int info = LUNAR_MONTH_DAYS[index];
    // Bits 13 to 16 hold the number of the month that is repeated, or 0 for none. Bits 12 down to
    // 0 hold the month lengths in order, 1 for 30 days and 0 for 29.
    const int leap = (info >> 13) & 0xF;
    const int months = leap == 0 ? 12 : 13;
    int position = 1;
    bool found = false;
    for (int i = 0; i < months; ++i) {
        const int length = (info >> (12 - i)) & 1 ? 30 : 29;
        if (offset <= length) {
            found = true;
            break;
        }
        // For example, offset 45 with a first month of 30 days leaves 15 at position 2, the 15th
        // day of the second month.
        offset -= length;
        ++position;
    }
    if (!found) // after the last day of lunar year 2111
        return noLunarDate();

    int lunarMonth = position;
    int leapFlag = 0;
    // The repeated month takes a position of its own. With leap 4, position 4 is month 4, position
    // 5 is month 4 with the flag set, and position 6 is month 5.
    if (leap != 0 && position > leap) {
        lunarMonth = position - 1;
        if (position == leap + 1)
            leapFlag = 1;
    }
    return {index + SOLAR[0], lunarMonth, offset, leapFlag};
}

QString LunarUtil::numToChinese(int month, int day, int leap)
{
    // The first day of a month shows the month's name in place of "初一".
    if (day == 1)
        return numToChineseMonth(month, leap);
    if (day < 1 || day > LUNAR_DAY_NAMES.size())
        return {};
    return LUNAR_DAY_NAMES[day - 1];
}

QString LunarUtil::numToChineseMonth(int month, int leap)
{
    if (month < 1 || month > LUNAR_MONTH_NAMES.size())
        return {};
    const QString &name = LUNAR_MONTH_NAMES[month - 1];
    return leap == 1 ? QStringLiteral("闰") + name : name;
}

QString LunarUtil::getString(int a, int b)
{
    // Zero padding keeps the keys distinct: 11 January is "0111" and 1 November is "1101".
    return QStringLiteral("%1%2").arg(a, 2, 10, QLatin1Char('0')).arg(b, 2, 10, QLatin1Char('0'));
}

QString LunarUtil::dateToString(int year, int month, int day)
{
    return QString::number(year) + getString(month, day);
}

QString LunarUtil::gregorianFestival(int month, int day)
{
    return entryFor(SOLAR_CALENDAR, getString(month, day));
}

QStringList LunarUtil::getSpecialFestivals(int year)
{
    // s = 8 - w, with w the weekday of the month's first day, Sunday = 1.
    auto sundayOffset = [year](int month) {
        // Qt numbers Sunday 7, and the remainder turns that into 1. May 2024 starts on a
        // Wednesday, weekday 4, so the offset is 4 and the first Sunday is the 5th.
        const int weekday = QDate(year, month, 1).dayOfWeek() % 7 + 1;
        return 8 - weekday;
    };
    const int may = sundayOffset(5);
    const int june = sundayOffset(6);
    const int november = sundayOffset(11);
    // An offset of 7 means the month starts on a Sunday, which is then the first one. May 2024 has
    // offset 4 and gives the 12th.
    const int mothersDay = may == 7 ? 8 : may + 8;            // second Sunday of May
    const int fathersDay = june == 7 ? 15 : june + 15;        // third Sunday of June
    // Offsets 1 and 2 mean a start on Saturday or Friday, so the first Thursday falls a week
    // later. November 2024 has offset 2 and gives the 28th; November 2023 has offset 4 and gives
    // the 23rd.
    const int thanksgiving = november <= 2 ? november + 26 : november + 19; // fourth Thursday
    return {
        dateToString(year, 5, mothersDay) + SPECIAL_FESTIVAL_STR[0],
        dateToString(year, 6, fathersDay) + SPECIAL_FESTIVAL_STR[1],
        dateToString(year, 11, thanksgiving) + SPECIAL_FESTIVAL_STR[2],
    };
}

QString LunarUtil::getSpecialFestival(int year, int month, int day)
{
    QHash<int, QStringList> &cache = _specialFestivalCache();
    // The list for a year is built once, on the first day asked of it, and kept.
    auto it = cache.find(year);
    if (it == cache.end())
        it = cache.insert(year, getSpecialFestivals(year));
    return entryFor(it.value(), dateToString(year, month, day));
}

int LunarUtil::daysInLunarMonth(int lunarYear)
{
    if (lunarYear >= kFirstInfoYear && lunarYear <= kLastInfoYear) {
        const int info = LUNAR_INFO[lunarYear - kFirstInfoYear];
        // The result is the length of the twelfth month. Its bit sits one place lower in a year
        // with a leap month, as 13 lengths are stored instead of 12.
        const int mask = ((info >> 20) & 0xF) != 0 ? 0x80 : 0x100;
        return (info & mask) != 0 ? 30 : 29;
    }
    // The years on either side of LUNAR_INFO: the same fact from the longer
    // table, where the twelfth month is the last of the year's 12 or 13.
    if (lunarYear >= kFirstTableYear && lunarYear <= kLastTableYear) {
        const int info = LUNAR_MONTH_DAYS[lunarYear - SOLAR[0]];
        const int bit = ((info >> 13) & 0xF) != 0 ? 0 : 1;
        return ((info >> bit) & 1) != 0 ? 30 : 29;
    }
    // No lunar day is 0, so a year outside both tables never yields the new year's eve festival.
    return 0;
}

QString LunarUtil::getTraditionFestival(int lunarYear, int lunarMonth, int lunarDay)
{
    // This test comes first because the eve has no fixed key: it is day 29 or 30, depending on the
    // year.
    if (lunarMonth == 12 && lunarDay == daysInLunarMonth(lunarYear))
        return TRADITION_FESTIVAL_STR[0];
    return entryFor(TRADITION_FESTIVAL_STR, getString(lunarMonth, lunarDay));
}

QString LunarUtil::getSolarTerm(int year, int month, int day)
{
    QHash<int, QStringList> &cache = _solarTermCache();
    auto it = cache.find(year);
    if (it == cache.end())
        it = cache.insert(year, SolarTermUtil::getSolarTerms(year));
    // Terms are matched on the full date, year included, so 5 May 2024 looks for an entry starting
    // with "20240505".
    return entryFor(it.value(), dateToString(year, month, day));
}

QString LunarUtil::lunarString(int year, int month, int day)
{
    // The order of these steps is the order of precedence: a solar term hides a festival on the
    // same day, and a Gregorian festival hides a traditional one. The lunar conversion runs only
    // when the earlier lookups find nothing.
    const QString term = getSolarTerm(year, month, day);
    if (!term.isEmpty())
        return term;
    QString festival = gregorianFestival(month, day);
    if (festival.isEmpty())
        festival = getSpecialFestival(year, month, day);
    if (!festival.isEmpty())
        return festival;
    const QList<int> lunar = solarToLunar(year, month, day);
    const QString tradition = getTraditionFestival(lunar[0], lunar[1], lunar[2]);
    if (!tradition.isEmpty())
        return tradition;
    return numToChinese(lunar[1], lunar[2], lunar[3]);
}

QHash<int, QStringList> &LunarUtil::_specialFestivalCache()
{
    static QHash<int, QStringList> cache;
    return cache;
}

QHash<int, QStringList> &LunarUtil::_solarTermCache()
{
    static QHash<int, QStringList> cache;
    return cache;
}

} // namespace vantrel
