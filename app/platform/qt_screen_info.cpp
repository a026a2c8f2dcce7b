/*
 * Copies what Qt knows of the attached screens into plain ScreenDetails values, so callers hold no
 * QScreen pointers.
 */
#include "platform/qt_screen_info.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vantrel {

namespace {

ScreenDetails detailsOf(const QScreen *screen)
{
    ScreenDetails details;
    // Without a screen the details keep their defaults: empty name and rectangles, ratio 1.0, not
    // primary.
    if (!screen)
        return details;
    details.name = screen->name();
    details.geometry = screen->geometry();
    details.availableGeometry = screen->availableGeometry();
    details.devicePixelRatio = screen->devicePixelRatio();
    details.isPrimary = screen == QGuiApplication::primaryScreen();
    return details;
}

} // namespace

QList<ScreenDetails> QtScreenInfo::screens() const
{
    QList<ScreenDetails> list;
    for (const QScreen *screen : QGuiApplication::screens())
        list << detailsOf(screen);
    return list;
}

ScreenDetails QtScreenInfo::primary() const { return detailsOf(QGuiApplication::primaryScreen()); }

ScreenDetails QtScreenInfo::screenOf(const QWidget *widget) const
{
    // A null widget, or one without a screen, is answered with the primary screen's details.
    const QScreen *screen = widget ? widget->screen() : nullptr;
    return detailsOf(screen ? screen : QGuiApplication::primaryScreen());
}

} // namespace vantrel
