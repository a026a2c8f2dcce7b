/*
 * Finds a photo's stored size and whether it lies on its side, trying JPEG, then PNG, then Qt's
 * readers. displayedSize builds on readHeader and swaps the sides for a quarter turn.
 */
#include "utils/image/image_size_reader.h"

#include "utils/image/exif_util.h"
#include "utils/image/jpeg_codec.h"
#include "utils/image/png_codec.h"

#include <QBuffer>
#include <QImageReader>

namespace vantrel {

std::optional<ImageSizeReader::HeaderSize> ImageSizeReader::readHeader(const QByteArray &bytes, int orientation)
{
    if (bytes.size() < 4)
        return std::nullopt;
    // Bytes that start like a JPEG are settled here: an unreadable header gives nothing and is not
    // passed on to Qt.
    if (uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8) {
        const std::optional<JpegCodec::Header> header = JpegCodec::readHeader(bytes);
        if (!header)
            return std::nullopt;
        // The EXIF is read only once the header has proved readable, and only if the caller gave
        // no orientation.
        if (orientation == 0)
            orientation = ExifUtil::readOrientation(bytes);
        return HeaderSize{QSize(header->width, header->height), orientation >= 5 && orientation <= 8};
    }
    if (const std::optional<PngCodec::Header> png = PngCodec::readHeader(bytes))
        return HeaderSize{QSize(png->width, png->height), false};

    QByteArray copy = bytes; // shared, not copied
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    // Qt's 270 degree turn and both mirrored quarter turns include the Rotate90 bit, so this one
    // test covers all four.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    return HeaderSize{size, turned};
}

std::optional<QSize> ImageSizeReader::displayedSize(const QByteArray &bytes, int orientation)
{
    const std::optional<HeaderSize> header = readHeader(bytes, orientation);
    if (!header)
        return std::nullopt;
    return header->quarterTurned ? header->size.transposed() : header->size;
}

} // namespace vantrel
