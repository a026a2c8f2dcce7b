#!/usr/bin/env python3
"""Computes the lunisolar calendar tables of app/calendar/utils/lunar_tables.cpp.

Development-time tool: neither the build nor the tests run it.

What it computes
  For every lunar year 1888 to 2111 of the Chinese calendar: the Gregorian date
  of its first day, the lengths of its months in calendar order and the number
  of its leap month, and prints them in the three encodings LunarUtil reads:
    SOLAR             year << 9 | month << 5 | day of the lunar new year
                      (entry 0 is the base year 1887)
    LUNAR_MONTH_DAYS  leap month << 13 | month lengths, first month at bit 12
                      (entry 0 is the base year 1887)
    LUNAR_INFO        leap month << 20 | month lengths << 7 | new-year month << 5
                      | new-year day, for the lunar years 1900 to 2099

From what
  The rules of the Chinese calendar as in force since 1929 (and published as
  GB/T 33661-2017), applied in China Standard Time (UTC+8):
    - a month begins on the civil day that holds the new moon;
    - the month holding the winter solstice (the Sun at 270 degrees) is month 11;
    - when 13 months lie between two months 11, the first of them that holds no
      principal term (the Sun at a multiple of 30 degrees) is a leap month and
      bears the number of the month before it.
  The moments come from standard astronomical algorithms written out here:
    - the Sun's apparent longitude: VSOP87 (version D) Earth series, the leading
      terms, with the FK5 correction, the IAU 1980 nutation (largest terms) and
      annual aberration;
    - the new moons: the method of J. Meeus, Astronomical Algorithms, ch. 49;
    - Delta T: the polynomials of Espenak and Meeus (NASA, 2006).

Cross-checks (with --check)
  Compares every lunar year the Debian packages cover with python3-lunardate
  (1900-2099) and the `lunar` command (1900-2049), builds the calendar again
  from python3-ephem's new moons and solar positions, lists the moments that
  fall within a few minutes of a civil midnight, checks the known rows (1888,
  1889, 1890, 1900, 2023, 2024, 2033, 2099, 2111) and that each year ends where
  the next begins. Install the packages with
      apt-get install -y python3-lunardate lunar python3-ephem
  and run with /usr/bin/python3 (Debian's interpreter).

Usage
  scripts/dev/lunar_tables.py > app/calendar/utils/lunar_tables.cpp
  scripts/dev/lunar_tables.py --check    run the cross-checks instead
  scripts/dev/lunar_tables.py --nutation print the ten largest nutation rows
"""

import datetime
import math
import subprocess
import sys

J2000 = 2451545.0
DEG = math.pi / 180.0
ARCSEC = DEG / 3600.0
TZ_HOURS = 8.0

FIRST_YEAR = 1888
LAST_YEAR = 2111
BASE_YEAR = 1887

# --------------------------------------------------------------------------
# VSOP87D Earth: (A, B, C), value A cos(B + C tau), tau in Julian millennia.
L0 = [
    (1.75347045673, 0, 0), (0.03341656456, 4.66925680417, 6283.0758499914),
    (0.00034894275, 4.62610241759, 12566.1516999828), (0.00003417571, 2.82886579606, 3.523118349),
    (0.00003497056, 2.74411800971, 5753.3848848968), (0.00003135896, 3.62767041758, 77713.7714681205),
    (0.00002676218, 4.41808351397, 7860.4193924392), (0.00002342687, 6.13516237631, 3930.2096962196),
    (0.00001273166, 2.03709655772, 529.6909650946), (0.00001324292, 0.74246356352, 11506.7697697936),
    (0.00000901855, 2.04505443513, 26.2983197998), (0.00001199167, 1.10962944315, 1577.3435424478),
    (0.00000857223, 3.50849156957, 398.1490034082), (0.00000779786, 1.17882652114, 5223.6939198022),
    (0.00000990250, 5.23268129594, 5884.9268465832), (0.00000753141, 2.53339053818, 5507.5532386674),
    (0.00000505264, 4.58292563052, 18849.2275499742), (0.00000492379, 4.20506639861, 775.522611324),
    (0.00000356655, 2.91954116867, 0.0673103028), (0.00000284125, 1.89869034186, 796.2980068164),
    (0.00000242810, 0.34481140906, 5486.777843175), (0.00000317087, 5.84901952218, 11790.6290886588),
    (0.00000271039, 0.31488607649, 10977.078804699), (0.00000206160, 4.80646606059, 2544.3144198834),
    (0.00000205385, 1.86947813692, 5573.1428014331), (0.00000202261, 2.45767795458, 6069.7767545534),
    (0.00000126184, 1.08302630210, 20.7753954924), (0.00000155516, 0.83306073807, 213.299095438),
    (0.00000115132, 0.64544911683, 0.9803210682), (0.00000102851, 0.63599846727, 4694.0029547076),
    (0.00000101724, 4.26679821365, 7.1135470008), (0.00000099206, 6.20992940258, 2146.1654164752),
    (0.00000132212, 3.41118275555, 2942.4634232916), (0.00000097607, 0.68101272270, 155.4203994342),
    (0.00000085128, 1.29870743025, 6275.9623029906), (0.00000074651, 1.75508916159, 5088.6288397668),
    (0.00000101895, 0.97569221824, 15720.8387848784), (0.00000084711, 3.67080093025, 71430.69561812909),
    (0.00000073547, 4.67926565481, 801.8209311238), (0.00000073874, 3.50319443167, 3154.6870848956),
    (0.00000078756, 3.03698313141, 12036.4607348882), (0.00000079637, 1.80791330700, 17260.1546546904),
    (0.00000085803, 5.98322631256, 161000.6857376741), (0.00000056963, 2.78430398043, 6286.5989683404),
    (0.00000061148, 1.81839811024, 7084.8967811152), (0.00000069627, 0.83297596966, 9437.762934887),
    (0.00000056116, 4.38694880779, 14143.4952424306), (0.00000062449, 3.97763880587, 8827.3902698748),
    (0.00000051145, 0.28306864501, 5856.4776591154), (0.00000055577, 3.47006009062, 6279.5527316424),
    (0.00000041036, 5.36817351402, 8429.2412664666), (0.00000051605, 1.33282746983, 1748.016413067),
    (0.00000051992, 0.18914945834, 12139.5535091068), (0.00000049000, 0.48735065033, 1194.4470102246),
    (0.00000039200, 6.16832995016, 10447.3878396044), (0.00000035566, 1.77597314691, 6812.766815086),
    (0.00000036770, 6.04133859347, 10213.285546211), (0.00000036596, 2.56955238628, 1059.3819301892),
    (0.00000033291, 0.59309499459, 17789.845619785), (0.00000035954, 1.70876111898, 2352.8661537718),
    (0.00000040938, 2.39850881707, 19651.048481098), (0.00000030047, 2.73975123935, 1349.8674096588),
    (0.00000030412, 0.44294464135, 83996.84731811189), (0.00000023663, 0.48473567763, 8031.0922630584),
    (0.00000023574, 2.06527720049, 3340.6124266998), (0.00000021089, 4.14825464101, 951.7184062506),
    (0.00000024738, 0.21484762138, 3.5904286518), (0.00000025352, 3.16470953405, 4690.4798363586),
]
L1 = [
    (6283.31966747491, 0, 0), (0.00206058863, 2.67823455584, 6283.0758499914),
    (0.00004303430, 2.63512650414, 12566.1516999828), (0.00000425264, 1.59046980729, 3.523118349),
    (0.00000108977, 2.96618001993, 1577.3435424478), (0.00000093478, 2.59212835365, 18849.2275499742),
    (0.00000119261, 5.79557487799, 26.2983197998), (0.00000072122, 1.13846158196, 529.6909650946),
    (0.00000067768, 1.87472304791, 398.1490034082), (0.00000067327, 4.40918235168, 5507.5532386674),
    (0.00000059027, 2.88797038460, 5223.6939198022), (0.00000055976, 2.17471680261, 155.4203994342),
    (0.00000045407, 0.39803079805, 796.2980068164), (0.00000036369, 0.46624739835, 775.522611324),
    (0.00000028958, 2.64707383882, 7.1135470008), (0.00000019097, 1.84628332577, 5486.777843175),
    (0.00000020844, 5.34138275149, 0.9803210682), (0.00000018508, 4.96855124577, 213.299095438),
    (0.00000016233, 0.03216483047, 2544.3144198834), (0.00000017293, 2.99116864949, 6275.9623029906),
    (0.00000015832, 1.43049285325, 2146.1654164752), (0.00000014615, 1.20532366323, 10977.078804699),
    (0.00000011877, 3.25804815607, 5088.6288397668), (0.00000011514, 2.07502418155, 4694.0029547076),
    (0.00000009721, 4.23925472239, 1349.8674096588), (0.00000009969, 1.30262991097, 6286.5989683404),
    (0.00000009452, 2.69957062864, 242.728603974), (0.00000012461, 2.83432285512, 1748.016413067),
    (0.00000011808, 5.27379790480, 1194.4470102246), (0.00000008577, 5.64475868067, 951.7184062506),
    (0.00000010641, 0.76614199202, 553.5694028424), (0.00000007576, 5.30062664886, 2352.8661537718),
]
L2 = [
    (0.00052918870, 0, 0), (0.00008719837, 1.07209665242, 6283.0758499914),
    (0.00000309125, 0.86728818832, 12566.1516999828), (0.00000027339, 0.05297871691, 3.523118349),
    (0.00000016334, 5.18826691036, 26.2983197998), (0.00000015752, 3.68457889430, 155.4203994342),
    (0.00000009541, 0.75742297675, 18849.2275499742), (0.00000008937, 2.05705419118, 77713.7714681205),
    (0.00000006952, 0.82673305410, 775.522611324), (0.00000005064, 4.66284525271, 1577.3435424478),
    (0.00000004061, 1.03057162962, 7.1135470008), (0.00000003463, 5.14074632811, 796.2980068164),
    (0.00000003169, 6.05291851171, 5507.5532386674), (0.00000003020, 1.19246506441, 242.728603974),
    (0.00000002886, 6.11652627155, 529.6909650946), (0.00000003810, 3.44050803490, 5573.1428014331),
]
L3 = [
    (0.00000289226, 5.84384198723, 6283.0758499914), (0.00000034955, 0, 0),
    (0.00000016819, 5.48766912348, 12566.1516999828), (0.00000002962, 5.19577265202, 155.4203994342),
    (0.00000001288, 4.72200252235, 3.523118349),
]
L4 = [
    (0.00000114084, 3.14159265359, 0), (0.00000007717, 4.13446589358, 6283.0758499914),
    (0.00000000765, 3.83803776214, 12566.1516999828),
]
L5 = [(0.00000000878, 3.14159265359, 0)]
B0 = [
    (0.00000279620, 3.19870156017, 84334.6615813083), (0.00000101643, 5.42248619256, 5507.5532386674),
    (0.00000080445, 3.88013204458, 5223.6939198022), (0.00000043806, 3.70444689758, 2352.8661537718),
    (0.00000031933, 4.00026369781, 1577.3435424478), (0.00000022724, 3.98473831560, 1047.7473117547),
    (0.00000016392, 3.56456119782, 5856.4776591154), (0.00000018141, 4.98367470263, 6283.0758499914),
    (0.00000014443, 3.70275614914, 9437.7629348870), (0.00000014304, 3.41117857525, 10213.2855462110),
]
B1 = [(0.00000009030, 3.89729061890, 5507.5532386674), (0.00000006177, 1.73038850355, 5223.6939198022)]
R0 = [
    (1.00013988799, 0, 0), (0.01670699626, 3.09846350771, 6283.0758499914),
    (0.00013956023, 3.05524609620, 12566.1516999828), (0.00003083720, 5.19846674381, 77713.7714681205),
    (0.00001628461, 1.17387749012, 5753.3848848968), (0.00001575568, 2.84685245825, 7860.4193924392),
    (0.00000924799, 5.45292234084, 11506.7697697936), (0.00000542444, 4.56409149777, 3930.2096962196),
]
R1 = [(0.00103018608, 1.10748969588, 6283.0758499914), (0.00001721238, 1.06442301418, 12566.1516999828)]
R2 = [(0.00004359385, 5.78455133738, 6283.0758499914)]


def series(terms, tau):
    return sum(a * math.cos(b + c * tau) for a, b, c in terms)


# The ten largest terms of the IAU 1980 nutation: multipliers of the Delaunay
# arguments (l, l', F, D, Omega) and the longitude and obliquity amplitudes in
# 0.0001", each as (constant, rate per Julian century).
NUTATION_TERMS = [
    ((0, 0, 0, 0, 1), (-171996, -174.2), (92025, 8.9)),
    ((0, 0, 2, -2, 2), (-13187, -1.6), (5736, -3.1)),
    ((0, 0, 2, 0, 2), (-2274, -0.2), (977, -0.5)),
    ((0, 0, 0, 0, 2), (2062, 0.2), (-895, 0.5)),
    ((0, 1, 0, 0, 0), (1426, -3.4), (54, -0.1)),
    ((1, 0, 0, 0, 0), (712, 0.1), (-7, 0)),
    ((0, 1, 2, -2, 2), (-517, 1.2), (224, -0.6)),
    ((0, 0, 2, 0, 1), (-386, -0.4), (200, 0)),
    ((1, 0, 2, 0, 2), (-301, 0), (129, -0.1)),
    ((0, -1, 2, -2, 2), (217, -0.5), (-95, 0.3)),
]

# Delaunay arguments (Simon et al. 1994, as in the IERS Conventions 2003):
# degrees at J2000, then arc seconds per century, century^2, ^3, ^4.
DELAUNAY = [
    (134.96340251, 1717915923.2178, 31.8792, 0.051635, -0.00024470),   # l
    (357.52910918, 129596581.0481, -0.5532, 0.000136, -0.00001149),    # l'
    (93.27209062, 1739527262.8478, -12.7512, -0.001037, 0.00000417),   # F
    (297.85019547, 1602961601.2090, -6.3706, 0.006593, -0.00003169),   # D
    (125.04455501, -6962890.5431, 7.4722, 0.007702, -0.00005939),      # Omega
]


def nutation_rows():
    """The rows of nine numbers: argument polynomial in radians, amplitudes."""
    rows = []
    for mult, lon, obl in NUTATION_TERMS:
        c = [0.0] * 5
        for m, arg in zip(mult, DELAUNAY):
            c[0] += m * arg[0] * DEG
            for k in range(1, 5):
                c[k] += m * arg[k] * ARCSEC
        c[0] %= 2 * math.pi
        rows.append(c + [lon[0], lon[1] * 10, obl[0], obl[1] * 10])
    return rows


NUT_ROWS = nutation_rows()


def nutation_longitude(t):
    """Nutation in longitude (radians), t in Julian centuries of TT."""
    total = 0.0
    for c0, c1, c2, c3, c4, a, a1, _, _ in NUT_ROWS:
        arg = c0 + t * (c1 + t * (c2 + t * (c3 + t * c4)))
        total += (a + a1 * t / 10) * math.sin(arg)
    return total / 10000 * ARCSEC


def sun_apparent_longitude(jde):
    """Apparent geocentric longitude of the Sun, radians in [0, 2 pi)."""
    tau = (jde - J2000) / 365250.0
    t = tau * 10
    lon = series(L0, tau) + tau * (series(L1, tau) + tau * (series(L2, tau) + tau * (
        series(L3, tau) + tau * (series(L4, tau) + tau * series(L5, tau)))))
    lat = series(B0, tau) + tau * series(B1, tau)
    r = series(R0, tau) + tau * (series(R1, tau) + tau * series(R2, tau))
    theta = lon + math.pi
    beta = -lat
    # FK5 correction.
    lam1 = theta - (1.397 * DEG) * t - (0.00031 * DEG) * t * t
    theta += (-0.09033 + 0.03916 * (math.cos(lam1) + math.sin(lam1)) * math.tan(beta)) * ARCSEC
    theta += nutation_longitude(t)
    theta -= 20.4898 * ARCSEC / r
    return theta % (2 * math.pi)


def delta_t_seconds(year):
    """Delta T = TT - UT (Espenak and Meeus), for a decimal year 1800-2150."""
    y = year
    if y < 1860:
        t = y - 1800
        return (13.72 - 0.332447 * t + 0.0068612 * t ** 2 + 0.0041116 * t ** 3 - 0.00037436 * t ** 4
                + 0.0000121272 * t ** 5 - 0.0000001699 * t ** 6 + 0.000000000875 * t ** 7)
    if y < 1900:
        t = y - 1860
        return 7.62 + 0.5737 * t - 0.251754 * t ** 2 + 0.01680668 * t ** 3 - 0.0004473624 * t ** 4 + t ** 5 / 233174
    if y < 1920:
        t = y - 1900
        return -2.79 + 1.494119 * t - 0.0598939 * t ** 2 + 0.0061966 * t ** 3 - 0.000197 * t ** 4
    if y < 1941:
        t = y - 1920
        return 21.20 + 0.84493 * t - 0.076100 * t ** 2 + 0.0020936 * t ** 3
    if y < 1961:
        t = y - 1950
        return 29.07 + 0.407 * t - t ** 2 / 233 + t ** 3 / 2547
    if y < 1986:
        t = y - 1975
        return 45.45 + 1.067 * t - t ** 2 / 260 - t ** 3 / 718
    if y < 2005:
        t = y - 2000
        return 63.86 + 0.3345 * t - 0.060374 * t ** 2 + 0.0017275 * t ** 3 + 0.000651814 * t ** 4 + 0.00002373599 * t ** 5
    if y < 2050:
        t = y - 2000
        return 62.92 + 0.32217 * t + 0.005589 * t ** 2
    return -20 + 32 * ((y - 1820) / 100) ** 2 - 0.5628 * (2150 - y)


def jd_year(jd):
    return 2000.0 + (jd - J2000) / 365.25


def tt_to_ut(jde):
    return jde - delta_t_seconds(jd_year(jde)) / 86400.0


def ut_to_tt(jd):
    return jd + delta_t_seconds(jd_year(jd)) / 86400.0


def principal_term_ut(jd_guess, angle):
    """The moment (JD, UT) near jd_guess at which the Sun reaches angle (radians)."""
    jde = ut_to_tt(jd_guess)
    for _ in range(50):
        diff = (angle - sun_apparent_longitude(jde) + math.pi) % (2 * math.pi) - math.pi
        jde += diff / (2 * math.pi) * 365.2422
        if abs(diff) < 1e-10:
            break
    return tt_to_ut(jde)


def new_moon_ut(k):
    """The new moon number k (k = 0 near 2000-01-06) as JD, UT (Meeus ch. 49)."""
    t = k / 1236.85
    jde = (2451550.09766 + 29.530588861 * k + 0.00015437 * t ** 2 - 0.000000150 * t ** 3
           + 0.00000000073 * t ** 4)
    e = 1 - 0.002516 * t - 0.0000074 * t ** 2
    m = (2.5534 + 29.10535670 * k - 0.0000014 * t ** 2 - 0.00000011 * t ** 3) * DEG
    mp = (201.5643 + 385.81693528 * k + 0.0107582 * t ** 2 + 0.00001238 * t ** 3
          - 0.000000058 * t ** 4) * DEG
    f = (160.7108 + 390.67050284 * k - 0.0016118 * t ** 2 - 0.00000227 * t ** 3
         + 0.000000011 * t ** 4) * DEG
    om = (124.7746 - 1.56375588 * k + 0.0020672 * t ** 2 + 0.00000215 * t ** 3) * DEG
    s = math.sin
    corr = (-0.40720 * s(mp) + 0.17241 * e * s(m) + 0.01608 * s(2 * mp) + 0.01039 * s(2 * f)
            + 0.00739 * e * s(mp - m) - 0.00514 * e * s(mp + m) + 0.00208 * e * e * s(2 * m)
            - 0.00111 * s(mp - 2 * f) - 0.00057 * s(mp + 2 * f) + 0.00056 * e * s(2 * mp + m)
            - 0.00042 * s(3 * mp) + 0.00042 * e * s(m + 2 * f) + 0.00038 * e * s(m - 2 * f)
            - 0.00024 * e * s(2 * mp - m) - 0.00017 * s(om) - 0.00007 * s(mp + 2 * m)
            + 0.00004 * s(2 * mp - 2 * f) + 0.00004 * s(3 * m) + 0.00003 * s(mp + m - 2 * f)
            + 0.00003 * s(2 * mp + 2 * f) - 0.00003 * s(mp + m + 2 * f) + 0.00003 * s(mp - m + 2 * f)
            - 0.00002 * s(mp - m - 2 * f) - 0.00002 * s(3 * mp + m) + 0.00002 * s(4 * mp))
    planetary = [
        (299.77 + 0.107408 * k - 0.009173 * t ** 2, 0.000325),
        (251.88 + 0.016321 * k, 0.000165),
        (251.83 + 26.651886 * k, 0.000164),
        (349.42 + 36.412478 * k, 0.000126),
        (84.66 + 18.206239 * k, 0.000110),
        (141.74 + 53.303771 * k, 0.000062),
        (207.14 + 2.453732 * k, 0.000060),
        (154.84 + 7.306860 * k, 0.000056),
        (34.52 + 27.261239 * k, 0.000047),
        (207.19 + 0.121824 * k, 0.000042),
        (291.34 + 1.844379 * k, 0.000040),
        (161.72 + 24.198154 * k, 0.000037),
        (239.56 + 25.513099 * k, 0.000035),
        (331.55 + 3.592518 * k, 0.000023),
    ]
    corr += sum(c * math.sin(a * DEG) for a, c in planetary)
    return tt_to_ut(jde + corr)


# --------------------------------------------------------------------------
# Civil days in UTC+8, counted as Julian day numbers of the civil date.

def civil_day(jd_ut, tz_hours=TZ_HOURS):
    """The Julian day number of the civil date (in the zone) holding the moment."""
    return math.floor(jd_ut + 0.5 + tz_hours / 24.0)


def jdn_to_date(jdn):
    return datetime.date.fromordinal(jdn - 1721425)


def date_to_jdn(d):
    return d.toordinal() + 1721425


def margin_minutes(jd_ut, tz_hours=TZ_HOURS):
    """Minutes between the moment and the nearest civil midnight in the zone."""
    x = (jd_ut + 0.5 + tz_hours / 24.0) % 1.0
    return min(x, 1 - x) * 1440


class Sky:
    """The moments the calendar needs, from this file's own algorithms."""

    def __init__(self):
        self._nm = {}

    def new_moon(self, k):
        if k not in self._nm:
            self._nm[k] = new_moon_ut(k)
        return self._nm[k]

    def principal_term(self, year, index):
        """Principal term index 0..11 of Gregorian year: 0 = 大寒 (300 deg) ... 11 = 冬至 (270 deg)."""
        angle = ((300 + 30 * index) % 360) * DEG
        guess = date_to_jdn(datetime.date(year, 1, 20)) + 30.44 * index
        return principal_term_ut(guess, angle)

    def winter_solstice(self, year):
        return self.principal_term(year, 11)


def months_between_solstices(sky, year, tz_hours=TZ_HOURS):
    """The months from the month 11 holding the winter solstice of year to the next one.

    Answers the list of (first civil day, number, leap) from month 11 of
    `year` up to and without month 11 of year + 1, the first civil day of that
    next month 11, and the moments (new moons and principal terms) used.
    """
    ws0 = civil_day(sky.winter_solstice(year), tz_hours)
    ws1 = civil_day(sky.winter_solstice(year + 1), tz_hours)
    k = math.floor((sky.winter_solstice(year) - 2451550.1) / 29.530588861) - 2
    starts = []
    while True:
        d = civil_day(sky.new_moon(k), tz_hours)
        if d > ws1 + 30:
            break
        starts.append((d, k))
        k += 1
    # Month 11 of each solstice: the last month start on or before it.
    i0 = max(i for i, (d, _) in enumerate(starts) if d <= ws0)
    i1 = max(i for i, (d, _) in enumerate(starts) if d <= ws1)
    months = starts[i0:i1 + 1]
    terms = []
    for y in (year, year + 1):
        for idx in range(12):
            terms.append(sky.principal_term(y, idx))
    term_days = sorted(civil_day(x, tz_hours) for x in terms)
    n = len(months) - 1  # months from month 11 up to the next month 11
    result = []
    leap_found = n != 13
    number = 11
    for j in range(n):
        start, end = months[j][0], months[j + 1][0]
        has_term = any(start <= td < end for td in term_days)
        if not leap_found and not has_term and j > 0:
            leap_found = True
            result.append((start, number, True))
            continue
        if j > 0:
            number = number % 12 + 1
        result.append((start, number, False))
    if not leap_found:
        raise RuntimeError(f"no leap month found after the solstice of {year}")
    moments = [sky.new_moon(kk) for _, kk in months] + terms
    return result, months[-1][0], moments


def build_calendar(first, last, sky):
    """Lunar years first..last: (new-year jdn, [month lengths], leap month number)."""
    months = []  # (start jdn, number, leap)
    close_calls = []
    end = None
    for y in range(first - 1, last + 1):
        ms, end, moments = months_between_solstices(sky, y)
        if months and months[-1][0] >= ms[0][0]:
            raise RuntimeError("overlapping month lists")
        months.extend(ms)
        for m in moments:
            if margin_minutes(m) < 10:
                close_calls.append((y, m))
    months.append((end, 11, False))
    years = {}
    for i, (start, number, leap) in enumerate(months):
        if number == 1 and not leap:
            # The lunar year is named after the Gregorian year of most of its days.
            y = jdn_to_date(start).year
            j = i
            lengths = []
            leap_month = 0
            while True:
                nstart, nnum, nleap = months[j]
                if j > i and nnum == 1 and not nleap:
                    break
                lengths.append(months[j + 1][0] - nstart)
                if nleap:
                    leap_month = nnum
                j += 1
                if j + 1 >= len(months):
                    lengths = None
                    break
            if lengths is not None:
                years[y] = (start, lengths, leap_month)
    return {y: v for y, v in years.items() if first <= y <= last}, close_calls


# Years in which the calendar as published and in use differs from the rules
# above applied in UTC+8: (first day, month lengths with s = 29 and L = 30
# days, leap month). 1914 to 1920 were reckoned in Beijing local time
# (UTC+7:46), which moves the new moons of 1914-11-18 00:02, 1916-02-04 00:05
# and 1920-11-11 00:05 (UTC+8) to the day before. In 1933, 1954, 1956 and 1978
# the published calendar places one month start a day away from the modern
# reckoning. These rows are the published ones, as all three Debian packages
# (python3-lunardate, lunar, liblunar-date) carry them; --check shows both.
PUBLISHED = {
    1914: ("1914-01-26", "LLsLsLsLssLsL", 5),
    1915: ("1915-02-14", "LsLLsLsLsLss", 0),
    1916: ("1916-02-03", "LLsLsLLsLsLs", 0),
    1920: ("1920-02-20", "sLssLssLsLLL", 0),
    1933: ("1933-01-26", "sLLsLsLLsLssL", 5),
    1954: ("1954-02-03", "LsLssLsLLLsL", 0),
    1956: ("1956-02-12", "sLsLssLsLLsL", 0),
    1978: ("1978-02-07", "LsLLsLsLLsLs", 0),
}


def apply_published(years):
    out = dict(years)
    for y, (first, lengths, leap) in PUBLISHED.items():
        start = date_to_jdn(datetime.date.fromisoformat(first))
        out[y] = (start, [30 if c == "L" else 29 for c in lengths], leap)
    return out


def pack_solar(jdn):
    d = jdn_to_date(jdn)
    return d.year * 512 + d.month * 32 + d.day


def pack_month_days(lengths, leap):
    bits = 0
    for i, n in enumerate(lengths):
        if n == 30:
            bits |= 1 << (12 - i)
    return leap << 13 | bits


def pack_lunar_info(start, lengths, leap):
    d = jdn_to_date(start)
    return leap << 20 | (pack_month_days(lengths, 0) << 7) | d.month << 5 | d.day


def check_year(y, start, lengths, leap):
    assert len(lengths) == (13 if leap else 12), y
    assert all(n in (29, 30) for n in lengths), y


KNOWN_ROWS = {
    "SOLAR": {1: 966732, 2: 967231, 136: 1035830, 137: 1036362, 224: 1080904},
    "LUNAR_MONTH_DAYS": {1: 5780, 3: 19157, 136: 18869, 137: 2412, 146: 92509, 224: 5548},
    "LUNAR_INFO": {1900: 8697535, 2023: 2415286, 2024: 308810, 2033: 11841215, 2099: 2986677},
}


def tables(years):
    solar = [BASE_YEAR] + [pack_solar(years[y][0]) for y in range(FIRST_YEAR, LAST_YEAR + 1)]
    month_days = [BASE_YEAR] + [pack_month_days(years[y][1], years[y][2]) for y in range(FIRST_YEAR, LAST_YEAR + 1)]
    info = [pack_lunar_info(*years[y]) for y in range(1900, 2100)]
    return solar, month_days, info


def cpp_rows(values, per_line=8):
    return "\n".join("    " + ", ".join(str(v) for v in values[i:i + per_line]) + ","
                     for i in range(0, len(values), per_line))


CPP_FILE = """// The lunisolar calendar tables of LunarUtil, one row per lunar year.
//
// Written by scripts/dev/lunar_tables.py, which computes them from the new
// moons and the principal solar terms in China Standard Time and checks them
// against the published calendar; see its header for the method and the
// years taken from the published calendar. Regenerate rather than edit.

#include "calendar/utils/lunar_util.h"

namespace vantrel {{

// Entry 0: the base year 1887. Entry i: the first day of lunar year 1887 + i,
// packed as year << 9 | month << 5 | day.
const std::array<int, 225> LunarUtil::SOLAR = {{
{solar}
}};

// Entry 0: the base year 1887. Entry i, for lunar year 1887 + i: the month
// after which the leap month comes in bits 13 to 16, the month lengths
// (1 = 30 days) in bits 12 down to 0, first month at bit 12.
const std::array<int, 225> LunarUtil::LUNAR_MONTH_DAYS = {{
{month_days}
}};

// Lunar years 1900 to 2099: the leap month in bits 20 to 23, the month lengths
// in bits 19 down to 7, the Gregorian month and day of the new year in bits 5
// and 6 and bits 0 to 4.
const std::array<int, 200> LunarUtil::LUNAR_INFO = {{
{info}
}};

}} // namespace vantrel
"""


# --------------------------------------------------------------------------
# Cross-checks against the Debian packages (development time only).

def from_lunardate(first, last):
    import lunardate  # python3-lunardate
    out = {}
    for y in range(first, last + 1):
        start = lunardate.LunarDate(y, 1, 1).toSolarDate()
        lengths = []
        leap = 0
        for m in range(1, 13):
            for is_leap in (False, True):
                try:
                    a = lunardate.LunarDate(y, m, 1, is_leap).toSolarDate()
                except ValueError:
                    continue
                if is_leap:
                    leap = m
                lengths.append(a)
        lengths.sort()
        nxt = lunardate.LunarDate(y + 1, 1, 1).toSolarDate() if y < 2099 else None
        bounds = lengths + ([nxt] if nxt else [])
        if nxt is None:
            # The last year's twelfth month: count days until the conversion leaves it.
            d = bounds[-1]
            n = 0
            while True:
                ld = lunardate.LunarDate.fromSolarDate(d.year, d.month, d.day)
                if (ld.year, ld.month) != (y, 12):
                    break
                n += 1
                d += datetime.timedelta(days=1)
                if n > 31:
                    break
            bounds.append(bounds[-1] + datetime.timedelta(days=n))
        ls = [(bounds[i + 1] - bounds[i]).days for i in range(len(bounds) - 1)]
        out[y] = (date_to_jdn(start), ls, leap)
    return out


def lunar_cmd_date(d):
    """The `lunar` command's lunar date of a Gregorian date: (year, month, day, leap)."""
    text = subprocess.run(["lunar", str(d.year), str(d.month), str(d.day)], capture_output=True,
                          text=True).stdout
    for line in text.splitlines():
        if line.startswith("Lunar :"):
            year, month, day = line.split()[2].split(".")[:3]
            return int(year), int(month.replace("Leap", "")), int(day), "Leap" in month
    return None


def month_at(i, leap):
    """Number and leap flag of the month at 0-based position i of a year with that leap month."""
    if leap and i == leap:
        return leap, True
    if leap and i > leap:
        return i, False
    return i + 1, False


def check_with_lunar_cmd(years, first, last):
    """Checks the first and last day of every month of the years with the `lunar` command."""
    bad = []
    for y in range(first, last + 1):
        jdn, lengths, leap = years[y]
        for i, n in enumerate(lengths):
            number, is_leap = month_at(i, leap)
            for day, jd in ((1, jdn), (n, jdn + n - 1)):
                got = lunar_cmd_date(jdn_to_date(jd))
                want = (y, number, day, is_leap)
                if got != want:
                    bad.append((jdn_to_date(jd), got, want))
            jdn += n
    return bad


def ephem_sky():
    """Recomputes the new moons and principal terms with python3-ephem."""
    import ephem

    class EphemSky(Sky):
        def new_moon(self, k):
            if k not in self._nm:
                guess = new_moon_ut(k)
                d = ephem.next_new_moon(ephem.Date(guess - 2415020.0 - 2))
                self._nm[k] = float(d) + 2415020.0
            return self._nm[k]

        def principal_term(self, year, index):
            ours = Sky.principal_term(self, year, index)
            angle = ((300 + 30 * index) % 360) * DEG

            def lon(jd):
                s = ephem.Sun(ephem.Date(jd - 2415020.0))
                return float(ephem.Ecliptic(s, epoch=ephem.Date(jd - 2415020.0)).lon)

            jd = ours
            for _ in range(20):
                diff = (angle - lon(jd) + math.pi) % (2 * math.pi) - math.pi
                jd += diff / (2 * math.pi) * 365.2422
                if abs(diff) < 1e-9:
                    break
            return jd

    return EphemSky()


def describe(y, v):
    start, lengths, leap = v
    return f"{y}: {jdn_to_date(start)} {''.join('L' if n == 30 else 's' for n in lengths)} leap={leap}"


def run_checks(years, computed):
    ok = True
    solar, month_days, info = tables(years)
    for name, table, offset in (("SOLAR", solar, 0), ("LUNAR_MONTH_DAYS", month_days, 0), ("LUNAR_INFO", info, 1900)):
        for key, value in KNOWN_ROWS[name].items():
            got = table[key - offset]
            if got != value:
                ok = False
                print(f"known row {name}[{key}]: computed {got}, known {value}")
    for y in range(FIRST_YEAR, LAST_YEAR):
        start, lengths, _ = years[y]
        if start + sum(lengths) != years[y + 1][0]:
            ok = False
            print(f"year {y} does not end where {y + 1} begins")
    try:
        ld = from_lunardate(1900, 2099)
        diffs = [y for y in ld if ld[y] != years[y]]
        print(f"python3-lunardate 1900-2099: {200 - len(diffs)} years agree, {len(diffs)} differ")
        for y in diffs:
            print("  ours     ", describe(y, years[y]))
            print("  lunardate", describe(y, ld[y]))
        ok = ok and not diffs
    except ImportError:
        print("python3-lunardate not installed: skipped")
    try:
        bad = check_with_lunar_cmd(years, 1900, 2048)
        print(f"`lunar` 1900-2048: {len(bad)} month boundaries differ")
        for b in bad[:20]:
            print("  ", b)
        ok = ok and not bad
    except FileNotFoundError:
        print("`lunar` not installed: skipped")
    try:
        esky = ephem_sky()
        eyears, _ = build_calendar(FIRST_YEAR, LAST_YEAR, esky)
        diffs = [y for y in computed if eyears.get(y) != computed[y]]
        print(f"computed with python3-ephem's moments, 1888-2111: {len(computed) - len(diffs)} years agree, "
              f"{len(diffs)} differ")
        for y in diffs:
            print("  ours ", describe(y, computed[y]))
            print("  ephem", describe(y, eyears[y]))
        ok = ok and not diffs
        worst = 0.0
        for k in range(-1390, 1400, 7):
            worst = max(worst, abs(esky.new_moon(k) - new_moon_ut(k)) * 86400)
        print(f"new moons, ours against ephem: largest difference {worst:.0f} s")
    except ImportError:
        print("python3-ephem not installed: skipped")
    return ok


def main(argv):
    if "--nutation" in argv:
        for row in NUT_ROWS:
            print("    " + ", ".join(f"{x:.12g}" for x in row) + ",")
        return 0
    sky = Sky()
    computed, close = build_calendar(FIRST_YEAR, LAST_YEAR, sky)
    years = apply_published(computed)
    for y in range(FIRST_YEAR, LAST_YEAR + 1):
        check_year(y, *years[y])
    if "--check" not in argv:
        solar, month_days, info = tables(years)
        sys.stdout.write(CPP_FILE.format(solar=cpp_rows(solar), month_days=cpp_rows(month_days),
                                         info=cpp_rows(info)))
        return 0
    print("moments within 10 minutes of a Beijing midnight:")
    for y, m in close:
        when = datetime.datetime(2000, 1, 1, 12) + datetime.timedelta(days=m - J2000 + TZ_HOURS / 24)
        print(f"  after the solstice of {y}: {when:%Y-%m-%d %H:%M:%S} (UTC+8)")
    print("years taken from the published calendar:")
    for y in sorted(PUBLISHED):
        print("  computed ", describe(y, computed[y]))
        print("  published", describe(y, years[y]))
    return 0 if run_checks(years, computed) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
