/*
 * Reads JPEG headers, decodes JPEGs to packed samples or a QImage, and compresses either form, all
 * through turbojpeg. The reading functions each open their own handle and pass the bytes through
 * rawHeader, which turns away non-JPEGs and frames over the size rule before pixel memory is
 * allocated. Failures come back as empty results, on the reading side with a reason through `why`
 * if the caller passed one. The two encoders choose a pixel layout and share compressRows.
 */
#include "utils/image/jpeg_codec.h"

#include <QImage>
#include <QLoggingCategory>

#include <turbojpeg.h>

#include <algorithm>
#include <memory>

namespace vantrel {

namespace {

Q_LOGGING_CATEGORY(lcJpeg, "vantrel.jpeg", QtWarningMsg)

struct HandleCloser
{
    void operator()(void *handle) const
    {
        if (handle)
            tjDestroy(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

const unsigned char *data(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

struct RawHeader
{
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
};

bool looksLikeJpeg(const QByteArray &bytes)
{
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF;
}

void tell(FileFailure *why, FileFailure failure)
{
    if (why)
        *why = failure;
}

std::optional<RawHeader> rawHeader(tjhandle handle, const QByteArray &bytes, FileFailure *why)
{
    // The reason is set before the checks, so the early returns below already carry one; the size
    // rule and success overwrite it.
    tell(why, looksLikeJpeg(bytes) ? FileFailure::damagedPicture : FileFailure::notAPicture);
    if (!handle || bytes.size() < 4 || !looksLikeJpeg(bytes))
        return std::nullopt;
    RawHeader header;
    if (tjDecompressHeader3(handle, data(bytes), static_cast<unsigned long>(bytes.size()), &header.width,
                            &header.height, &header.subsampling, &header.colorspace)
        != 0)
        return std::nullopt;
    if (header.width <= 0 || header.height <= 0)
        return std::nullopt;
    // Judged on the header's numbers alone, before a buffer of that size is asked for.
    if (!isWithinPhotoLimit(header.width, header.height)) {
        qCDebug(lcJpeg) << "JPEG over the size rule:" << header.width << "x" << header.height;
        tell(why, FileFailure::pictureTooLarge);
        return std::nullopt;
    }
    tell(why, FileFailure::none);
    return header;
}

bool isInk(const RawHeader &header)
{
    return header.colorspace == TJCS_CMYK || header.colorspace == TJCS_YCCK;
}

// The decoder's run ended: fine, or a warning that leaves the pixels whole
// (stray bytes between segments, an unknown JFIF revision), or a damage.
bool decodedWhole(tjhandle handle, int result)
{
    if (result == 0)
        return true;
    const QString message = QString::fromLatin1(tjGetErrorStr2(handle));
    // turbojpeg also returns an error for mere warnings. Only those known to leave the pixels
    // whole pass; others, such as a premature end of the data, count as damage.
    if (tjGetErrorCode(handle) == TJERR_WARNING
        && (message.contains(QLatin1String("extraneous bytes")) || message.startsWith(QLatin1String("Warning"))))
        return true;
    qCDebug(lcJpeg) << "JPEG not decoded:" << message;
    return false;
}

// Ink values stored inverted (0 is full ink, as Adobe's applications and
// libjpeg write them) to RGB, without a colour profile.
inline void inkToRgb(const uchar *cmyk, uchar *rgb)
{
    // Inverted samples already act as light, so each colour is just multiplied by k: k = 0 gives
    // black, all 255 gives white. Adding 127 rounds to nearest: 200 * 150 / 255 is 117.6 and
    // becomes 118. The results are computed before the first write because decode lets rgb overlap
    // cmyk.
    const unsigned k = cmyk[3];
    const uchar r = uchar((cmyk[0] * k + 127) / 255);
    const uchar g = uchar((cmyk[1] * k + 127) / 255);
    const uchar b = uchar((cmyk[2] * k + 127) / 255);
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
}

// The turbojpeg layout of QImage::Format_RGB32 rows (0xffRRGGBB words).
int rgb32Format() { return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB; }

// The smallest scaling factor of at most 1 whose result covers the minimum.
tjscalingfactor pickScale(int width, int height, int minWidth, int minHeight)
{
    tjscalingfactor best{1, 1};
    // A minimum of zero or less on either side means full size.
    if (minWidth <= 0 || minHeight <= 0)
        return best;
    int count = 0;
    const tjscalingfactor *factors = tjGetScalingFactors(&count);
    // The order of the list does not matter, and if there is no list the full size stays.
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom)
            continue;
        // Both sides must cover their minimum. For 4000 x 3000 and a minimum of 1000 x 700, 1/4
        // gives 1000 x 750 and passes, while 1/8 gives 500 x 375 and is skipped.
        if (TJSCALED(width, f) < minWidth || TJSCALED(height, f) < minHeight)
            continue;
        // f smaller than best?
        if (qint64(f.num) * best.denom < qint64(best.num) * f.denom)
            best = f;
    }
    return best;
}

// Compresses rows of pixels of a turbojpeg pixel format.
std::optional<QByteArray> compressRows(const unsigned char *pixels, int width, int pitch, int height, int format,
                                       int quality, JpegCodec::Chroma chroma)
{
    Handle handle(tjInitCompress());
    if (!handle)
        return std::nullopt;
    // Grey rows have no colour to subsample, so the chroma choice is ignored for them.
    const int sampling = format == TJPF_GRAY                        ? TJSAMP_GRAY
                         : chroma == JpegCodec::Chroma::Half420 ? TJSAMP_420
                                                                : TJSAMP_444;
    // Starting from null makes turbojpeg allocate the output, which then belongs to this function
    // and must go back through tjFree.
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    const int result = tjCompress2(handle.get(), pixels, width, pitch, height, format, &out, &outSize, sampling,
                                   std::clamp(quality, 1, 100), TJFLAG_ACCURATEDCT);
    std::optional<QByteArray> encoded;
    // Copies the data, so the library's buffer can be freed below whether or not the compression
    // succeeded.
    if (result == 0 && out && outSize > 0)
        encoded = QByteArray(reinterpret_cast<const char *>(out), qsizetype(outSize));
    else
        qCDebug(lcJpeg) << "JPEG not encoded:" << tjGetErrorStr2(handle.get());
    if (out)
        tjFree(out);
    return encoded;
}

} // namespace

std::optional<JpegCodec::Header> JpegCodec::readHeader(const QByteArray &bytes, FileFailure *why)
{
    // A handle that could not be made is not tested here; rawHeader answers nothing for it.
    Handle handle(tjInitDecompress());
    const std::optional<RawHeader> raw = rawHeader(handle.get(), bytes, why);
    if (!raw)
        return std::nullopt;
    return Header{raw->width, raw->height, raw->colorspace == TJCS_GRAY};
}

JpegCodec::Header JpegCodec::scaledSize(const Header &header, int minWidth, int minHeight)
{
    const tjscalingfactor f = pickScale(header.width, header.height, minWidth, minHeight);
    // TJSCALED rounds up, so 1001 pixels at 1/2 become 501. decode sizes its buffer by this same
    // function, so a size asked for beforehand matches the decoded one.
    return Header{TJSCALED(header.width, f), TJSCALED(header.height, f), header.grey};
}

std::optional<DecodedImage> JpegCodec::decode(const QByteArray &bytes, int minWidth, int minHeight, FileFailure *why)
{
    Handle handle(tjInitDecompress());
    const std::optional<RawHeader> raw = rawHeader(handle.get(), bytes, why);
    if (!raw)
        return std::nullopt;
    const bool grey = raw->colorspace == TJCS_GRAY;
    const bool ink = isInk(*raw);
    const Header scaled = scaledSize(Header{raw->width, raw->height, grey}, minWidth, minHeight);
    DecodedImage image;
    image.width = scaled.width;
    image.height = scaled.height;
    image.channels = grey ? 1 : 3;
    // Ink is decoded as four samples and folded to RGB in place.
    const qint64 byteCount = qint64(image.width) * image.height * (ink ? 4 : image.channels);
    // Counted in 64 bits and checked before allocating. Ink counts four bytes a pixel here, since
    // the buffer must hold all four samples until they are folded.
    if (byteCount <= 0 || byteCount > kMaxDecodedBytes) {
        tell(why, FileFailure::pictureTooLarge);
        return std::nullopt;
    }
    image.pixels = QByteArray(qsizetype(byteCount), Qt::Uninitialized);
    auto *pixels = reinterpret_cast<unsigned char *>(image.pixels.data());
    // The pitch of 0 means rows without padding. turbojpeg finds the scaling factor from the width
    // and height passed, so they must be the ones from scaledSize.
    const int result = tjDecompress2(handle.get(), data(bytes), static_cast<unsigned long>(bytes.size()), pixels,
                                     image.width, 0, image.height,
                                     grey ? TJPF_GRAY : ink ? TJPF_CMYK : TJPF_RGB, TJFLAG_ACCURATEDCT);
    if (!decodedWhole(handle.get(), result)) {
        tell(why, FileFailure::damagedPicture);
        return std::nullopt;
    }
    if (ink) {
        // The walk must go forwards: pixel 5 is read from bytes 20 to 23 and written to 15 to 17,
        // which belong to pixels already converted. Backwards it would overwrite samples not yet
        // read.
        const qsizetype count = qsizetype(image.width) * image.height;
        for (qsizetype i = 0; i < count; ++i)
            inkToRgb(pixels + 4 * i, pixels + 3 * i); // never ahead of what is still to be read
        // Cuts off the unused last quarter, leaving the three bytes a pixel that image.channels
        // states.
        image.pixels.truncate(count * 3);
    }
    return image;
}

QImage JpegCodec::decodeToImage(const QByteArray &bytes, FileFailure *why)
{
    Handle handle(tjInitDecompress());
    const std::optional<RawHeader> raw = rawHeader(handle.get(), bytes, why);
    if (!raw)
        return {};
    // Always full size and RGB32, for grey JPEGs too. Its four bytes a pixel also give the ink
    // samples exactly the room they need.
    QImage image(raw->width, raw->height, QImage::Format_RGB32);
    // QImage is null when its memory cannot be had, which is reported as a picture too large.
    if (image.isNull()) {
        tell(why, FileFailure::pictureTooLarge);
        return {};
    }
    const bool ink = isInk(*raw);
    if (!decodedWhole(handle.get(),
                      tjDecompress2(handle.get(), data(bytes), static_cast<unsigned long>(bytes.size()), image.bits(),
                                    image.width(), int(image.bytesPerLine()), image.height(),
                                    ink ? TJPF_CMYK : rgb32Format(), TJFLAG_ACCURATEDCT))) {
        tell(why, FileFailure::damagedPicture);
        return {};
    }
    if (ink) {
        // Four ink samples a pixel become the pixel's 0xffRRGGBB word in place.
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            const auto *samples = reinterpret_cast<const uchar *>(line);
            for (int x = 0; x < image.width(); ++x) {
                // The samples and the finished word share the same four bytes, so the colours are
                // gathered here before the word is written.
                uchar rgb[3];
                inkToRgb(samples + 4 * x, rgb);
                line[x] = qRgb(rgb[0], rgb[1], rgb[2]);
            }
        }
    }
    return image;
}

std::optional<QByteArray> JpegCodec::encode(const DecodedImage &image, int quality, Chroma chroma)
{
    // The buffer must hold all the rows that the sizes promise, since the encoder reads that far
    // without knowing its length.
    if (image.isNull() || (image.channels != 1 && image.channels != 3)
        || image.pixels.size() < image.stride() * image.height)
        return std::nullopt;
    return compressRows(reinterpret_cast<const unsigned char *>(image.pixels.constData()), image.width, 0,
                        image.height, image.channels == 1 ? TJPF_GRAY : TJPF_RGB, quality, chroma);
}

std::optional<QByteArray> JpegCodec::encodeImage(const QImage &source, int quality, Chroma chroma)
{
    if (source.isNull())
        return std::nullopt;
    QImage image = source;
    int format = 0;
    // These layouts can be read as they lie, without a converted copy. An alpha byte is skipped,
    // not blended, so the colours are encoded as stored.
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        format = rgb32Format();
        break;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        format = TJPF_RGBX;
        break;
    case QImage::Format_RGB888:
        format = TJPF_RGB;
        break;
    case QImage::Format_Grayscale8:
        format = TJPF_GRAY;
        break;
    // Other formats, such as indexed ones, are converted first; the local image keeps the
    // converted pixels alive during the compression.
    default:
        image = image.convertToFormat(QImage::Format_RGB32);
        format = rgb32Format();
        break;
    }
    // constBits() leaves the pixels shared with source, where bits() would make a deep copy. The
    // real row length is passed because QImage pads rows to four bytes.
    return compressRows(image.constBits(), image.width(), int(image.bytesPerLine()), image.height(), format, quality,
                        chroma);
}

} // namespace vantrel
