#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace vantrel {

class Photog;

// Money, size, picture-address, file-name and phone-number helpers shared by
// the screens of every feature.
class CommonUtil
{
public:
    // Money. Amounts are integer cents; entered yuan become cents by decimal
    // rules, never through a binary floating-point product.
    static QString formatPrice(double yuan);
    static std::optional<qint64> yuanToCents(const QString &yuanText);
    static std::optional<qint64> yuanToCents(double yuan);

    // Sizes: the storage quota and use in KB, a photo's size in bytes.
    static QString getStorageSize(qint64 kb);
    static QString getFileSize(qint64 bytes);
    // As getFileSize, rounded up: a file over a limit never reads as the
    // limit itself (20 MB and one byte is "20.01MB", not "20.00MB").
    static QString getFileSizeRoundedUp(qint64 bytes);

    // Cloud picture addresses carry their pixel size ("1920x1080") in the
    // second-to-last part between "-" separators.
    static QString scaleImage(const QString &url, double width);
    static QString getSizeStr(const QString &url);
    static double getPhotoHeight(const QString &url, double width);

    // File names.
    static bool isValidJpgFile(const QString &fileName);
    static bool isValidRawFile(const QString &fileName);
    static bool isNetworkPath(const QString &path);

    // Phone numbers.
    static QString formatMobile(const QString &mobile);
    static QString formatStarMobile(const QString &mobile);
    static bool isValidMobileNum(const QString &text);

    // An EXIF aperture ("28/10") as an f-number text ("2.8").
    static QString convertLightCircle(const std::optional<QString> &aperture);
    static bool isNotEmpty(const std::optional<QString> &text);
};

} // namespace vantrel
