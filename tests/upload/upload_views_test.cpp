// The upload dialog, its table model and the overlay, over a queue whose
// items are given their states by the test; screenshots go to
// build/test-output/upload.
#include "upload_fixture.h"

#include "widget/theme.h"
#include "page/upload/upload_dialog.h"
#include "page/upload/upload_overlay.h"
#include "page/upload/upload_tab_item.h"
#include "service/write_runner.h"
#include "controller/upload/upload_kind.h"
#include "page/upload/upload_tab_page.h"
#include "page/upload/upload_table_model.h"
#include "page/upload/upload_row_delegate.h"
#include "controller/photo/wait_select_controller.h"
#include "qiniu/base/storage/storage.h"
#include "widget/info_bar.h"
#include <QScreen>
#include <QFontMetrics>
#include "widget/message_dialog.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "widget/view_util.h"

#include "support/pointer.h"
#include "support/shown_bars.h"

#include <QApplication>
#include <algorithm>
#include <QDir>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

UploadItemPtr row(const QString &name, UploadStatus status, int type = 1, const QString &title = "婚纱",
                  qint64 owner = 1)
{
    auto item = std::make_shared<UploadItem>();
    item->type = type;
    item->target = {owner, title, std::nullopt};
    item->name = name;
    item->fileSize = 3 * 1024 * 1024 + 300 * 1024;
    item->status = status;
    return item;
}

TEST(UploadTableModelTest, RowsAreUpdatedInPlace)
{
    UploadTableModel model(UploadTableModel::Uploading);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    QList<UploadItemPtr> items;
    for (int i = 0; i < 6; ++i)
        items.append(row(QStringLiteral("P%1.jpg").arg(i), UploadStatus::wait));
    model.setItems(items);
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(inserted.size(), 6);
    inserted.clear();

    // A refresh with nothing changed touches nothing.
    model.setItems(items);
    EXPECT_TRUE(inserted.isEmpty() && removed.isEmpty() && changed.isEmpty());

    // One state changes: that row alone.
    items[3]->status = UploadStatus::uploading;
    model.setItems(items);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 3);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 3);
    EXPECT_EQ(model.index(3, UploadTableModel::StatusColumn).data().toString(), "上传中");
    changed.clear();

    // Rows 1 and 4 leave, a retried item comes back between 2 and 3.
    const UploadItemPtr retried = row("R.jpg", UploadStatus::wait);
    QList<UploadItemPtr> next = {items[0], items[2], retried, items[3], items[5]};
    model.setItems(next);
    EXPECT_EQ(removed.size(), 2);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(reset.isEmpty());
    for (int i = 0; i < next.size(); ++i)
        EXPECT_EQ(model.itemAt(i), next[i]);
}

TEST(UploadTableModelTest, ColumnsOfARow)
{
    struct Case
    {
        int type;
        const char *title;
        const char *project;
    };
    const Case cases[] = {
        {0, "婚纱", "婚纱/预告片"}, {1, "婚纱", "婚纱/底片"}, {2, "婚纱", "婚纱/精修片"},
        {3, "作品A", "作品A"}, {4, "套餐B", "套餐B"},
    };
    for (const Case &c : cases) {
        const UploadItemPtr item = row("a.jpg", UploadStatus::success, c.type, QString::fromUtf8(c.title));
        EXPECT_EQ(UploadTableModel::projectText(*item), QString::fromUtf8(c.project));
    }

    UploadTableModel done(UploadTableModel::Complete);
    const UploadItemPtr found = row("a.jpg", UploadStatus::success);
    found->compressSize = 200 * 1024; // the backend's record
    const UploadItemPtr whole = row("b.jpg", UploadStatus::success); // quality 100: the file's own size
    done.setItems({found, whole});
    EXPECT_EQ(done.index(0, UploadTableModel::SizeColumn).data().toString(), "200KB");
    EXPECT_EQ(done.index(1, UploadTableModel::SizeColumn).data().toString(), "3.29MB");
    EXPECT_EQ(done.index(0, UploadTableModel::StatusColumn).data().toString(), "已完成");

    UploadTableModel failed(UploadTableModel::Error);
    const UploadItemPtr refused = row("c.jpg", UploadStatus::error);
    refused->errorMsg = "已有同名文件";
    const UploadItemPtr bare = row("d.jpg", UploadStatus::error);
    failed.setItems({refused, bare});
    EXPECT_EQ(failed.index(0, UploadTableModel::StatusColumn).data().toString(), "已有同名文件");
    EXPECT_EQ(failed.index(1, UploadTableModel::StatusColumn).data().toString(), "网络异常");
    EXPECT_TRUE(failed.index(0, UploadTableModel::StatusColumn).data(Qt::ToolTipRole).toString().contains("错误状态说明："));
    EXPECT_EQ(failed.actions(), QStringList({"重试", "移除"}));
}

class UploadViewsTest : public UploadFixture
{
protected:
    void SetUp() override
    {
        UploadFixture::SetUp();
        if (HasFatalFailure())
            return;
        Theme::apply(qApp);
        page = std::make_unique<QWidget>();
        page->setObjectName("page");
        page->setAttribute(Qt::WA_StyledBackground);
        page->setStyleSheet("#page { background: #101012; }");
        page->resize(1318, 720);
        page->show();
        OverlayHost::install(page.get());
        queue = Registry::shared().emplace<UploadController>();
        ASSERT_TRUE(waitFor([this] { return queue->notifyTimer().isActive(); }));
    }
    void TearDown() override
    {
        page.reset();
        Registry::shared().remove<UploadController>();
        UploadFixture::TearDown();
    }

    // Items in every state; the waiting ones belong to another owner than
    // the active ones, so the scheduler leaves them waiting.
    QList<UploadItemPtr> fillQueue()
    {
        QList<UploadItemPtr> items = {
            row("IMG_0001.jpg", UploadStatus::pre),          row("IMG_0002.jpg", UploadStatus::compressing),
            row("IMG_0003.jpg", UploadStatus::uploading),    row("IMG_0004.jpg", UploadStatus::processing),
            row("预告_01.jpg", UploadStatus::wait, 0, "婚纱", 2), row("精修_02.jpg", UploadStatus::wait, 2, "婚纱", 2),
            row("作品_03.jpg", UploadStatus::wait, 3, "海边作品", 2), row("DONE_1.jpg", UploadStatus::success),
            row("DONE_2.jpg", UploadStatus::success, 4, "全家福套餐"), row("FAIL_1.jpg", UploadStatus::error),
            row("FAIL_2.jpg", UploadStatus::error),
        };
        items[7]->compressSize = 812 * 1024;
        items[9]->errorMsg = "上传失败";
        items[10]->errorMsg = "空间容量不足，请购买扩容包";
        queue->addList(items);
        return items;
    }

    QImage shot(const QString &name)
    {
        QCoreApplication::processEvents();
        QImage image(page->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Theme::pageBackground());
        page->render(&image);
        const QString dir = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/upload");
        QDir().mkpath(dir);
        image.save(dir + "/" + name + ".png");
        return image;
    }

    UploadDialog *openDialog()
    {
        auto *overlay = new UploadOverlay(page.get());
        overlay->tap();
        OverlayHost *host = OverlayHost::of(page.get());
        return host ? qobject_cast<UploadDialog *>(host->dialog(host->topmost())) : nullptr;
    }

    std::unique_ptr<QWidget> page;
    UploadController *queue = nullptr;
};

TEST_F(UploadViewsTest, EmptyQueueShowsEveryEmptyTextAndNoCount)
{
    UploadDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dialog->tabItem(i)->count(), 0);
        EXPECT_TRUE(dialog->tabPage(i)->isShowingEmpty());
    }
    EXPECT_EQ(dialog->selectedIndex(), 0);
    shot("dialog_empty");
}

TEST_F(UploadViewsTest, DialogTabsFollowTheQueue)
{
    const QList<UploadItemPtr> items = fillQueue();
    UploadDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->tabItem(0)->count(), 7);
    EXPECT_EQ(dialog->tabItem(1)->count(), 2);
    EXPECT_EQ(dialog->tabItem(2)->count(), 2);
    UploadTableModel *uploading = dialog->tabPage(0)->model();
    ASSERT_EQ(uploading->rowCount(), 7);
    QStringList states;
    for (int r = 0; r < uploading->rowCount(); ++r)
        states.append(uploading->index(r, UploadTableModel::StatusColumn).data().toString());
    EXPECT_EQ(states, QStringList({"预处理", "压缩中", "上传中", "正在处理", "排队中", "排队中", "排队中"}));
    shot("dialog_uploading");
    dialog->setSelectedIndex(1);
    shot("dialog_complete");
    dialog->setSelectedIndex(2);
    shot("dialog_error");

    // An item that fails while the dialog is open moves at the next refresh.
    items[2]->status = UploadStatus::error;
    emit queue->changed();
    EXPECT_EQ(dialog->tabItem(0)->count(), 6);
    EXPECT_EQ(dialog->tabPage(2)->model()->rowCount(), 3);

    // Clearing records acts at once; every removal asks first.
    dialog->setSelectedIndex(1);
    const auto buttons = dialog->tabPage(1)->findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 1);
    buttons[0]->click();
    EXPECT_EQ(queue->getCompleteCount(), 0);
    OverlayHost *host = OverlayHost::of(page.get());
    const int open = host->count();
    dialog->setSelectedIndex(0);
    dialog->tabPage(0)->findChildren<QPushButton *>().at(0)->click();
    EXPECT_EQ(host->count(), open + 1); // the confirmation
    EXPECT_EQ(queue->getCount(), 6);
}

TEST_F(UploadViewsTest, TabCountsAreWhiteOnlyWhileTheTabIsSelectedOrHovered)
{
    fillQueue();
    UploadDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    const QColor white = Theme::text();
    QColor dimmed = white;
    dimmed.setAlphaF(0.5);
    const QColor failed(0xFF, 0x50, 0x50);
    struct Case
    {
        const char *name;
        int selected;
        int hovered; // -1: none
        QList<QColor> titles;
        QList<QColor> counts;
    };
    const QList<Case> cases = {
        {"first tab open", 0, -1, {white, dimmed, dimmed}, {white, dimmed, failed}},
        {"second tab hovered", 0, 1, {white, white, dimmed}, {white, white, failed}},
        {"failure tab open", 2, -1, {dimmed, dimmed, white}, {dimmed, dimmed, failed}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialog->setSelectedIndex(c.selected);
        for (int i = 0; i < 3; ++i)
            hover(dialog->tabItem(i), i == c.hovered);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(dialog->tabItem(i)->titleColor(), c.titles[i]) << i;
            EXPECT_EQ(dialog->tabItem(i)->countColor(), c.counts[i]) << i;
        }
    }
    hover(dialog->tabItem(1), false);
    // Pressed counts as lit too.
    dialog->tabItem(1)->setDown(true);
    EXPECT_EQ(dialog->tabItem(1)->countColor(), white);
    dialog->tabItem(1)->setDown(false);
    shot("dialog_tabs");
}

TEST_F(UploadViewsTest, NameProjectAndSizeCellsCanBeSelectedAndCopied)
{
    fillQueue();
    UploadDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    QTableView *table = dialog->tabPage(0)->table();
    UploadTableModel *model = dialog->tabPage(0)->model();
    QCoreApplication::processEvents();
    const auto pointAt = [&](int column) {
        const QPoint at = table->visualRect(model->index(4, column)).center();
        QMouseEvent move(QEvent::MouseMove, at, table->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(table->viewport(), &move);
        QCoreApplication::processEvents();
    };
    const auto lineOf = [&](int column) { return qobject_cast<QLineEdit *>(table->indexWidget(model->index(4, column))); };

    for (const int column : {UploadTableModel::NameColumn, UploadTableModel::ProjectColumn, UploadTableModel::SizeColumn}) {
        SCOPED_TRACE(column);
        pointAt(column);
        QLineEdit *line = lineOf(column);
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->isVisible());
        EXPECT_TRUE(line->isReadOnly());
        EXPECT_EQ(line->text(), model->index(4, column).data().toString());
        // Typing changes nothing.
        QTest::keyClicks(line, "x");
        EXPECT_EQ(line->text(), model->index(4, column).data().toString());
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(line, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), model->index(4, column).data().toString());
    }
    EXPECT_EQ(model->index(4, UploadTableModel::NameColumn).data().toString(), QStringLiteral("预告_01.jpg"));
    EXPECT_EQ(model->index(4, UploadTableModel::ProjectColumn).data().toString(), QStringLiteral("婚纱/预告片"));

    // The state and the actions are no text to select.
    for (const int column : {UploadTableModel::StatusColumn, UploadTableModel::ActionColumn}) {
        pointAt(column);
        EXPECT_EQ(lineOf(column), nullptr) << column;
    }
    // A line without a selection goes when the pointer leaves its cell; one
    // with a selection stays until the next one is left with a selection.
    EXPECT_EQ(lineOf(UploadTableModel::NameColumn), nullptr);
    EXPECT_NE(lineOf(UploadTableModel::SizeColumn), nullptr);
    pointAt(UploadTableModel::NameColumn);
    ASSERT_NE(lineOf(UploadTableModel::NameColumn), nullptr);
    pointAt(UploadTableModel::StatusColumn);
    EXPECT_EQ(lineOf(UploadTableModel::NameColumn), nullptr);
    EXPECT_NE(lineOf(UploadTableModel::SizeColumn), nullptr);
    pointAt(UploadTableModel::ProjectColumn);
    QTest::keyClick(lineOf(UploadTableModel::ProjectColumn), Qt::Key_A, Qt::ControlModifier);
    pointAt(UploadTableModel::StatusColumn);
    EXPECT_EQ(lineOf(UploadTableModel::SizeColumn), nullptr);
    EXPECT_NE(lineOf(UploadTableModel::ProjectColumn), nullptr);
}

TEST_F(UploadViewsTest, OverlayCountsFliesInAndOpensOneDialog)
{
    auto *overlay = new UploadOverlay(page.get());
    EXPECT_EQ(overlay->geometry(), page->rect());
    EXPECT_EQ(overlay->boxRect(), QRect(1318 - 2 - 80, 720 - 100 - 106, 80, 106));
    page->resize(1400, 800);
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 1400, 800));

    QList<UploadItemPtr> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(row(QStringLiteral("F%1.jpg").arg(i), UploadStatus::processing));
    queue->addList(twelve);
    EXPECT_TRUE(overlay->isFlying());
    EXPECT_FALSE(overlay->showsBadge());
    EXPECT_EQ(overlay->flyingPoint(), QPointF(1400 / 2.0 - 10, 800 / 2.0 - 10));
    EXPECT_TRUE(overlay->tabBadgeRect().isEmpty());
    test::letTimersPass(100);
    shot("overlay_flying");
    ASSERT_TRUE(waitFor([&] { return !overlay->isFlying(); }, 2000));
    EXPECT_TRUE(overlay->showsBadge());
    const QRect badge = overlay->tabBadgeRect();
    EXPECT_GT(badge.width(), 20); // a pill for 12
    EXPECT_EQ(badge.right() + 1, overlay->boxRect().right() + 1 - 20);

    twelve[0]->status = UploadStatus::error;
    for (int i = 1; i < 12; ++i)
        twelve[i]->status = UploadStatus::success;
    emit queue->changed();
    EXPECT_TRUE(overlay->tabBadgeRect().isEmpty());
    EXPECT_TRUE(overlay->showsErrorMark());

    // Dragging stays inside the window.
    overlay->dragBy(-2000);
    EXPECT_EQ(overlay->bottom(), 100);
    overlay->dragBy(99);
    EXPECT_EQ(overlay->bottom(), 1);
    overlay->dragBy(1);
    EXPECT_EQ(overlay->bottom(), 1);
    overlay->dragBy(-(800 - 144 - 2));
    EXPECT_EQ(overlay->bottom(), 800 - 145);
    overlay->dragBy(-1);
    EXPECT_EQ(overlay->bottom(), 800 - 145);
    overlay->dragBy(800 - 145 - 100);

    page->resize(1318, 720);
    shot("overlay_error_mark");

    // Two quick taps open one dialog; closing it lets the next tap open it again.
    OverlayHost *host = OverlayHost::of(page.get());
    // The tab is what the user sees and clicks.
    const QPoint centre = overlay->tabRect().center();
    QTest::mouseClick(overlay, Qt::LeftButton, {}, centre);
    QTest::mouseClick(overlay, Qt::LeftButton, {}, centre);
    EXPECT_EQ(host->count(), 1);
    EXPECT_TRUE(queue->isDialogOpen());
    host->closeAll();
    ASSERT_TRUE(waitFor([&] { return !queue->isDialogOpen(); }));
    overlay->tap();
    EXPECT_EQ(host->count(), 1);
}

// A failed upload is told on the page in view, not only by the tab's red
// mark: the page's failure bar with the count, whose "查看" opens the task
// centre on its failed list. It is an ordinary bar: it goes after a
// failure's time, keeps off the buttons of an open dialog and never comes
// while the task centre itself is open.
TEST_F(UploadViewsTest, FailedUploadsShowABarInViewThatLeadsToTheirList)
{
    // A page's own button where the bars go: the bar keeps off it.
    auto *save = new QPushButton(QStringLiteral("保存设置"), page.get());
    save->setGeometry(page->width() / 2 - 150, int(page->height() * 0.85) - 19, 300, 38);
    save->show();
    auto *overlay = new UploadOverlay(page.get());
    const auto seen = [&] {
        InfoBar *bar = overlay->failedBar();
        return bar && test::seenInfoBars(page.get()).contains(bar) && page->rect().contains(bar->geometry());
    };
    EXPECT_FALSE(seen());

    QList<UploadItemPtr> items = fillQueue();
    ASSERT_TRUE(waitFor(seen));
    EXPECT_EQ(overlay->failedBarText(), QStringLiteral("2张照片上传失败"));
    ASSERT_NE(overlay->failedBarButton(), nullptr);
    EXPECT_EQ(overlay->failedBarButton()->text(), QStringLiteral("查看"));
    EXPECT_FALSE(overlay->failedBar()->geometry().intersects(overlay->tabRect()));
    EXPECT_FALSE(QRect(overlay->failedBar()->mapTo(page.get(), QPoint()), overlay->failedBar()->size())
                     .intersects(save->geometry()))
        << "over 保存设置";
    // Its link has its own room: every piece of the bar lies inside it, none over another.
    const auto whole = [&] {
        const InfoBar *bar = overlay->failedBar();
        QList<QRect> taken;
        for (const QWidget *part : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!part->isVisible())
                continue;
            if (!bar->rect().contains(part->geometry()))
                return false;
            for (const QRect &other : std::as_const(taken))
                if (other.intersects(part->geometry()))
                    return false;
            taken << part->geometry();
        }
        return true;
    };
    ASSERT_TRUE(waitFor(whole));
    // Nothing lies over it: a click on its link reaches the link.
    ASSERT_TRUE(waitFor([&] {
        QPushButton *link = overlay->failedBarButton();
        return link && page->childAt(link->mapTo(page.get(), link->rect().center())) == link;
    }));
    shot("overlay_failed_bar");

    // "查看" opens the task centre on "上传失败"; the bar goes.
    QTest::mouseClick(overlay->failedBarButton(), Qt::LeftButton);
    OverlayHost *host = OverlayHost::of(page.get());
    ASSERT_EQ(host->count(), 1);
    auto *dialog = qobject_cast<UploadDialog *>(host->dialog(host->topmost()));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->selectedIndex(), 2);
    EXPECT_TRUE(dialog->tabPage(2)->isVisible());
    EXPECT_FALSE(dialog->tabPage(0)->isVisible());
    ASSERT_TRUE(waitFor([&] { return !seen(); }));

    // A failure while the task centre is open is shown there, with no bar
    // over it.
    items[1]->status = UploadStatus::error;
    emit queue->changed();
    EXPECT_EQ(dialog->tabItem(2)->count(), 3);
    EXPECT_FALSE(seen());
    host->closeAll();
    ASSERT_TRUE(waitFor([&] { return !queue->isDialogOpen(); }));
    emit queue->changed();
    EXPECT_FALSE(seen()) << "told in the task centre already";

    // The next failure comes over an open confirmation: the bar keeps off its buttons.
    bool confirmed = false;
    ConfirmDialogOptions options;
    options.callback = [&confirmed] { confirmed = true; };
    ViewUtil::showConfirmDialog(page.get(), QStringLiteral("确定保存设置吗？"), std::move(options));
    QWidget *question = host->dialog(host->topmost());
    ASSERT_NE(question, nullptr);
    items[0]->status = UploadStatus::error;
    emit queue->changed();
    ASSERT_TRUE(waitFor(seen));
    EXPECT_EQ(overlay->failedBarText(), QStringLiteral("4张照片上传失败"));
    ASSERT_TRUE(waitFor(whole));
    const QRect barRect(overlay->failedBar()->mapToGlobal(QPoint()), overlay->failedBar()->size());
    for (const QPushButton *button : question->findChildren<QPushButton *>()) {
        if (!button->isVisible())
            continue;
        const QRect buttonRect(button->mapToGlobal(QPoint()), button->size());
        EXPECT_FALSE(barRect.intersects(buttonRect)) << button->text().toStdString();
    }
    shot("overlay_failed_bar_beside_dialog");
    host->closeAll();
    EXPECT_FALSE(confirmed);

    // It goes by itself after a failure's time.
    ASSERT_TRUE(waitFor([&] { return !seen(); }, InfoBar::kFailureMs + 5000));

    // Put away, it comes back with the next failure, with the new count.
    items[2]->status = UploadStatus::error;
    emit queue->changed();
    ASSERT_TRUE(waitFor(seen));
    EXPECT_EQ(overlay->failedBarText(), QStringLiteral("5张照片上传失败"));
    QTest::mouseClick(overlay->failedBarClose(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !seen(); }));
    emit queue->changed();
    EXPECT_FALSE(seen());

    // No failure left: no bar.
    items[3]->status = UploadStatus::error;
    emit queue->changed();
    ASSERT_TRUE(waitFor(seen));
    for (const UploadItemPtr &item : items)
        if (item->status == UploadStatus::error)
            item->status = UploadStatus::success;
    emit queue->changed();
    ASSERT_TRUE(waitFor([&] { return !seen(); }));
}

// The badge flies from the middle of the page to the tab and leaves nothing
// painted behind: what the window shows (its backing store) holds, during
// the flight, one badge at most where it is and where it just was, and
// after it, only the tab's badge.
TEST_F(UploadViewsTest, TheFlyInLeavesNothingPaintedBehind)
{
    // As on the home page: the overlay's page draws no background of its
    // own (the window behind it does) and holds the dashboard's cards.
    auto *home = new QWidget(page.get());
    home->setGeometry(page->rect());
    home->show();
    auto *card = new QWidget(home);
    card->setObjectName("card");
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet("#card { background: #1C1C1F; }");
    card->setGeometry(40, 40, 1100, 620);
    card->show();
    auto *overlay = new UploadOverlay(home);
    QList<UploadItemPtr> items;
    for (int i = 0; i < 77; ++i)
        items.append(row(QStringLiteral("B%1.jpg").arg(i), UploadStatus::processing));
    const auto redOutside = [&](const QList<QRect> &allowed) {
        QCoreApplication::processEvents();
        const QImage shown = page->screen()->grabWindow(page->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        int red = 0;
        for (int y = 0; y < shown.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb c = line[x];
                if (qRed(c) < 200 || qGreen(c) > 110 || qBlue(c) > 110)
                    continue;
                const bool inside = std::any_of(allowed.begin(), allowed.end(),
                                                [&](const QRect &r) { return r.adjusted(-2, -2, 2, 2).contains(x, y); });
                red += !inside;
            }
        }
        return red;
    };
    ASSERT_EQ(redOutside({}), 0) << "nothing red before";
    queue->addList(items);
    ASSERT_TRUE(overlay->isFlying());
    ASSERT_NE(overlay->flyingBadge(), nullptr);
    QRect before = overlay->flyingBadge()->geometry();
    int frames = 0;
    while (overlay->isFlying()) {
        const QPointF at = overlay->flyingPoint();
        ASSERT_TRUE(waitFor([&] { return overlay->flyingPoint() != at || !overlay->isFlying(); }, 2000));
        if (!overlay->isFlying())
            break;
        const QRect now = overlay->flyingBadge()->geometry();
        EXPECT_EQ(now, UploadOverlay::badgeRect(overlay->flyingPoint().toPoint(), 77));
        EXPECT_EQ(redOutside({now, before}), 0) << "frame " << frames;
        before = now;
        ++frames;
    }
    EXPECT_FALSE(overlay->flyingBadge()->isVisible());
    ASSERT_TRUE(overlay->showsBadge());
    const QRect tabBadge = overlay->tabBadgeRect();
    ASSERT_TRUE(waitFor([&] { return redOutside({tabBadge}) == 0; }, 2000)) << redOutside({tabBadge}) << " red pixels left";
    shot("overlay_after_fly_in");
}

// The failure tab shows each reason whole: on two lines where one is too
// narrow, cut only past them, with the row's own reason in its tooltip; a
// time-out is named as one; a photo that can never pass is offered no
// "重试", and "全部重试" leaves it.
TEST_F(UploadViewsTest, FailureReasonsAreShownWholeAndHopelessRowsAreNotRetried)
{
    struct Case
    {
        const char *name;
        const char *reason;
        bool refusedForGood;
        QStringList actions;
    };
    const QStringList both{"重试", "移除"};
    const Case cases[] = {
        {"unknown outcome", "网络异常，结果未知，已重新读取", false, both},
        {"full storage", "容量不足：存储空间不足以上传更多照片", false, both},
        {"time-out", "上传超时：网络长时间无响应，请检查网络后重试", false, both},
        {"broken photo", "图片已损坏", true, {"移除"}},
        {"PNG named .JPG", "图片格式与扩展名不符", true, {"移除"}},
    };
    QList<UploadItemPtr> items;
    for (const Case &c : cases) {
        const UploadItemPtr item = row(QStringLiteral("%1.JPG").arg(QString::fromLatin1(c.name)), UploadStatus::error);
        item->errorMsg = QString::fromUtf8(c.reason);
        item->refusedForGood = c.refusedForGood;
        item->resumable = !c.refusedForGood;
        items << item;
    }
    // A photo that is not in the stand-in's project: retried, it fails again.
    queue->addList(items);
    UploadDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    dialog->setSelectedIndex(2);
    QTableView *table = dialog->tabPage(2)->table();
    UploadTableModel *model = dialog->tabPage(2)->model();
    QCoreApplication::processEvents();
    ASSERT_EQ(model->rowCount(), int(std::size(cases)));
    for (int r = 0; r < model->rowCount(); ++r) {
        const Case &c = cases[r];
        SCOPED_TRACE(c.name);
        const QString reason = QString::fromUtf8(c.reason);
        const QModelIndex status = model->index(r, UploadTableModel::StatusColumn);
        const QRect cell = table->visualRect(status);
        ASSERT_TRUE(table->viewport()->rect().contains(cell)) << "the cell is in view";
        const QRect text = UploadRowDelegate::statusTextRect(cell, true);
        const QStringList lines = UploadRowDelegate::statusLines(status.data().toString(), text.width(),
                                                                 UploadRowDelegate::kStatusLines);
        // Whole on the row, or cut with the whole of it in the tooltip.
        if (lines.join(QString()) != reason) {
            EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.join("|").toStdString();
        }
        EXPECT_LE(lines.size(), UploadRowDelegate::kStatusLines);
        EXPECT_LE(int(lines.size()) * QFontMetrics(Theme::font(13)).height(), text.height());
        const QString tip = status.data(Qt::ToolTipRole).toString();
        EXPECT_TRUE(tip.contains(reason.toHtmlEscaped())) << tip.toStdString();
        EXPECT_EQ(model->actionsAt(r), c.actions);
        EXPECT_EQ(model->index(r, UploadTableModel::ActionColumn).data().toString(), c.actions.join(' '));
    }
    // The two reasons cut before are whole at this size.
    for (int r : {0, 1}) {
        const QModelIndex status = model->index(r, UploadTableModel::StatusColumn);
        const QRect text = UploadRowDelegate::statusTextRect(table->visualRect(status), true);
        EXPECT_EQ(UploadRowDelegate::statusLines(status.data().toString(), text.width(), UploadRowDelegate::kStatusLines)
                      .join(QString()),
                  QString::fromUtf8(cases[r].reason));
    }
    shot("dialog_failure_reasons");

    queue->retryItem(items[3]);
    EXPECT_EQ(items[3]->status, UploadStatus::error) << "a broken photo is not retried";
    queue->retryAll();
    EXPECT_EQ(items[3]->status, UploadStatus::error);
    EXPECT_EQ(items[4]->status, UploadStatus::error);
    EXPECT_NE(items[0]->status, UploadStatus::error);
    OverlayHost::of(page.get())->closeAll();
    ASSERT_TRUE(waitFor([&] { return !queue->isDialogOpen(); }));
}

// "移除" pressed on a running upload and confirmed only once the photo had
// reached the project (registered, or its registration sent): the photo is
// the backend's now, so the task centre keeps it as done and says so, and
// the project's drafts show what the stand-in holds.
TEST_F(UploadViewsTest, RemovalConfirmedAfterThePhotoReachedTheProjectKeepsItListedAsDone)
{
    const QString endpoint = baseUrl().toString() + "/qiniu-uc";
    queue->setStorageSetup([endpoint](Storage &storage) {
        storage.config().defaultHostProvider()->setRegionQueryEndpoint(endpoint);
        storage.config().setIdleTimeoutMs(3000);
    });
    struct Case
    {
        const char *name;
        bool registrationHeld; // confirmed while the registration is on its way
        const char *told;
    };
    const Case cases[] = {
        {"ended", false, "该照片已上传完成，未移除|照片已在项目中，列在「已完成」里；如需删除，请在项目中删除"},
        {"registering", true, "该照片正在加入项目，未移除|加入后列在「已完成」里；如需删除，请在项目中删除"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const UploadTarget project = createProject(QString::fromLatin1(c.name));
        Lease<WaitSelectController> drafts =
            Registry::shared().leaseTagged<WaitSelectController>(WaitSelectController::tagOf(project.id), project.id);
        if (c.registrationHeld)
            faults().add("/photo/draft/create", Fault::delay(1500));
        const QList<UploadItemPtr> items = makeDrafts(project, 3, QString::fromLatin1(c.name) + "_");
        queue->addList(items);
        UploadDialog *dialog = openDialog();
        ASSERT_TRUE(dialog);
        const UploadItemPtr asked = items.first();
        UploadTableModel *uploading = dialog->tabPage(0)->model();
        int row = -1;
        for (int r = 0; r < uploading->rowCount(); ++r)
            if (uploading->itemAt(r) == asked)
                row = r;
        ASSERT_GE(row, 0);
        emit dialog->tabPage(0)->delegate()->actionTriggered(row, "移除");
        OverlayHost *host = OverlayHost::of(page.get());
        auto *question = qobject_cast<MessageDialog *>(host->dialog(host->topmost()));
        ASSERT_NE(question, nullptr);
        // The answer the user gives comes only after the photo reached the project.
        const UploadStatus reached = c.registrationHeld ? UploadStatus::processing : UploadStatus::success;
        ASSERT_TRUE(waitFor([&] { return asked->status == reached; }, 10000));
        question->confirm();
        EXPECT_NE(asked->status, UploadStatus::cancel);
        EXPECT_TRUE(queue->uploadItems().contains(asked));
        EXPECT_TRUE(test::seenInfoBarTexts(page.get()).contains(QString::fromUtf8(c.told)))
            << test::seenInfoBarTexts(page.get()).join("; ").toStdString();
        shot(QStringLiteral("dialog_removal_kept_") + QString::fromLatin1(c.name));

        ASSERT_TRUE(waitFor([&] { return queue->getCount() == 0; }, 20000));
        const QHash<QString, int> held = registeredDrafts(project.id);
        EXPECT_EQ(held.size(), 3);
        EXPECT_EQ(held.value(asked->name), 1);
        // "已完成" lists what the backend holds, and so, once the queue has
        // told it, does the project's drafts tab.
        QStringList done;
        for (const UploadItemPtr &item : queue->getCompleteList())
            if (item->target.id == project.id)
                done << item->name;
        done.sort();
        QStringList stored = held.keys();
        stored.sort();
        EXPECT_EQ(done, stored);
        EXPECT_EQ(dialog->tabItem(1)->count(), queue->getCompleteCount());
        WaitSelectController *tab = drafts.get();
        ASSERT_TRUE(waitFor([&] { return tab->count() == int(held.size()); }, 5000)) << tab->count();
        host->closeAll();
        ASSERT_TRUE(waitFor([&] { return !queue->isDialogOpen(); }));
    }
}

// A photo whose registration the backend carried out but whose answer was
// lost is looked for in the project: found, it is listed under "已完成",
// never under "上传失败", and the drafts tab shows it. One whose look fails
// too stays failed, and its "重试" (a new put under a new key) looks first:
// registered once all the same.
TEST_F(UploadViewsTest, ARegistrationWhoseAnswerWasLostEndsAsDoneWhenThePhotoIsInTheProject)
{
    const QString endpoint = baseUrl().toString() + "/qiniu-uc";
    queue->setStorageSetup([endpoint](Storage &storage) {
        storage.config().defaultHostProvider()->setRegionQueryEndpoint(endpoint);
        storage.config().setIdleTimeoutMs(3000);
    });
    for (const int kind : {int(UploadKind::draft), int(UploadKind::trailer)}) {
        SCOPED_TRACE(kind);
        const UploadTarget project = createProject(QStringLiteral("答复丢失%1").arg(kind));
        Lease<WaitSelectController> drafts =
            Registry::shared().leaseTagged<WaitSelectController>(WaitSelectController::tagOf(project.id), project.id);
        const QString path = QString::fromLatin1(UploadKind::of(kind).registerPath.toLatin1());
        faults().clear();
        faults().add(path, Fault::afterApplying(Fault::closeConnection()), 2);
        requestLog().clear();
        bars.clear();
        warnings.clear();
        const int doneBefore = queue->getCompleteCount();
        const int unsettledBefore = WriteRunner::unsettledCreates();
        const UploadItemPtr found = makeItem(kind, project, QStringLiteral("FOUND_%1.jpg").arg(kind));
        queue->addList({found});
        UploadDialog *dialog = openDialog();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(waitFor([&] { return queue->getCount() == 0; }, 20000));
        EXPECT_EQ(found->status, UploadStatus::success) << found->errorMsg.value_or(QString()).toStdString();
        EXPECT_EQ(dialog->tabItem(1)->count(), doneBefore + 1) << "已完成";
        EXPECT_EQ(dialog->tabItem(2)->count(), 0) << "上传失败";
        EXPECT_EQ(warnings, QStringList{WriteRunner::settledMessage()});
        EXPECT_TRUE(bars.isEmpty());
        if (kind == UploadKind::draft) {
            queue->notifyPageUpdate();
            ASSERT_TRUE(waitFor([&] { return drafts->count() == 1; }, 5000)) << "the drafts tab shows it";
        }
        dialog->setSelectedIndex(1);
        shot(QStringLiteral("dialog_lost_registration_done_%1").arg(kind));

        // Lost, and the look fails too: not known, so failed for now.
        const QString look = kind == UploadKind::draft ? QStringLiteral("/photo/draft/create/pre")
                                                       : QStringLiteral("/photo/trailer/list");
        const UploadItemPtr unsure = makeItem(kind, project, QStringLiteral("UNSURE_%1.jpg").arg(kind));
        // The draft's check before the put passes; its look after the lost
        // answer does not.
        faults().addAt(look, Fault::httpStatus(503), kind == UploadKind::draft ? 2 : 1);
        queue->addList({unsure});
        ASSERT_TRUE(waitFor([&] { return queue->getCount() == 0; }, 20000));
        EXPECT_EQ(unsure->status, UploadStatus::error);
        EXPECT_EQ(WriteRunner::unsettledCreates(), unsettledBefore + 1);
        // "重试": nothing is registered twice, and it ends as done (a draft by
        // the check before its put, a trailer by the look before its
        // registration), never told as a photo not added.
        queue->retryItem(unsure);
        ASSERT_TRUE(waitFor([&] { return queue->getCount() == 0; }, 20000));
        EXPECT_EQ(unsure->status, UploadStatus::success);
        const int stored = kind == UploadKind::draft ? 1 : 0;
        EXPECT_EQ(registeredDrafts(project.id, stored).value(unsure->name), 1);
        EXPECT_EQ(registeredDrafts(project.id, stored).value(found->name), 1);
        EXPECT_EQ(requestLog().forPath(path).size(), 2) << "each photo registered once";
        for (const auto &[why, names] : queue->notAdded())
            EXPECT_FALSE(names.contains(unsure->name)) << why.toStdString();
        OverlayHost::of(page.get())->closeAll();
        ASSERT_TRUE(waitFor([&] { return !queue->isDialogOpen(); }));
    }
}

TEST_F(UploadViewsTest, OverlayShowsASmallCountAsACircle)
{
    auto *overlay = new UploadOverlay(page.get());
    QList<UploadItemPtr> three;
    for (int i = 0; i < 3; ++i)
        three.append(row(QStringLiteral("S%1.jpg").arg(i), UploadStatus::uploading));
    queue->addList(three);
    ASSERT_TRUE(waitFor([&] { return overlay->showsBadge(); }, 2000));
    const QRect badge = overlay->tabBadgeRect();
    EXPECT_EQ(badge.size(), QSize(20, 20));
    EXPECT_EQ(badge.right() + 1, overlay->boxRect().right() + 1 - 30);
    EXPECT_EQ(badge.top(), overlay->boxRect().top());
    shot("overlay_count");
}

} // namespace
} // namespace vantrel::test
