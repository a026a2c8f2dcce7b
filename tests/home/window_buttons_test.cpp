// The application's own title bars: which buttons show in which mode, what
// each does to the window, the hover glyphs and the drag area.
#include "home_fixture.h"

#include "platform/overlay_host.h"
#include "widget/my_title_bar.h"
#include "widget/view_util.h"
#include "widget/window_buttons/mac_buttons.h"
#include "widget/window_buttons/my_move_window.h"
#include "widget/window_buttons/window_buttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QLayout>
#include <QVBoxLayout>

namespace vantrel::test {
namespace {

class WindowButtonsTest : public HomeFixture
{
protected:
    void SetUp() override
    {
        HomeFixture::SetUp();
        auto *central = new QWidget;
        _column = new QVBoxLayout(central);
        // Without margins a bar reaches the edges of the window, as a real title bar does.
        _column->setContentsMargins(0, 0, 0, 0);
        // The stretch takes up the spare height, so bars inserted above it keep their own height
        // at the top.
        _column->addStretch(1);
        window->setCentralWidget(central);
        // The handler counts the request and answers false, so the window stays open and the test
        // can go on after a click on close.
        windowControl()->setCloseHandler([this] {
            ++closeAsked;
            return false;
        });
        windowControl()->show();
        settle();
    }

    // Puts the bar at the top, above earlier ones, and lets the layout settle so that it has its
    // geometry before a test clicks on it. The column's widget becomes its parent.
    template <class T> T *add(T *bar)
    {
        _column->insertWidget(0, bar);
        settle();
        return bar;
    }

    // Counts how often the window was asked to close, which is how a test tells a window close
    // from a dialog close.
    int closeAsked = 0;

private:
    QVBoxLayout *_column = nullptr;
};


TEST_F(WindowButtonsTest, ButtonsPerModeAndTheDefaultCloseActions)
{
    struct Case
    {
        const char *name;
        // The values stand in the order isDialog, isWindowsStyle, showMoveArea and the close
        // action. The action is empty in each row, so the default one runs.
        MyTitleBar::Options options;
        // True exactly in the rows where isDialog is false.
        bool closesWindow; // else the dialog that holds the bar
    };
    const Case cases[] = {
        {"login page: circles with drag area", {false, false, true, {}}, true},
        {"dialog: red circle only", {true, false, false, {}}, false},
        {"full-window loading: red circle and drag area", {true, false, true, {}}, false},
        {"gallery: Windows cells at the right", {true, true, true, {}}, false},
        {"profile card: Windows close only", {true, true, false, {}}, false},
        {"window with Windows cells", {false, true, false, {}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The counter belongs to the fixture and would otherwise carry a click from one row into
        // the next.
        closeAsked = 0;
        auto *bar = new MyTitleBar(c.options);
        // Window bars are put in a dialog as well, so one click can show both outcomes: which of
        // the two was closed and that the other was left alone.
        const DialogHandle handle = ViewUtil::showMyDialog(window->centralWidget(), bar);
        settle();
        ASSERT_TRUE(handle.isOpen());
        EXPECT_EQ(bar->height(), 44);
        EXPECT_EQ(bar->moveArea() != nullptr, c.options.showMoveArea);
        if (c.options.isWindowsStyle) {
            ASSERT_NE(bar->windowButtons(), nullptr);
            EXPECT_EQ(bar->macButtons(), nullptr);
            // A dialog's bar has the close button alone; minimise and maximise exist just for a
            // window's bar. The circles below keep the same rule.
            EXPECT_EQ(bar->windowButtons()->minimizeButton() != nullptr, !c.options.isDialog);
            EXPECT_EQ(bar->windowButtons()->maximizeButton() != nullptr, !c.options.isDialog);
            // The cells end the row.
            EXPECT_EQ(bar->layout()->indexOf(bar->windowButtons()), bar->layout()->count() - 1);
        } else {
            ASSERT_NE(bar->macButtons(), nullptr);
            EXPECT_EQ(bar->macButtons()->minimizeButton() != nullptr, !c.options.isDialog);
            EXPECT_EQ(bar->macButtons()->fullScreenButton() != nullptr, !c.options.isDialog);
            // The circles begin the row, opposite to the Windows cells, and the close circle
            // starts 15 pixels from the bar's left edge.
            EXPECT_EQ(bar->layout()->indexOf(bar->macButtons()), 0);
            EXPECT_EQ(bar->closeButton()->mapTo(bar, QPoint()).x(), 15);
        }
        QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(closeAsked, c.closesWindow ? 1 : 0);
        // In a window row the dialog must survive the click, since the request went to the
        // window's close handler instead.
        EXPECT_EQ(handle.isOpen(), c.closesWindow);
        // Removes the dialog that a window row leaves open, so the next row starts without it.
        handle.close();
        settle();
    }
}

TEST_F(WindowButtonsTest, OwnCloseActionReplacesTheDefaultInEveryMode)
{
    // All four mixes of dialog or window and circles or cells are tried, as the default close
    // action depends on the mode and an own action must win in each.
    for (bool isDialog : {true, false}) {
        for (bool windowsStyle : {true, false}) {
            int own = 0;
            auto *bar = add(new MyTitleBar({isDialog, windowsStyle, false, [&own] { ++own; }}));
            QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
            EXPECT_EQ(own, 1) << isDialog << windowsStyle;
            EXPECT_EQ(closeAsked, 0);
            // The bar's action holds a reference to own, which ends with this pass of the loop, so
            // the bar has to go first.
            delete bar;
        }
    }
}

TEST_F(WindowButtonsTest, CirclesShowTheirGlyphsTogetherWhileTheRowIsHovered)
{
    auto *buttons = add(new MacButtons(false, {}));
    // Starts from a known state, wherever an earlier test left the pointer.
    hover(buttons, false);
    EXPECT_FALSE(buttons->isHovered());
    hover(buttons, true);
    EXPECT_TRUE(buttons->isHovered());
    hover(buttons, false);
    EXPECT_FALSE(buttons->isHovered());
}

TEST_F(WindowButtonsTest, YellowMinimisesAndGreenFollowsTheWindowsFullScreen)
{
    auto *buttons = add(new MacButtons(false, {}));
    QTest::mouseClick(buttons->minimizeButton(), Qt::LeftButton);
    // The window system changes the state in its own time, so each change of state is waited for
    // and not read right after the click.
    EXPECT_TRUE(waitUntil([&] { return windowControl()->isMinimized(); }));
    // The window has to be back on screen before the full screen button can be clicked.
    windowControl()->restore();
    settle();

    EXPECT_FALSE(buttons->showsLeaveFullScreen());
    QTest::mouseClick(buttons->fullScreenButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return windowControl()->isFullScreen(); }));

    // The glyph follows the window's own state.
    EXPECT_TRUE(waitUntil([&] { return buttons->showsLeaveFullScreen(); }));
    // The same button leads back: the first click entered full screen, this one leaves it.
    QTest::mouseClick(buttons->fullScreenButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !windowControl()->isFullScreen(); }));
    EXPECT_TRUE(waitUntil([&] { return !buttons->showsLeaveFullScreen(); }));
}

TEST_F(WindowButtonsTest, WindowsCellsMinimiseAndMaximiseByTheFullScreenState)
{
    auto *buttons = add(new WindowButtons(false, {}));
    QTest::mouseClick(buttons->maximizeButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return windowControl()->isMaximized(); }));
    // In full screen the cell leaves the maximised state instead.
    windowControl()->setFullScreen(true);
    ASSERT_TRUE(waitUntil([&] { return windowControl()->isFullScreen(); }));
    // The same click that maximised before now has to undo it, because the window is in full
    // screen with the maximised state still set beneath.
    QTest::mouseClick(buttons->maximizeButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !windowControl()->isMaximized(); }));
    windowControl()->setFullScreen(false);
    // Full screen must be over before the minimise click, so that it starts from an ordinary
    // window.
    ASSERT_TRUE(waitUntil([&] { return !windowControl()->isFullScreen(); }));
    QTest::mouseClick(buttons->minimizeButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return windowControl()->isMinimized(); }));

    hover(buttons->closeButton(), true);
    // Hovering one cell is enough for the row to report it, and leaving that cell clears it again.
    EXPECT_TRUE(buttons->isAnyHovered());
    hover(buttons->closeButton(), false);
    EXPECT_FALSE(buttons->isAnyHovered());
}

TEST_F(WindowButtonsTest, OnlyABarWithADragAreaMovesTheWindow)
{
    auto *withArea = add(new MyTitleBar({false, false, true, {}}));
    ASSERT_NE(withArea->moveArea(), nullptr);
    // The spy has to be connected before the press, or a signal sent during the drag would be
    // missed.
    QSignalSpy started(withArea->moveArea(), &MyMoveWindow::windowDragStarted);
    QWidget *area = withArea->moveArea();
    const QPoint from(area->width() / 2, 10);
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, from);
    // Built by hand to look like a drag: no button changed in this event, but the left one is held
    // down. The pointer goes 40 pixels to the right of the press, in local and global coordinates
    // alike.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(40, 0)), area->mapToGlobal(QPointF(from + QPoint(40, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers the move before it returns, so the signal can be counted on the next
    // line without a wait.
    QApplication::sendEvent(area, &move);
    EXPECT_EQ(started.count(), 1);
    // The area is 40 pixels high, four less than the 44 of the whole bar.
    EXPECT_EQ(area->height(), 40);

    auto *without = add(new MyTitleBar({true, false, false, {}}));
    EXPECT_EQ(without->moveArea(), nullptr);
    // The accessor could be null while an area still exists, so the children are searched too.
    EXPECT_EQ(without->findChild<MyMoveWindow *>(), nullptr);
}

} // namespace
} // namespace vantrel::test
