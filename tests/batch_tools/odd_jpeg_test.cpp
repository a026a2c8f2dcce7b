// Valid JPEGs of every kind the studios meet (print files in CMYK or YCCK,
// progressive web images, grey scans, a 20000 x 20000 scan) go through
// every tool that decodes: the compress and watermark runs, the thumbnails
// of the grids and the tiles, the viewer, and the check before an upload.
#include "batch_fixture.h"

#include "controller/tools/compress_tool_controller.h"
#include "controller/tools/watermark_tool_controller.h"
#include "page/tools/compress_tool_dialog.h"
#include "page/tools/pick/photo_view_widgets.h"
#include "page/tools/watermark_photo_view.h"
#include "page/tools/watermark_tool_dialog.h"
#include "platform/background_work.h"
#include "support/jpeg_fixtures.h"
#include "utils/image/local_thumb_loader.h"
#include "utils/image/photo_decoder.h"

#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::JpegKind;

// Builds a handful of JPEGs in memory, each paired with the size and colour it must decode to, and
// sends them through the decoder, the thumbnail loader, the viewer loader and the two batch tools.
// Tests that need files put the same list on disk first and rely on paths and samples sharing one
// order. A result is judged by its size and by one sampled pixel, compared within a small
// tolerance because JPEG is lossy. The batch tests drive the real dialog and its controller, wait
// for the finished state, then decode what was written. Teardown drains the worker pools before
// the base fixture goes.
struct OddJpeg
{
    QString name;
    QByteArray bytes;
    QSize size;
    // The colour expected after decoding, which for the grey kind differs from the one handed to
    // the encoder.
    QColor colour;
};

// Small ones of every kind; the large one only where its size matters.
QList<OddJpeg> oddJpegs(bool withHuge)
{
    const QColor red(200, 40, 30);
    QList<OddJpeg> list;
    for (JpegKind kind : {JpegKind::cmyk, JpegKind::ycck, JpegKind::progressive, JpegKind::grey}) {
        // A grey scan keeps just the luma, so red (200, 40, 30) must come back as (200 × 11 + 40 ×
        // 16 + 30 × 5) ÷ 32 = 93 in each channel.
        const QColor colour = kind == JpegKind::grey ? QColor(qGray(red.rgb()), qGray(red.rgb()), qGray(red.rgb())) : red;
        list.append({QString::fromLatin1(test::jpegKindName(kind)) + ".jpg", test::makeJpeg(kind, 320, 240, red),
                     QSize(320, 240), colour});
    }
    if (withHuge)
        list.append({"huge.jpg", test::hugeJpeg(), QSize(test::kHugeSide, test::kHugeSide), QColor(120, 120, 120)});
    return list;
}

// Each channel may be off by up to 6, so a wanted red of 200 accepts 194 to 206. Alpha is not
// compared.
bool nearColour(QRgb seen, const QColor &wanted)
{
    return std::abs(qRed(seen) - wanted.red()) <= 6 && std::abs(qGreen(seen) - wanted.green()) <= 6
           && std::abs(qBlue(seen) - wanted.blue()) <= 6;
}

class OddJpegTest : public test::BatchToolFixture
{
protected:
    void TearDown() override
    {
        // The pools are drained before the base teardown, so no task in them still runs while the
        // fixture is taken down.
        CompressToolController::pool()->waitForDone();
        BackgroundWork::pool()->waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        BatchToolFixture::TearDown();
    }

    // Returns the paths in the order of the photos, so paths[i] is the file of photos[i].
    QStringList writeAll(const QString &folder, const QList<OddJpeg> &photos)
    {
        QStringList paths;
        for (const OddJpeg &photo : photos)
            paths << writeFile(folder + "/" + photo.name, photo.bytes);
        return paths;
    }
};

TEST_F(OddJpegTest, TheDecoderAndTheUploadCheckTakeEveryValidKind)
{
    for (const OddJpeg &photo : oddJpegs(true)) {
        SCOPED_TRACE(photo.name.toStdString());
        // Starts on a failure value, so the later check for none proves that readHeader sets it on
        // success too.
        FileFailure why = FileFailure::writeFailed;
        const std::optional<PhotoDecoder::Header> header = PhotoDecoder::readHeader(photo.bytes, &why);
        ASSERT_TRUE(header);
        EXPECT_EQ(why, FileFailure::none);
        EXPECT_EQ(header->stored, photo.size);
        EXPECT_EQ(PhotoDecoder::check(photo.bytes), FileFailure::none);
        // The colour survives the ink channels.
        const QImage small = PhotoDecoder::decodeUpright(photo.bytes, 40);
        // Stops here on a null image, since the next check reads a pixel from it.
        ASSERT_FALSE(small.isNull());
        EXPECT_TRUE(nearColour(small.pixel(small.width() / 2, small.height() / 2), photo.colour))
            << QColor(small.pixel(small.width() / 2, small.height() / 2)).name().toStdString();
    }
    // What is really broken is refused, and says how.
    const QByteArray cmyk = test::makeJpeg(JpegKind::cmyk, 320, 240);
    // Half a file still starts like a JPEG, so it counts as damaged rather than as something other
    // than a picture.
    EXPECT_EQ(PhotoDecoder::check(cmyk.left(cmyk.size() / 2)), FileFailure::damagedPicture);
    // The length of 10 is needed because the bytes contain zeros; without it the array would end
    // after the first three characters. They form the start of a TIFF file.
    EXPECT_EQ(PhotoDecoder::check(QByteArray("II*\0\x08\0\0\0\0\0", 10)), FileFailure::notAPicture);
    // Empty input is reported as damaged, not as an unknown format.
    EXPECT_EQ(PhotoDecoder::check(QByteArray()), FileFailure::damagedPicture);
}

TEST_F(OddJpegTest, ThumbnailsAndTheViewerShowEveryValidKind)
{
    const QStringList paths = writeAll("thumbs", oddJpegs(true));
    const QList<OddJpeg> photos = oddJpegs(true);
    for (int i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(photos[i].name.toStdString());
        // The grids and tiles (pick tool, splitter, compress and watermark
        // tiles, the remark dialog) and the pick tool's viewer.
        const QImage tile = LocalThumbLoader::decodeFile(paths[i], LocalThumbLoader::kWidth);
        ASSERT_FALSE(tile.isNull());
        // A tile is not scaled up: a photo narrower than kWidth keeps its own width.
        EXPECT_EQ(tile.width(), std::min(LocalThumbLoader::kWidth, photos[i].size.width()));
        EXPECT_TRUE(nearColour(tile.pixel(tile.width() / 2, tile.height() / 2), photos[i].colour));
        const QImage shown = ViewerImageLoader::decode(paths[i], 2000, QSize(1280, 800));
        ASSERT_FALSE(shown.isNull());
        // For the square photo the height is the side that binds in a 1280 × 800 box.
        EXPECT_LE(shown.height(), 800);
        EXPECT_TRUE(nearColour(shown.pixel(shown.width() / 2, shown.height() / 2), photos[i].colour));
        // The full-size pass is left out for the huge photo, which would unpack to hundreds of
        // millions of pixels.
        if (photos[i].size.width() > 2000)
            continue;
        // The single view's full-size pass.
        const QImage full = ViewerImageLoader::decode(paths[i], 0, QSize());
        // A limit of 0 with an empty box means no scaling, so the size must match exactly.
        ASSERT_EQ(full.size(), photos[i].size);
        EXPECT_TRUE(nearColour(full.pixel(full.width() / 2, full.height() / 2), photos[i].colour));
    }
}

TEST_F(OddJpegTest, CompressToolProcessesEveryValidKind)
{
    const QList<OddJpeg> photos = oddJpegs(true);
    CompressToolDialog::open(page.get());
    auto *dialog = page->findChild<CompressToolDialog *>();
    ASSERT_TRUE(dialog);
    CompressToolController *controller = dialog->controller();
    controller->push(writeAll("compress", photos));
    // The destination is the folder the originals lie in; the results go to a subfolder of it,
    // under the same names.
    controller->setDesPath(path("compress"));
    dialog->pressStart();
    ASSERT_TRUE(waitFor([controller] { return controller->state() == CompressToolController::finished; }, 120000));
    // Compared with an empty list rather than by count, so a failing run prints the entries.
    EXPECT_EQ(controller->failures(), QStringList());
    EXPECT_EQ(controller->getCompletedCount(), photos.size());
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("压缩完成：成功%1张，失败0张").arg(photos.size()));
    for (const OddJpeg &photo : photos) {
        SCOPED_TRACE(photo.name.toStdString());
        const QByteArray out = readAll(path("compress/压缩图/" + photo.name));
        const QImage back = PhotoDecoder::decodeUpright(out, 64);
        ASSERT_FALSE(back.isNull());
        // The tolerance has to cover two lossy encodings here, the sample's own and the tool's.
        EXPECT_TRUE(nearColour(back.pixel(back.width() / 2, back.height() / 2), photo.colour));
    }
}

TEST_F(OddJpegTest, WatermarkToolProcessesEveryValidKind)
{
    const QList<OddJpeg> photos = oddJpegs(true);
    WatermarkToolDialog::open(page.get());
    auto *dialog = page->findChild<WatermarkToolDialog *>();
    ASSERT_TRUE(dialog);
    WatermarkToolController *controller = dialog->controller();
    controller->addPhotos(writeAll("watermark", photos));
    controller->changeWaterText("Studio");
    controller->setDesPath(path("watermark"));
    // The export needs the preview's laid-out size as its reference, so the preview must be ready
    // before the button is pressed.
    ASSERT_TRUE(waitFor([dialog] { return dialog->preview()->photoReady(); }, 60000));
    dialog->pressExport();
    ASSERT_TRUE(waitFor([controller] { return controller->status() == WatermarkToolController::finished; }, 240000));
    // Checked before the outputs are read, so a photo that failed shows up here by its entry and
    // not just as a missing file.
    EXPECT_EQ(controller->failures(), QStringList());
    for (const OddJpeg &photo : photos) {
        SCOPED_TRACE(photo.name.toStdString());
        const QByteArray out = readAll(path("watermark/水印/" + photo.name));
        const std::optional<PhotoDecoder::Header> header = PhotoDecoder::readHeader(out);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->stored, photo.size); // drawn on at full size
        const QImage back = PhotoDecoder::decodeUpright(out, 64);
        ASSERT_FALSE(back.isNull());
        EXPECT_TRUE(nearColour(back.pixel(2, 2), photo.colour)); // a corner, away from the mark
    }
}

} // namespace
} // namespace vantrel
