// What the batch tools show at the end of a run and in their folder field:
// the failure list in whole lines, never under the button; the title with
// both counts; a long export folder cut with an ellipsis.
#include "batch_fixture.h"

#include "controller/tools/compress_tool_controller.h"
#include "page/tools/compress_tool_dialog.h"
#include "platform/background_work.h"
#include "widget/elided_label.h"

#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

class BatchScreenTest : public test::BatchToolFixture
{
protected:
    // Drains the pools first, since a test that stopped early may leave workers running while the
    // base class removes the page and the services.
    void TearDown() override
    {
        CompressToolController::pool()->waitForDone();
        BackgroundWork::pool()->waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        BatchToolFixture::TearDown();
    }
};

// Gives the widget's rectangle in the coordinates of `in`, so widgets with different parents can
// be compared. `in` must be an ancestor of the widget, as mapTo requires.
QRect batchScreenRect(QWidget *widget, QWidget *in)
{
    return QRect(widget->mapTo(in, QPoint(0, 0)), widget->size());
}

// Ends runs with one good photo and a growing number of broken ones, then measures the failure
// list against the button and against its own viewport.
TEST_F(BatchScreenTest, FailureListShowsWholeLinesAboveTheButton)
{
    // One failure fits without scrolling; three and six exceed the two lines that the list shows
    // at once.
    for (int failing : {1, 3, 6}) {
        SCOPED_TRACE(failing);
        CompressToolDialog::open(page.get());
        auto *dialog = page->findChild<CompressToolDialog *>();
        ASSERT_TRUE(dialog);
        CompressToolController *controller = dialog->controller();
        const QString folder = QStringLiteral("run%1").arg(failing);
        // One good photo keeps the run from failing as a whole, so the view button is shown and
        // there is something to measure against.
        QStringList photos{writeJpeg(folder + "/good.jpg", 160, 120)};
        for (int i = 0; i < failing; ++i)
            photos << writeFile(folder + QStringLiteral("/broken%1.jpg").arg(i), "not a picture");
        controller->push(photos);
        controller->setDesPath(path(folder));
        dialog->pressStart();
        ASSERT_TRUE(waitFor([controller] { return controller->state() == CompressToolController::finished; }));
        EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("压缩结束：成功1张，失败%1张").arg(failing));
        QListWidget *list = dialog->failureList();
        ASSERT_TRUE(list->isVisible());
        // The list ends above the button under it.
        QPushButton *view = dialog->viewButton();
        ASSERT_TRUE(view->isVisible());
        // bottom() is the last pixel row inside the rectangle, so a list that touches the button
        // from above ends one less than the button's top.
        EXPECT_LE(batchScreenRect(list, dialog).bottom(), batchScreenRect(view, dialog).top());
        // Every line in view is whole; beyond two, a scroll bar reaches the rest.
        const QRect viewport = list->viewport()->rect();
        // Rows expected in view: 1 of 1, 2 of 3, 2 of 6.
        const int shown = std::min(failing, 2);
        for (int row = 0; row < shown; ++row)
            EXPECT_TRUE(viewport.contains(list->visualItemRect(list->item(row)))) << row;
        if (failing > shown) {
            // Not a sliver of the next line: it starts below the list's view.
            EXPECT_FALSE(viewport.intersects(list->visualItemRect(list->item(shown))));
            EXPECT_TRUE(list->verticalScrollBar()->isVisible());
        }
        shot(QStringLiteral("compress_failures_%1").arg(failing));
        dialog->pressClose();
        // The next round must not find this dialog again when it searches by type.
        ASSERT_TRUE(waitFor([this] { return !page->findChild<CompressToolDialog *>(); }));
    }
}

// Checks that the folder field shortens only what it displays: the full path stays available as
// its text and as the tool tip.
TEST_F(BatchScreenTest, ExportFolderIsCutWithAnEllipsisAndHeldWhole)
{
    CompressToolDialog::open(page.get());
    auto *dialog = page->findChild<CompressToolDialog *>();
    ASSERT_TRUE(dialog);
    CompressToolController *controller = dialog->controller();
    controller->push({writeJpeg("a.jpg", 160, 120)});
    // The folder is not created here; only the length of its path matters.
    const QString longPath = path("客户照片/2024年/婚礼/上午场/教堂外景/新郎新娘与双方父母/第三组/导出");
    controller->setDesPath(longPath);
    auto *field = dialog->findChild<ElidedLabel *>("batchToolFolderText");
    ASSERT_TRUE(field);
    // How much is cut depends on the label's width, so the text is examined once the window is
    // exposed and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->window()));
    EXPECT_EQ(field->fullText(), longPath);
    EXPECT_EQ(field->toolTip(), longPath);
    EXPECT_TRUE(field->text().contains(QChar(0x2026))) << field->text().toStdString();
    // The shortened text, measured in the label's own font, has to fit the space inside its
    // margins.
    EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()), field->contentsRect().width());
    // The cut must spare the end, so the name of the last folder stays readable.
    EXPECT_TRUE(field->text().endsWith(QStringLiteral("导出")));
    shot("compress_long_folder");
}

// Photos are pushed out of order and must come back sorted by name, with digits compared as
// numbers and case ignored.
TEST_F(BatchScreenTest, CompressListsPhotosByNameInNaturalOrder)
{
    CompressToolDialog::open(page.get());
    auto *dialog = page->findChild<CompressToolDialog *>();
    ASSERT_TRUE(dialog);
    CompressToolController *controller = dialog->controller();
    QStringList files;
    // The content is no picture, yet the items must be listed all the same.
    for (const char *name : {"IMG_10.jpg", "img_2.jpg", "IMG_1.jpg", "IMG_002a.jpg", "A.jpg"})
        files << writeFile(QString::fromLatin1(name), "x");
    controller->push(files);
    QStringList names;
    for (const CompressItem &item : controller->items())
        names << item.name;
    // 2 comes before 10, though as text "10" would sort first. 002a also counts as 2, so it
    // follows img_2.jpg, because the dot sorts before the letter, and precedes IMG_10.jpg.
    EXPECT_EQ(names, QStringList({"A.jpg", "IMG_1.jpg", "img_2.jpg", "IMG_002a.jpg", "IMG_10.jpg"}));
}

} // namespace
} // namespace vantrel
