#pragma once

// A shown 1318 x 720 page with its overlay host, set as the global context,
// and pointer helpers for presses and drags that QTest does not give whole.
#include "platform/overlay_host.h"
#include "widget/view_util.h"

#include "look.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace vantrel::test {

class PageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        applyDarkTheme();
        page = std::make_unique<QWidget>();
        page->resize(1318, 720);
        host = OverlayHost::install(page.get());
        page->show();
        QApplication::setActiveWindow(page.get());
        ViewUtil::setGlobalContext(page.get());
        QApplication::processEvents();
    }
    void TearDown() override
    {
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        QApplication::processEvents();
    }

    // Lets posted events and zero timers run (first frames, deleteLater).
    static void settle(int rounds = 5) { test::handlePosted(rounds); }

    static void send(QWidget *target, QEvent::Type type, QPoint local, Qt::MouseButton button,
                     Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    static void sendGlobal(QWidget *target, QEvent::Type type, QPoint global, Qt::MouseButton button,
                           Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // Press at `from` on the widget, move the pointer by delta in steps (the
    // widget may move under it), release.
    static void drag(QWidget *target, QPoint from, QPoint delta, bool release = true)
    {
        const QPoint origin = target->mapToGlobal(from);
        sendGlobal(target, QEvent::MouseButtonPress, origin, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            sendGlobal(target, QEvent::MouseMove, origin + delta * i / 4, Qt::NoButton, Qt::LeftButton);
        if (release)
            sendGlobal(target, QEvent::MouseButtonRelease, origin + delta, Qt::LeftButton, Qt::NoButton);
    }

    // A click on the barrier of the topmost dialog, beside the dialog.
    void clickBarrier()
    {
        QWidget *dialog = host->dialog(host->topmost());
        ASSERT_NE(dialog, nullptr);
        QWidget *barrier = dialog->parentWidget();
        QTest::mouseClick(barrier, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }

    void pressKey(Qt::Key key, bool autoRepeat = false)
    {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(target, &event);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(target, &up);
    }

    std::unique_ptr<QWidget> page;
    OverlayHost *host = nullptr;
};

} // namespace vantrel::test
