#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace vantrel {

// The small chevron of arrow buttons and drop-downs, drawn as two strokes.
class Chevron
{
public:
    // arrow: Qt::UpArrow, Qt::DownArrow, Qt::LeftArrow or Qt::RightArrow.
    static void paint(QPainter &painter, const QRectF &box, Qt::ArrowType arrow, const QColor &color);
    static QIcon icon(Qt::ArrowType arrow, int size, const QColor &color, const QColor &disabledColor = {});
};

} // namespace vantrel
