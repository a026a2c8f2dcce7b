/*
 * Paints a fixed-size square clipped to rounded corners, filled either with the bundled picture or
 * with a gradient and a letter.
 */
#include "page/dialog/app_logo.h"

#include "widget/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vantrel {

AppLogo::AppLogo(int size, qreal radius, QWidget *parent) : QWidget(parent), _radius(radius)
{
    setFixedSize(size, size);
}

void AppLogo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), _radius, _radius);
    p.setClipPath(clip);

    // Loaded at the first paint and then shared by every logo; a QPixmap needs the running GUI
    // application, so it cannot be made at file scope.
    static const QPixmap picture(QStringLiteral(":/assets/icon/logo.png"));
    if (!picture.isNull()) {
        p.drawPixmap(rect(), picture);
        return;
    }
    QLinearGradient fill(0, 0, width(), height());
    fill.setColorAt(0, Theme::accent().lighter(110));
    fill.setColorAt(1, Theme::accent().darker(140));
    p.fillRect(rect(), fill);
    // The letter scales with the logo: a height of 40 gives size 22.
    QFont font = Theme::font(int(height() * 0.55));
    font.setWeight(QFont::Bold);
    p.setFont(font);
    p.setPen(QColor::fromRgba(0xFF101012));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("V"));
}

} // namespace vantrel
