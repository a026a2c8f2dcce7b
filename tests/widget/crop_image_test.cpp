/*
 * Exercises picture cropping on two levels: static renderer calls that turn an image and an edit
 * state into JPEG bytes, and a dialog that loads a file, lets its editor change that state and
 * hands the outcome to a callback. The dialog tests keep the outcome in a nested optional: the
 * outer one stays empty until the callback runs, the inner one is empty when the user left without
 * a picture. They wait for isLoaded before they measure or click, because the frame depends on the
 * loaded picture. Sources are generated gradients, so no picture files are needed.
 */
#include "widget/crop/crop_editor_view.h"
#include "widget/crop/crop_image_dialog.h"
#include "widget/crop/crop_image_renderer.h"

#include "page_fixture.h"
#include "widget/theme.h"

#include <QBuffer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace vantrel {
namespace {

using test::PageFixture;

// The sampling factors of the three components in the JPEG's frame header.
QList<int> samplingOf(const QByteArray &jpeg)
{
    // Starts behind the two-byte start marker. The bound on i + 9 keeps the component count, the
    // last byte of the fixed part of the frame header, inside the data.
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        // C0 heads a baseline frame and C2 a progressive one; either may carry the factors.
        if (uchar(jpeg[i]) == 0xFF && (uchar(jpeg[i + 1]) == 0xC0 || uchar(jpeg[i + 1]) == 0xC2)) {
            const int components = uchar(jpeg[i + 9]);
            QList<int> factors;
            // Each component takes three bytes: id, sampling, quantisation table. With three
            // components the sampling bytes are at i + 11, i + 14 and i + 17.
            for (int c = 0; c < components; ++c)
                factors << uchar(jpeg[i + 10 + c * 3 + 1]);
            return factors;
        }
    }
    // Without a frame header the list is empty, so a comparison with three factors fails instead
    // of passing by accident.
    return {};
}

QImage gradient(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    // Red grows to the right, green downwards, blue stays at 128. In ARGB32 the left half is fully
    // transparent but keeps its colour values, which the white background check relies on.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 255 / w, y * 255 / h, 128, format == QImage::Format_ARGB32 ? (x < w / 2 ? 0 : 255) : 255));
    return image;
}

TEST(CropImageRendererTest, JpegAtQuality95WithoutSubsamplingFittingIn1500)
{
    // The longer side is held to 1500 and the shape is kept: 4000 x 1000 shrinks by 0.375 to 1500
    // x 375. The 400 x 300 crop is already below the limit and must not be enlarged.
    const struct { QSize source; QRectF crop; QSize result; } cases[] = {
        {{3000, 2000}, QRectF(0, 0, 2000, 2000), {1500, 1500}},
        {{4000, 1000}, QRectF(0, 0, 4000, 1000), {1500, 375}},
        {{800, 600}, QRectF(100, 50, 400, 300), {400, 300}},
    };
    for (const auto &c : cases) {
        const auto bytes = CropImageRenderer::render(gradient(c.source.width(), c.source.height()), {0, false, c.crop});
        ASSERT_TRUE(bytes) << c.result.width();
        EXPECT_TRUE(bytes->startsWith("\xFF\xD8"));
        // 0x11 is one sample across and one down; three of them mean that colour is stored at the
        // same resolution as brightness.
        EXPECT_EQ(samplingOf(*bytes), (QList<int>{0x11, 0x11, 0x11}));
        EXPECT_EQ(QImage::fromData(*bytes).size(), c.result);
    }
    // A PNG with transparency comes back as JPEG on white.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    gradient(200, 100, QImage::Format_ARGB32).save(&buffer, "PNG");
    const auto fromPng = CropImageRenderer::render(QImage::fromData(png), {0, false, QRectF(0, 0, 200, 100)});
    ASSERT_TRUE(fromPng);
    const QImage decoded = QImage::fromData(*fromPng, "JPEG");
    // Column 10 of 200 lies in the transparent half, where the stored red is 10 * 255 / 200 = 12
    // and blue is 128. Values above 240 are possible only if white replaced that colour; the gap
    // to 255 leaves room for JPEG loss.
    EXPECT_GT(qRed(decoded.pixel(10, 50)), 240);
    EXPECT_GT(qBlue(decoded.pixel(10, 50)), 240);
}

TEST(CropImageRendererTest, EmptySourcesAndCropsAreFailures)
{
    EXPECT_FALSE(CropImageRenderer::render(QImage(), {0, false, QRectF(0, 0, 10, 10)}));
    // The crop begins at 200, beyond the 100 x 100 source, so no pixel is left to encode.
    EXPECT_FALSE(CropImageRenderer::render(gradient(100, 100), {0, false, QRectF(200, 200, 50, 50)}));
    EXPECT_FALSE(CropImageRenderer::encodeJpeg(QImage()));
}

TEST(CropImageRendererTest, TurnsLeftAndMirrors)
{
    QImage source(4, 2, QImage::Format_RGB32);
    source.fill(Qt::black);
    source.setPixel(3, 0, qRgb(255, 0, 0)); // top right
    // A left turn sends (x, y) to (y, 3 - x) in this 4 x 2 picture, so (3, 0) lands on (0, 0) and
    // width and height change places.
    const QImage left = CropImageRenderer::oriented(source, 1, false);
    ASSERT_EQ(left.size(), QSize(2, 4));
    EXPECT_EQ(left.pixel(0, 0), qRgb(255, 0, 0)); // top right turns to top left
    // Mirroring swaps left and right. A top-to-bottom flip would put the red pixel at (3, 1) and
    // fail here.
    EXPECT_EQ(CropImageRenderer::oriented(source, 0, true).pixel(0, 0), qRgb(255, 0, 0));
}

class CropImageDialogTest : public PageFixture
{
protected:
    QString writePicture(const QString &name, QSize size)
    {
        const QString path = dir.filePath(name);
        // The format follows from the suffix of the name, so callers choose PNG or JPEG through
        // it.
        gradient(size.width(), size.height()).save(path);
        return path;
    }
    // Removes its folder with the pictures when the fixture is destroyed, so tests share no files.
    QTemporaryDir dir;
};

QStringList labels(const CropImageDialog *dialog)
{
    QStringList texts;
    for (QPushButton *b : dialog->bottomButtons())
        texts << b->text();
    return texts;
}

TEST_F(CropImageDialogTest, SquareWithoutChoicesAndDoneHandsBackJpeg)
{
    std::optional<std::optional<QByteArray>> result;
    CropImageDialog::Options options;
    options.file = writePicture(QStringLiteral("cover.png"), {2400, 1600});
    const DialogHandle handle = CropImageDialog::open(page.get(), options, [&](auto r) { result = r; });
    auto *dialog = qobject_cast<CropImageDialog *>(handle.dialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(labels(dialog), (QStringList{"旋转", "翻转", "重置"}));
    EXPECT_EQ(dialog->backButton()->toolTip(), QStringLiteral("Back"));
    EXPECT_EQ(dialog->undoButton()->toolTip(), QStringLiteral("Undo"));
    EXPECT_EQ(dialog->redoButton()->toolTip(), QStringLiteral("Redo"));
    EXPECT_EQ(dialog->doneButton()->toolTip(), QStringLiteral("Done"));
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isLoaded(); }));
    settle();
    const QRectF frame = dialog->editor()->frameRect();
    // No ratio was set in the options, so this checks the default; one pixel is allowed for
    // rounding.
    EXPECT_NEAR(frame.width(), frame.height(), 1);
    dialog->editor()->rotateLeft();
    EXPECT_TRUE(dialog->undoButton()->isEnabled());
    // Takes the turn back, so the picture handed over at the end comes from the unturned source.
    dialog->editor()->undo();
    EXPECT_EQ(dialog->editor()->state().leftTurns, 0);
    test::saveShot(page.get(), QStringLiteral("crop_image_dialog"));
    // The page's light look: a light ground and bars, dark labels, the
    // accent on done and on the frame.
    const QImage shot = page->grab().toImage();
    const auto at = [&](QWidget *w, QPoint p) { return shot.pixelColor(w->mapTo(page.get(), p)); };
    EXPECT_GT(at(dialog, QPoint(2, 2)).lightness(), 220) << "a light page";
    const auto accentLike = [](const QColor &c) { return c.green() > 180 && c.red() < 90 && c.blue() < 130; };
    EXPECT_TRUE(accentLike(at(dialog->doneButton(), QPoint(4, dialog->doneButton()->height() / 2)))) << "done";
    // The frame is in the editor's coordinates and the grab in the page's, so it is shifted by the
    // editor's origin.
    const QRect frameOnPage = frame.toRect().translated(dialog->editor()->mapTo(page.get(), QPoint(0, 0)));
    EXPECT_TRUE(accentLike(shot.pixelColor(frameOnPage.center().x(), frameOnPage.top()))) << "the frame's edge";
    QPushButton *rotate = dialog->bottomButtons().first();
    // Where the glyphs fall depends on the font, so every pixel of the button is searched and one
    // dark pixel is enough.
    int darkest = 255;
    for (int y = 0; y < rotate->height(); ++y)
        for (int x = 0; x < rotate->width(); ++x)
            darkest = std::min(darkest, at(rotate, QPoint(x, y)).lightness());
    EXPECT_LT(darkest, 90) << "dark labels on the light bar";
    QTest::mouseClick(dialog->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }, 5000));
    ASSERT_TRUE(result->has_value());
    const QImage jpeg = QImage::fromData(**result, "JPEG");
    // A 2400 x 1600 source holds a square of at most 1600, which the renderer's limit brings down
    // to 1500.
    EXPECT_EQ(jpeg.size(), QSize(1500, 1500));
    EXPECT_FALSE(handle.isOpen());
}

TEST_F(CropImageDialogTest, RatioChoicesBackAndFailures)
{
    std::optional<std::optional<QByteArray>> result;
    CropImageDialog::Options options;
    options.file = writePicture(QStringLiteral("banner.jpg"), {600, 800});
    options.aspectRatio = 0.75;
    options.ratioChoices = {{QStringLiteral("竖图"), 0.75}, {QStringLiteral("横图"), 1.67}};
    DialogHandle handle = CropImageDialog::open(page.get(), options, [&](auto r) { result = r; });
    auto *dialog = qobject_cast<CropImageDialog *>(handle.dialog());
    EXPECT_EQ(labels(dialog), (QStringList{"旋转", "翻转", "裁剪", "重置"}));
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isLoaded(); }));
    settle();
    dialog->editor()->rotateLeft();
    dialog->editor()->setRatio(1.67); // starts over, then holds the new ratio
    EXPECT_EQ(dialog->editor()->state().leftTurns, 0);
    const QRectF frame = dialog->editor()->frameRect();
    EXPECT_NEAR(frame.width() / frame.height(), 1.67, 0.01);

    // Empty bytes from the editor are a failure: nothing is handed on.
    dialog->onCompete(QByteArray());
    // That something does not happen cannot be waited for, so time is given for a late callback
    // before checking.
    test::letTimersPass(150);
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(handle.isOpen());

    QTest::mouseClick(dialog->backButton(), Qt::LeftButton);
    ASSERT_TRUE(result.has_value());
    // The callback ran, but with an empty inner optional: leaving by the back button gives no
    // picture.
    EXPECT_FALSE(result->has_value());
    EXPECT_FALSE(handle.isOpen());
    settle();

    // A file that is no picture: said so, and done does nothing.
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    // Clears the answer from the back button, which would otherwise look like a result of the
    // broken file.
    result.reset();
    options.file = broken;
    handle = CropImageDialog::open(page.get(), options, [&](auto r) { result = r; });
    dialog = qobject_cast<CropImageDialog *>(handle.dialog());
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->errorText().isEmpty(); }));
    EXPECT_FALSE(dialog->doneButton()->isEnabled());
    // Called directly, because a click on the disabled button would never reach it; the method
    // itself must refuse.
    dialog->done();
    test::letTimersPass(150);
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(handle.isOpen());
}

} // namespace
} // namespace vantrel
