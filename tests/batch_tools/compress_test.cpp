// The image codecs' options the batch tools use: the JPEG chroma sampling
// and the PNG filter and level.
#include "support/photo_fixtures.h"

#include "utils/image/jpeg_codec.h"
#include "utils/image/png_codec.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

namespace vantrel {
namespace {

DecodedImage compressPixels(const QImage &source, int channels)
{
    const QImage image = source.convertToFormat(channels == 1   ? QImage::Format_Grayscale8
                                                : channels == 4 ? QImage::Format_RGBA8888
                                                                : QImage::Format_RGB888);
    DecodedImage out;
    out.width = image.width();
    out.height = image.height();
    out.channels = channels;
    for (int y = 0; y < image.height(); ++y)
        out.pixels.append(reinterpret_cast<const char *>(image.constScanLine(y)), out.stride());
    return out;
}

TEST(CompressCodecTest, JpegChromaSamplingIsWrittenInTheFrame)
{
    struct Case
    {
        const char *name;
        int channels;
        JpegCodec::Chroma chroma;
        std::vector<int> sampling; // (h << 4) | v per component, from the SOF segment
    };
    const Case cases[] = {
        {"colour 4:4:4", 3, JpegCodec::Chroma::Full444, {0x11, 0x11, 0x11}},
        {"colour 4:2:0", 3, JpegCodec::Chroma::Half420, {0x22, 0x11, 0x11}},
        {"grey ignores the chroma", 1, JpegCodec::Chroma::Half420, {0x11}},
    };
    const QImage photo = test::noisyImage(64, 48);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> jpeg = JpegCodec::encode(compressPixels(photo, c.channels), 80, c.chroma);
        ASSERT_TRUE(jpeg);
        const test::JpegFrame frame = test::readFrame(*jpeg);
        EXPECT_EQ(frame.width, 64);
        EXPECT_EQ(frame.height, 48);
        EXPECT_EQ(frame.sampling, c.sampling);
    }
    // Without the argument the old behaviour holds: no subsampling.
    EXPECT_EQ(test::readFrame(*JpegCodec::encode(compressPixels(photo, 3), 80)).sampling,
              (std::vector<int>{0x11, 0x11, 0x11}));
}

TEST(CompressCodecTest, PngPaethFilterAndLevelAreWrittenAndLossless)
{
    struct Case
    {
        int level;
        int flevel; // zlib header: 0 fastest, 1 fast, 2 default (6), 3 best (7 to 9)
        int channels;
    };
    const Case cases[] = {{6, 2, 3}, {7, 3, 4}, {9, 3, 3}, {1, 0, 1}};
    const QImage photo = test::noisyImage(40, 30);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        const DecodedImage pixels = compressPixels(photo, c.channels);
        const std::optional<QByteArray> png = PngCodec::encode(pixels, c.level, PngCodec::Filter::Paeth);
        ASSERT_TRUE(png);
        const test::PngStream stream = test::readPngStream(*png);
        EXPECT_EQ(stream.level, c.flevel);
        ASSERT_EQ(stream.rowFilters.size(), 30u);
        EXPECT_TRUE(std::all_of(stream.rowFilters.begin(), stream.rowFilters.end(), [](int f) { return f == 4; }));
        const std::optional<DecodedImage> back = PngCodec::decode(*png);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->channels, c.channels);
        EXPECT_EQ(back->pixels, pixels.pixels);
    }
}

} // namespace
} // namespace vantrel
