/*
 * Sets the theme once per process and turns widgets into PNG files in a folder that is created on
 * demand.
 */
#include "look.h"

#include "widget/theme.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

namespace vantrel::test {

void applyDarkTheme()
{
    static bool applied = false;
    if (applied)
        return;
    applied = true;
    Theme::apply(qApp);
}

QString outputDir()
{
    const QString dir = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/widget");
    QDir().mkpath(dir);
    return dir;
}

QImage saveShot(QWidget *widget, const QString &name)
{
    widget->ensurePolished();
    if (widget->isWindow() && !widget->isVisible())
        widget->show();
    // Lets pending show and layout events run first, as the image below is sized from the widget.
    QCoreApplication::processEvents();
    // Double pixels at ratio 2: a widget 200 wide gives a picture 400 wide.
    QImage image(widget->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Theme::pageBackground());
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    image.save(outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

} // namespace vantrel::test
