/*
 * Shows dialogs on the fixture's page and checks where they stand, how they react to the pointer
 * and which control closes them. The usual path is to build the content, hand it to showMyDialog,
 * let the page settle, and only then read geometry or send events, since a dialog gets its place
 * after its first frame. Positions are in page coordinates and the literal ones rest on a page of
 * 1318 x 720. The returned handle tells whether the dialog is still open and can close it. The
 * later tests also cover an info bar told inside a dialog and the buttons used around dialogs.
 */
#include "widget/common_button.h"
#include "widget/common_dialog.h"
#include "widget/dialog_panel.h"
#include "widget/home_btn.h"
#include "widget/info_bar.h"
#include "widget/my_drag_to_move_area.h"
#include "widget/my_floating_dialog.h"
#include "widget/my_title_bar.h"

#include "iconfont/icon_font.h"
#include "page_fixture.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace vantrel {
namespace {

using test::PageFixture;
using FloatingDialogTest = PageFixture;
using CommonDialogTest = PageFixture;

// The fixed size makes a dialog's expected position a matter of plain arithmetic.
QWidget *box(int w, int h)
{
    auto *content = new QWidget;
    content->setFixedSize(w, h);
    return content;
}

TEST_F(FloatingDialogTest, PlacedInTheMiddleAfterItsFirstFrameAndInvisibleBefore)
{
    auto *dialog = new MyFloatingDialog(box(400, 300));
    const DialogHandle handle = ViewUtil::showMyDialog(page.get(), dialog);
    // The size is not settled yet, so the dialog stays transparent rather than flash in a wrong
    // place.
    EXPECT_FALSE(dialog->isPlaced());
    EXPECT_EQ(dialog->opacity(), 0.0);
    settle();
    EXPECT_TRUE(dialog->isPlaced());
    // The middle of the page: (1318 - 400) / 2 = 459 and (720 - 300) / 2 = 210.
    EXPECT_EQ(dialog->position(), QPoint(459, 210));
    EXPECT_EQ(dialog->pos(), QPoint(459, 210));
    EXPECT_EQ(dialog->opacity(), 1.0);
    handle.close();
}

TEST_F(FloatingDialogTest, DragsByThePointerAndKeepsFortyPixelsInTheWindow)
{
    auto *dialog = new MyFloatingDialog(box(400, 300), true);
    ViewUtil::showMyDialog(page.get(), dialog);
    settle();
    // The last argument leaves the button held down, so the state during the drag can be checked;
    // the release is sent by hand below.
    drag(dialog, QPoint(200, 150), QPoint(50, -20), false);
    EXPECT_TRUE(dialog->isDragging());
    EXPECT_DOUBLE_EQ(dialog->opacity(), 0.8);
    send(dialog, QEvent::MouseButtonRelease, QPoint(250, 130), Qt::LeftButton, Qt::NoButton);
    // The start at (459, 210) moved by (50, -20).
    EXPECT_EQ(dialog->pos(), QPoint(509, 190));
    // Back to full opacity over half a second.
    QElapsedTimer fading;
    fading.start();
    EXPECT_LT(dialog->opacity(), 1.0);
    EXPECT_TRUE(test::waitUntil([&] { return dialog->opacity() == 1.0; }, 3000));
    // Half a second is expected, but the timer starts a little after the release that began the
    // fade, so 450 is the lower bound.
    EXPECT_GE(fading.elapsed(), 450);

    // Partly out of the window is fine; wholly out is not.
    drag(dialog, QPoint(200, 150), QPoint(-700, -100));
    // 509 - 700 = -191 and 190 - 100 = 90. The right edge is at 209, still more than 40 pixels
    // inside, so nothing is clamped.
    EXPECT_EQ(dialog->pos(), QPoint(-191, 90));
    drag(dialog, QPoint(200, 150), QPoint(-5000, 5000));
    // Clamped at the left and the bottom: 40 pixels of the 400 wide dialog stay visible at the
    // page's left edge, and its top stays 40 above the lower one.
    EXPECT_EQ(dialog->pos(), QPoint(40 - 400, 720 - 40));
    drag(dialog, QPoint(200, 150), QPoint(9000, -9000));
    // The opposite corner: the left edge stops 40 before the right side of the page, and 40 of the
    // dialog's 300 pixels of height remain below the top.
    EXPECT_EQ(dialog->pos(), QPoint(1318 - 40, 40 - 300));
    // The host's own layout passes do not move it back to the middle.
    page->resize(1300, 700);
    settle();
    // The narrower page lowers the limit for x from 1278 to 1260, so the dialog is pulled in by 18
    // pixels; y already satisfies its limit and stays.
    EXPECT_EQ(dialog->pos(), QPoint(1300 - 40, 40 - 300));
}

TEST_F(FloatingDialogTest, NeverFadesWhenFadingIsOff)
{
    auto *dialog = new MyFloatingDialog(box(300, 200), false);
    ViewUtil::showMyDialog(page.get(), dialog);
    settle();
    drag(dialog, QPoint(100, 100), QPoint(30, 30), false);
    // Checked while the button is still held, the only time at which a fading dialog would be at
    // 0.8.
    EXPECT_EQ(dialog->opacity(), 1.0);
    send(dialog, QEvent::MouseButtonRelease, QPoint(130, 130), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(dialog->opacity(), 1.0);
}

TEST_F(FloatingDialogTest, DragToMoveAreaAsksForAWindowDragAndLetsClicksThrough)
{
    auto *button = new QPushButton(QStringLiteral("确定"));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("拖动此处")));
    column->addWidget(button);
    MyDragToMoveArea area(content, page.get());
    area.setGeometry(0, 0, 300, 200);
    area.show();
    QSignalSpy started(&area, &MyDragToMoveArea::windowDragStarted);
    // Starts at (5, 5), in the margin beside the button, so the drag belongs to the area and not
    // to a control.
    drag(&area, QPoint(5, 5), QPoint(30, 0));
    EXPECT_EQ(started.count(), 1);
    // The click must reach the button inside the area and must not count as a second window drag.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(started.count(), 1);
}

// A member form 500 wide: fields over "取消" and "确定", as tall as asked.
QWidget *memberForm(int height)
{
    auto *form = new QWidget;
    form->setFixedSize(500, height);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(28, 10, 28, 20);
    for (const char *hint : {"输入手机号", "输入成员姓名"}) {
        auto *field = new QLineEdit(form);
        field->setPlaceholderText(QString::fromUtf8(hint));
        field->setFixedHeight(40);
        column->addWidget(field);
    }
    // The stretch takes up all spare height, so the buttons stay at the bottom, next to the
    // dialog's lower edge, however tall the form is.
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (const char *text : {"取消", "确定"}) {
        auto *button = new QPushButton(QString::fromUtf8(text), form);
        button->setFixedSize(120, 36);
        row->addWidget(button);
    }
    row->addStretch(1);
    column->addLayout(row);
    return form;
}

// A refusal told in a dialog lies over none of its controls, whether the
// page has room below the dialog, only above it, or none above or below (a
// dialog nearly as tall as the page): a click aimed at "确定" during the
// bar's two seconds reaches it. Nor does it lie over the dialog's title
// strip or its top edge while the page has room at the dialog's side.
TEST_F(CommonDialogTest, ABarToldInADialogCoversNoneOfItsControls)
{
    // On a page 720 high these forms leave 300, 120 and 80 pixels, less the title strip, to be
    // shared above and below the dialog.
    for (const int height : {420, 600, 640}) {
        SCOPED_TRACE(height);
        CommonDialogOptions options;
        options.title = QStringLiteral("新增成员");
        options.maxWidth = 500;
        options.maxHeight = 720;
        QWidget *form = memberForm(height);
        auto *dialog = new CommonDialog(form, options);
        // At 500 wide in the middle of a 1318 wide page, the dialog leaves 409 pixels on each
        // side, so a bar that fits neither above nor below can still stand beside it.
        dialog->setFixedWidth(500);
        const DialogHandle handle = ViewUtil::showMyDialog(page.get(), dialog);
        settle();
        // Asked for from the form, not the dialog, so the bar has to find out by itself which
        // dialog surrounds its context.
        InfoBar *bar = ViewUtil::showInfoBar(form, QStringLiteral("无效的手机号码"));
        ASSERT_NE(bar, nullptr);
        // Shown: the layer lets it through where it stands.
        ASSERT_TRUE(test::waitUntil([&] {
            // Being visible is not enough, as the layer shows only what its mask covers. The
            // intersection equals the bar's rectangle only when the whole bar lies within the
            // mask; an empty mask keeps the wait going.
            const QRegion through = host->infoBarLayer()->mask();
            return bar->isVisible() && (through & bar->geometry()) == QRegion(bar->geometry());
        }));
        // Bar, controls and title strip have different parents, so all rectangles are mapped to
        // the page before they are compared.
        const QRect shown(bar->mapTo(page.get(), QPoint()), bar->size());
        EXPECT_TRUE(page->rect().contains(shown)) << "the bar leaves the page";
        QStringList controls;
        for (QWidget *control : dialog->findChildren<QWidget *>()) {
            // Only visible buttons and line edits count; containers such as the form fill the
            // dialog and say nothing about a covered control.
            if (!control->isVisible() || (!qobject_cast<QAbstractButton *>(control) && !qobject_cast<QLineEdit *>(control)))
                continue;
            const QRect at(control->mapTo(page.get(), QPoint()), control->size());
            if (at.intersects(shown))
                controls << (qobject_cast<QAbstractButton *>(control) ? qobject_cast<QAbstractButton *>(control)->text()
                                                                      : control->objectName());
        }
        EXPECT_TRUE(controls.isEmpty()) << "the bar lies over: " << controls.join(QLatin1Char(',')).toStdString();
        const QRect strip(dialog->titleBar()->mapTo(page.get(), QPoint()), dialog->titleBar()->size());
        EXPECT_FALSE(shown.intersects(strip)) << "the bar lies over the title";
        const QRect panel(dialog->panel()->mapTo(page.get(), QPoint()), dialog->panel()->size());
        // A strip two pixels high along the top of the panel stands for its edge.
        EXPECT_FALSE(shown.intersects(QRect(panel.left(), panel.top(), panel.width(), 2))) << "over the top edge";
        bar->dismiss();
        handle.close();
        // Lets the closed dialog go before the next height is tried, so that only one is on the
        // page.
        settle();
    }
}

TEST_F(CommonDialogTest, CloseButtonsCloseTheDialogOrRunTheCloseAction)
{
    // Runs all four pairs of close control and close action; the trace names the pair that failed.
    for (const bool withAction : {false, true}) {
        for (const bool corner : {false, true}) {
            SCOPED_TRACE(testing::Message() << "action " << withAction << " corner " << corner);
            int actions = 0;
            CommonDialogOptions options;
            options.title = QStringLiteral("项目设置");
            options.showTitleBar = !corner;
            options.showCloseButton = corner;
            if (withAction)
                options.onClose = [&] { ++actions; };
            auto *dialog = new CommonDialog(box(300, 200), options);
            const DialogHandle handle = ViewUtil::showMyDialog(page.get(), dialog);
            settle();
            EXPECT_EQ(dialog->titleBar() != nullptr, !corner);
            ASSERT_EQ(dialog->cornerCloseButton() != nullptr, corner);
            QWidget *close = corner ? dialog->cornerCloseButton() : dialog->titleBar()->closeButton();
            if (corner) {
                // The button's top right corner in panel coordinates must be the panel's own
                // corner, which means no margin there.
                const QPoint topRight = close->mapTo(dialog->panel(), QPoint(close->width(), 0));
                EXPECT_EQ(topRight, QPoint(dialog->panel()->width(), 0));
                EXPECT_EQ(close->size(), QSize(40, 40));
            }
            QTest::mouseClick(close, Qt::LeftButton);
            // With an action the dialog stays open and the action has run once; without one the
            // click closes it.
            EXPECT_EQ(handle.isOpen(), withAction);
            EXPECT_EQ(actions, withAction ? 1 : 0);
            // Still needed where the action left the dialog open, or it would remain on the page
            // in the next round.
            handle.close();
            settle();
        }
    }
}

TEST_F(CommonDialogTest, AFrameWithATitleStripHasItsCloseButtonOnly)
{
    // Asked for the corner cross as well, the frame still shows one close
    // control: the title strip's.
    CommonDialogOptions options;
    options.title = QStringLiteral("项目日志");
    options.showCloseButton = true;
    auto *dialog = new CommonDialog(box(300, 200), options);
    const DialogHandle handle = ViewUtil::showMyDialog(page.get(), dialog);
    settle();
    ASSERT_NE(dialog->titleBar(), nullptr);
    EXPECT_TRUE(dialog->titleBar()->closeButton()->isVisible());
    // The cross must not exist at all, rather than be merely hidden.
    EXPECT_EQ(dialog->cornerCloseButton(), nullptr);
    QTest::mouseClick(dialog->titleBar()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(handle.isOpen());
}

TEST_F(CommonDialogTest, PanelKeepsItsMaximumAndTheTitleBarShowsItsCrossOnHover)
{
    CommonDialogOptions options;
    options.maxWidth = 360;
    options.maxHeight = 240;
    options.title = QStringLiteral("新建项目");
    options.border = true;
    options.below = new QLabel(QStringLiteral("面板下方的说明"));
    auto *body = new QLabel(QStringLiteral("正文内容"));
    body->setMinimumSize(300, 120);
    body->setAlignment(Qt::AlignCenter);
    auto *dialog = new CommonDialog(body, options);
    ViewUtil::showMyDialog(page.get(), dialog);
    settle();
    // Computed from the dialog's actual size, because the text below the panel and the title strip
    // depend on the font.
    EXPECT_EQ(dialog->pos(), QPoint((1318 - dialog->width()) / 2, (720 - dialog->height()) / 2)) << dialog->width() << "x" << dialog->height();
    EXPECT_LE(dialog->panel()->width(), 360);
    EXPECT_LE(dialog->panel()->height(), 240);
    EXPECT_TRUE(dialog->panel()->hasBorder());
    EXPECT_EQ(dialog->title(), QStringLiteral("新建项目"));
    EXPECT_FALSE(dialog->fadesWhileDragging());
    EXPECT_FALSE(dialog->titleBar()->isHovered());
    // The test moves no real pointer, so the enter event is sent straight to the title bar.
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
    QApplication::sendEvent(dialog->titleBar(), &enter);
    EXPECT_TRUE(dialog->titleBar()->isHovered());
    test::saveShot(page.get(), QStringLiteral("common_dialog"));
}

TEST_F(CommonDialogTest, NarrowBodyStillLeavesTheTitleClearOfTheButtons)
{
    CommonDialogOptions options;
    options.maxWidth = 360;
    options.title = QStringLiteral("哪些内容会占用存储空间？");
    // The body is only 120 wide, less than the title needs, so the panel has to grow for its title
    // and still stay within 360.
    auto *dialog = new CommonDialog(box(120, 80), options);
    ViewUtil::showMyDialog(page.get(), dialog);
    settle();
    QLabel *title = nullptr;
    // The title's label has no accessor used here, so it is found by its text; the assertion below
    // stops the test if none matches.
    for (QLabel *label : dialog->findChildren<QLabel *>())
        if (label->text() == options.title)
            title = label;
    ASSERT_NE(title, nullptr);
    const QRect text = title->contentsRect().translated(title->mapTo(dialog, QPoint(0, 0)));
    // The room for the text is at least the text's own width, so the title is not cut.
    EXPECT_GE(text.width(), title->fontMetrics().horizontalAdvance(options.title));
    QWidget *close = dialog->titleBar()->closeButton();
    const QRect button(close->mapTo(dialog, QPoint(0, 0)), close->size());
    EXPECT_FALSE(text.intersects(button)) << button.right() << " vs " << text.left();
    EXPECT_LE(dialog->panel()->width(), 360);
}

TEST_F(CommonDialogTest, HomeButtonClosesTheTopmostRouteAndCommonButtonShowsItsLabel)
{
    auto *pane = new QWidget;
    pane->resize(600, 400);
    auto *home = new HomeBtn(pane);
    home->setGeometry(0, 0, 60, 44);
    const DialogHandle handle = ViewUtil::showMyDialog(page.get(), pane);
    // The button was given no handler and no dialog: it finds the topmost route on its own. The
    // pane is a plain widget, so this does not depend on a dialog frame.
    QTest::mouseClick(home, Qt::LeftButton);
    EXPECT_FALSE(handle.isOpen());

    int presses = 0;
    CommonButton refresh(QStringLiteral("刷新"), new IconFont(IconNames::sousuo, 14, QStringLiteral("#FFFFFF")),
                         [&] { ++presses; });
    // The height and the tooltip were not passed: 38 is the default, and the label serves as the
    // tooltip.
    EXPECT_EQ(refresh.height(), 38);
    EXPECT_EQ(refresh.toolTip(), QStringLiteral("刷新"));
    refresh.show();
    QTest::mouseClick(&refresh, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    // Icon and handler may both be null, and an explicit tooltip takes precedence over the label.
    CommonButton share(QStringLiteral("分享"), nullptr, nullptr, 32, QStringLiteral("分享给客户"));
    EXPECT_EQ(share.toolTip(), QStringLiteral("分享给客户"));
}

// Saves a picture for looking at and asserts nothing about it.
TEST_F(CommonDialogTest, LookOfButtonsAndTitleBar)
{
    QWidget sheet;
    auto *row = new QHBoxLayout(&sheet);
    row->setContentsMargins(16, 16, 16, 16);
    row->addWidget(new CommonButton(QStringLiteral("刷新"), new IconFont(IconNames::sousuo, 14, QStringLiteral("#FFFFFF")), nullptr));
    row->addWidget(new CommonButton(QStringLiteral("分享"), new IconFont(IconNames::kefu, 14, QStringLiteral("#FFFFFF")), nullptr));
    auto *home = new HomeBtn;
    home->setFixedHeight(44);
    row->addWidget(home);
    auto *bar = new MyTitleBar({});
    bar->setFixedWidth(80);
    row->addWidget(bar);
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
    // The bar is put into its hovered state first, so the picture shows its cross.
    QApplication::sendEvent(bar, &enter);
    // Nothing has laid out the sheet yet, so it is given the size its row asks for before the
    // picture is taken.
    sheet.resize(sheet.sizeHint());
    test::saveShot(&sheet, QStringLiteral("buttons_and_title_bar"));
}

} // namespace
} // namespace vantrel
