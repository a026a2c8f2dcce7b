/*
 * Turns PNG bytes into 8-bit pixel rows and back in memory, and reads the size from the first 24
 * bytes without libpng. Decoding runs in two guarded steps, readInfo for the header and
 * transformations, then readRows, so that the size can be judged before the pixel buffer is
 * allocated; encoding needs one, writeImage. The callbacks find their buffer through libpng's io
 * pointer. An error jumps back to the setjmp of the running step, which returns false, and the
 * caller then destroys the libpng structs.
 */
#include "utils/image/png_codec.h"

#include <QLoggingCategory>
#include <QtEndian>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace vantrel {

namespace {

Q_LOGGING_CATEGORY(lcPng, "vantrel.png", QtWarningMsg)

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// libpng reports errors by longjmp; the functions that set the jump point
// hold no objects with destructors of their own, everything lives in the
// caller's frame.
struct Reader
{
    // Borrowed from the caller of decode, which outlives the libpng structs that read through it.
    const QByteArray *bytes = nullptr;
    qsizetype position = 0;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto *reader = static_cast<Reader *>(png_get_io_ptr(png));
    // png_error does not return, so a cut file ends the running step here: at position 96 of 100
    // bytes, a request for 8 would reach 104.
    if (reader->position + qsizetype(length) > reader->bytes->size())
        png_error(png, "read past the end");
    std::memcpy(out, reader->bytes->constData() + reader->position, length);
    reader->position += qsizetype(length);
}

void writeToMemory(png_structp png, png_bytep in, png_size_t length)
{
    auto *out = static_cast<QByteArray *>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char *>(in), qsizetype(length));
}

// A byte array needs no flushing, but given no function libpng would fall back to its stdio flush
// on the io pointer.
void flushNothing(png_structp) {}

void logError(png_structp png, png_const_charp message)
{
    qCDebug(lcPng) << "libpng:" << message;
    // An error handler must not return to libpng; the 1 is what setjmp then yields, which takes
    // the step into its failure branch.
    png_longjmp(png, 1);
}

void logWarning(png_structp, png_const_charp message)
{
    qCDebug(lcPng) << "libpng warning:" << message;
}

// The layout after the transformations, filled only when readInfo returns true.
struct ReadInfo
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int channels = 0;
};

// Reads the header and sets up the transformations to 8-bit samples.
bool readInfo(png_structp png, png_infop info, ReadInfo *out)
{
    // Each step sets a jump point of its own, because jumping into a function that has already
    // returned is undefined.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // Adds a channel: RGB and expanded palettes go from 3 to 4, grey from 1 to 2.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    png_set_packing(png);
    // Has to be requested before png_read_update_info, so that png_read_image merges the passes of
    // an interlaced file into whole rows.
    png_set_interlace_handling(png);
    // Applies the requests above to the info struct. Read earlier, the channel count would
    // describe the stored layout, such as 1 for a palette picture that comes out as RGB.
    png_read_update_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->channels = png_get_channels(png, info);
    return true;
}

bool readRows(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    // Reads on to the end chunk, so a file cut after its pixel data fails as well.
    png_read_end(png, nullptr);
    return true;
}

bool writeImage(png_structp png, png_infop info, const DecodedImage *image, int level, bool paeth,
                png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    int colorType = PNG_COLOR_TYPE_RGB;
    switch (image->channels) {
    case 1: colorType = PNG_COLOR_TYPE_GRAY; break;
    case 2: colorType = PNG_COLOR_TYPE_GRAY_ALPHA; break;
    case 3: colorType = PNG_COLOR_TYPE_RGB; break;
    default: colorType = PNG_COLOR_TYPE_RGB_ALPHA; break;
    }
    png_set_IHDR(png, info, png_uint_32(image->width), png_uint_32(image->height), 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    // When this is skipped libpng keeps its own choice of filters, which is how Filter::Adaptive
    // works.
    if (paeth)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::optional<PngCodec::Header> PngCodec::readHeader(const QByteArray &bytes)
{
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (bytes.size() < 24 || std::memcmp(bytes.constData(), kSignature, 8) != 0
        || std::memcmp(bytes.constData() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    // The signature takes 8 bytes and the chunk's length and name 4 each, so the width starts at
    // 16 and the height at 20. The bytes 00 00 0F A0 give 4000.
    const quint32 width = qFromBigEndian<quint32>(bytes.constData() + 16);
    const quint32 height = qFromBigEndian<quint32>(bytes.constData() + 20);
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
        return std::nullopt;
    return Header{int(width), int(height)};
}

std::optional<DecodedImage> PngCodec::decode(const QByteArray &bytes, FileFailure *why)
{
    const auto tell = [why](FileFailure failure) {
        if (why)
            *why = failure;
    };
    tell(FileFailure::notAPicture);
    if (bytes.size() < 8 || std::memcmp(bytes.constData(), kSignature, 8) != 0)
        return std::nullopt;
    // Stays the answer until the rows are read, so the early returns below need no report of their
    // own.
    tell(FileFailure::damagedPicture);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, logError, logWarning);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    Reader reader{&bytes, 0};
    png_set_read_fn(png, &reader, readFromMemory);

    std::optional<DecodedImage> result;
    ReadInfo header;
    if (readInfo(png, info, &header)) {
        // Widened to 64 bits before multiplying; 4000 x 3000 with 3 channels is 36,000,000 bytes.
        const qint64 byteCount = qint64(header.width) * header.height * header.channels;
        if (!isWithinPhotoLimit(header.width, header.height)) {
            qCDebug(lcPng) << "PNG over the size rule:" << header.width << "x" << header.height;
            tell(FileFailure::pictureTooLarge);
        } else if (header.channels >= 1 && header.channels <= 4 && byteCount > 0 && byteCount <= kMaxDecodedBytes) {
            DecodedImage image;
            image.width = int(header.width);
            image.height = int(header.height);
            image.channels = header.channels;
            image.pixels = QByteArray(qsizetype(byteCount), Qt::Uninitialized);
            // libpng writes through these pointers straight into image.pixels, so the array must
            // not be resized or shared before readRows is done.
            std::vector<png_bytep> rows(size_t(image.height));
            for (int y = 0; y < image.height; ++y)
                rows[size_t(y)] = reinterpret_cast<png_bytep>(image.pixels.data() + qsizetype(y) * image.stride());
            if (readRows(png, info, rows.data())) {
                result = std::move(image);
                tell(FileFailure::none);
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

std::optional<QByteArray> PngCodec::encode(const DecodedImage &image, int level, Filter filter)
{
    if (image.isNull() || image.channels < 1 || image.channels > 4
        || image.pixels.size() < image.stride() * image.height)
        return std::nullopt;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, logError, logWarning);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    QByteArray out;
    png_set_write_fn(png, &out, writeToMemory, flushNothing);
    std::vector<png_bytep> rows(size_t(image.height));
    // The const_cast only satisfies libpng's signature; writing an image does not change its rows.
    for (int y = 0; y < image.height; ++y)
        rows[size_t(y)] = reinterpret_cast<png_bytep>(const_cast<char *>(image.pixels.constData())
                                                      + qsizetype(y) * image.stride());
    const bool ok = writeImage(png, info, &image, std::clamp(level, 0, 9), filter == Filter::Paeth, rows.data());
    png_destroy_write_struct(&png, &info);
    // After an error `out` may hold the part already written, so its size alone does not prove
    // success.
    if (!ok || out.isEmpty())
        return std::nullopt;
    return out;
}

} // namespace vantrel
