#pragma once

#include "utils/file/file_failure.h"

#include "model/combo_simple.h"
#include "model/home_tab.h"
#include "model/location.h"
#include "model/simple_portfolio.h"
#include "model/user_footprint.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace vantrel {

class Storage;

// The showcase's plain rules: texts, sizes, keys and the JSON texts its
// editors save, kept apart from the screens so that each is tested alone.
class ShowcaseRules
{
public:
    // Picture caps of the QR code and the card cover.
    static constexpr qint64 kQrCodePixels = 2'000'000;
    static constexpr qint64 kCoverPixels = 5'000'000;
    // Pictures with more pixels than this are refused before decoding.
    static constexpr qint64 kMaxSourcePixels = 60'000'000;
    static constexpr int kPageSize = 20;

    // "lat,lng", each the shortest text that reads back as the same double,
    // whole numbers keeping ".0" ("28.2,113.0").
    static QString positionText(const Location &location);
    // Two finite numbers separated by ","; nothing otherwise.
    static std::optional<Location> parsePosition(const QString &text);

    // Whether a file passes a size cap in kilobytes: bytes ÷ 1000 (whole)
    // below the cap (1024 for avatars, 2048 for member and banner photos).
    static bool fitsKiloCap(qint64 bytes, qint64 capKilo) { return bytes / 1000 < capKilo; }

    enum class CompressError
    {
        none,
        unreadable, // the file could not be read or decoded
        tooLarge,   // more pixels than kMaxSourcePixels
    };
    struct Compressed
    {
        QByteArray jpeg;
        QSize size;
        bool fallback = false; // the quality-60 4:2:0 encoding was taken
        CompressError error = CompressError::none;
        // Why a picture that is no photo was refused ("图片已损坏", "无法识别的图片").
        FileFailure failure = FileFailure::none;
    };
    // Decodes the file, scales it under `pixelCap` and encodes it as JPEG at
    // quality 70 (4:4:4); when that is bigger than the file, at quality 60
    // with 4:2:0. Runs in a worker.
    static Compressed compressImage(const QString &file, qint64 pixelCap);
    static Compressed compressBytes(const QByteArray &bytes, qint64 pixelCap);

    // A picture put straight into cloud storage with a token of its own:
    // `done` gets the stored key, or none when the token, the put or its
    // answer's key failed. Tests point the storage at the stand-in.
    static void put(QObject *context, const QString &key, const QByteArray &bytes,
                    std::function<void(std::optional<QString> key)> done);
    // Compresses the file in a worker under the pixel cap and puts the JPEG
    // under the key: `done` gets the stored key and the bytes, or the
    // message to show ("图片尺寸过大", "上传失败").
    struct PutPicture
    {
        std::optional<QString> key;
        QByteArray jpeg;
        QString error;
    };
    static void compressAndPut(QObject *context, const QString &file, qint64 pixelCap, const QString &key,
                               std::function<void(const PutPicture &)> done);
    static void setStorageSetup(std::function<void(Storage &)> setup);
    // The signed-in studio's id (0 before the account is read).
    static qint64 studioId();

    // "<prefix><owner>-<ms>.<ext>"; `ext` is kept as written.
    static QString objectKey(const QString &prefix, qint64 owner, qint64 ms, const QString &ext);
    // The text after the last "." of a path, case kept; "" without a dot.
    static QString extensionOf(const QString &path);

    // A move of an editable list whose index 0 is the add entry: sends
    // something only when the indexes differ and neither is 0.
    static bool movable(int from, int to) { return from != to && from > 0 && to > 0; }

    // The JSON texts of the home page's lists, ids ≤ 0 left out.
    static QString combosJson(const QList<ComboSimple> &items);
    static QString portfoliosJson(const QList<SimplePortfolio> &items);
    static QString tabsJson(const QList<HomeTab> &tabs);

    // "价格面议", nothing below 1 cent, else "￥" and the yuan.
    static QString priceText(qint64 cents, qint64 priceDiscuss);

    // Column counts of the grids for a window width.
    static int pickerColumns(int windowWidth) { return qMax(1, (windowWidth - 180) / 220); }
    static int templateColumns(int windowWidth) { return qMax(1, (windowWidth - 335) / 240); }
    static int caseColumns(int windowWidth) { return qMax(1, (windowWidth - 200) / 300); }

    // "今天", "昨天" or "MM-dd", by the local calendar.
    static QString dayLabel(qint64 ms, const QDateTime &now);
    // The card's action line and the timeline's (without blanks).
    static QString cardAction(const UserFootprint &print);
    static QString timelineAction(const UserFootprint &print);
    // "直接访问", "摄影师分享", the sharer's nickname for source 3, or "".
    static QString sourceText(const UserFootprint &print);
};

} // namespace vantrel
