/*
 * Builds one-colour JPEGs in memory through libjpeg: it sets up the compressor for the wanted
 * kind, fills a single row, and feeds that row in until the height is reached. The compressed
 * bytes are then copied into a QByteArray and libjpeg's buffer is freed.
 */
#include "support/jpeg_fixtures.h"

#include <QColor>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace vantrel::test {

const char *jpegKindName(JpegKind kind)
{
    switch (kind) {
    case JpegKind::baseline: return "baseline";
    case JpegKind::progressive: return "progressive";
    case JpegKind::cmyk: return "CMYK";
    case JpegKind::ycck: return "YCCK";
    case JpegKind::grey: return "grey";
    }
    return "?";
}

QByteArray makeJpeg(JpegKind kind, int width, int height, QColor colour)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The standard handler exits the process on a fatal libjpeg error, such as a width or height
    // of 0, so no failure is returned.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    const bool ink = kind == JpegKind::cmyk || kind == JpegKind::ycck;
    info.input_components = ink ? 4 : kind == JpegKind::grey ? 1 : 3;
    info.in_color_space = ink ? JCS_CMYK : kind == JpegKind::grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on `in_color_space` and overwrite earlier settings, so the input format
    // comes before this and the kind's own settings after it.
    jpeg_set_defaults(&info);
    if (kind == JpegKind::cmyk)
        jpeg_set_colorspace(&info, JCS_CMYK);
    if (kind == JpegKind::ycck)
        jpeg_set_colorspace(&info, JCS_YCCK);
    jpeg_set_quality(&info, 90, TRUE);
    if (kind == JpegKind::progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);

    std::vector<JSAMPLE> row(size_t(width) * size_t(info.input_components));
    for (int x = 0; x < width; ++x) {
        JSAMPLE *p = row.data() + size_t(x) * size_t(info.input_components);
        if (ink) {
            // Inverted ink: 255 is no ink. K carries the darkness.
            const int k = std::max({colour.red(), colour.green(), colour.blue()});
            // Scales the channel by the brightest one: (200, 40, 30) gives k = 200 and stores 255,
            // 51, 38, 200. Black has k = 0 and skips the division.
            const auto inverted = [k](int channel) { return k == 0 ? 0 : channel * 255 / k; };
            p[0] = JSAMPLE(inverted(colour.red()));
            p[1] = JSAMPLE(inverted(colour.green()));
            p[2] = JSAMPLE(inverted(colour.blue()));
            p[3] = JSAMPLE(k);
        } else if (kind == JpegKind::grey) {
            p[0] = JSAMPLE(qGray(colour.rgb()));
        } else {
            p[0] = JSAMPLE(colour.red());
            p[1] = JSAMPLE(colour.green());
            p[2] = JSAMPLE(colour.blue());
        }
    }
    JSAMPROW rows[1] = {row.data()};
    while (info.next_scanline < info.image_height)
        jpeg_write_scanlines(&info, rows, 1);
    // Flushes the remaining data and sets the final `out` and `size`, so both are read only
    // afterwards.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

const QByteArray &hugeJpeg()
{
    // Built on the first call; the row buffer takes just 20000 x 3 = 60000 samples.
    static const QByteArray bytes = makeJpeg(JpegKind::baseline, kHugeSide, kHugeSide, QColor(120, 120, 120));
    return bytes;
}

} // namespace vantrel::test
