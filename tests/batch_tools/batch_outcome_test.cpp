// How the compress and watermark tools end a batch: every photo written is
// counted, every one that failed is listed with why, and a run that wrote
// nothing neither calls itself done nor offers its results.
#include "batch_fixture.h"

#include "controller/tools/compress_tool_controller.h"
#include "controller/tools/watermark_tool_controller.h"
#include "page/tools/compress_tool_dialog.h"
#include "page/tools/watermark_photo_view.h"
#include "page/tools/watermark_tool_dialog.h"
#include "platform/background_work.h"
#include "utils/file/safe_file_writer.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// A hidden list reads as empty whatever rows it holds, because the tests compare what the user can
// see.
QStringList outcomeLines(const QListWidget *list)
{
    QStringList lines;
    if (!list->isVisible())
        return lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// A hidden label gives a null string, which compares equal to the empty text that the cases use
// for "no summary".
QString outcomeShown(const QLabel *label)
{
    return label->isVisible() ? label->text() : QString();
}

// One batch: which photos, and whether the disk is full.
struct OutcomeCase
{
    // Shown by SCOPED_TRACE, so a failure inside the loop tells which case it belongs to.
    const char *name;
    bool brokenPhoto; // broken.jpg: bytes that are no picture
    bool missingPhoto; // gone.jpg: removed after it was added
    // Without this the batch starts with two good photos, a.jpg and b.jpg.
    bool onlyBad;     // no good photos at all
    bool diskFull;
    // compress
    const char *compressTitle;
    const char *compressSummary;
    // watermark
    const char *watermarkSummary;
    const char *watermarkButton; // empty: no button
    // The expected rows in order: file name, full-width colon, reason. The length is also the
    // number of photos that must fail.
    QStringList failures;
};

// One table drives both tools, so they have to give the same reasons in the same order and differ
// only in titles, summaries and the button. The counts follow from the flags: "one photo gone" has
// a.jpg and b.jpg written and gone.jpg failed, hence 2 and 1.
const QList<OutcomeCase> &outcomeCases()
{
    static const QList<OutcomeCase> cases = {
        {"every photo written", false, false, false, false, "压缩完成：成功2张，失败0张", "", "", "已完成，查看结果", {}},
        {"one photo no picture", true, false, false, false, "压缩结束：成功2张，失败1张", "1张照片未能压缩：",
         "2张照片已添加水印，1张未能添加：", "查看结果", {"broken.jpg：无法识别的图片"}},
        {"one photo gone", false, true, false, false, "压缩结束：成功2张，失败1张", "1张照片未能压缩：",
         "2张照片已添加水印，1张未能添加：", "查看结果", {"gone.jpg：文件不存在"}},
        {"nothing readable", true, true, true, false, "压缩失败：成功0张，失败2张", "2张照片未能压缩：",
         "导出失败，2张照片均未能添加水印：", "", {"broken.jpg：无法识别的图片", "gone.jpg：文件不存在"}},
        {"full disk", false, false, false, true, "压缩失败：成功0张，失败2张", "2张照片未能压缩：",
         "导出失败，2张照片均未能添加水印：", "", {"a.jpg：磁盘空间不足", "b.jpg：磁盘空间不足"}},
    };
    return cases;
}

class BatchOutcomeTest : public test::BatchToolFixture
{
protected:
    // A failed ASSERT can leave a test while workers are still busy, so the pools are drained
    // before the base class takes away the page and the shared services.
    void TearDown() override
    {
        CompressToolController::pool()->waitForDone();
        BackgroundWork::pool()->waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        BatchToolFixture::TearDown();
    }

    // Prepares the sources of one case and answers their paths in the order good, broken, gone,
    // which is also the order of the expected failure rows.
    QStringList batch(const OutcomeCase &c, const QString &folder)
    {
        QStringList photos;
        if (!c.onlyBad)
            photos << writeJpeg(folder + "/a.jpg", 160, 120) << writeJpeg(folder + "/b.jpg", 160, 120);
        if (c.brokenPhoto)
            photos << writeFile(folder + "/broken.jpg", "not a picture");
        // Only the path goes into the batch; no file is written there.
        if (c.missingPhoto)
            photos << path(folder + "/gone.jpg");
        // Set for each case, so the limit of a full-disk case does not reach the next. The sources
        // are written with QFile and are not affected by it.
        SafeFileWriter::setFailAfterBytes(c.diskFull ? 0 : -1);
        return photos;
    }

    // Finds the dialog by type below the page, so an earlier one of the same type must be gone
    // before the next is opened. The EXPECT only records a failure; callers assert the pointer
    // before using it.
    template <typename Dialog>
    Dialog *open()
    {
        Dialog::open(page.get());
        Dialog *dialog = page->findChild<Dialog *>();
        EXPECT_TRUE(dialog);
        return dialog;
    }
};

// Runs each case through the real dialog, from adding photos to closing, and compares title,
// summary, failure rows and files on disk.
TEST_F(BatchOutcomeTest, CompressListsEveryFailedPhotoWithWhy)
{
    int index = 0;
    for (const OutcomeCase &c : outcomeCases()) {
        SCOPED_TRACE(c.name);
        // A folder of its own keeps the results of one case out of the file count of the next. The
        // index moves on here, so the first screenshot is number 1.
        const QString folder = QStringLiteral("compress%1").arg(index++);
        auto *dialog = open<CompressToolDialog>();
        ASSERT_TRUE(dialog);
        CompressToolController *controller = dialog->controller();
        controller->push(batch(c, folder));
        controller->setDesPath(path(folder));
        dialog->pressStart();
        ASSERT_TRUE(waitFor([controller] { return controller->state() == CompressToolController::finished; }));
        EXPECT_EQ(dialog->titleLabel()->text(), QString::fromUtf8(c.compressTitle));
        EXPECT_EQ(outcomeShown(dialog->summaryLabel()), QString::fromUtf8(c.compressSummary));
        EXPECT_EQ(outcomeLines(dialog->failureList()), c.failures);
        // The folder of results is offered only when it holds some.
        const bool anyWritten = controller->getCompletedCount() > 0;
        EXPECT_EQ(dialog->viewButton()->isVisible(), anyWritten);
        // Counts what is on disk against what the controller claims. With a full disk both must be
        // 0, so a partly written file left behind would fail here.
        EXPECT_EQ(filesUnder(path(folder + "/压缩图")).size(), controller->getCompletedCount());
        shot(QStringLiteral("compress_outcome_%1").arg(index));
        dialog->pressClose();
        // The next round looks the dialog up by type and could otherwise find this one.
        ASSERT_TRUE(waitFor([this] { return !page->findChild<CompressToolDialog *>(); }));
    }
}

// The same cases for the watermark tool, whose run ends with a summary and a result button instead
// of a new title.
TEST_F(BatchOutcomeTest, WatermarkListsEveryFailedPhotoWithWhy)
{
    int index = 0;
    for (const OutcomeCase &c : outcomeCases()) {
        SCOPED_TRACE(c.name);
        const QString folder = QStringLiteral("watermark%1").arg(index++);
        auto *dialog = open<WatermarkToolDialog>();
        ASSERT_TRUE(dialog);
        WatermarkToolController *controller = dialog->controller();
        const QStringList photos = batch(c, folder);
        controller->addPhotos(photos);
        controller->changeWaterText("Studio");
        controller->setDesPath(path(folder));
        // With a good photo the test waits until the preview has it. A batch of bad photos has
        // none to wait for, so the preview area is set by hand.
        if (!c.onlyBad)
            ASSERT_TRUE(waitFor([dialog] { return dialog->preview()->photoReady(); }));
        else
            controller->setPreviewArea({300, 200});
        dialog->pressExport();
        ASSERT_TRUE(waitFor([controller] { return controller->status() == WatermarkToolController::finished; }));
        // Failed photos count as done here: with nothing readable it is 2 although no file was
        // written.
        EXPECT_EQ(controller->doneCount(), photos.size());
        EXPECT_EQ(outcomeShown(dialog->summaryLabel()), QString::fromUtf8(c.watermarkSummary));
        EXPECT_EQ(outcomeLines(dialog->failureList()), c.failures);
        const QString button = QString::fromUtf8(c.watermarkButton);
        // An empty text in the case means that no result button may be shown.
        EXPECT_EQ(dialog->resultButton()->isVisible(), !button.isEmpty());
        if (!button.isEmpty()) {
            EXPECT_EQ(dialog->resultButton()->text(), button);
        }
        // One output per photo that did not fail: three photos with one broken leave 2 files.
        EXPECT_EQ(filesUnder(path(folder + "/水印")).size(), photos.size() - c.failures.size());
        shot(QStringLiteral("watermark_outcome_%1").arg(index));
        dialog->pressClose();
        ASSERT_TRUE(waitFor([this] { return !page->findChild<WatermarkToolDialog *>(); }));
    }
}

} // namespace
} // namespace vantrel
