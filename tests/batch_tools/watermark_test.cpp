// The watermark tool: the tile grid and the mark geometry, the rendered
// photos and overlays, the export with its checks and its outputs, the
// preview, and the dialog.
#include "batch_fixture.h"

#include "controller/tools/watermark_tool_controller.h"
#include "page/tools/watermark_photo_view.h"
#include "page/tools/watermark_tool_dialog.h"
#include "platform/background_work.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "utils/image/exif_util.h"
#include "utils/image/image_scaler.h"
#include "utils/image/jpeg_codec.h"
#include "utils/water_mark_util.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>

namespace vantrel {
namespace {

using test::ExifEntry;

// Checks the watermark tool from the inside out: first the plain geometry, then rendering onto
// real files, then the controller by itself, and last the whole dialog. Rendering is measured on
// black photos, where a light pixel can come only from the mark. Offsets and sizes are given in
// the units of a reference area, the preview's, and are scaled up to the photo; without that area
// nothing is drawn, so an export waits for it. Overlays and exports finish in the background, so
// the tests wait on the controller's state before they look at bytes or files.
TEST(WatermarkGridTest, CellsCountsAndOrder)
{
    struct Case
    {
        const char *name;
        QSizeF canvas;
        QSizeF mark;
        double k;
        int m;
        double cw;
        double ch;
        int rows;
        int columns;
    };
    // The expected numbers: 360 × 1.6 = 576, while the text takes 130 × 1.5 = 195 across but 4 ×
    // 24.2 = 96.8 down, the smaller of the two. The counts fit half the canvas divided by the
    // cell, rounded down, plus two: 3000 ÷ 300 = 10 gives 12 columns, and 2000 ÷ 300 gives 6 + 2 =
    // 8 rows. A mark of no size falls back to cells of 1, hence 200 + 2 rows and 300 + 2 columns,
    // instead of a division by zero.
    const Case cases[] = {
        {"picture 360 × 180", {1800, 1200}, {360, 180}, 1.6, 360, 576, 576, 3, 3},
        {"text 130.4 × 24.2: rows four heights apart", {1800, 1200}, {130.4, 24.2}, 1.5, 130, 195, 96.8, 8, 6},
        {"300-pixel cells on 6000 × 4000", {6000, 4000}, {200, 100}, 1.5, 200, 300, 300, 8, 12},
        {"a mark of no size still ends", {600, 400}, {0, 0}, 1.5, 0, 1, 1, 202, 302},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WaterMarkUtil::Grid g = WaterMarkUtil::grid(c.canvas, c.mark, c.k);
        EXPECT_EQ(g.m, c.m);
        EXPECT_DOUBLE_EQ(g.cw, c.cw);
        EXPECT_NEAR(g.ch, c.ch, 1e-9);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.columns, c.columns);
        // Rows and columns are counted from the middle outward in one direction, with the middle
        // included. Both directions share it, so 3 rows and 3 columns give 5 × 5 = 25 centres. A
        // wrong size stops the test before the indexing below.
        ASSERT_EQ(g.centres.size(), qsizetype(2 * c.rows - 1) * (2 * c.columns - 1));
        // The middle first, then right along the middle row.
        EXPECT_EQ(g.centres[0], QPointF(c.canvas.width() / 2, c.canvas.height() / 2));
        EXPECT_EQ(g.centres[1], QPointF(c.canvas.width() / 2 + g.cw, c.canvas.height() / 2));
        // After the rightward columns come the leftward ones of the same row.
        EXPECT_EQ(g.centres[c.columns], QPointF(c.canvas.width() / 2 - g.cw, c.canvas.height() / 2));
    }
    const WaterMarkUtil::Grid big = WaterMarkUtil::grid({6000, 4000}, {200, 100}, 1.5);
    // The starting bounds lie far outside the canvas on the wrong side, so the first centre
    // replaces all four.
    double top = 1e9, bottom = -1e9, left = 1e9, right = -1e9;
    for (const QPointF &p : big.centres) {
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
        left = std::min(left, p.x());
        right = std::max(right, p.x());
    }
    // With 12 columns the outermost centre is 11 × 300 = 3300 from the middle at 3000, so x runs
    // from -300 to 6300. With 8 rows it is 7 × 300 = 2100 from 2000, so y runs from -100 to 4100.
    // The centres reach past each edge, which leaves no bare strip there.
    EXPECT_EQ(QRectF(QPointF(left, top), QPointF(right, bottom)), QRectF(QPointF(-300, -100), QPointF(6300, 4100)));
}

TEST(WatermarkGridTest, AlphaAndPhotoScale)
{
    EXPECT_EQ(WaterMarkUtil::alphaOf(0), 0);
    // 0.5 × 255 = 127.5 is rounded down.
    EXPECT_EQ(WaterMarkUtil::alphaOf(0.5), 127);
    EXPECT_EQ(WaterMarkUtil::alphaOf(1), 255);
    struct Case
    {
        QSizeF photo;
        QSizeF reference;
        double scale;
    };
    // The expected scale is the larger of the two side ratios. For the portrait photo 4000 ÷ 600
    // is about 6.7 and 6000 ÷ 400 is 15, so 15 wins. An empty reference gives 0 instead of a
    // division by zero, and callers take that as nothing to draw against.
    const Case cases[] = {
        {{6000, 4000}, {600, 400}, 10},
        {{4000, 6000}, {600, 400}, 15},
        // The height limits the square in a wide area: its scale, not the width's.
        {{4000, 4000}, {600, 480}, 4000.0 / 480},
        {{6000, 4000}, {0, 0}, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(WaterMarkUtil::photoScale(c.photo, c.reference), c.scale);
}

// Helpers for rendering tests. Photos are black so that brightness alone tells where a mark was
// drawn.
class WatermarkToolTest : public test::BatchToolFixture
{
protected:
    // A black photo of the size.
    QString writeBlack(const QString &relative, int width, int height, const std::vector<ExifEntry> &exif = {})
    {
        QImage black(width, height, QImage::Format_RGB32);
        black.fill(Qt::black);
        QByteArray jpeg = test::encodeJpeg(black, 95);
        // EXIF is added only on request; without it the photo has no orientation to apply.
        if (!exif.empty())
            jpeg = test::withExif(jpeg, exif);
        return writeFile(relative, jpeg);
    }

    // Averages the positions of the pixels with a grey value above 100, which leaves out faint
    // glyph edges and compression noise. An image without such pixels answers (-1, -1), a point no
    // real average can give.
    static QPointF brightCentre(const QImage &image)
    {
        double x = 0, y = 0, n = 0;
        for (int j = 0; j < image.height(); ++j)
            for (int i = 0; i < image.width(); ++i)
                if (qGray(image.pixel(i, j)) > 100) {
                    x += i;
                    y += j;
                    ++n;
                }
        return n ? QPointF(x / n, y / n) : QPointF(-1, -1);
    }

    WatermarkToolDialog *openDialog()
    {
        WatermarkToolDialog::open(page.get());
        WatermarkToolDialog *dialog = page->findChild<WatermarkToolDialog *>();
        // An ASSERT cannot be used in a function that returns a value, so a missing dialog is
        // recorded as a failure and null is returned.
        EXPECT_TRUE(dialog);
        return dialog;
    }
};

TEST_F(WatermarkToolTest, SingleTextMarkSitsAtTheScaledOffset)
{
    const QString photo = writeBlack("p.jpg", 400, 300);
    // s = 400 ÷ 200 = 2.
    const std::optional<RawImageData> centred =
        WaterMarkUtil::addSingleTextMark(Qt::white, "MARK", photo, std::nullopt, {200, 150}, 0, 12, 1);
    ASSERT_TRUE(centred);
    EXPECT_EQ(QSize(centred->width, centred->height), QSize(400, 300));
    const QPointF middle = brightCentre(centred->pixels);
    // The tolerance is wide because the ink of the letters is not spread evenly about the centre
    // of the text box.
    EXPECT_NEAR(middle.x(), 200, 6);
    EXPECT_NEAR(middle.y(), 150, 6);
    const std::optional<RawImageData> moved =
        WaterMarkUtil::addSingleTextMark(Qt::white, "MARK", photo, QPointF(10, -20), {200, 150}, 0, 12, 1);
    ASSERT_TRUE(moved);
    const QPointF shifted = brightCentre(moved->pixels);
    // The offset (10, -20) times 2 is (20, -40). Measuring against the first render cancels the
    // uneven ink of the letters, so a tighter tolerance holds.
    EXPECT_NEAR(shifted.x() - middle.x(), 20, 1.5);
    EXPECT_NEAR(shifted.y() - middle.y(), -40, 1.5);
    // Opacity 0 draws nothing; the photo is still rendered.
    const std::optional<RawImageData> invisible =
        WaterMarkUtil::addSingleTextMark(Qt::white, "MARK", photo, std::nullopt, {200, 150}, 0, 12, 0);
    ASSERT_TRUE(invisible);
    EXPECT_EQ(brightCentre(invisible->pixels), QPointF(-1, -1));
    EXPECT_FALSE(WaterMarkUtil::getJpgData(*invisible).isEmpty());
    // No reference (a preview never laid out) gives no drawing.
    EXPECT_FALSE(WaterMarkUtil::addSingleTextMark(Qt::white, "MARK", photo, std::nullopt, {0, 0}, 0, 12, 1));
}

TEST_F(WatermarkToolTest, TiledMarksTurnedPhotosAndTheEncodedOutput)
{
    // Tag 0x0112 is the EXIF orientation, and 6 asks for a quarter turn, so the stored 300 × 200
    // becomes 200 × 300.
    const ExifEntry turned = ExifEntry::shorts(ExifEntry::Image, 0x0112, {6});
    const QString photo = writeBlack("turned.jpg", 300, 200, {ExifEntry::ascii(ExifEntry::Image, 0x010f, "Sony"), turned});
    const std::optional<RawImageData> zero =
        WaterMarkUtil::addMultiTextMark(Qt::white, "Vantrel", photo, {150, 150}, 0, 10, 0.5);
    const std::optional<RawImageData> full =
        WaterMarkUtil::addMultiTextMark(Qt::white, "Vantrel", photo, {150, 150}, 360, 10, 0.5);
    ASSERT_TRUE(zero && full);
    // Decoded upright: the quarter turn is applied.
    EXPECT_EQ(QSize(zero->width, zero->height), QSize(200, 300));
    // A full turn must give the very same pixels as no turn, not just similar ones.
    EXPECT_EQ(zero->pixels, full->pixels);
    // Half opacity: the text's pixels are at most alpha 127 over black.
    int brightest = 0;
    for (int y = 0; y < zero->height; ++y)
        for (int x = 0; x < zero->width; ++x)
            brightest = std::max(brightest, qGray(zero->pixels.pixel(x, y)));
    // The lower bound proves that marks were drawn at all; without it a plain black photo would
    // pass the upper one.
    EXPECT_GT(brightest, 60);
    // White at alpha 127 over black gives 127, and one more is allowed for rounding.
    EXPECT_LE(brightest, 128);

    const QByteArray jpeg = WaterMarkUtil::getJpgData(*zero);
    const test::JpegFrame frame = test::readFrame(jpeg);
    EXPECT_EQ(QSize(frame.width, frame.height), QSize(200, 300));
    const PhotoMetadata meta = ExifUtil::readMetadata(jpeg);
    EXPECT_FALSE(meta.map.value("Make").has_value());
    // The pixels are already turned, so the output must say 1. Carrying the 6 over would make
    // viewers turn the photo a second time.
    EXPECT_EQ(meta.orientation, 1);

    const QByteArray overlay = WaterMarkUtil::addEmptyTextMark(Qt::white, "Vantrel", {600.7, 400.2}, 45, 20, 1);
    const QImage decoded = QImage::fromData(overlay, "PNG");
    // Fractions of the size are dropped: 600.7 × 400.2 gives 600 × 400.
    EXPECT_EQ(decoded.size(), QSize(600, 400));
    // The corner must let the photo below show through, which is why the overlay is a PNG with
    // alpha.
    EXPECT_EQ(qAlpha(decoded.pixel(0, 0)) < 255, true);
    EXPECT_TRUE(WaterMarkUtil::addEmptyTextMark(Qt::white, {}, {600, 400}, 45, 20, 1).isEmpty());

    // A picture mark is drawn at its width × s, scaled up when smaller.
    QImage red(10, 5, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString mark = writeFile("mark.png", test::encodePng(red, 50));
    const std::optional<RawImageData> single =
        WaterMarkUtil::addSingleImageMark(writeBlack("wide.jpg", 400, 200), mark, std::nullopt, {200, 100}, 0, 50, 1);
    ASSERT_TRUE(single);
    int redColumns = 0;
    for (int x = 0; x < single->width; ++x)
        redColumns += qRed(single->pixels.pixel(x, 100)) > 200 ? 1 : 0;
    // The scale is 400 ÷ 200 = 2, so a mark width of 50 covers 100 pixels although the file is
    // only 10 wide. Row 100 is the middle of the 200-pixel height and so crosses the centred mark.
    EXPECT_NEAR(redColumns, 100, 2);
}

// Every EXIF orientation turns the photo drawn on exactly as the compress
// tool turns its pixels: a lopsided pattern lands on the same pixels.
TEST_F(WatermarkToolTest, PhotosDrawnOnAreTurnedAsEveryOrientationSays)
{
    // The bar and the block differ in place, shape and colour, so each of the eight orientations
    // gives a different picture and a wrong flip or turn cannot pass.
    QImage pattern(48, 32, QImage::Format_RGB32);
    pattern.fill(QColor(40, 40, 40));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x)
            pattern.setPixel(x, y, qRgb(250, 250, 250)); // a white bar along the stored top-left
    for (int y = 24; y < 32; ++y)
        for (int x = 40; x < 48; ++x)
            pattern.setPixel(x, y, qRgb(230, 30, 30)); // a red block at the stored bottom-right
    // Encoded once, so the eight photos share the same compressed pixels and differ only in the
    // EXIF value.
    const QByteArray plain = test::encodeJpeg(pattern, 95);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QByteArray bytes =
            test::withExif(plain, {ExifEntry::shorts(ExifEntry::Image, 0x0112, {orientation})});
        const std::optional<DecodedImage> stored = JpegCodec::decode(bytes);
        ASSERT_TRUE(stored);
        const QSize upright = ImageScaler::orientedSize(QSize(stored->width, stored->height), orientation);
        const DecodedImage expected = ImageScaler::orientAndResize(*stored, orientation, upright.width(), upright.height());
        const QImage drawnOn = WaterMarkUtil::loadImageByBytes(bytes);
        // Must hold before the loops, which use the upright size to index both images.
        ASSERT_EQ(drawnOn.size(), upright);
        int differing = 0;
        for (int y = 0; y < upright.height(); ++y)
            for (int x = 0; x < upright.width(); ++x) {
                // The expected pixels are packed three bytes each with no padding between rows.
                // The cast to qsizetype makes the index arithmetic wide before the multiplication.
                const auto *p = reinterpret_cast<const uchar *>(expected.pixels.constData()) + (qsizetype(y) * upright.width() + x) * 3;
                const QRgb got = drawnOn.pixel(x, y);
                // The three channel differences are added up and may reach 3 together, which
                // covers rounding between the two ways of decoding. The comparison binds before
                // the +=, so a pixel adds either 1 or 0.
                differing += std::abs(qRed(got) - p[0]) + std::abs(qGreen(got) - p[1]) + std::abs(qBlue(got) - p[2]) > 3 ? 1 : 0;
            }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(WatermarkToolTest, ExportChecksInOrder)
{
    struct Case
    {
        const char *name;
        std::function<void(WatermarkToolController &)> setUp;
        QString error;
    };
    const QString photo = writeBlack("a.jpg", 60, 40);
    // Each case meets the earlier conditions and leaves the later ones open, so the message also
    // proves the order: photos, then the mark, then the folder. The blank text has no folder
    // either, yet the text is what gets reported. Text made of spaces counts as empty.
    const Case cases[] = {
        {"no photos", [](WatermarkToolController &) {}, "没有需要添加水印的照片"},
        {"blank text", [&](WatermarkToolController &c) { c.addPhotos({photo}); c.changeWaterText("   "); }, "请输入水印文字"},
        {"no picture",
         [&](WatermarkToolController &c) {
             c.addPhotos({photo});
             c.changeWaterType(WatermarkToolController::imageMark);
         },
         "请添加水印图片"},
        {"no folder", [&](WatermarkToolController &c) { c.addPhotos({photo}); c.changeWaterText("A"); }, "请选择照片导出的位置"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each case, so settings from the one before cannot satisfy a check.
        WatermarkToolController controller;
        c.setUp(controller);
        EXPECT_EQ(controller.addWatermark(), c.error);
        // A refused export must leave the state untouched, so the user can correct the input and
        // start again.
        EXPECT_EQ(controller.status(), WatermarkToolController::idle);
    }
    WatermarkToolController controller;
    // The limit is inclusive: 2 × 1024 × 1024 = 2097152 bytes pass and one byte more is refused.
    // The content is filler, so the outcome here turns on the size alone.
    EXPECT_EQ(controller.setWaterImage(writeFile("exact.png", QByteArray(2097152, 'x'))), QString());
    EXPECT_EQ(controller.waterImage(), path("exact.png"));
    EXPECT_EQ(controller.setWaterImage(writeFile("over.png", QByteArray(2097153, 'x'))), "水印图片不能大于2MB");
    // A refused picture leaves the one chosen before in place.
    EXPECT_EQ(controller.waterImage(), path("exact.png"));
}

TEST_F(WatermarkToolTest, ExportWaitsForThePreviewAndWritesEachKindSafely)
{
    WatermarkToolController c;
    const QString jpeg = writeBlack("shoot/a.jpg", 120, 80);
    // Has the same file name as the first photo but other proportions, so the two outputs can be
    // told apart after the renaming.
    const QString twin = writeBlack("other/a.jpg", 80, 120);
    QImage grey(90, 60, QImage::Format_RGB32);
    grey.fill(Qt::darkGray);
    const QString png = writeFile("shoot/b.png", test::encodePng(grey, 50));
    const QString broken = writeFile("shoot/c.jpg", "broken");
    c.addPhotos({jpeg, twin, png, broken});
    c.changeWaterText("Studio");
    c.changeDisplayType(WatermarkToolController::tiled);
    c.setDesPath(path("out"));
    // An empty string means the export was accepted, not that it is done.
    EXPECT_EQ(c.addWatermark(), QString());
    test::letTimersPass(120);
    // Not laid out yet: nothing is drawn without a reference.
    EXPECT_EQ(c.status(), WatermarkToolController::exporting);
    EXPECT_EQ(c.doneCount(), 0);
    // Supplying the area is what lets the waiting export go on.
    c.setPreviewArea({300, 200});
    ASSERT_TRUE(waitFor([&c] { return c.status() == WatermarkToolController::finished; }));
    // The done count includes failures: four photos handled, one of them failed, three files
    // written. One broken photo does not end the run.
    EXPECT_EQ(c.doneCount(), 4);
    EXPECT_EQ(c.failedCount(), 1);
    EXPECT_EQ(filesUnder(path("out/水印")), QStringList({"a(1).jpg", "a.jpg", "b.png"}));
    EXPECT_TRUE(readAll(path("out/水印/b.png")).startsWith("\x89PNG"));
    // The height of 120 belongs to the second photo (80 × 120), so it is the later one that gets
    // the (1), and the first output is not overwritten.
    EXPECT_EQ(test::readFrame(readAll(path("out/水印/a(1).jpg"))).height, 120);
}

TEST_F(WatermarkToolTest, OnlyTheNewestOverlayIsShown)
{
    WatermarkToolController c;
    c.changeDisplayType(WatermarkToolController::tiled);
    c.setShownPhotoSize({300, 200});
    c.changeWaterText("first");
    c.updateWatermarkData();
    c.changeWaterText("second, longer");
    c.updateWatermarkData();
    // Still loading after two requests; the state must clear only for the newest one.
    EXPECT_TRUE(c.overlayLoading());
    ASSERT_TRUE(waitFor([&c] { return !c.overlayLoading(); }));
    // Delivers what is still queued, so a late result of the first request would get its chance to
    // replace the newer overlay before the check.
    QCoreApplication::processEvents();
    // Rendered again directly for comparison. The 45, 20 and 0.5 are the controller's starting
    // values, as the test changes none of them.
    EXPECT_EQ(c.overlayBytes(), WaterMarkUtil::addEmptyTextMark(Qt::white, "second, longer", {300, 200}, 45, 20, 0.5));
    EXPECT_EQ(c.photoSize(), QSizeF(300, 200));
    // An empty text leaves no overlay and no ring.
    c.changeWaterText({});
    c.updateWatermarkData();
    // With no text there is nothing to wait for, so this must hold at once, without turning the
    // event loop.
    EXPECT_FALSE(c.overlayLoading());
    EXPECT_TRUE(c.overlayBytes().isEmpty());
}

TEST_F(WatermarkToolTest, BatchEditingKeepsTheShownPhoto)
{
    WatermarkToolController c;
    // The files do not exist; editing the list works on paths alone.
    c.addPhotos({"/a.jpg", "/b.jpg", "/c.jpg"});
    c.changeIndex(2);
    c.removeCurrent();
    // Removing the last entry moves the index back from 2 to 1.
    EXPECT_EQ(c.currentPhoto(), "/b.jpg");
    c.changeIndex(0);
    c.removeCurrent();
    // Removing the first entry keeps index 0, and the next photo slides into it.
    EXPECT_EQ(c.currentPhoto(), "/b.jpg");
    c.removeCurrent();
    EXPECT_TRUE(c.photos().isEmpty());
    // An empty list rests on index 0, so the index alone does not prove that a photo exists.
    EXPECT_EQ(c.currentIndex(), 0);
    // Colours: a lower-case swatch value draws the same; letters beyond F draw white.
    EXPECT_EQ(WatermarkToolController::rgbOf("62a3ff"), 0x62A3FFu);
    EXPECT_EQ(WatermarkToolController::rgbOf("GG0000"), 0xFFFFFFu);
}

TEST_F(WatermarkToolTest, DialogPreviewAndExport)
{
    WatermarkToolDialog *dialog = openDialog();
    shot("watermark_empty");
    WatermarkToolController *c = dialog->controller();
    QStringList photos;
    for (int i = 0; i < 3; ++i)
        photos << writeJpeg(QStringLiteral("wm/%1.jpg").arg(i), 600, 400);
    photos << writeJpeg("wm/portrait.jpg", 300, 450);
    dialog->takeDroppedPaths({path("wm")});
    // The dropped folder is replaced by the four photos inside it.
    ASSERT_EQ(c->photos().size(), 4);
    WatermarkPhotoView *preview = dialog->preview();
    ASSERT_TRUE(waitFor([preview] { return preview->photoReady(); }));
    QTest::keyClicks(dialog->textEdit(), "Vantrel Studio");
    EXPECT_EQ(c->waterText(), "Vantrel Studio");
    c->changeWaterTextSize(28);
    QCoreApplication::processEvents();
    shot("watermark_single");

    // Dragging the single mark moves it; a double click on it puts it back.
    const QPoint markAt = preview->markRect().center().toPoint();
    // The press must land on the mark for a drag to move it, which is why the point comes from its
    // current rectangle.
    QTest::mousePress(preview, Qt::LeftButton, {}, markAt);
    QTest::mouseMove(preview, markAt + QPoint(30, 10));
    QTest::mouseRelease(preview, Qt::LeftButton, {}, markAt + QPoint(30, 10));
    ASSERT_TRUE(c->markOffset());
    EXPECT_NEAR(c->markOffset()->x(), 30, 1);
    // The rectangle is read again because the drag has moved the mark; the old point could miss it
    // and zoom instead.
    QTest::mouseDClick(preview, Qt::LeftButton, {}, preview->markRect().center().toPoint());
    EXPECT_FALSE(c->markOffset());
    // A double click beside it zooms three times about the point, another one back.
    const QPoint beside(20, 20);
    QTest::mouseDClick(preview, Qt::LeftButton, {}, beside);
    ASSERT_TRUE(waitFor([preview] { return std::abs(preview->zoom().m11() - 3) < 1e-6; }));
    // The clicked point must stay where it is under the zoom, so it maps to itself.
    EXPECT_NEAR(preview->zoom().map(QPointF(beside)).x(), beside.x(), 1e-6);
    QTest::mouseDClick(preview, Qt::LeftButton, {}, beside);
    ASSERT_TRUE(waitFor([preview] { return preview->zoom().isIdentity(); }));

    c->changeDisplayType(WatermarkToolController::tiled);
    // Both conditions are needed: not loading alone could also be true with no overlay there yet.
    ASSERT_TRUE(waitFor([c] { return !c->overlayLoading() && !c->overlayBytes().isEmpty(); }));
    shot("watermark_tiled");
    const std::optional<QSizeF> landscape = c->photoSize();
    // A photo of other proportions renders the overlay again for its size.
    c->changeIndex(3);
    // Waits for a changed size as well, since the old overlay would otherwise satisfy the
    // condition before the new one is rendered.
    ASSERT_TRUE(waitFor([c, landscape] { return c->photoSize() != landscape && !c->overlayLoading(); }));
    EXPECT_LT(c->photoSize()->width(), c->photoSize()->height());

    c->setDesPath(path("wm-out"));
    dialog->pressExport();
    EXPECT_EQ(c->status(), WatermarkToolController::exporting);
    // Read without turning the event loop, so no result has been counted yet.
    EXPECT_EQ(dialog->progressLabel()->text(), "正在导出 （0 / 4）");
    shot("watermark_running");
    ASSERT_TRUE(waitFor([c] { return c->status() == WatermarkToolController::finished; }));
    EXPECT_TRUE(dialog->resultButton()->isVisible());
    EXPECT_EQ(filesUnder(path("wm-out/水印")).size(), 4);
    shot("watermark_done");
}

TEST_F(WatermarkToolTest, ClosingStopsBeforeTheNextPhoto)
{
    WatermarkToolDialog *dialog = openDialog();
    WatermarkToolController *c = dialog->controller();
    QStringList photos;
    for (int i = 0; i < 5; ++i)
        photos << writeJpeg(QStringLiteral("close/%1.jpg").arg(i), 300, 200);
    // Five photos leave work to do when the close request comes straight after the start.
    c->addPhotos(photos);
    c->changeWaterText("X");
    c->setDesPath(path("close"));
    ASSERT_TRUE(waitFor([dialog] { return dialog->preview()->photoReady(); }));
    dialog->pressExport();
    dialog->pressClose();
    QCoreApplication::processEvents();
    shot("watermark_close_question");
    // The tool and the question on top of it.
    EXPECT_EQ(host->count(), 2);
    // The question goes away unanswered; Esc then closes the tool itself.
    host->close(host->topmost());
    QCoreApplication::processEvents();
    // The export ran on while the question was open; the photo in hand is the last.
    const int doneAtClose = c->doneCount();
    // A QPointer turns null when its object is destroyed, so it can be tested safely after the
    // close, when c itself may dangle.
    const QPointer<WatermarkToolController> held(c);
    QTest::keyClick(dialog, Qt::Key_Escape);
    // The controller goes as the frame closes, before a queued result can
    // start the next photo; the body itself is deleted later.
    EXPECT_FALSE(held);
    ASSERT_TRUE(waitFor([this] { return !page->findChild<WatermarkToolDialog *>(); }));
    // The workers must be done before the folder is listed, or a file still being written could be
    // missed or seen under its temporary name.
    BackgroundWork::pool()->waitForDone();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents(); // the workers' last results
    const QStringList written = filesUnder(path("close/水印"));
    // One photo may have been in work at the close, so with 2 done by then at most 3 files may
    // exist.
    EXPECT_LE(written.size(), doneAtClose + 1);
    // A stopped export must not leave half-written files behind.
    for (const QString &name : written)
        EXPECT_FALSE(name.endsWith(".part"));
}

} // namespace
} // namespace vantrel
