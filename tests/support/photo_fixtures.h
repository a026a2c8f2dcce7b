#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace vantrel::test {

// One EXIF entry to write: a tag of IFD0 (Image) or of the EXIF directory (Photo).
struct ExifEntry
{
    enum Directory { Image, Photo };
    Directory directory = Image;
    uint16_t tag = 0;
    uint16_t type = 0; // 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 10 SRATIONAL
    QByteArray text;   // ASCII
    std::vector<int64_t> numbers; // SHORT and LONG values, or numerator/denominator pairs

    static ExifEntry ascii(Directory d, uint16_t tag, const QByteArray &text);
    static ExifEntry shorts(Directory d, uint16_t tag, std::vector<int64_t> values);
    static ExifEntry longs(Directory d, uint16_t tag, std::vector<int64_t> values);
    static ExifEntry rational(Directory d, uint16_t tag, std::vector<int64_t> pairs, bool isSigned = false);
};

// A TIFF block with IFD0 and, when any entry needs it, the EXIF directory.
QByteArray tiffBlock(const std::vector<ExifEntry> &entries, bool bigEndian = false);
// The JPEG with an APP1 "Exif" segment holding the block, right after SOI.
QByteArray withExif(const QByteArray &jpeg, const std::vector<ExifEntry> &entries, bool bigEndian = false);
// The JPEG with an APP1 XMP segment holding the packet text, right after SOI.
QByteArray withXmp(const QByteArray &jpeg, const QByteArray &packet);
// The JPEG padded with comment segments to exactly length bytes (length must allow it).
QByteArray paddedTo(const QByteArray &jpeg, qsizetype length);

// Noise over a few solid marker blocks: compresses badly, so photos of a
// moderate size exceed 2 MiB. The top-left quarter of the image is red
// (noise kept low there), the top-right green, the rest noisy grey.
QImage noisyImage(int width, int height, uint32_t seed = 1);
QByteArray encodeJpeg(const QImage &image, int quality);
QByteArray encodePng(const QImage &image, int qtQuality); // Qt: 0 strongest, 100 none

// What the SOF segment of a JPEG says: size and the sampling factor of each component.
struct JpegFrame
{
    int width = 0;
    int height = 0;
    std::vector<int> sampling; // (horizontal << 4) | vertical per component
};
JpegFrame readFrame(const QByteArray &jpeg);

// What a PNG says of its compression: the FLEVEL of the zlib header (0
// fastest, 1 fast, 2 default level 6, 3 levels 7 to 9) and the filter byte
// of every row (0 None ... 4 Paeth). level -1 when the stream is unreadable.
struct PngStream
{
    int width = 0;
    int height = 0;
    int level = -1;
    std::vector<int> rowFilters;
};
PngStream readPngStream(const QByteArray &png);

// The mean colour of a rectangle of a decoded image.
QRgb meanColor(const QImage &image, const QRect &rect);

} // namespace vantrel::test
