/*
 * Turns raw values into display texts and checks or parses entered ones, without keeping state
 * beyond a few constant tables. Prices and storage sizes go through NumberText and are then
 * trimmed or cut as text, while file sizes are formatted directly from the number. Picture heights
 * come from the size part inside the address, with a square as the fallback. File-type checks
 * share one extension lookup. Unusable input yields a fixed text, an empty optional or the input
 * itself.
 */
#include "utils/common_util.h"

#include "utils/number_text.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace vantrel {

namespace {

// Drops one trailing "0" after a point, then a bare trailing point.
QString trimPriceText(QString text)
{
    // "12.50" loses one zero and becomes "12.5"; "12.0" becomes "12." and then, by the second
    // test, "12".
    if (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Cuts (does not round) a decimal text after the second digit behind the point.
QString cutToTwoDecimals(const QString &text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // A text with an exponent is left whole, since cutting it would drop the exponent and change
    // the magnitude.
    if (point < 0 || text.contains(QLatin1Char('e')))
        return text;
    // "1.999" has its point at 1, so the first four characters remain: "1.99". A text with fewer
    // decimals is returned unchanged, because left() stops at the end.
    return text.left(point + 3);
}

QString extensionOf(const QString &fileName)
{
    // The last dot counts, so "a.tar.PNG" gives "png". Without a dot the whole name is taken as
    // the extension.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
}

bool hasExtensionIn(const QString &fileName, const QSet<QString> &extensions)
{
    // A leading dot marks a hidden file or a bare extension such as ".jpg", and neither counts as
    // a picture name.
    if (fileName.startsWith(QLatin1Char('.')))
        return false;
    return extensions.contains(extensionOf(fileName));
}

} // namespace

QString CommonUtil::formatPrice(double yuan)
{
    // Written as a negated comparison so that NaN, which fails every ordering test, also ends here
    // along with zero and negative amounts.
    if (!(yuan > 0) || !std::isfinite(yuan))
        return QStringLiteral("0");
    // Display rounding works on the real product, as the amount is already a real.
    const double rounded = std::round(yuan * 100) / 100;
    return trimPriceText(NumberText::shortest(rounded));
}

std::optional<qint64> CommonUtil::yuanToCents(const QString &yuanText)
{
    return NumberText::parseHundredths(yuanText);
}

std::optional<qint64> CommonUtil::yuanToCents(double yuan)
{
    // NaN and the infinities have no decimal text to parse.
    if (!std::isfinite(yuan))
        return std::nullopt;
    // The shortest text of a double is the decimal the user meant (19.9, not
    // 19.899999999999998578...), so read that text as a decimal.
    return NumberText::parseHundredths(NumberText::shortestFixed(yuan));
}

QString CommonUtil::getStorageSize(qint64 kb)
{
    // The unit changes at 0.9 GB rather than 1: 943718 KB is just below it and is shown in MB,
    // 943719 KB in GB.
    const double gb = double(kb) / 1024 / 1024;
    if (gb < 0.9)
        return cutToTwoDecimals(NumberText::shortest(gb * 1024)) + QStringLiteral("MB");
    if (gb >= 1024)
        return cutToTwoDecimals(NumberText::shortest(gb / 1024)) + QStringLiteral("TB");
    return cutToTwoDecimals(NumberText::shortest(gb)) + QStringLiteral("GB");
}

QString CommonUtil::getFileSize(qint64 bytes)
{
    const double mb = double(bytes) / 1024 / 1024;
    if (mb >= 0.9)
        return QString::number(mb, 'f', 2) + QStringLiteral("MB");
    // Whole kilobytes, cut down: 1023 bytes read as "0KB".
    return QString::number(qint64(std::trunc(mb * 1024))) + QStringLiteral("KB");
}

QString CommonUtil::getFileSizeRoundedUp(qint64 bytes)
{
    const double mb = double(bytes) / 1024 / 1024;
    // The 1e-9 absorbs floating-point noise, so an exact hundredth is not pushed up to the next.
    // It cannot hide a real excess: one byte adds about 0.000095 to mb * 100. In the KB branch one
    // byte gives ceil(0.00098), which is "1KB".
    if (mb >= 0.9)
        return QString::number(std::ceil(mb * 100 - 1e-9) / 100, 'f', 2) + QStringLiteral("MB");
    return QString::number(qint64(std::ceil(mb * 1024 - 1e-9))) + QStringLiteral("KB");
}

QString CommonUtil::scaleImage(const QString &url, double width)
{
    // The suffix opens the query with its own "?", so the address must come without one. The width
    // is cut to whole pixels: 300.7 asks for 300.
    return url + QStringLiteral("?imageView2/2/w/") + QString::number(qint64(std::trunc(width)))
           + QStringLiteral("/q/90!/format/webp");
}

QString CommonUtil::getSizeStr(const QString &url)
{
    const QStringList parts = url.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return QStringLiteral("720x720");
    // "a-1920x1080-b.jpg" has three parts and yields the middle one. The part is not checked here;
    // getPhotoHeight() does that for its own use.
    return parts.at(parts.size() - 2);
}

double CommonUtil::getPhotoHeight(const QString &url, double width)
{
    const QStringList size = getSizeStr(url).split(QLatin1Char('x'));
    bool wOk = false;
    bool hOk = false;
    const qint64 w = size.first().toLongLong(&wOk);
    const qint64 h = size.last().toLongLong(&hOk);
    // An address without a readable size (no size part, "0x0", a name with
    // extra "-") shows the picture square rather than dividing by zero.
    if (size.size() < 2 || !wOk || !hOk || w <= 0 || h <= 0)
        return width;
    // A 1920x1080 picture shown 480 wide is 1080 * 480 / 1920 = 270 high.
    return double(h) * width / double(w);
}

bool CommonUtil::isValidJpgFile(const QString &fileName)
{
    // Entries must be lower case, because extensionOf() lowers the name before the lookup.
    static const QSet<QString> extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                          QStringLiteral("png")};
    return hasExtensionIn(fileName, extensions);
}

bool CommonUtil::isValidRawFile(const QString &fileName)
{
    static const QSet<QString> extensions = [] {
        QSet<QString> set;
        for (const char *ext : {"3fr", "ari", "arw", "srf", "sr2", "bay", "crw", "cr2", "cr3",
                                "cap", "iiq", "eip", "dcs", "dcr", "drf", "k25", "kdc", "dng",
                                "erf", "fff", "mef", "mos", "mrw", "nef", "orf", "pef", "ptx",
                                "pxn", "r3d", "raf", "raw", "rwz", "srw", "x3f", "rw2"})
            set.insert(QString::fromLatin1(ext));
        return set;
    }();
    return hasExtensionIn(fileName, extensions);
}

bool CommonUtil::isNetworkPath(const QString &path)
{
    // The first literal is two backslashes, the start of a UNC path. A share mapped to a drive
    // letter matches neither prefix.
    return path.startsWith(QStringLiteral("\\\\")) || path.startsWith(QStringLiteral("smb://"));
}

QString CommonUtil::formatMobile(const QString &mobile)
{
    if (mobile.size() != 11)
        return mobile;
    // Groups of 3, 4 and 4: "12345678901" becomes "123 4567 8901".
    return mobile.left(3) + QLatin1Char(' ') + mobile.mid(3, 4) + QLatin1Char(' ') + mobile.mid(7);
}

QString CommonUtil::formatStarMobile(const QString &mobile)
{
    if (mobile.size() == 11)
        return mobile.left(3) + QStringLiteral("****") + mobile.right(4);
    // For other lengths the stars replace the first four characters: "1234567" becomes "****567".
    if (mobile.size() >= 4)
        return QStringLiteral("****") + mobile.mid(4);
    return mobile;
}

bool CommonUtil::isValidMobileNum(const QString &text)
{
    // A 1, a second digit from 3 to 9, then nine more digits: eleven in all.
    static const QRegularExpression pattern(
        QStringLiteral("^((13\\d)|(14\\d)|(15\\d)|(16\\d)|(17\\d)|(18\\d)|(19\\d))\\d{8}$"));
    return pattern.match(text).hasMatch();
}

QString CommonUtil::convertLightCircle(const std::optional<QString> &aperture)
{
    const QString unknown = QStringLiteral("未知");
    if (!aperture)
        return unknown;
    const QStringList parts = aperture->split(QLatin1Char('/'));
    // Without a slash the value is taken as already readable and returned unchanged.
    if (parts.size() == 1)
        return *aperture;
    if (parts.size() != 2)
        return unknown;
    bool aOk = false;
    bool bOk = false;
    const double a = parts[0].toDouble(&aOk);
    const double b = parts[1].toDouble(&bOk);
    // Dividing ahead of the checks is harmless to the result: a zero divisor gives infinity or
    // NaN, and the next test turns it into the unknown text.
    const double f = a / b;
    if (!aOk || !bOk || b == 0 || !std::isfinite(f))
        return unknown;
    return QString::number(f, 'f', 1);
}

bool CommonUtil::isNotEmpty(const std::optional<QString> &text)
{
    return text.has_value() && !text->isEmpty();
}

} // namespace vantrel
