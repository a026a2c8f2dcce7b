/*
 * Runs photos through PhotoPrepare and checks the size, bytes and metadata that come out. Bytes
 * and a request go into compressBytes, which either keeps the file as it is or scales it, turns it
 * upright and encodes it again. The file's size, the suffix of its name and the pixel limit decide
 * between these. The scaling and turning arithmetic is checked first on its own, since later tests
 * expect the same sizes. The last test covers the asynchronous path, where the context object's
 * lifetime decides whether an answer arrives.
 */
#include "support/photo_fixtures.h"
#include "qt_printers.h"

#include "utils/image/exif_util.h"
#include "utils/image/image_scaler.h"
#include "utils/image/jpeg_codec.h"
#include "utils/image/photo_prepare.h"
#include "utils/image/png_codec.h"
#include "support/wait.h"

#include <QBuffer>
#include <QFile>
#include <QThreadPool>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::ExifEntry;

constexpr qint64 kMiB = 1024 * 1024;

// The name doubles as the path, which is enough for compressBytes because it is handed the bytes
// directly. A test that goes through a real file has to set filePath itself. The suffix of the
// name matters, as it says which kind of encoding applies.
PhotoPrepare::Request request(const QString &name, qint64 fileSize, int quality, qint64 maxPixels)
{
    PhotoPrepare::Request r;
    r.name = name;
    r.filePath = name;
    r.fileSize = fileSize;
    r.quality = quality;
    r.maxPixels = maxPixels;
    return r;
}

// QImage finds the format from the content and does not apply an EXIF orientation here, so tests
// see the pixels as they are stored. Bytes that cannot be decoded give a null image.
QImage decoded(const QByteArray &bytes)
{
    return QImage::fromData(bytes);
}

// Stored 6000 x 4000 with camera EXIF, well over 2 MiB.
const QByteArray &largeCameraJpeg()
{
    // Encoding 24 megapixels is slow, so the picture is made once and shared by the tests that
    // need a large file.
    static const QByteArray jpeg = test::withExif(
        test::encodeJpeg(test::noisyImage(6000, 4000), 92),
        {ExifEntry::ascii(ExifEntry::Image, 0x010f, "Sony"), ExifEntry::ascii(ExifEntry::Photo, 0x9003, "2024:05:01 14:03:22")});
    return jpeg;
}

// The width is scaled by the square root of limit over pixels and cut to a whole number, then the
// height follows from that width and is rounded. The limit is therefore approximate: 1732 x 1155
// is 2000460 pixels, slightly over 2000000.
TEST(ImageScalerTest, PixelLimitGivesTheExactSize)
{
    struct Case
    {
        QSize upright;
        qint64 limit;
        QSize expected;
    };
    // For 10 x 100000 with a limit of 1, the width would be 0.01 and is raised to 1. The height
    // then follows from that width, 100000 × 1 ÷ 10 = 10000, so a very narrow picture can stay far
    // above its limit.
    const Case cases[] = {
        {{6000, 4000}, 2000000, {1732, 1155}}, // 6000 ÷ √12 = 1732.05; 4000 × 1732 ÷ 6000 = 1154.67
        {{4000, 6000}, 2000000, {1154, 1731}},
        {{6000, 4000}, 24000000, {6000, 4000}}, // exactly at the limit: unchanged
        {{6000, 4000}, 23999999, {5999, 3999}},
        {{3000, 2000}, 1000000, {1224, 816}},
        {{100000, 10}, 100, {1000, 1}}, // the short side never drops below one pixel
        {{10, 100000}, 1, {1, 10000}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImageScaler::limitedSize(c.upright, c.limit), c.expected) << c.upright.width() << "x" << c.upright.height();
}

TEST(ImageScalerTest, EveryOrientationTurnsTheFrameUpright)
{
    // A 3 x 2 frame with distinct pixels; the expected upright layout per
    // EXIF orientation, as (x, y) of the stored pixel for each upright pixel.
    DecodedImage stored;
    stored.width = 3;
    stored.height = 2;
    stored.channels = 1;
    stored.pixels = QByteArray("\x00\x01\x02\x10\x11\x12", 6); // value = 16·y + x
    struct Case
    {
        int orientation;
        QSize size;
        QByteArray expected;
    };
    // Orientations 5 to 8 swap the sides. With 6, a quarter turn clockwise, the stored left column
    // read from bottom to top becomes the top row, which is why the expected bytes begin with
    // 0x10, 0x00.
    const Case cases[] = {
        {1, {3, 2}, QByteArray("\x00\x01\x02\x10\x11\x12", 6)},
        {2, {3, 2}, QByteArray("\x02\x01\x00\x12\x11\x10", 6)},
        {3, {3, 2}, QByteArray("\x12\x11\x10\x02\x01\x00", 6)},
        {4, {3, 2}, QByteArray("\x10\x11\x12\x00\x01\x02", 6)},
        {5, {2, 3}, QByteArray("\x00\x10\x01\x11\x02\x12", 6)},
        {6, {2, 3}, QByteArray("\x10\x00\x11\x01\x12\x02", 6)},
        {7, {2, 3}, QByteArray("\x12\x02\x11\x01\x10\x00", 6)},
        {8, {2, 3}, QByteArray("\x02\x12\x01\x11\x00\x10", 6)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orientation);
        EXPECT_EQ(ImageScaler::orientedSize(QSize(3, 2), c.orientation), c.size);
        // The target is the upright size itself, so nothing needs resampling and the bytes can be
        // compared exactly. Another size would mix neighbouring pixels.
        const DecodedImage upright = ImageScaler::orientAndResize(stored, c.orientation, c.size.width(), c.size.height());
        EXPECT_EQ(upright.pixels, c.expected);
    }
}

TEST(PhotoPrepareTest, LargeJpegIsScaledToThePixelLimitAndEncodedWithoutSubsampling)
{
    const QByteArray &bytes = largeCameraJpeg();
    // Guards the fixture: a file of 2 MiB or less would keep its bytes, and the checks below would
    // then not concern encoding at all.
    ASSERT_GT(bytes.size(), 6 * kMiB);
    const std::optional<ImageFile> file = PhotoPrepare::compressBytes(bytes, request("IMG_1.JPG", bytes.size(), 85, 2000000));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->width, 1732);
    EXPECT_EQ(file->height, 1155);
    EXPECT_EQ(file->length, file->bytes.size());
    EXPECT_LE(file->length, bytes.size());
    const test::JpegFrame frame = test::readFrame(file->bytes);
    EXPECT_EQ(frame.width, 1732);
    EXPECT_EQ(frame.height, 1155);
    // Each value holds a component's horizontal and vertical sampling factors, one in each half of
    // the byte. With 1 and 1 for all three, colour is stored at full resolution.
    EXPECT_EQ(frame.sampling, (std::vector<int>{0x11, 0x11, 0x11}));
    // The metadata map comes from the original, the EXIF travels with the bytes.
    EXPECT_EQ(file->exif.value("Make"), QString("Sony"));
    EXPECT_EQ(ExifUtil::getExifMap(file->bytes).value("DateTimeOriginal"), QString("2024:05:01 14:03:22"));
}

TEST(PhotoPrepareTest, OrientationIsAppliedAndDroppedFromTheCarriedExif)
{
    // Stored 3000 x 2000 with orientation 6 (turned a quarter clockwise):
    // upright it is 2000 x 3000 and the red top-left quarter of the stored
    // frame ends up top-right.
    const QByteArray bytes = test::withExif(test::encodeJpeg(test::noisyImage(3000, 2000, 7), 97),
                                            {ExifEntry::shorts(ExifEntry::Image, 0x0112, {6}),
                                             ExifEntry::ascii(ExifEntry::Image, 0x0110, "X-T5")});
    ASSERT_GT(bytes.size(), 2 * kMiB);
    const std::optional<ImageFile> file = PhotoPrepare::compressBytes(bytes, request("a.jpg", bytes.size(), 90, 1000000));
    ASSERT_TRUE(file);
    // Upright the picture has 6 megapixels against a limit of 1, so 2000 ÷ √6 = 816.5 is cut to
    // 816 and 3000 × 816 ÷ 2000 gives 1224.
    EXPECT_EQ(QSize(file->width, file->height), QSize(816, 1224));
    const QImage image = decoded(file->bytes);
    ASSERT_EQ(image.size(), QSize(816, 1224));
    // The rectangle lies well inside the top-right quarter, which starts at x = 408 and ends at y
    // = 612. Scaling and JPEG compression blend colours along the quarter's edges, and the
    // distance keeps that out of the mean.
    const QRgb topRight = test::meanColor(image, QRect(450, 50, 300, 500));
    EXPECT_GT(qRed(topRight), 200);
    EXPECT_LT(qGreen(topRight), 40);
    const QRgb bottomRight = test::meanColor(image, QRect(450, 700, 300, 500));
    EXPECT_GT(qGreen(bottomRight), 200);
    const PhotoMetadata carried = ExifUtil::readMetadata(file->bytes);
    // The pixels are already turned, so a tag of 6 carried along would make a viewer turn them a
    // second time.
    EXPECT_EQ(carried.orientation, 1);
    EXPECT_EQ(carried.map.value("Model"), QString("X-T5"));
}

TEST(PhotoPrepareTest, FilesOfTwoMebibytesOrLessKeepTheirBytes)
{
    // 24 megapixels under 2 MiB: kept as it is, measured upright.
    const QImage flat = [] {
        QImage image(6000, 4000, QImage::Format_RGB888);
        image.fill(QColor(90, 120, 150));
        return image;
    }();
    const QByteArray small = test::withExif(test::encodeJpeg(flat, 80), {ExifEntry::shorts(ExifEntry::Image, 0x0112, {8})});
    // One flat colour compresses so well that 24 megapixels stay below the threshold. The padded
    // cases need that room to reach their exact sizes.
    ASSERT_LT(small.size(), 2 * kMiB);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool kept;
    };
    // The threshold is inclusive: 2097152 bytes are kept and 2097153 are encoded again, although
    // the picture inside is the same and exceeds the pixel limit in both.
    const Case cases[] = {
        {"1.9 MiB at 24 MP", test::paddedTo(small, qsizetype(1.9 * kMiB)), true},
        {"exactly 2 MiB", test::paddedTo(small, 2 * kMiB), true},
        {"one byte more", test::paddedTo(small, 2 * kMiB + 1), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ImageFile> file =
            PhotoPrepare::compressBytes(c.bytes, request("p.jpg", c.bytes.size(), 90, 2000000));
        ASSERT_TRUE(file);
        if (c.kept) {
            EXPECT_EQ(file->bytes, c.bytes);
            EXPECT_EQ(file->length, c.bytes.size());
            // The kept bytes still hold a 6000 x 4000 frame with orientation 8. The reported size
            // is the upright one, so its sides are swapped.
            EXPECT_EQ(QSize(file->width, file->height), QSize(4000, 6000));
        } else {
            EXPECT_LT(file->length, c.bytes.size());
            EXPECT_EQ(QSize(file->width, file->height), QSize(1154, 1731));
        }
    }
}

TEST(PhotoPrepareTest, QualityDescentEndsAtOneAndAnswersTheSmallest)
{
    DecodedImage image;
    image.width = 400;
    image.height = 300;
    image.channels = 3;
    const QImage noise = test::noisyImage(400, 300, 3);
    // QImage pads each row to a multiple of four bytes. At 400 pixels a row is 1200 bytes and
    // needs no padding, so one copy gives the tightly packed rows; a width such as 401 would need
    // copying row by row.
    image.pixels = QByteArray(reinterpret_cast<const char *>(noise.constBits()), 400 * 300 * 3);
    // Nothing can be 100 bytes: every quality is tried down to 1, then the smallest answered.
    const PhotoPrepare::Encoded tooSmall = PhotoPrepare::reEncode(image, {}, 100, "jpg", 85);
    EXPECT_FALSE(tooSmall.fits);
    EXPECT_EQ(tooSmall.bytes.size(), JpegCodec::encode(image, 1)->size());
    // Low starting values, from which a fixed step down could jump past 1. Even then a result has
    // to come back, marked as not fitting.
    for (int quality : {1, 3, 11}) {
        const PhotoPrepare::Encoded e = PhotoPrepare::reEncode(image, {}, 100, "jpg", quality);
        EXPECT_FALSE(e.fits);
        EXPECT_FALSE(e.bytes.isEmpty());
    }
    // The first quality whose result fits is the answer.
    const qsizetype at70 = JpegCodec::encode(image, 70)->size();
    // The limit is exactly the size at quality 70, so a result equal to the limit counts as
    // fitting. The descent from 80 also has to land on 70 itself, since skipping it would give a
    // different size.
    const PhotoPrepare::Encoded fitting = PhotoPrepare::reEncode(image, {}, at70, "jpg", 80);
    EXPECT_TRUE(fitting.fits);
    EXPECT_EQ(fitting.bytes.size(), at70);
}

TEST(PhotoPrepareTest, PngIsEncodedOnceAtTheStrongestLevelAndNeverGrows)
{
    // An uncompressed PNG of smooth content shrinks; pure noise stored at the
    // strongest level cannot, so the file's own bytes stay.
    QImage smooth(1400, 1000, QImage::Format_RGB888);
    for (int y = 0; y < smooth.height(); ++y)
        for (int x = 0; x < smooth.width(); ++x)
            smooth.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    const QByteArray loose = test::encodePng(smooth, 100);
    const QByteArray noise = [] {
        const QImage image = test::noisyImage(1000, 1000, 5);
        // A row of 1000 pixels is 3000 bytes, a multiple of four, so the image memory has no row
        // padding and can be copied whole.
        DecodedImage pixels{1000, 1000, 3, QByteArray(reinterpret_cast<const char *>(image.constBits()), 3000000)};
        return *PngCodec::encode(pixels, 9);
    }();
    ASSERT_GT(loose.size(), 2 * kMiB);
    ASSERT_GT(noise.size(), 2 * kMiB);

    // At 1.4 megapixels the picture is under the limit, so only the compression changes. The
    // upper-case suffix has to be recognised as well.
    const std::optional<ImageFile> shrunk = PhotoPrepare::compressBytes(loose, request("photo.PNG", loose.size(), 80, 2000000));
    ASSERT_TRUE(shrunk);
    EXPECT_LT(shrunk->length, loose.size());
    EXPECT_TRUE(shrunk->bytes.startsWith("\x89PNG"));
    EXPECT_EQ(decoded(shrunk->bytes).convertToFormat(QImage::Format_RGB888), smooth); // lossless, unscaled

    const std::optional<ImageFile> scaled = PhotoPrepare::compressBytes(loose, request("photo.png", loose.size(), 80, 700000));
    ASSERT_TRUE(scaled);
    // Half the pixels means dividing by √2: 1400 ÷ √2 = 989.9 is cut to 989, and 1000 × 989 ÷ 1400
    // = 706.4 is rounded to 706.
    EXPECT_EQ(QSize(scaled->width, scaled->height), QSize(989, 706));
    EXPECT_EQ(decoded(scaled->bytes).size(), QSize(989, 706));

    const std::optional<ImageFile> kept = PhotoPrepare::compressBytes(noise, request("n.png", noise.size(), 80, 2000000));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bytes, noise);
    EXPECT_EQ(QSize(kept->width, kept->height), QSize(1000, 1000));
}

TEST(PhotoPrepareTest, OnlyPhotosThatDecodeGoUpAndTheOthersSayWhy)
{
    const QByteArray jpeg = largeCameraJpeg();
    const QByteArray png = test::encodePng(test::noisyImage(300, 200), 50);
    const QByteArray small = test::encodeJpeg(test::noisyImage(300, 200), 80);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString fileName;
        std::optional<QSize> size; // nothing: no result at all
        FileFailure why;
    };
    const Case cases[] = {
        // A photo that decodes but is not re-encoded by its name's kind
        // goes up unchanged, measured by its header.
        {"JPEG named .png", jpeg, "wrong.png", QSize(6000, 4000), FileFailure::none},
        {"PNG named .heic", png, "photo.heic", QSize(300, 200), FileFailure::none},
        // A name that says JPG must hold a JPEG.
        {"PNG named .JPG", png, "photo.JPG", std::nullopt, FileFailure::formatMismatch},
        // Cut files are never sent, re-encoded or not.
        {"truncated large JPEG", jpeg.left(jpeg.size() / 2), "cut.jpg", std::nullopt, FileFailure::damagedPicture},
        {"truncated small JPEG", small.left(small.size() / 2), "cut.jpg", std::nullopt, FileFailure::damagedPicture},
        {"truncated PNG", png.left(png.size() / 2), "cut.png", std::nullopt, FileFailure::damagedPicture},
        {"garbage", QByteArray(3 * kMiB, 'x'), "photo.heic", std::nullopt, FileFailure::notAPicture},
        {"empty", QByteArray(), "photo.jpg", std::nullopt, FileFailure::damagedPicture},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a reason that no case expects, so a call that leaves it untouched fails the
        // comparison, on success as well as on failure.
        FileFailure why = FileFailure::writeFailed;
        // The empty case claims 3 MiB for its zero bytes, so the stated size and the content
        // disagree on purpose.
        const std::optional<ImageFile> file = PhotoPrepare::compressBytes(
            c.bytes, request(c.fileName, c.bytes.size() ? c.bytes.size() : 3 * kMiB, 80, 2000000), &why);
        EXPECT_EQ(why, c.why);
        ASSERT_EQ(file.has_value(), c.size.has_value());
        if (!file)
            continue;
        // Each case that yields a file here expects the original bytes, even the 24 megapixel JPEG
        // that is far above the pixel limit.
        EXPECT_EQ(file->bytes, c.bytes);
        EXPECT_EQ(QSize(file->width, file->height), *c.size);
    }
}

TEST(PhotoPrepareTest, SizeOfAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray turned =
        test::withExif(test::encodeJpeg(test::noisyImage(600, 400), 80), {ExifEntry::shorts(ExifEntry::Image, 0x0112, {6})});
    const QByteArray bmp = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        test::noisyImage(30, 20).save(&buffer, "BMP");
        return bytes;
    }();
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::optional<QSize> size;
    };
    const Case cases[] = {
        {"turned a quarter", turned, QSize(400, 600)},
        {"PNG", test::encodePng(test::noisyImage(50, 70), 50), QSize(50, 70)},
        {"BMP through Qt's readers", bmp, QSize(30, 20)},
        {"garbage", QByteArray("no image here"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case names have no suffix, so the format can only be found from the content.
        const QString path = dir.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(PhotoPrepare::getSize(path), c.size);
    }
    // A missing file gives the same empty answer as a file that holds no picture.
    EXPECT_EQ(PhotoPrepare::getSize(dir.filePath("missing.jpg")), std::nullopt);
}

TEST(PhotoPrepareTest, WorkerAnswersOnTheMainThreadAndNeverAfterItsContextIsGone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.jpg");
    {
        // The inner block destroys the QFile, which closes it and writes out its buffer before the
        // worker opens the path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(largeCameraJpeg());
    }
    PhotoPrepare::Request item = request("big.jpg", largeCameraJpeg().size(), 90, 2000000);
    item.filePath = path;

    QObject context;
    std::optional<ImageFile> answer;
    bool called = false;
    QThread *thread = nullptr;
    PhotoPrepare::compressImageAsync(item, &context, [&](PhotoPrepare::Outcome outcome) {
        called = true;
        thread = QThread::currentThread();
        answer = std::move(outcome.file);
    });
    EXPECT_FALSE(called); // never answers before the caller returns
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return called; }, 60000));
    // The callback noted the thread it ran on, which has to be the application's main thread and
    // not the worker's.
    EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->width, 1732);

    bool lateCall = false;
    auto *gone = new QObject;
    PhotoPrepare::compressImageAsync(item, gone, [&](PhotoPrepare::Outcome) { lateCall = true; });
    // The context goes away right after the start, while the work may be waiting, running or
    // already done. In each case the callback has to stay silent.
    delete gone;
    // First the pool finishes its work, then processEvents delivers whatever was posted to the
    // main thread. Without both steps a late call could simply not have happened yet, and the
    // check would pass for the wrong reason.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(lateCall);
}

} // namespace
} // namespace vantrel
