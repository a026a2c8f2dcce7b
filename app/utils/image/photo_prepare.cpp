/*
 * Chooses the bytes to upload for a photo and bundles them with their size, metadata and MD5
 * digest; it also measures photos for display. compressBytes() compares the content with the name,
 * makes sure the photo decodes, keeps small files as they are and scales and re-encodes large
 * ones. When the new encoding fails or brings no gain, it falls back to the original bytes,
 * provided they have been shown to decode. The asynchronous calls run the same functions in a
 * worker and hand the result to a callback tied to a context object.
 */
#include "utils/image/photo_prepare.h"

#include "platform/background_work.h"
#include "utils/image/exif_util.h"
#include "utils/image/image_format.h"
#include "utils/image/image_scaler.h"
#include "utils/image/image_size_reader.h"
#include "utils/image/jpeg_codec.h"
#include "utils/image/photo_decoder.h"
#include "utils/image/png_codec.h"

#include <QFile>
#include <QCryptographicHash>
#include <QImage>
#include <QLoggingCategory>
#include <QPointer>
#include <QtConcurrent>

#include <algorithm>
#include <cstring>

namespace vantrel {

namespace {

Q_LOGGING_CATEGORY(lcPrepare, "vantrel.prepare", QtWarningMsg)

std::optional<QByteArray> readSourceFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcPrepare) << "cannot open" << path << file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        qCDebug(lcPrepare) << "cannot read" << path << file.errorString();
        return std::nullopt;
    }
    return bytes;
}

bool fits(qsizetype length, qint64 fileSize)
{
    // An encoding exactly as long as the source still fits here, whereas the PNG path below asks
    // for a strictly smaller one.
    return length <= fileSize && length <= PhotoPrepare::kMaxUploadBytes;
}

// JPEG at one quality with the EXIF block; empty on failure.
QByteArray encodeJpeg(const DecodedImage &image, const QByteArray &exifBlock, int quality)
{
    const std::optional<QByteArray> jpeg = JpegCodec::encode(image, quality);
    if (!jpeg)
        return {};
    // The EXIF block goes in before the caller measures the length, so it counts towards the
    // limits. A failed embedding gives empty bytes just as a failed encoding does, which leaves
    // callers one test to make.
    return ExifUtil::embedExif(*jpeg, exifBlock).value_or(QByteArray());
}

ImageFile imageFile(const QByteArray &bytes, QSize size, const ExifMap &exif)
{
    return ImageFile{bytes, bytes.size(), size.width(), size.height(), exif, ImageFile::digestOf(bytes)};
}

// A PNG as it goes up: itself while small, else scaled to the pixel limit
// and packed again when that makes it smaller; nothing when it does not
// decode or pack here.
std::optional<ImageFile> photoPreparePng(const QByteArray &bytes, const PhotoPrepare::Request &item, const ExifMap &exif,
                                         bool large)
{
    // Even a small PNG is decoded, for its size. Content that is not PNG ends here with nothing,
    // and the caller then sends the file unchanged.
    std::optional<DecodedImage> decoded = PngCodec::decode(bytes);
    if (!decoded)
        return std::nullopt;
    const QSize upright(decoded->width, decoded->height);
    if (!large)
        return imageFile(bytes, upright, exif);
    const QSize target = ImageScaler::limitedSize(upright, item.maxPixels);
    if (target != upright)
        decoded = ImageScaler::orientAndResize(*decoded, 1, target.width(), target.height());
    // The EXIF block is empty because the PNG branch of reEncode() uses neither it nor the
    // quality.
    const PhotoPrepare::Encoded encoded =
        PhotoPrepare::reEncode(*decoded, {}, item.fileSize, QStringLiteral("png"), item.quality);
    if (encoded.bytes.isEmpty())
        return std::nullopt;
    // A PNG that did not get smaller than the file is not worth replacing it.
    if (encoded.bytes.size() < item.fileSize)
        return imageFile(encoded.bytes, target, exif);
    return imageFile(bytes, upright, exif);
}

template <typename T, typename Work>
void runInWorker(QObject *context, Work work, std::function<void(T)> callback)
{
    // With no context there is nowhere to deliver a result, so the work is not started and the
    // callback is not called.
    if (!context)
        return;
    // exiv2 must be prepared on the main thread before workers use it.
    ExifUtil::initialize();
    BackgroundWork::whenReady(context, BackgroundWork::run(std::move(work)),
                              [callback = std::move(callback)](T result) {
                                  if (callback)
                                      callback(std::move(result));
                              });
}

} // namespace

QString ImageFile::digestOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString PhotoPrepare::extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name without a dot is taken whole: "a.b.PNG" gives "png", and so does "PNG" alone.
    return (dot < 0 ? name : name.mid(dot + 1)).toLower();
}

std::optional<ImageFile> PhotoPrepare::compressImage(const Request &item, FileFailure *why)
{
    const std::optional<QByteArray> bytes = PhotoDecoder::readFile(item.filePath, why);
    if (!bytes)
        return std::nullopt;
    return compressBytes(*bytes, item, why);
}

std::optional<ImageFile> PhotoPrepare::compressBytes(const QByteArray &bytes, const Request &item, FileFailure *why)
{
    // A refusal without a reason of its own becomes notAPicture, so a caller that gets no file can
    // rely on `why` being set.
    const auto refuse = [why](FileFailure failure) -> std::optional<ImageFile> {
        if (why)
            *why = failure == FileFailure::none ? FileFailure::notAPicture : failure;
        return std::nullopt;
    };
    if (why)
        *why = FileFailure::none;
    if (!formatMatchesName(bytes, item.name))
        return refuse(FileFailure::formatMismatch);
    const bool png = extensionOf(item.name) == QLatin1String("png");
    // Measured by the size in the request, not by the bytes at hand, and strictly above 2 MiB:
    // 2097152 bytes is not yet large.
    const bool large = double(item.fileSize) / 1024.0 / 1024.0 > 2.0;
    // Nothing of a photo that does not decode goes anywhere: its header and
    // all of its image data are decoded first. A large JPEG is decoded
    // below anyway, at the scale it is re-encoded at, and that decode is
    // its check.
    const bool checkedBelow = !png && large && imageFormatOf(bytes) == "jpeg";
    if (!checkedBelow) {
        const FileFailure decodes = PhotoDecoder::check(bytes);
        if (decodes != FileFailure::none)
            return refuse(decodes);
    }
    PhotoMetadata meta;
    try {
        // The EXIF block is asked for only where a JPEG may be encoded again; in the other cases
        // the original bytes or a PNG go up without it.
        meta = ExifUtil::readMetadata(bytes, !png && large);
    } catch (...) {
        // Metadata that cannot be read does not stop the photo: it goes on with an empty map and
        // orientation 1.
        meta = PhotoMetadata();
    }

    // The photo decodes but could not be re-encoded here (a JPEG named
    // .png, a WebP): its own bytes go up, measured by the header alone.
    const auto unchanged = [&]() -> std::optional<ImageFile> {
        try {
            const std::optional<QSize> size = ImageSizeReader::displayedSize(bytes, meta.orientation);
            if (!size)
                return refuse(FileFailure::notAPicture);
            return imageFile(bytes, *size, meta.map);
        } catch (...) {
            return refuse(FileFailure::notAPicture);
        }
    };
    // What goes up when no encoding meets both limits: the file itself while
    // it is at most 20 MiB, else the smallest encoding.
    const auto bestOf = [&](const Encoded &encoded, QSize encodedSize, QSize originalSize) {
        if (encoded.fits)
            return imageFile(encoded.bytes, encodedSize, meta.map);
        // Only an encoding that missed a limit gets here. An 18 MiB file encoded to 19 MiB goes up
        // as it was, while a 25 MiB file encoded to 22 MiB goes up as the encoding.
        if (bytes.size() <= kMaxUploadBytes || encoded.bytes.size() >= bytes.size())
            return imageFile(bytes, originalSize, meta.map);
        return imageFile(encoded.bytes, encodedSize, meta.map);
    };

    try {
        if (png) {
            std::optional<ImageFile> prepared = photoPreparePng(bytes, item, meta.map, large);
            return prepared ? prepared : unchanged();
        }

        // Kept apart from `why`, because a failure here may still end in unchanged(), which
        // succeeds and must leave no reason behind.
        FileFailure failure = FileFailure::none;
        const std::optional<JpegCodec::Header> header = JpegCodec::readHeader(bytes, &failure);
        // Without a JPEG header, a photo that check() has already decoded goes up unchanged, while
        // one whose check was left to the decode below is refused.
        if (!header)
            return checkedBelow ? refuse(failure) : unchanged();
        const int orientation = meta.orientation;
        const QSize upright = ImageScaler::orientedSize(QSize(header->width, header->height), orientation);
        if (!large)
            return imageFile(bytes, upright, meta.map); // kept as it is: the check above decoded it
        const QSize target = ImageScaler::limitedSize(upright, item.maxPixels);
        // The decoder needs the target in stored orientation: for a photo turned by 90 degrees, an
        // upright target of 2000 x 3000 asks for 3000 x 2000.
        const QSize storedTarget = ImageScaler::orientedSize(target, orientation);
        std::optional<DecodedImage> decoded =
            JpegCodec::decode(bytes, storedTarget.width(), storedTarget.height(), &failure);
        if (!decoded)
            return checkedBelow ? refuse(failure) : unchanged();
        DecodedImage image;
        // A frame that is already upright and at the target size is moved over without resampling;
        // otherwise one call both turns and resizes it.
        if (orientation == 1 && decoded->width == target.width() && decoded->height == target.height())
            image = std::move(*decoded);
        else
            image = ImageScaler::orientAndResize(*decoded, orientation, target.width(), target.height());
        // Releases the decoded frame before the encodings, so that two pixel buffers are not held
        // through them.
        decoded.reset();

        Encoded encoded;
        // The pixels are upright by now, so the orientation entry must stay out of the EXIF block,
        // or viewers would turn the photo a second time.
        encoded.bytes = encodeJpeg(image, meta.exifWithoutOrientation, item.quality);
        // The decode above has proven the photo, so its own bytes may go up when the encoder
        // fails.
        if (encoded.bytes.isEmpty())
            return unchanged();
        encoded.fits = fits(encoded.bytes.size(), item.fileSize);
        // The first retry is 5 lower and the later ones go down by 10: a quality of 80 is followed
        // by 75, 65 and so on to 5 and 1, until one fits. At quality 1 nothing lower is left to
        // try.
        if (!encoded.fits && std::clamp(item.quality, 1, 100) > 1) {
            Encoded lower = reEncode(image, meta.exifWithoutOrientation, item.fileSize, QStringLiteral("jpg"),
                                     std::max(1, item.quality - 5));
            // The retry replaces the first encoding only when it fits or is at least smaller, so
            // bestOf() weighs the better of the two.
            if (!lower.bytes.isEmpty() && (lower.fits || lower.bytes.size() < encoded.bytes.size()))
                encoded = std::move(lower);
        }
        return bestOf(encoded, target, upright);
    } catch (const std::exception &error) {
        qCDebug(lcPrepare) << "preparation failed:" << error.what();
    } catch (...) {
    }
    // A large JPEG that failed before its decode proved it is not sent unproven.
    return checkedBelow ? refuse(FileFailure::damagedPicture) : unchanged();
}

PhotoPrepare::Encoded PhotoPrepare::reEncode(const DecodedImage &image, const QByteArray &exifBlock, qint64 fileSize,
                                             const QString &extension, int quality)
{
    Encoded result;
    // PNG gets a single attempt: it is lossless, so there is no quality to lower when the result
    // does not fit.
    if (extension == QLatin1String("png")) {
        const std::optional<QByteArray> encoded = PngCodec::encode(image, kPngLevel);
        if (encoded) {
            result.bytes = *encoded;
            result.fits = fits(result.bytes.size(), fileSize);
        }
        return result;
    }
    int q = std::clamp(quality, 1, 100);
    for (;;) {
        QByteArray bytes = encodeJpeg(image, exifBlock, q);
        // A failed attempt ends the search with the smallest encoding so far, which is empty if
        // the first one failed.
        if (bytes.isEmpty())
            return result;
        if (fits(bytes.size(), fileSize))
            return Encoded{std::move(bytes), true};
        // Remembers the smallest encoding that did not fit; its fits flag stays false, which tells
        // the caller that a limit was missed.
        if (result.bytes.isEmpty() || bytes.size() < result.bytes.size())
            result.bytes = std::move(bytes);
        if (q == 1)
            return result;
        // Stopping at 1 makes sure that the lowest quality is tried and the loop ends: 23, 13, 3,
        // 1.
        q = std::max(1, q - 10);
    }
}

std::optional<DecodedImage> PhotoPrepare::decodeImage(const QByteArray &bytes)
{
    return PhotoDecoder::decode(bytes);
}

std::optional<QSize> PhotoPrepare::getSizeOfBytes(const QByteArray &bytes)
{
    try {
        // Reading the size alone is tried first; the costly full decode below runs only when that
        // gives nothing or throws.
        if (const std::optional<QSize> size = ImageSizeReader::displayedSize(bytes))
            return size;
    } catch (...) {
    }
    const std::optional<DecodedImage> decoded = decodeImage(bytes);
    if (!decoded || decoded->isNull())
        return std::nullopt;
    return QSize(decoded->width, decoded->height);
}

std::optional<QSize> PhotoPrepare::getSize(const QString &path)
{
    const std::optional<QByteArray> bytes = readSourceFile(path);
    if (!bytes)
        return std::nullopt;
    return getSizeOfBytes(*bytes);
}

void PhotoPrepare::compressImageAsync(Request item, QObject *context, std::function<void(Outcome)> callback)
{
    // The request is moved into the work, so the worker has its own copy after this call returns.
    runInWorker<Outcome>(
        context,
        [item = std::move(item)] {
            Outcome outcome;
            outcome.file = compressImage(item, &outcome.failure);
            // An outcome without a file must carry a reason, so a missing one is filled in before
            // it reaches the callback.
            if (!outcome.file && outcome.failure == FileFailure::none)
                outcome.failure = FileFailure::notAPicture;
            return outcome;
        },
        std::move(callback));
}

void PhotoPrepare::getSizeAsync(QString path, QObject *context, std::function<void(std::optional<QSize>)> callback)
{
    runInWorker<std::optional<QSize>>(context, [path = std::move(path)] { return getSize(path); },
                                      std::move(callback));
}

} // namespace vantrel
