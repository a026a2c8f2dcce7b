#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <span>

namespace vantrel {

// The dates, in Beijing time, of the 24 solar terms of a Gregorian year,
// computed from the Sun's apparent longitude: a truncated VSOP87 (version D)
// theory of the Earth, annual aberration, the largest terms of the IAU 1980
// nutation, and Delta T between dynamical and universal time.
//
// Times t are days from J2000.0 (Julian day 2451545.0) in dynamical time;
// angles are in radians. Everything is constant and may run on any thread.
class SolarTermUtil
{
public:
    SolarTermUtil() = delete;

    // A computed calendar date; the fields hold whole numbers.
    struct Time
    {
        double year = 0;
        double month = 0;
        double day = 0;

        // The number as an integer, with a leading "0" below 10; "" for a
        // number that is not finite.
        static QString doubleToString(double value);
    };

    // A heliocentric or geocentric ecliptic position.
    struct Position
    {
        double lon = 0; // longitude
        double lat = 0; // latitude
    };

    static constexpr double SECOND_PER_RAD = 206264.80624709636; // 180 * 3600 / pi
    static constexpr double ANGLE_PER_RAD = 57.29577951308232;   // 180 / pi

    // The names in order of the Sun's apparent longitude, entry i at 15 * i
    // degrees, from "春分".
    static const QStringList SOLAR_TERMS;

    // The Earth's series, triples (A, B, C) summed as A cos(B + C tau), tau in
    // Julian millennia: longitude L0 to L5 and latitude B0 and B1.
    static const std::array<double, 180> E10;
    static const std::array<double, 60> E11;
    static const std::array<double, 30> E12;
    static const std::array<double, 9> E13;
    static const std::array<double, 9> E14;
    static const std::array<double, 3> E15;
    static const std::array<double, 30> E20;
    static const std::array<double, 6> E21;

    // Nutation, ten rows of nine: the argument c0 + c1 T + ... + c4 T^4 in
    // radians, the longitude amplitude A + A' T / 10 in 0.0001", and the
    // obliquity amplitudes (not used).
    static const std::array<double, 90> nutB;

    // Aberration: the constant (radians), the Sun's mean longitude and the
    // Earth's perihelion (polynomials in T, radians), the eccentricity.
    static const double GXC_K;
    static const std::array<double, 5> GXC_L;
    static const std::array<double, 3> GXC_P;
    static const std::array<double, 3> GXC_E;

    // Delta T in seconds: 20 rows (start year, a0, a1, a2, a3), then the end
    // year 6000.
    static const std::array<double, 101> DTS;

    // The 24 terms of the Gregorian year, each "yyyyMMdd" followed by the
    // name: 立春, 雨水, 惊蛰, 春分 to 冬至, then 小寒 and 大寒. Empty for a
    // year outside -4000 to 6000, the span the series are made for.
    static QStringList getSolarTerms(int year);
    // 立春, 雨水 and 惊蛰 computed from base year y (they fall in year y + 1).
    static QStringList getSolarTermsPreOffset(int y);
    // 小寒 and 大寒 computed from base year y (they fall in year y + 1).
    static QStringList getSolarTermsNextOffset(int y);

    // The time at which the Sun's apparent longitude equals the angle in
    // degrees, searched from the estimate t0.
    static double getTimeFromAngle(double t0, double degrees);
    // The angle minus the Sun's apparent longitude at t, in [0, 2 pi).
    static double angleDiff(double t, double angle);
    // The Earth's heliocentric longitude, in [0, 2 pi), and latitude at t.
    static Position earCal(double t);
    // The sum of one series at tau (Julian millennia).
    static double Enn(std::span<const double> series, double tau);
    // Corrects a geocentric position for annual aberration.
    static void addGxc(double t, Position &position);
    // The nutation in longitude at t.
    static double nutation(double t);
    // The date of a Julian day given in dynamical time (Delta T taken off).
    static Time setFromJulian(double jd);
    // Delta T in seconds for a decimal year.
    static double worldTimeDiff(double year);
    // Delta T in days for t, evaluated at the year t / 365.2425 + 2000.
    static double atomTimeDiff(double t);
    // The angle reduced into [0, 2 pi).
    static double rad2mrad(double angle);

private:
    static QString _termText(int baseYear, int index);
};

} // namespace vantrel
