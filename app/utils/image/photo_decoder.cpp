/*
 * Turns photo bytes into pixels, either as stored samples or as an upright 32-bit picture, and
 * reports the reason for a refusal through `why`. Both decode paths begin with readHeader(), which
 * takes the format from the content and applies the size rule before pixels are decoded. JPEG and
 * PNG then go to their own codecs, the other formats to Qt's image reader. Exceptions thrown while
 * decoding are caught there and become a failure with an empty result.
 */
#include "utils/image/photo_decoder.h"

#include "utils/image/exif_util.h"
#include "utils/image/image_format.h"
#include "utils/image/image_scaler.h"
#include "utils/image/jpeg_codec.h"
#include "utils/image/png_codec.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace vantrel {

namespace {

Q_LOGGING_CATEGORY(lcDecoder, "vantrel.decoder", QtWarningMsg)

void decoderTell(FileFailure *why, FileFailure failure)
{
    if (why)
        *why = failure;
}

// What a format without a decoder of our own is read with: told its
// format, so that only that plugin is asked.
struct OtherReader
{
    // The order of the members matters: the buffer points at the copy and the reader at the
    // buffer, so they are built in this order and destroyed in reverse.
    QByteArray copy; // shares the caller's bytes
    QBuffer buffer;
    QImageReader reader;

    OtherReader(const QByteArray &bytes, const QByteArray &format) : copy(bytes), buffer(&copy)
    {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setFormat(format);
        reader.setDecideFormatFromContent(false);
        // The size rule is ours; Qt's own allocation limit would refuse a
        // large photo the rule allows.
        reader.setAllocationLimit(0);
    }
};

// The upright size bounded by a width and a box, never enlarged, never empty.
QSize decoderBounded(QSize upright, int maxWidth, QSize box)
{
    QSize wanted = upright;
    // The height follows the width and is kept at 1 or more: 4000 x 3000 at a width of 500 gives
    // 500 x 375, while a 10000 x 3 strip would round to a height of 0.
    if (maxWidth > 0 && wanted.width() > maxWidth)
        wanted = QSize(maxWidth, std::max(1, int(std::lround(qreal(upright.height()) * maxWidth / upright.width()))));
    // The box bounds what the width has left: 500 x 375 in a 300 x 300 box becomes 300 x 225.
    // Scaling only when a side sticks out matters, because scaled() would otherwise enlarge a
    // small picture to fill the box.
    if (box.isValid() && !box.isEmpty() && (wanted.width() > box.width() || wanted.height() > box.height()))
        wanted = wanted.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return wanted;
}

QImage decoderFitted(QImage image, QSize wanted)
{
    if (image.isNull() || image.size() == wanted)
        return image;
    // The wanted size already carries the proportions, so the aspect ratio is ignored here to land
    // on it exactly; keeping it could miss by a pixel of rounding.
    return image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

std::optional<PhotoDecoder::Header> PhotoDecoder::readHeader(const QByteArray &bytes, FileFailure *why)
{
    // The reason is set ahead of the early return: no bytes at all count as damaged, bytes of an
    // unknown format as no picture.
    decoderTell(why, bytes.isEmpty() ? FileFailure::damagedPicture : FileFailure::notAPicture);
    const QByteArray format = imageFormatOf(bytes);
    if (format.isEmpty())
        return std::nullopt;
    if (format == "jpeg") {
        const std::optional<JpegCodec::Header> header = JpegCodec::readHeader(bytes, why);
        if (!header)
            return std::nullopt;
        return Header{format, QSize(header->width, header->height)};
    }
    // The format is known from here on, so a size that cannot be read means damage until the
    // checks below pass.
    decoderTell(why, FileFailure::damagedPicture);
    QSize size;
    if (format == "png") {
        const std::optional<PngCodec::Header> header = PngCodec::readHeader(bytes);
        if (header)
            size = QSize(header->width, header->height);
    } else {
        OtherReader other(bytes, format);
        size = other.reader.size();
    }
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    if (!isWithinPhotoLimit(size.width(), size.height())) {
        decoderTell(why, FileFailure::pictureTooLarge);
        return std::nullopt;
    }
    decoderTell(why, FileFailure::none);
    return Header{format, size};
}

std::optional<DecodedImage> PhotoDecoder::decode(const QByteArray &bytes, int minWidth, int minHeight, FileFailure *why)
{
    try {
        const std::optional<Header> header = readHeader(bytes, why);
        if (!header)
            return std::nullopt;
        if (header->format == "jpeg")
            return JpegCodec::decode(bytes, minWidth, minHeight, why);
        if (header->format == "png")
            return PngCodec::decode(bytes, why);
        // WebP, GIF and BMP come here. A single read() takes the first frame of an animation, and
        // the minimum size plays no part.
        OtherReader other(bytes, header->format);
        QImage image = other.reader.read();
        if (image.isNull()) {
            decoderTell(why, FileFailure::damagedPicture);
            return std::nullopt;
        }
        const bool alpha = image.hasAlphaChannel();
        image = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        DecodedImage decoded;
        decoded.width = image.width();
        decoded.height = image.height();
        decoded.channels = alpha ? 4 : 3;
        decoded.pixels = QByteArray(qsizetype(decoded.stride()) * decoded.height, Qt::Uninitialized);
        // QImage pads its rows to a multiple of four bytes, for example 16 bytes for 5 RGB pixels
        // that need 15, so the rows are copied one by one at the stride of the target.
        for (int y = 0; y < decoded.height; ++y)
            std::memcpy(decoded.pixels.data() + qsizetype(y) * decoded.stride(), image.constScanLine(y),
                        size_t(decoded.stride()));
        decoderTell(why, FileFailure::none);
        return decoded;
    } catch (const std::bad_alloc &) {
        // Running out of memory is reported as a matter of size, not of damage.
        decoderTell(why, FileFailure::pictureTooLarge);
    } catch (...) {
        decoderTell(why, FileFailure::damagedPicture);
    }
    return std::nullopt;
}

// A decode that fails without giving a reason still answers damagedPicture, so none is returned
// only after a successful decode.
FileFailure PhotoDecoder::check(const QByteArray &bytes)
{
    FileFailure why = FileFailure::none;
    // A scale of one pixel: the decoder's smallest, which still reads
    // every byte of the image data.
    if (!decode(bytes, 1, 1, &why))
        return why == FileFailure::none ? FileFailure::damagedPicture : why;
    return FileFailure::none;
}

FileFailure PhotoDecoder::checkFile(const QString &path)
{
    FileFailure why = FileFailure::none;
    const std::optional<QByteArray> bytes = readFile(path, &why);
    return bytes ? check(*bytes) : why;
}

QImage PhotoDecoder::decodeUpright(const QByteArray &bytes, int maxWidth, QSize box, FileFailure *why)
{
    try {
        const std::optional<Header> header = readHeader(bytes, why);
        if (!header)
            return {};
        if (header->format == "jpeg") {
            const int orientation = ExifUtil::readOrientation(bytes);
            // The bounds apply to the upright picture, but the decoder works on the stored frame,
            // so the result is turned back for it. A 4000 x 3000 frame with orientation 6 is 3000
            // x 4000 upright; a width of 600 wants 600 x 800, which asks the decoder for 800 x
            // 600.
            const QSize wanted = decoderBounded(ImageScaler::orientedSize(header->stored, orientation), maxWidth, box);
            const QSize storedWanted = ImageScaler::orientedSize(wanted, orientation);
            // Full size and upright as stored: straight into the 32-bit rows,
            // without a buffer of packed samples beside them.
            if (orientation == 1 && storedWanted == header->stored)
                return JpegCodec::decodeToImage(bytes, why);
            std::optional<DecodedImage> stored =
                JpegCodec::decode(bytes, storedWanted.width(), storedWanted.height(), why);
            if (!stored)
                return {};
            if (orientation != 1) {
                // The target is the frame's own size once upright, so this step only turns it. The
                // decoder's scale may still be larger than wanted, and decoderFitted() does the
                // final shrink.
                const QSize upright = ImageScaler::orientedSize(QSize(stored->width, stored->height), orientation);
                stored = ImageScaler::orientAndResize(*stored, orientation, upright.width(), upright.height());
            }
            return decoderFitted(imageOf(*stored), wanted);
        }
        if (header->format == "png") {
            const std::optional<DecodedImage> decoded = PngCodec::decode(bytes, why);
            if (!decoded)
                return {};
            return decoderFitted(imageOf(*decoded), decoderBounded(header->stored, maxWidth, box));
        }
        OtherReader other(bytes, header->format);
        other.reader.setAutoTransform(true);
        // Qt sets this bit in all four transformations that swap width and height, 270 degrees and
        // the mirrored ones included, so one test covers them.
        const bool turned = other.reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize upright = turned ? header->stored.transposed() : header->stored;
        const QSize wanted = decoderBounded(upright, maxWidth, box);
        // The reader scales before it applies the transformation, so a turned photo needs its size
        // given in stored orientation.
        if (wanted != upright)
            other.reader.setScaledSize(turned ? wanted.transposed() : wanted);
        QImage image = other.reader.read();
        if (image.isNull()) {
            decoderTell(why, FileFailure::damagedPicture);
            return {};
        }
        decoderTell(why, FileFailure::none);
        return decoderFitted(image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                           : QImage::Format_RGB32),
                             wanted);
    } catch (const std::bad_alloc &) {
        decoderTell(why, FileFailure::pictureTooLarge);
    } catch (...) {
        decoderTell(why, FileFailure::damagedPicture);
    }
    return {};
}

QImage PhotoDecoder::decodeFileUpright(const QString &path, int maxWidth, QSize box, FileFailure *why)
{
    const std::optional<QByteArray> bytes = readFile(path, why);
    return bytes ? decodeUpright(*bytes, maxWidth, box, why) : QImage();
}

QImage PhotoDecoder::imageOf(const DecodedImage &image)
{
    // The pictures below read rows straight from this buffer, so one shorter than its stride times
    // its height is refused.
    if (image.isNull() || image.pixels.size() < image.stride() * image.height)
        return {};
    const auto *pixels = reinterpret_cast<const uchar *>(image.pixels.constData());
    switch (image.channels) {
    case 1:
        // This QImage only borrows the pixels. Converting to a different format makes the copy
        // that lets the result outlive the decoded image; the RGB and RGBA cases rely on the same.
        return QImage(pixels, image.width, image.height, image.stride(), QImage::Format_Grayscale8)
            .convertToFormat(QImage::Format_RGB32);
    case 3:
        return QImage(pixels, image.width, image.height, image.stride(), QImage::Format_RGB888)
            .convertToFormat(QImage::Format_RGB32);
    case 4:
        return QImage(pixels, image.width, image.height, image.stride(), QImage::Format_RGBA8888)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Two bytes a pixel, grey then alpha: 128 and 64 become qRgba(128, 128, 128, 64), and the
    // conversion at the end multiplies the alpha in.
    case 2: {
        QImage out(image.width, image.height, QImage::Format_ARGB32);
        if (out.isNull())
            return {};
        for (int y = 0; y < image.height; ++y) {
            const uchar *from = pixels + qsizetype(y) * image.stride();
            auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < image.width; ++x)
                to[x] = qRgba(from[2 * x], from[2 * x], from[2 * x], from[2 * x + 1]);
        }
        return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    default:
        return {};
    }
}

std::optional<QByteArray> PhotoDecoder::readFile(const QString &path, FileFailure *why)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        // Something that exists without being a file, such as a folder, is unreadable rather than
        // missing.
        decoderTell(why, info.exists() ? FileFailure::fileUnreadable : FileFailure::fileMissing);
        return std::nullopt;
    }
    QFile file(path);
    // An open that fails without setting errno must not be explained by a value left from an
    // earlier call.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        decoderTell(why, FileFailures::ofRead(errno));
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll() returns what it got even after an error, so only this check tells a partial read
    // from a whole file.
    if (file.error() != QFileDevice::NoError) {
        qCDebug(lcDecoder) << "cannot read" << path << file.errorString();
        decoderTell(why, FileFailure::fileUnreadable);
        return std::nullopt;
    }
    decoderTell(why, FileFailure::none);
    return bytes;
}

} // namespace vantrel
