#include "widget/view_util.h"

#include "widget/loading_dialog.h"
#include "widget/message_dialog.h"

#include "page_fixture.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>

namespace vantrel {
namespace {

using test::PageFixture;
using ViewUtilTest = PageFixture;

// A failure stays a failure's time, whatever time the caller gave it.
TEST_F(ViewUtilTest, GlobalInfoBarShowsTitleAndEmptyContentLowInThePageForAFailuresTime)
{
    // Its clock starts at its first paint, after this one.
    QElapsedTimer shown;
    shown.start();
    QPointer<InfoBar> bar = ViewUtil::showGlobalInfoBar(QStringLiteral("失败："));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->parentWidget(), host->infoBarLayer());
    EXPECT_EQ(bar->title(), QStringLiteral("失败："));
    EXPECT_EQ(bar->content(), QString());
    EXPECT_EQ(bar->severity(), InfoBarSeverity::error);
    EXPECT_EQ(bar->duration(), InfoBar::kFailureMs);
    const QRect g = bar->geometry();
    EXPECT_NEAR(g.center().x(), 1318 / 2, 1);
    EXPECT_EQ(g.top(), int((720 - g.height()) * 0.85));
    EXPECT_TRUE(test::waitUntil([&] { return !bar; }, InfoBar::kFailureMs + 4000));
    // A timer this long may fire up to 5% early (Qt's coarse timers).
    EXPECT_GE(shown.elapsed(), InfoBar::kFailureMs * 95 / 100);

    // A notice that is no failure keeps the time it was given.
    QPointer<InfoBar> notice = ViewUtil::showGlobalInfoBar(QStringLiteral("已复制"), {}, InfoBarSeverity::success);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->duration(), 2000);
}

TEST_F(ViewUtilTest, AnInfoBarRaisedBeforeABusySpellIsShownItsWholeTimeAfterIt)
{
    auto *bar = new InfoBar(QStringLiteral("失败："), QStringLiteral("系统繁忙"), InfoBarSeverity::error, 200,
                            QPointF(0, 0.7), host->infoBarLayer());
    QPointer<InfoBar> alive(bar);
    QElapsedTimer sincePaint;
    struct PaintSeen : QObject
    {
        QElapsedTimer *clock = nullptr;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !clock->isValid())
                clock->start();
            return false;
        }
    } seen;
    seen.clock = &sincePaint;
    bar->installEventFilter(&seen);
    // The window is busy past the bar's time right after raising it (a
    // page rebuilt after a failed read): nothing is painted meanwhile.
    QThread::msleep(500);
    ASSERT_TRUE(test::waitUntil([&] { return sincePaint.isValid() || !alive; }));
    ASSERT_TRUE(sincePaint.isValid()) << "the bar went without ever being painted";
    ASSERT_TRUE(test::waitUntil([&] { return !alive; })) << "the bar stays";
    EXPECT_GE(sincePaint.elapsed(), 200) << "the bar went before its time on the screen";
}

// A bar placed at a corner or an edge (the live notice sits at the bottom
// right) keeps the margin every other bar has from the page's edges.
TEST_F(ViewUtilTest, AnInfoBarAtACornerKeepsTheMarginOfTheOtherBars)
{
    // The margin a bar that fills its room keeps (in a narrow pane).
    QWidget narrow(page.get());
    narrow.setGeometry(0, 0, 300, 600);
    narrow.show();
    auto *wide = new InfoBar(QStringLiteral("失败："), QString(60, QChar(u'长')), InfoBarSeverity::error, 0,
                             QPointF(0, 0.7), &narrow);
    settle();
    const int margin = wide->geometry().left();
    EXPECT_GT(margin, 0);
    EXPECT_EQ(narrow.width() - 1 - wide->geometry().right(), margin);

    QWidget *layer = host->infoBarLayer();
    const struct
    {
        const char *name;
        QPointF alignment;
    } corners[] = {{"bottom right", {1, 1}}, {"top left", {-1, -1}}, {"top right", {1, -1}}, {"bottom left", {-1, 1}}};
    for (const auto &c : corners) {
        SCOPED_TRACE(c.name);
        auto *bar = new InfoBar(QStringLiteral("客户已提交选片"), QStringLiteral("项目：王女士 亲子写真"),
                                InfoBarSeverity::success, 0, c.alignment, layer);
        settle();
        const QRect g = bar->geometry();
        EXPECT_EQ(std::min(g.left(), layer->width() - 1 - g.right()), margin);
        EXPECT_EQ(std::min(g.top(), layer->height() - 1 - g.bottom()), margin);
        bar->dismiss();
    }
}

TEST_F(ViewUtilTest, InfoBarKeepsItsSecondsAndItsCrossRemovesItAtOnce)
{
    QPointer<InfoBar> bar = ViewUtil::showInfoBar(page.get(), QStringLiteral("已复制"), QStringLiteral("链接已复制"),
                                                  InfoBarSeverity::success, 5);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->duration(), 5000);
    QPointer<InfoBar> second = ViewUtil::showInfoBar(page.get(), QStringLiteral("提示"), {}, InfoBarSeverity::error, 30);
    // Bars at one place stack rather than cover each other.
    EXPECT_LT(second->geometry().bottom(), bar->geometry().top());
    ViewUtil::showInfoBar(page.get(), QStringLiteral("注意"), QStringLiteral("存储空间即将用完"), InfoBarSeverity::warning);
    ViewUtil::showInfoBar(page.get(), QStringLiteral("失败："), QStringLiteral("网络连接失败"), InfoBarSeverity::error);
    test::saveShot(page.get(), QStringLiteral("info_bars"));
    QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(bar->isVisible());
    settle();
    EXPECT_FALSE(bar);
    EXPECT_TRUE(second);
}

// A bar never runs out of its layer nor cuts its text: where the layer is
// narrower than the bar's one line (a narrow dialog or pane), the text wraps
// and the bar is as tall as its lines.
TEST_F(ViewUtilTest, AnInfoBarInANarrowLayerWrapsItsTextAndGrowsToFitIt)
{
    const struct
    {
        const char *name;
        int layerWidth;
        const char *title;
        const char *content;
    } cases[] = {
        {"refusal in the page", 1318, "抱歉：", "您没有该操作的权限，请联系管理员"},
        {"refusal in a dialog", 420, "抱歉：", "您没有该操作的权限，请联系管理员"},
        {"refusal in a narrow pane", 300, "抱歉：", "您没有该操作的权限，请联系管理员"},
        {"long reason", 480, "失败：", "文件夹“/home/studio/客户照片/2026/十二月”无法写入，请检查它的权限或换一个文件夹"},
        {"message as the title", 300, "照片张数已超过100张，请删除部分照片后再添加", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget layer(page.get());
        layer.setGeometry(0, 0, c.layerWidth, 600);
        layer.show();
        auto *bar = new InfoBar(QString::fromUtf8(c.title), QString::fromUtf8(c.content), InfoBarSeverity::error, 0,
                                QPointF(0, 0.7), &layer);
        settle();
        EXPECT_TRUE(layer.rect().contains(bar->geometry()))
            << bar->geometry().width() << " wide in " << c.layerWidth;
        for (QLabel *label : bar->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(bar))
                continue;
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_TRUE(bar->rect().contains(label->geometry()));
            // Every line of the text has its room.
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            const QFontMetrics metrics(label->font());
            EXPECT_GE(label->width(), metrics.horizontalAdvance(label->text().left(1)));
        }
        if (c.layerWidth > 1000) {
            // With room enough, the refusal keeps its one line.
            const QLabel *content = bar->findChildren<QLabel *>().last();
            EXPECT_LE(content->height(), QFontMetrics(content->font()).height() + 2);
        }
        test::saveShot(&layer, QStringLiteral("info_bar_%1").arg(c.layerWidth));
        delete bar;
    }
}

// Refusals raised faster than they go (a save pressed again and again)
// never pile up above the page: the oldest give way and the latest is
// always seen whole, above those still shown.
TEST_F(ViewUtilTest, ManyBarsAtOnePlaceKeepTheLatestInsideThePage)
{
    QList<QPointer<InfoBar>> bars;
    for (int i = 0; i < 30; ++i) {
        bars << ViewUtil::showGlobalInfoBar({}, QStringLiteral("第%1条：背景音乐已开启，但未选择任何歌曲").arg(i));
        ASSERT_TRUE(bars.last());
        const QRect latest = bars.last()->geometry();
        EXPECT_TRUE(page->rect().contains(latest)) << i;
        for (int j = 0; j < i; ++j)
            if (bars[j] && bars[j]->isVisible()) {
                EXPECT_TRUE(page->rect().contains(bars[j]->geometry())) << j << " after " << i;
                EXPECT_LT(latest.bottom(), bars[j]->geometry().top()) << j << " after " << i;
            }
    }
    EXPECT_FALSE(bars.first() && bars.first()->isVisible()) << "the oldest gave way";
    test::saveShot(page.get(), QStringLiteral("info_bars_full_stack"));
}

TEST_F(ViewUtilTest, EnterConfirmsOnceAndCloses)
{
    int confirmed = 0, cancelled = 0, finished = 0;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("删除后不可恢复");
    options.callback = [&] { ++confirmed; };
    options.cancelCallback = [&] { ++cancelled; };
    options.finished = [&] { ++finished; };
    const DialogHandle handle = ViewUtil::showConfirmDialog(page.get(), QStringLiteral("确定删除吗？"), options);
    ASSERT_TRUE(handle.isOpen());
    pressKey(Qt::Key_Return);
    pressKey(Qt::Key_Return, true);
    pressKey(Qt::Key_Enter);
    EXPECT_FALSE(handle.isOpen());
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(finished, 1);
}

TEST_F(ViewUtilTest, ConfirmDialogClosesBesideItAndByEscWithoutActing)
{
    for (const bool byBarrier : {true, false}) {
        int ran = 0, finished = 0;
        ConfirmDialogOptions options;
        options.callback = [&] { ++ran; };
        options.cancelCallback = [&] { ++ran; };
        options.finished = [&] { ++finished; };
        const DialogHandle handle = ViewUtil::showConfirmDialog(page.get(), QStringLiteral("确定吗？"), options);
        if (byBarrier)
            clickBarrier();
        else
            pressKey(Qt::Key_Escape);
        EXPECT_FALSE(handle.isOpen()) << byBarrier;
        EXPECT_EQ(ran, 0) << byBarrier;
        EXPECT_EQ(finished, 1) << byBarrier;
        settle();
    }
}

TEST_F(ViewUtilTest, ConfirmDialogButtonsAndContentView)
{
    int confirmed = 0, cancelled = 0;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("不应显示的文字");
    auto *view = new QLabel(QStringLiteral("自定义内容"));
    QPointer<QLabel> guard = view;
    options.contentWidget = view;
    options.cancelText = QStringLiteral("取消");
    options.callback = [&] { ++confirmed; };
    options.cancelCallback = [&] { ++cancelled; };
    const DialogHandle handle = ViewUtil::showConfirmDialog(page.get(), QStringLiteral("标题"), options);
    auto *dialog = qobject_cast<MessageDialog *>(handle.dialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(view->isVisible());
    for (QLabel *label : dialog->findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("不应显示"))) << label->text().toStdString();
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("取消"));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("确定"));
    EXPECT_EQ(dialog->cancelButton()->height(), 40);
    EXPECT_EQ(dialog->confirmButton()->height(), 38);
    test::saveShot(page.get(), QStringLiteral("confirm_dialog"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(handle.isOpen());
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(confirmed, 0);
}

TEST_F(ViewUtilTest, AlertClosesByEnterButtonAndEscButNotBesideIt)
{
    AlertDialogOptions options;
    options.content = QStringLiteral("当前项目已锁定，无法继续选片。");
    DialogHandle handle = ViewUtil::showAlertDialog(page.get(), QStringLiteral("提示"), options);
    auto *dialog = qobject_cast<MessageDialog *>(handle.dialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->cancelButton(), nullptr);
    EXPECT_EQ(dialog->confirmButton()->size(), QSize(160, 38));
    test::saveShot(page.get(), QStringLiteral("alert_dialog"));
    clickBarrier();
    EXPECT_TRUE(handle.isOpen());
    pressKey(Qt::Key_Return);
    EXPECT_FALSE(handle.isOpen());
    settle();

    handle = ViewUtil::showAlertDialog(page.get(), QStringLiteral("提示"));
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(handle.isOpen());
}

TEST_F(ViewUtilTest, HideLoadingClosesItsOwnDialogAndNothingElse)
{
    const DialogHandle loading = ViewUtil::showLoading(QStringLiteral("正在上传…"));
    ASSERT_TRUE(loading.isOpen());
    auto *dialog = qobject_cast<LoadingDialog *>(loading.dialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->message(), QStringLiteral("正在上传…"));
    test::saveShot(page.get(), QStringLiteral("loading_dialog"));

    // Another dialog opens over it; hiding the loading must not close that one.
    const DialogHandle other = ViewUtil::showAlertDialog(page.get(), QStringLiteral("提示"));
    ViewUtil::hideLoading(loading);
    EXPECT_FALSE(loading.isOpen());
    EXPECT_TRUE(other.isOpen());
    other.close();

    // The user closed it with Esc already: a late hide closes nothing else.
    const DialogHandle again = ViewUtil::showLoadingDialog(page.get());
    clickBarrier();
    EXPECT_TRUE(again.isOpen());
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(again.isOpen());
    const DialogHandle later = ViewUtil::showAlertDialog(page.get(), QStringLiteral("提示"));
    ViewUtil::hideLoadingDialog(again);
    EXPECT_TRUE(later.isOpen());
}

TEST_F(ViewUtilTest, MyDialogAnswersItsResultAndHonoursItsDismissFlags)
{
    QVariant result = QStringLiteral("unset");
    MyDialogOptions options;
    options.onClosed = [&](const QVariant &r) { result = r; };
    auto *dialog = new QWidget;
    dialog->resize(300, 200);
    const DialogHandle handle = ViewUtil::showMyDialog(page.get(), dialog, options);
    clickBarrier(); // not dismissible by default
    EXPECT_TRUE(handle.isOpen());
    host->closeDialog(dialog, 42);
    EXPECT_EQ(result, QVariant(42));
    settle();

    MyDialogOptions sticky;
    sticky.barrierDismissible = true;
    sticky.dismissWithEsc = false;
    const DialogHandle second = ViewUtil::showMyDialog(page.get(), new QWidget, sticky);
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(second.isOpen());
    clickBarrier();
    EXPECT_FALSE(second.isOpen());
}

TEST_F(ViewUtilTest, PixelRatioAddsAThirdOfAPixelAndNoContextShowsNothing)
{
    EXPECT_DOUBLE_EQ(ViewUtil::getPxRatio(page.get()), page->devicePixelRatioF() + 0.3);
    ViewUtil::setGlobalContext(nullptr);
    QApplication::setActiveWindow(nullptr);
    // Nothing to show on: no crash, nothing opened on the old page.
    ViewUtil::showGlobalInfoBar(QStringLiteral("无处显示"));
    EXPECT_EQ(host->count(), 0);
}

} // namespace
} // namespace vantrel
