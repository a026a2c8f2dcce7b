/*
 * Fills a rounded pill behind a tab and, separately, works out a strip along the tab's bottom
 * edge. The border side and insets given to the constructor shape the strip alone; the pill
 * depends on the tab's box and the bone painter's own colour.
 */
#include "widget/painters/my_radius_tab_indicator.h"

#include <QLinearGradient>
#include <QPainter>

namespace vantrel {

MyRadiusTabIndicator::MyRadiusTabIndicator() : MyRadiusTabIndicator(BorderSide{}, QMarginsF()) {}

MyRadiusTabIndicator::MyRadiusTabIndicator(BorderSide borderSide, QMarginsF insets)
    : _borderSide(borderSide), _insets(insets)
{
}

QRectF MyRadiusTabIndicator::BonePainter::pillRect(const QRectF &tab)
{
    // A tab at (100, 0) of 80 x 48 gives a pill at (88, 9) of 104 x 28, leaving 9 free above it
    // and 11 below.
    return QRectF(tab.x() - 12, tab.y() + 9, tab.width() + 24, tab.height() - 20);
}

void MyRadiusTabIndicator::BonePainter::paint(QPainter &painter, const QRectF &tab) const
{
    const QRectF pill = pillRect(tab);
    QLinearGradient gradient(pill.topLeft(), pill.topRight());
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, color);
    QPainterPath path;
    path.addRoundedRect(pill, 20, 20);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, gradient);
    painter.restore();
}

QPainterPath MyRadiusTabIndicator::getClipPath(const QRectF &tab) const
{
    const QRectF inner = tab.marginsRemoved(_insets);
    QPainterPath path;
    path.addRect(QRectF(inner.left(), inner.bottom() - _borderSide.width, inner.width(), _borderSide.width));
    return path;
}

} // namespace vantrel
