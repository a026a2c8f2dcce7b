/*
 * Checks the rules a window keeps through its controller: who may stop it from closing, how small
 * and where it can be, and how its state survives full screen and the loss of its frame. Each test
 * acts on the controller and reads the result from the real widget or from the controller's
 * signals.
 */
#include "platform/window_control.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

using vantrel::WindowControl;

namespace {

class WindowControlTest : public ::testing::Test
{
protected:
    WindowControlTest() : control(&window) {}

    // Declared before control, which is built with its address, and so destroyed after it.
    QWidget window;
    WindowControl control;
};

TEST_F(WindowControlTest, CloseHandlerMayKeepTheWindowOpen)
{
    control.show();
    int asked = 0;
    // False from the handler keeps the window open and gives closeRefused; true lets it close.
    control.setCloseHandler([&asked] {
        ++asked;
        return false;
    });
    QSignalSpy refused(&control, &WindowControl::closeRefused);
    control.requestClose();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(refused.count(), 1);

    // What the confirmation does once the user agrees.
    control.closeWithoutAsking();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(asked, 1);
}

TEST_F(WindowControlTest, CloseHandlerMayLetTheWindowClose)
{
    control.show();
    control.setCloseHandler([] { return true; });
    // Closed through the widget and not the controller, as the window system would do it.
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(WindowControlTest, SizeNeverGoesBelowTheMinimum)
{
    control.setMinimumSize(QSize(600, 400));
    // Each side is raised to its minimum: 300 by 200 becomes 600 by 400.
    control.setSize(QSize(300, 200));
    EXPECT_EQ(control.size(), QSize(600, 400));
    control.setSize(QSize(700, 500));
    EXPECT_EQ(control.size(), QSize(700, 500));
}

TEST_F(WindowControlTest, CentreIsOnTheScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    control.setSize(available.size() / 2);
    control.show();
    control.center();
    // Rounding of odd sizes can move the centre by a pixel in each direction, hence the 2.
    EXPECT_LE((window.frameGeometry().center() - available.center()).manhattanLength(), 2);

    // Larger than the screen: the top-left corner (with the title bar) stays on it.
    control.setSize(available.size() * 2);
    // Plain centring would fail here: on a screen 1000 wide starting at 0, a window 2000 wide
    // would get its left edge at -500.
    control.center();
    EXPECT_GE(window.frameGeometry().left(), available.left());
    EXPECT_GE(window.frameGeometry().top(), available.top());
}

TEST_F(WindowControlTest, FullScreenIsReportedAndLeftToTheFormerState)
{
    control.show();
    control.maximize();
    // Made after maximize, so it holds only the two full-screen changes.
    QSignalSpy fullScreen(&control, &WindowControl::fullScreenChanged);
    control.setFullScreen(true);
    EXPECT_TRUE(control.isFullScreen());
    control.setFullScreen(false);
    EXPECT_FALSE(control.isFullScreen());
    EXPECT_TRUE(control.isMaximized());
    ASSERT_EQ(fullScreen.count(), 2);
    EXPECT_TRUE(fullScreen.at(0).at(0).toBool());
    EXPECT_FALSE(fullScreen.at(1).at(0).toBool());
}

TEST_F(WindowControlTest, FramelessKeepsAShownWindowShown)
{
    control.setTitle(QStringLiteral("Vantrel"));
    control.show();
    // Qt hides a widget when its window flags change, so a shown window has to be shown again
    // afterwards.
    control.setFrameless(true);
    EXPECT_TRUE(control.isFrameless());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vantrel"));
}

} // namespace
