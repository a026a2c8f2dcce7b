/*
 * Turns the showcase's values into the texts shown and saved, and shrinks pictures to JPEG before
 * they go to cloud storage. An upload runs from `compressAndPut` through `compressImage` and
 * `compressBytes` in a worker, then through `put`, and its ending reaches the caller as a key or a
 * message. The text, key and JSON helpers work from their arguments and keep nothing between
 * calls. The storage setup is the one piece of state held here: `put` reads it at each call, so it
 * has to be set before the puts it is meant for.
 */
#include "controller/photog_home/showcase_rules.h"

#include "controller/home/home_controller.h"
#include "model/json.h"
#include "qiniu/storage/qn_storage.h"
#include "service/cloud_put.h"
#include "utils/common_util.h"
#include "utils/date_format_util.h"
#include "utils/image/image_scaler.h"
#include "utils/image/image_size_reader.h"
#include "utils/image/jpeg_codec.h"
#include "utils/image/photo_decoder.h"
#include "utils/image/photo_prepare.h"
#include "platform/background_work.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <charconv>
#include <cmath>

namespace vantrel {

namespace {

// `to_chars` without a precision writes the fewest digits that read back as the same double, and
// uses "." whatever the locale. A whole number comes out bare, so 113.0 gives "113" and gets its
// ".0" below, while 28.2 stays "28.2".
QString showcaseShortest(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// JPEG takes grey or RGB: alpha is laid over white (a QR code's clear
// background stays light).
DecodedImage showcaseOpaque(const DecodedImage &image)
{
    // Grey and RGB pass through unchanged. Of the rest, two channels are taken as grey with alpha
    // and give one channel, others give three.
    if (image.channels == 1 || image.channels == 3)
        return image;
    const int colours = image.channels == 2 ? 1 : 3;
    DecodedImage out{image.width, image.height, colours, QByteArray()};
    // Widened before multiplying, so that a large picture's pixel count does not overflow int.
    const qsizetype count = qsizetype(image.width) * image.height;
    out.pixels.resize(count * colours);
    const auto *in = reinterpret_cast<const uchar *>(image.pixels.constData());
    auto *to = reinterpret_cast<uchar *>(out.pixels.data());
    for (qsizetype i = 0; i < count; ++i) {
        const uchar *px = in + i * image.channels;
        // Alpha is read as the last channel of each pixel.
        const int alpha = px[image.channels - 1];
        // Adding 127 before the division rounds to nearest. Black at alpha 128 gives (0 + 255 *
        // 127 + 127) / 255 = 127; alpha 0 gives 255, and alpha 255 leaves the colour as it was.
        for (int c = 0; c < colours; ++c)
            to[i * colours + c] = uchar((px[c] * alpha + 255 * (255 - alpha) + 127) / 255);
    }
    return out;
}

} // namespace

QString ShowcaseRules::positionText(const Location &location)
{
    return showcaseShortest(location.lat) + QLatin1Char(',') + showcaseShortest(location.lng);
}

std::optional<Location> ShowcaseRules::parsePosition(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    bool latOk = false;
    bool lngOk = false;
    const double lat = parts[0].trimmed().toDouble(&latOk);
    const double lng = parts[1].trimmed().toDouble(&lngOk);
    if (!latOk || !lngOk || !std::isfinite(lat) || !std::isfinite(lng))
        return std::nullopt;
    return Location{lat, lng};
}

// Reads the whole file into memory and leaves the rest to `compressBytes`. A file that does not
// open is told apart from one that does not decode by its `fileUnreadable` failure.
ShowcaseRules::Compressed ShowcaseRules::compressImage(const QString &file, qint64 pixelCap)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {{}, {}, false, CompressError::unreadable, FileFailure::fileUnreadable};
    return compressBytes(in.readAll(), pixelCap);
}

ShowcaseRules::Compressed ShowcaseRules::compressBytes(const QByteArray &bytes, qint64 pixelCap)
{
    // The header first: a picture declaring more pixels than we decode is
    // refused before any buffer is made for it.
    const auto header = ImageSizeReader::readHeader(bytes);
    // A header that cannot be read does not refuse the picture here; the decoded size is checked
    // against the same cap below.
    if (header && qint64(header->size.width()) * header->size.height() > kMaxSourcePixels)
        return {{}, {}, false, CompressError::tooLarge, FileFailure::pictureTooLarge};
    // A JPEG is decoded already scaled down in the DCT, to the smallest of
    // its scales that still covers the size it is cut to; anything else, or
    // a JPEG the scaled decoder refuses, is decoded whole.
    std::optional<DecodedImage> decoded;
    // Stays empty for anything but a JPEG with a readable header; the size is then worked out
    // after decoding.
    std::optional<QSize> target;
    if (const auto jpegHeader = bytes.startsWith("\xFF\xD8") ? JpegCodec::readHeader(bytes) : std::nullopt) {
        target = ImageScaler::limitedSize(QSize(jpegHeader->width, jpegHeader->height), pixelCap);
        decoded = JpegCodec::decode(bytes, target->width(), target->height());
    }
    // Filled by the whole decoder when it refuses. If it gives no reason, the result is plain
    // `unreadable`.
    FileFailure why = FileFailure::none;
    if (!decoded)
        decoded = PhotoDecoder::decode(bytes, 0, 0, &why);
    if (!decoded || decoded->isNull())
        return {{}, {}, false, why == FileFailure::pictureTooLarge ? CompressError::tooLarge : CompressError::unreadable,
                why};
    // Catches the pictures whose header told no size, before further buffers are made for them.
    if (qint64(decoded->width) * decoded->height > kMaxSourcePixels)
        return {{}, {}, false, CompressError::tooLarge, FileFailure::pictureTooLarge};
    // Alpha goes before scaling and encoding, so both work on one or three channels.
    DecodedImage image = showcaseOpaque(*decoded);
    // The size is cut from the stored size, not from a DCT-scaled one.
    if (!target || decoded->width < target->width() || decoded->height < target->height())
        target = ImageScaler::limitedSize(QSize(image.width, image.height), pixelCap);
    const QSize size = *target;
    // A picture already at its target size skips the resampling.
    if (size != QSize(image.width, image.height))
        image = ImageScaler::orientAndResize(image, 1, size.width(), size.height());
    auto jpeg = JpegCodec::encode(image, 70);
    if (!jpeg)
        return {{}, {}, false, CompressError::unreadable, FileFailure::writeFailed};
    // Encoding can make a small or strongly compressed source bigger: a 90 KB file that comes out
    // at 100 KB is encoded again at the lower quality. Should that second encoding fail, the first
    // one is still returned.
    if (jpeg->size() > bytes.size()) {
        if (auto smaller = JpegCodec::encode(image, 60, JpegCodec::Chroma::Half420))
            return {*smaller, size, true, CompressError::none, FileFailure::none};
    }
    return {*jpeg, size, false, CompressError::none, FileFailure::none};
}

namespace {

// The setup lives in a function's static, so it exists from the first call on, whichever of `put`
// and `setStorageSetup` comes first.
std::function<void(Storage &)> &showcaseStorageSetup()
{
    static std::function<void(Storage &)> setup;
    return setup;
}

} // namespace

void ShowcaseRules::setStorageSetup(std::function<void(Storage &)> setup)
{
    showcaseStorageSetup() = std::move(setup);
}

// Asks the registered home controller at each call, so the id follows the account. Callers must
// expect 0, both without a home controller and before it has a studio.
qint64 ShowcaseRules::studioId()
{
    const HomeController *home = HomeController::find();
    return home && home->photog() ? home->photog()->id : 0;
}

void ShowcaseRules::put(QObject *context, const QString &key, const QByteArray &bytes,
                        std::function<void(std::optional<QString>)> done)
{
    CloudPut{showcaseStorageSetup(), key}.bytes(bytes, context, std::move(done));
}

void ShowcaseRules::compressAndPut(QObject *context, const QString &file, qint64 pixelCap, const QString &key,
                                   std::function<void(const PutPicture &)> done)
{
    // The path and cap are captured by value, because the worker runs after this method has
    // returned.
    const auto compressed = QtConcurrent::run([file, pixelCap] { return compressImage(file, pixelCap); });
    BackgroundWork::whenReady(context, compressed, [context, key, done](const Compressed &result) {
        // A work that never ran hands back no picture: nothing is sent.
        if (result.error != CompressError::none || result.jpeg.isEmpty()) {
            // A picture that does not decode says why; nothing of it is sent.
            const bool notAPhoto = result.failure == FileFailure::notAPicture || result.failure == FileFailure::damagedPicture;
            // The size message comes first, then the decoder's own text for a file that is no
            // photo or a damaged one. Other failures, such as a file that does not open, show the
            // general message.
            done({std::nullopt, {},
                  result.error == CompressError::tooLarge ? QStringLiteral("图片尺寸过大")
                  : notAPhoto                             ? FileFailures::text(result.failure)
                                                          : QStringLiteral("上传失败")});
            return;
        }
        // The bytes are kept in the callback so that `done` can show the picture without reading
        // it back. They are handed over after a failed put too, so callers must look at the key or
        // the error.
        put(context, key, result.jpeg, [jpeg = result.jpeg, done](std::optional<QString> stored) {
            done({stored, jpeg, stored ? QString() : QStringLiteral("上传失败")});
        });
    });
}

// Owner 7 at 1000 ms with prefix "a/" and ext "jpg" gives "a/7-1000.jpg". The dot is added here,
// so `ext` comes without one, as `extensionOf` returns it.
QString ShowcaseRules::objectKey(const QString &prefix, qint64 owner, qint64 ms, const QString &ext)
{
    return prefix + QString::number(owner) + QLatin1Char('-') + QString::number(ms) + QLatin1Char('.') + ext;
}

// A dot counts only after the last separator of either kind: "/a.b/c" gives "", not "b/c". With
// neither dot nor slash both indexes are -1 and the result is empty.
QString ShowcaseRules::extensionOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return dot > slash ? path.mid(dot + 1) : QString();
}

QString ShowcaseRules::combosJson(const QList<ComboSimple> &items)
{
    // Starting from an array makes an empty list save as "[]"; a default Json value would dump as
    // "null".
    Json out = Json::array();
    for (const ComboSimple &item : items)
        if (item.id > 0)
            out.push_back(item.toJson());
    return QString::fromStdString(out.dump());
}

QString ShowcaseRules::portfoliosJson(const QList<SimplePortfolio> &items)
{
    Json out = Json::array();
    for (const SimplePortfolio &item : items)
        if (item.id > 0)
            out.push_back(item.toJson());
    return QString::fromStdString(out.dump());
}

// Every tab is written, in list order, with no filter on ids.
QString ShowcaseRules::tabsJson(const QList<HomeTab> &tabs)
{
    Json out = Json::array();
    for (const HomeTab &tab : tabs)
        out.push_back(tab.toJson());
    return QString::fromStdString(out.dump());
}

// The discuss flag wins over any amount. Otherwise 12345 cents are formatted as 123.45; dividing
// by a double keeps the cents that a whole division would drop.
QString ShowcaseRules::priceText(qint64 cents, qint64 priceDiscuss)
{
    if (priceDiscuss == 1)
        return QStringLiteral("价格面议");
    if (cents < 1)
        return QString();
    return QStringLiteral("￥") + CommonUtil::formatPrice(double(cents) / 100.0);
}

// Compares calendar days, not elapsed hours: a visit at 23:59 is "昨天" two minutes later. Days
// after today also get the "MM-dd" form.
QString ShowcaseRules::dayLabel(qint64 ms, const QDateTime &now)
{
    const QDate day = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return QStringLiteral("今天");
    if (day == today.addDays(-1))
        return QStringLiteral("昨天");
    return day.toString(QStringLiteral("MM-dd"));
}

QString ShowcaseRules::cardAction(const UserFootprint &print)
{
    QString text = DateFormatUtil::formatHours(print.createTime) + QLatin1Char(' ');
    // Types above 5 go without the visit phrase, here and in `timelineAction`, and start from
    // their own description.
    if (print.targetType <= 5)
        text += QStringLiteral("访问了你的");
    text += QLatin1Char(' ') + print.targetDesc();
    // The target may be missing; the line then ends with the description.
    if (print.target)
        text += QStringLiteral("《") + print.target->title + QStringLiteral("》");
    return text;
}

QString ShowcaseRules::timelineAction(const UserFootprint &print)
{
    QString text = print.targetType <= 5 ? QStringLiteral("访问了你的") : QString();
    text += print.targetDesc();
    if (print.target)
        text += QStringLiteral("《") + print.target->title + QStringLiteral("》");
    return text;
}

QString ShowcaseRules::sourceText(const UserFootprint &print)
{
    switch (print.source) {
    case 1:
        return QStringLiteral("直接访问");
    case 2:
        return QStringLiteral("摄影师分享");
    case 3:
        // A share whose user is not in the record gives an empty text, like an unknown source.
        return print.sourceUser ? print.sourceUser->nickname : QString();
    default:
        return QString();
    }
}

} // namespace vantrel
