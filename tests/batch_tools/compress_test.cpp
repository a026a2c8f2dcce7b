// The compress tool: the codecs' sampling and filter, what compressImage
// writes for each kind of photo, the run with its pool and its failures, and
// the dialog.
#include "batch_fixture.h"

#include "controller/tools/compress_tool_controller.h"
#include "page/tools/compress_tool_dialog.h"
#include "platform/overlay_host.h"
#include "utils/file/safe_file_writer.h"
#include "utils/image/exif_util.h"
#include "utils/image/jpeg_codec.h"
#include "utils/image/png_codec.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>

namespace vantrel {
namespace {

using test::ExifEntry;

// Turns a QImage into the codecs' input of interleaved 8-bit samples. One channel gives grey, four
// give RGBA and other counts give RGB.
DecodedImage compressPixels(const QImage &source, int channels)
{
    const QImage image = source.convertToFormat(channels == 1   ? QImage::Format_Grayscale8
                                                : channels == 4 ? QImage::Format_RGBA8888
                                                                : QImage::Format_RGB888);
    DecodedImage out;
    out.width = image.width();
    out.height = image.height();
    out.channels = channels;
    // QImage pads its lines to a multiple of four bytes, so the rows are copied one at a time
    // without the padding: an RGB row of 5 pixels has 15 bytes but takes up 16.
    for (int y = 0; y < image.height(); ++y)
        out.pixels.append(reinterpret_cast<const char *>(image.constScanLine(y)), out.stride());
    return out;
}

// Encodes the same noise with different chroma settings and reads the sampling factors back from
// the frame header, so the check does not depend on how the picture looks.
TEST(CompressCodecTest, JpegChromaSamplingIsWrittenInTheFrame)
{
    struct Case
    {
        const char *name;
        int channels;
        JpegCodec::Chroma chroma;
        std::vector<int> sampling; // (h << 4) | v per component, from the SOF segment
    };
    // 0x22 is (2 << 4) | 2: luma has two samples each way for one of chroma, which is 4:2:0. Equal
    // factors mean full chroma. Grey has one component and so a single entry, whatever chroma is
    // asked for.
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

// Checks the level and the row filters in the written stream itself, then decodes it to show that
// no sample was changed.
TEST(CompressCodecTest, PngPaethFilterAndLevelAreWrittenAndLossless)
{
    struct Case
    {
        int level;
        int flevel; // zlib header: 0 fastest, 1 fast, 2 default (6), 3 best (7 to 9)
        int channels;
    };
    // Level 6 has a class of its own, 7 and 9 share the best one and 1 falls into the fastest. The
    // channel counts vary along with the level, so grey, RGB and RGBA are all covered.
    const Case cases[] = {{6, 2, 3}, {7, 3, 4}, {9, 3, 3}, {1, 0, 1}};
    const QImage photo = test::noisyImage(40, 30);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        const DecodedImage pixels = compressPixels(photo, c.channels);
        const std::optional<QByteArray> png = PngCodec::encode(pixels, c.level, PngCodec::Filter::Paeth);
        ASSERT_TRUE(png);
        const test::PngStream stream = test::readPngStream(*png);
        EXPECT_EQ(stream.level, c.flevel);
        // Each of the 30 rows starts with a filter byte. The count is asserted first because
        // all_of is also true for an empty list.
        ASSERT_EQ(stream.rowFilters.size(), 30u);
        // Filter type 4 is Paeth in the PNG format.
        EXPECT_TRUE(std::all_of(stream.rowFilters.begin(), stream.rowFilters.end(), [](int f) { return f == 4; }));
        const std::optional<DecodedImage> back = PngCodec::decode(*png);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->channels, c.channels);
        // PNG is lossless, so the bytes are compared exactly, with no tolerance.
        EXPECT_EQ(back->pixels, pixels.pixels);
    }
}

// Builds an item by hand, so compressImage can be called without a controller or a pool. Fields
// not set here keep their defaults.
CompressItem compressItem(const QString &path, int quality, qint64 maxPixels)
{
    CompressItem item;
    item.path = path;
    item.name = QFileInfo(path).fileName();
    item.quality = quality;
    item.maxPixels = maxPixels;
    return item;
}

// Fingerprints a file to prove that it was left alone. One that cannot be opened reads as empty,
// so a deleted photo changes the digest as well.
QByteArray compressDigest(const QString &path)
{
    return QCryptographicHash::hash(test::BatchToolFixture::readAll(path), QCryptographicHash::Sha256);
}

// 0x010f is the camera make in EXIF; the tests use it to see whether metadata is carried over.
const ExifEntry compressMake = ExifEntry::ascii(ExifEntry::Image, 0x010f, "Sony");
// 0x0112 is the EXIF orientation, and 6 means that the stored pixels need a quarter turn to stand
// upright. A photo stored as 200 × 150 is therefore seen as 150 × 200.
const ExifEntry compressTurned = ExifEntry::shorts(ExifEntry::Image, 0x0112, {6});

class CompressToolTest : public test::BatchToolFixture
{
protected:
    // Workers write into the temporary folder and can outlast their controller, so the pool is
    // drained before the fixture is taken apart.
    void TearDown() override
    {
        CompressToolController::pool()->waitForDone();
        BatchToolFixture::TearDown();
    }

    // The photo written as a PNG of one-bit noise: its palette form is far
    // smaller than any RGB encoding of it.
    QString writeMonoPng(const QString &relative, int width, int height)
    {
        QImage mono(width, height, QImage::Format_Mono);
        // The pattern is computed, not random, so each run gets the same file. The first row
        // starts 1, 0, 0, 1, 0, from the remainders 0, 2, 4, 1, 3.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                mono.setPixel(x, y, uint((x * 7 + y * 13 + x * y) % 5 < 2));
        return writeFile(relative, test::encodePng(mono, 0));
    }

    // Searches the page by type, so only one compress dialog should be open when this is called.
    CompressToolDialog *openDialog()
    {
        CompressToolDialog::open(page.get());
        CompressToolDialog *dialog = page->findChild<CompressToolDialog *>();
        EXPECT_TRUE(dialog);
        return dialog;
    }
};

// Calls compressImage directly for one photo per rule and reads the outcome from the encoded
// bytes: format, sampling or zlib level, orientation, camera make and size.
TEST_F(CompressToolTest, CompressImageFollowsTheNameTheLimitAndTheSourceSize)
{
    struct Case
    {
        const char *name;
        QString path;
        int quality;
        qint64 maxPixels;
        // Width and height as a viewer would see them, after the orientation is applied.
        QSize size;                 // of the result, as decoded upright
        bool png;
        int flevel;                 // PNG: the zlib level class
        std::vector<int> sampling;  // JPEG: from the SOF segment
        int orientation;            // JPEG: what its EXIF says
        bool make;                  // JPEG: the camera make carried
    };
    // The sources are written while this table is built, so all exist before the first case runs.
    // A resized photo is stored upright and has orientation 1; one that keeps its size also keeps
    // its orientation, here 6. The limited size of 273 × 182 is 49,686 pixels, just under 50,000.
    // Where a first encoding comes out larger than the source, the 4:2:0 sampling or the lower
    // zlib level shows that the second one was used.
    const Case cases[] = {
        // 600 × 400 over 50,000 pixels: 600 ÷ √4.8 = 273.86, 273 × 400 ÷ 600 = 182.
        {"resized JPEG, EXIF without orientation", writeJpeg("in/big.jpg", 600, 400, 98, {compressMake}), 75, 50000,
         {273, 182}, false, 0, {0x11, 0x11, 0x11}, 1, true},
        {"kept size, EXIF whole", writeJpeg("in/small.jpg", 200, 150, 98, {compressMake, compressTurned}), 75,
         1000000, {150, 200}, false, 0, {0x11, 0x11, 0x11}, 6, true},
        // Stored 600 × 400 turned a quarter: the limit holds for the upright 400 × 600.
        {"turned photo limited upright", writeJpeg("in/turned.jpg", 600, 400, 98, {compressMake, compressTurned}), 75,
         50000, {182, 273}, false, 0, {0x11, 0x11, 0x11}, 1, true},
        {"upper-case JPG is JPEG", writeJpeg("in/upper.JPG", 120, 80, 98), 60, 1000000, {120, 80}, false, 0,
         {0x11, 0x11, 0x11}, 1, false},
        // A low-quality source is smaller than its re-encoding at 75: 60 at 4:2:0.
        {"larger result encoded again", writeJpeg("in/poor.jpg", 160, 120, 20), 75, 1000000, {160, 120}, false, 0,
         {0x22, 0x11, 0x11}, 1, false},
        {"PNG at high is level 9", writeFile("in/photo.PNG", test::encodePng(test::noisyImage(90, 60), 100)), 90,
         1000000, {90, 60}, true, 3, {}, 0, false},
        {"PNG larger at 9 is written at 6", writeMonoPng("in/mono.png", 160, 120), 90, 1000000, {160, 120}, true, 2, {},
         0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> out = compressImage(compressItem(c.path, c.quality, c.maxPixels));
        ASSERT_TRUE(out);
        // The sampling, orientation and make columns mean nothing for PNG, so these cases end
        // before the JPEG checks.
        if (c.png) {
            const test::PngStream stream = test::readPngStream(*out);
            EXPECT_EQ(QSize(stream.width, stream.height), c.size);
            EXPECT_EQ(stream.level, c.flevel);
            EXPECT_TRUE(std::all_of(stream.rowFilters.begin(), stream.rowFilters.end(), [](int f) { return f == 4; }));
            continue;
        }
        const test::JpegFrame frame = test::readFrame(*out);
        EXPECT_EQ(frame.sampling, c.sampling);
        const PhotoMetadata meta = ExifUtil::readMetadata(*out);
        EXPECT_EQ(meta.orientation, c.orientation);
        // A make that is missing from the map gives an empty value, so one comparison covers both
        // carried and absent.
        EXPECT_EQ(meta.map.value(QStringLiteral("Make")).has_value(), c.make);
        const QSize stored(frame.width, frame.height);
        // The frame holds the stored size. With orientation 6 the sides are swapped before
        // comparing: 200 × 150 becomes 150 × 200.
        EXPECT_EQ(meta.orientation == 6 ? stored.transposed() : stored, c.size);
    }
}

// A photo that cannot be decoded in full must give no bytes at all, so the caller has nothing to
// write.
TEST_F(CompressToolTest, UnreadablePhotosGiveNothing)
{
    const QByteArray jpeg = test::encodeJpeg(test::noisyImage(120, 80), 90);
    // A folder with a picture's name exists as a path but cannot be read as a file.
    QDir().mkpath(path("in/folder.jpg"));
    // Covers a JPEG cut in half, an empty file, a folder, a path with nothing behind it and text
    // under a PNG name.
    for (const QString &bad : {writeFile("in/truncated.jpg", jpeg.left(jpeg.size() / 2)), writeFile("in/empty.jpg", {}),
                               path("in/folder.jpg"), path("in/missing.jpg"),
                               writeFile("in/text.png", "not a picture")}) {
        SCOPED_TRACE(bad.toStdString());
        // The limit of 5,000,000 pixels is far above 120 × 80, so resizing plays no part here.
        EXPECT_FALSE(compressImage(compressItem(bad, 75, 5000000)));
    }
}

// Takes ten photos through a whole run, with a name used twice, an unreadable photo and an earlier
// result in the way. It checks the number at work, the starting order, the counts and titles, and
// that neither the sources nor the earlier result change.
TEST_F(CompressToolTest, RunKeepsThePoolBoundAndNeverReplacesAFile)
{
    CompressToolDialog *dialog = openDialog();
    CompressToolController *c = dialog->controller();
    QStringList files;
    for (int i = 0; i < 8; ++i)
        files << writeJpeg(QStringLiteral("shoot/p%1.jpg").arg(i), 160, 120);
    // The same name from another folder, and a photo that cannot be read.
    files << writeJpeg("other/p0.jpg", 100, 80) << writeFile("shoot/zz_broken.jpg", "xx");
    // Occupies the name that p1.jpg would get in the output folder, so the new result has to move
    // to another one.
    const QString taken = writeFile(QStringLiteral("out/压缩图/p1.jpg"), "an earlier result");
    const QByteArray takenDigest = compressDigest(taken);
    // The digests are joined in the order of the list, so a change to any source shows in one
    // comparison.
    QByteArray sourceDigests;
    for (const QString &f : files)
        sourceDigests += compressDigest(f);
    c->push(files);
    c->setParallelCount(3);
    c->setDesPath(path("out"));
    // Settings of the moment of the start apply to every photo.
    c->setQuality(90);

    int most = 0;
    QStringList started;
    // Connected before the start because the first photos already begin inside pressStart.
    QObject::connect(c, &CompressToolController::itemChanged, dialog, [&](int index) {
        // The number at work is sampled at each item change, and the highest value is compared
        // with the bound later.
        most = std::max(most, c->compressingCount());
        if (c->items()[index].status == CompressItem::compressing)
            started << c->items()[index].name;
    });
    dialog->pressStart();
    EXPECT_EQ(c->state(), CompressToolController::running);
    // The event loop has not run since the start, so no worker result has been counted yet.
    EXPECT_EQ(dialog->titleLabel()->text(), "正在压缩...(0/10)");
    shot("compress_running");
    ASSERT_TRUE(waitFor([c] { return c->state() == CompressToolController::finished; }));
    shot("compress_done");

    // The bound is an upper limit; fast workers may keep the observed number below 3.
    EXPECT_LE(most, 3);
    // In the order of the names: both p0.jpg first.
    EXPECT_EQ(started.mid(0, 3), QStringList({"p0.jpg", "p0.jpg", "p1.jpg"}));
    // Quality is copied into the items, so this looks at what each photo was really compressed
    // with.
    EXPECT_TRUE(std::all_of(c->items().begin(), c->items().end(), [](const CompressItem &item) { return item.quality == 90; }));
    // zz_broken.jpg sorts after the other names, so the last item is the unreadable one.
    EXPECT_EQ(c->items().last().status, CompressItem::failed);
    // The photo that could not be read is no completed one.
    EXPECT_EQ(c->getCompletedCount(), 9);
    // Finished covers failures too: 9 written and 1 failed make 10.
    EXPECT_EQ(c->finishedCount(), 10);
    EXPECT_EQ(dialog->titleLabel()->text(), "压缩结束：成功9张，失败1张");
    EXPECT_TRUE(dialog->viewButton()->isVisible());
    EXPECT_FALSE(dialog->startButton()->isVisible());
    // Nine new files and the earlier p1.jpg. The second p0.jpg and the new p1.jpg get "(1)"
    // because their names were taken.
    const QStringList written = filesUnder(path("out/压缩图"));
    EXPECT_EQ(written, QStringList({"p0(1).jpg", "p0.jpg", "p1(1).jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg",
                                    "p5.jpg", "p6.jpg", "p7.jpg"}));
    // The earlier result must still hold its own bytes and not those of a new photo.
    EXPECT_EQ(compressDigest(taken), takenDigest);
    QByteArray after;
    for (const QString &f : files)
        after += compressDigest(f);
    EXPECT_EQ(after, sourceDigests);
}

// Starts first without photos and then without a folder. Each refusal shows its own message and
// leaves the controller idle and the title unchanged.
TEST_F(CompressToolTest, StartNeedsPhotosAndAFolder)
{
    CompressToolDialog *dialog = openDialog();
    shot("compress_empty");
    dialog->pressStart();
    EXPECT_TRUE(infoBars().contains("没有需要压缩的图片"));
    // With a photo in the list the first check passes, so the second message can only come from
    // the missing folder.
    dialog->controller()->push({writeJpeg("a.jpg", 80, 60)});
    dialog->pressStart();
    EXPECT_TRUE(infoBars().contains("未选择压缩图片保存的位置"));
    EXPECT_EQ(dialog->controller()->state(), CompressToolController::idle);
    EXPECT_EQ(dialog->titleLabel()->text(), "批量压缩");
}

// Drops a folder, then a single file onto a filled list, then files onto an emptied one, and
// counts the items after each.
TEST_F(CompressToolTest, DropsTakeDirectPhotosOnlyWhileEmpty)
{
    CompressToolDialog *dialog = openDialog();
    const QString a = writeJpeg("drop/a.jpg", 80, 60);
    writeJpeg("drop/.b.jpg", 80, 60);
    writeFile("drop/c.txt", "text");
    writeFile("drop/sub/d.png", test::encodePng(test::noisyImage(20, 20), 50));
    dialog->takeDroppedPaths({path("drop")});
    // Of the dropped folder only a.jpg is taken: .b.jpg is hidden, c.txt is no picture and d.png
    // lies one folder deeper.
    ASSERT_EQ(dialog->controller()->items().size(), 1);
    EXPECT_EQ(dialog->controller()->items()[0].path, a);
    dialog->takeDroppedPaths({path("drop/sub/d.png")});
    // The list already holds a photo, so this drop is ignored and the count stays at 1.
    EXPECT_EQ(dialog->controller()->items().size(), 1);
    // Deleting the last photo empties the list, after which drops are accepted again.
    dialog->controller()->deleteItem(0);
    EXPECT_TRUE(dialog->tiles().isEmpty());
    dialog->takeDroppedPaths({path("drop/sub/d.png"), path("drop/c.txt")});
    // d.png is taken when dropped by itself; the text file beside it is left out.
    EXPECT_EQ(dialog->controller()->items().size(), 1);
    shot("compress_idle");
}

// Lets results land in the folder that holds their sources, once with room on the disk and once
// without. In both cases the sources must keep their bytes.
TEST_F(CompressToolTest, OutputInsideTheSourceAndAFullDiskReplaceNothing)
{
    struct Case
    {
        const char *name;
        qint64 failAfter;
        QStringList written;
    };
    const Case cases[] = {
        {"output folder is the source folder", -1, {"a(1).jpg", "a.jpg", "b(1).jpg", "b.jpg"}},
        {"disk full", 100, {"a.jpg", "b.jpg"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Results of the previous case would otherwise be counted in this one.
        QDir(path("src")).removeRecursively();
        // Results go into the subfolder 压缩图 of the chosen folder. Placing the sources there makes
        // each result meet the name of its own source.
        const QString a = writeJpeg(QStringLiteral("src/压缩图/a.jpg"), 120, 90);
        const QString b = writeJpeg(QStringLiteral("src/压缩图/b.jpg"), 120, 90);
        const QByteArray before = compressDigest(a) + compressDigest(b);
        // 100 bytes is less than an encoded photo needs, so each write breaks off partway; -1 sets
        // no limit.
        SafeFileWriter::setFailAfterBytes(c.failAfter);
        // Runs without a dialog, so the outcome is the controller's alone.
        CompressToolController controller;
        controller.push({a, b});
        controller.setDesPath(path("src"));
        // An empty answer means that the run has begun.
        EXPECT_TRUE(controller.start().isEmpty());
        ASSERT_TRUE(waitFor([&] { return controller.state() == CompressToolController::finished; }));
        // On a full disk only the two sources may remain. Hidden files are listed as well, so an
        // unfinished output would be noticed.
        EXPECT_EQ(filesUnder(path("src/压缩图")), c.written);
        EXPECT_EQ(compressDigest(a) + compressDigest(b), before);
        const int failed = int(std::count_if(controller.items().begin(), controller.items().end(),
                                             [](const CompressItem &item) { return item.status == CompressItem::failed; }));
        // With the limit set both photos fail; without it neither does.
        EXPECT_EQ(failed, c.failAfter >= 0 ? 2 : 0);
    }
}

// Closes the dialog while two of six photos are being compressed. Those two must still be written
// and the other four must not start.
TEST_F(CompressToolTest, ClosingMidwayFinishesThePhotosInHandOnly)
{
    CompressToolDialog *dialog = openDialog();
    CompressToolController *c = dialog->controller();
    QStringList files;
    for (int i = 0; i < 6; ++i)
        files << writeJpeg(QStringLiteral("run/%1.jpg").arg(i), 400, 300);
    c->push(files);
    c->setParallelCount(2);
    c->setDesPath(path("run"));
    dialog->pressStart();
    // Both slots are filled within pressStart, before any event is processed, so 0.jpg and 1.jpg
    // are the photos in hand.
    ASSERT_EQ(c->compressingCount(), 2);
    // Esc closes without a question; the controller goes as the frame closes,
    // before a queued result can start a third photo.
    const QPointer<CompressToolController> held(c);
    QTest::keyClick(dialog, Qt::Key_Escape);
    // A QPointer turns null when its object is destroyed, so this shows that the controller was
    // gone by the time the key press returned.
    EXPECT_FALSE(held);
    ASSERT_TRUE(waitFor([this] { return !page->findChild<CompressToolDialog *>(); }));
    // The workers carry on without their controller, so the folder is complete only once the pool
    // is idle.
    CompressToolController::pool()->waitForDone();
    QCoreApplication::processEvents(); // the workers' last results
    const QStringList written = filesUnder(path("run/压缩图"));
    EXPECT_EQ(written, QStringList({"0.jpg", "1.jpg"}));
}

// An empty dialog closes at once. With a photo in the list the button brings up a question first
// and the dialog stays.
TEST_F(CompressToolTest, CloseButtonAsksWhileThereIsWork)
{
    CompressToolDialog *dialog = openDialog();
    dialog->pressClose();
    ASSERT_TRUE(waitFor([this] { return !page->findChild<CompressToolDialog *>(); }));
    dialog = openDialog();
    dialog->controller()->push({writeJpeg("q.jpg", 80, 60)});
    dialog->pressClose();
    // Handles pending events, so a dialog that was wrongly closing would have had the chance to go
    // before it is looked up.
    QCoreApplication::processEvents();
    shot("compress_close_question");
    EXPECT_TRUE(page->findChild<CompressToolDialog *>());
    // Two overlays are open: the dialog and the question above it.
    EXPECT_EQ(host->count(), 2);
}

} // namespace
} // namespace vantrel
