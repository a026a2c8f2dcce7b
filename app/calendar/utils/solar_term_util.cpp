/*
 * Computes when the Sun's apparent longitude reaches a multiple of 15 degrees and writes the
 * Beijing date with the term's name. _termText makes a rough estimate, getTimeFromAngle refines it
 * with repeated calls of angleDiff, and setFromJulian turns the time found into a calendar date.
 * angleDiff takes the Earth's place from earCal, turns it into the Sun's, and corrects it with
 * addGxc and nutation.
 */
#include "calendar/utils/solar_term_util.h"

#include <cmath>
#include <numbers>

namespace vantrel {

namespace {

constexpr double kSolarPi = std::numbers::pi;
constexpr double kJ2000 = 2451545.0;
constexpr int kDtsRows = 20;
// The years the Earth's series and the Delta T table are made for; outside
// them there is no meaningful answer (and far outside, no finite one).
constexpr int kFirstYear = -4000;
constexpr int kLastYear = 6000;

// c0 + c1 x + c2 x^2 + ... for the coefficients given.
double polynomial(std::span<const double> coefficients, double x)
{
    // Horner's scheme from the last coefficient down: {1, 2, 3} at x = 2 gives 3, then 8, then 17.
    // An empty span gives 0.
    double value = 0;
    for (auto it = coefficients.rbegin(); it != coefficients.rend(); ++it)
        value = value * x + *it;
    return value;
}

} // namespace

const QStringList SolarTermUtil::SOLAR_TERMS = {
    QStringLiteral("春分"), QStringLiteral("清明"), QStringLiteral("谷雨"), QStringLiteral("立夏"),
    QStringLiteral("小满"), QStringLiteral("芒种"), QStringLiteral("夏至"), QStringLiteral("小暑"),
    QStringLiteral("大暑"), QStringLiteral("立秋"), QStringLiteral("处暑"), QStringLiteral("白露"),
    QStringLiteral("秋分"), QStringLiteral("寒露"), QStringLiteral("霜降"), QStringLiteral("立冬"),
    QStringLiteral("小雪"), QStringLiteral("大雪"), QStringLiteral("冬至"), QStringLiteral("小寒"),
    QStringLiteral("大寒"), QStringLiteral("立春"), QStringLiteral("雨水"), QStringLiteral("惊蛰"),
};

QString SolarTermUtil::Time::doubleToString(double value)
{
    if (!std::isfinite(value) || std::abs(value) > 1e15)
        return {};
    const QString digits = QString::number(static_cast<long long>(value));
    return value < 10 ? QStringLiteral("0") + digits : digits;
}

QStringList SolarTermUtil::getSolarTerms(int year)
{
    if (year < kFirstYear || year > kLastYear)
        return {};
    // Indexes count from the spring equinox, so 立春 to 惊蛰 (21 to 23) and 小寒, 大寒 (19, 20) of this
    // year belong to base year - 1. The last two entries therefore fall in January, before the
    // first: the list is not in date order.
    QStringList terms = getSolarTermsPreOffset(year - 1);
    for (int i = 0; i <= 18; ++i)
        terms.append(_termText(year, i));
    terms.append(getSolarTermsNextOffset(year - 1));
    return terms;
}

QStringList SolarTermUtil::getSolarTermsPreOffset(int y)
{
    if (y < kFirstYear - 1 || y > kLastYear - 1)
        return {};
    return {_termText(y, 21), _termText(y, 22), _termText(y, 23)};
}

QStringList SolarTermUtil::getSolarTermsNextOffset(int y)
{
    if (y < kFirstYear - 1 || y > kLastYear - 1)
        return {};
    return {_termText(y, 19), _termText(y, 20)};
}

QString SolarTermUtil::_termText(int baseYear, int index)
{
    // The estimate counts from the start of the base year although the equinox comes about 80 days
    // later, so it lies early: for 2024 and index 0 it is day 8765.8, the equinox about day 8845.
    // The search bracket of 360 days covers the gap.
    const double t = getTimeFromAngle(365.2422 * (baseYear - 2000) + 15.2 * index, 15.0 * index);
    // Beijing time is eight hours after universal time; setFromJulian takes
    // Delta T off the dynamical time.
    const Time date = setFromJulian(t + kJ2000 + 1.0 / 3.0);
    return Time::doubleToString(date.year) + Time::doubleToString(date.month)
           + Time::doubleToString(date.day) + SOLAR_TERMS[index];
}

// Secant search: a line through the last two points gives the next time, until the angle left is
// under 1e-8 rad or ten steps are done.
double SolarTermUtil::getTimeFromAngle(double t1, double degrees)
{
    const double target = degrees * kSolarPi / 180.0;
    double t2 = t1 + 360;
    double g1 = angleDiff(t1, target);
    double g2 = angleDiff(t2, target);
    if (g1 < g2)
        g2 -= 2 * kSolarPi; // keeps the angle continuous over the bracket

    double k = 1;
    double t = t1;
    for (int step = 0; step < 10; ++step) {
        const double k2 = (g2 - g1) / (t2 - t1);
        if (std::abs(k2) > 1e-15)
            k = k2;
        t = t1 - g1 / k;
        double g = angleDiff(t, target);
        // angleDiff answers in [0, 2 pi), so a time just past the target gives almost 2 pi; taking
        // off a turn makes it the small negative number the slope needs.
        if (g > 1)
            g -= 2 * kSolarPi;
        if (std::abs(g) < 1e-8)
            break;
        t1 = t2;
        g1 = g2;
        t2 = t;
        g2 = g;
    }
    return t;
}

double SolarTermUtil::angleDiff(double t, double angle)
{
    Position sun = earCal(t);
    sun.lon += kSolarPi; // geocentric
    sun.lat = -sun.lat;
    addGxc(t, sun);
    sun.lon += nutation(t);
    return rad2mrad(angle - sun.lon);
}

SolarTermUtil::Position SolarTermUtil::earCal(double t)
{
    const double tau = t / 365250.0;
    const double tau2 = tau * tau;
    const double tau3 = tau2 * tau;
    const double tau4 = tau3 * tau;
    const double tau5 = tau4 * tau;
    const double l = Enn(E10, tau) + Enn(E11, tau) * tau + Enn(E12, tau) * tau2 + Enn(E13, tau) * tau3
                     + Enn(E14, tau) * tau4 + Enn(E15, tau) * tau5;
    const double b = Enn(E20, tau) + Enn(E21, tau) * tau;
    return {rad2mrad(l), b};
}

double SolarTermUtil::Enn(std::span<const double> series, double tau)
{
    double sum = 0;
    for (std::size_t i = 0; i + 2 < series.size(); i += 3)
        sum += series[i] * std::cos(series[i + 1] + series[i + 2] * tau);
    return sum;
}

void SolarTermUtil::addGxc(double t, Position &position)
{
    const double T = t / 36525.0;
    const double l = polynomial(GXC_L, T);
    const double p = polynomial(GXC_P, T);
    const double e = polynomial(GXC_E, T);
    const double dl = l - position.lon;
    const double dp = p - position.lon;
    // Both corrections use the uncorrected position, so the fields are written only after both are
    // computed.
    const double lon = position.lon - GXC_K * (std::cos(dl) - e * std::cos(dp)) / std::cos(position.lat);
    const double lat = position.lat - GXC_K * std::sin(position.lat) * (std::sin(dl) - e * std::sin(dp));
    position.lon = rad2mrad(lon);
    position.lat = lat;
}

double SolarTermUtil::nutation(double t)
{
    const double T = t / 36525.0;
    const double T2 = T * T;
    const double T3 = T2 * T;
    const double T4 = T3 * T;
    double lon = 0;
    for (std::size_t i = 0; i + 8 < nutB.size(); i += 9) {
        const double argument = nutB[i] + nutB[i + 1] * T + nutB[i + 2] * T2 + nutB[i + 3] * T3
                                + nutB[i + 4] * T4;
        lon += (nutB[i + 5] + nutB[i + 6] * T / 10) * std::sin(argument);
    }
    return lon / (SECOND_PER_RAD * 10000);
}

SolarTermUtil::Time SolarTermUtil::setFromJulian(double jd)
{
    const double d = jd - atomTimeDiff(jd - kJ2000);
    const double z = std::floor(d + 0.5);
    double a = z;
    // Day 2299161 is 1582-10-15, the Gregorian calendar's first day; it
    // belongs to that calendar too (read as Julian it would be 1582-10-05,
    // a date that never was).
    if (z >= 2299161) {
        // Adds back the days the Gregorian calendar leaves out, so the Julian steps below fit both
        // calendars. Day 2460345: alpha 16, a = 2460358, b = 2461882, c = 6739, dd = 2461419, e =
        // 15, which gives day 4, month 14 - 12 = 2 and year 2023 + 1, thus 2024-02-04.
        const double alpha = std::floor((z - 1867216.25) / 36524.25);
        a = z + 1 + alpha - std::floor(alpha / 4);
    }
    const double b = a + 1524;
    const double c = std::floor((b - 122.1) / 365.25);
    const double dd = std::floor(365.25 * c);
    const double e = std::floor((b - dd) / 30.6001);

    Time time;
    time.day = b - dd - std::floor(30.6001 * e);
    time.month = e - 1;
    if (time.month > 12)
        time.month -= 12;
    time.year = c - 4716;
    if (time.month <= 2)
        time.year += 1;
    return time;
}

double SolarTermUtil::worldTimeDiff(double year)
{
    // The last row is the fallback, as the loop stops before it; its end year is the table's 101st
    // number, so r[5] stays inside the table.
    int row = kDtsRows - 1;
    for (int i = 0; i < kDtsRows - 1; ++i) {
        if (DTS[5 * i + 5] > year) {
            row = i;
            break;
        }
    }
    const double *r = DTS.data() + 5 * row;
    const double u = (year - r[0]) / (r[5] - r[0]) * 10;
    return r[1] + r[2] * u + r[3] * u * u + r[4] * u * u * u;
}

double SolarTermUtil::atomTimeDiff(double t)
{
    return worldTimeDiff(t / 365.2425 + 2000) / 86400.0;
}

double SolarTermUtil::rad2mrad(double angle)
{
    // fmod keeps the sign of the angle, so -pi / 2 stays negative and needs a full turn added to
    // become 3 pi / 2.
    double reduced = std::fmod(angle, 2 * kSolarPi);
    if (reduced < 0)
        reduced += 2 * kSolarPi;
    return reduced < 2 * kSolarPi ? reduced : 0.0; // a tiny negative angle can round up to 2 pi
}

} // namespace vantrel
