/*
 * Places items left to right and wraps them into rows. One routine, _place, does both the
 * measuring and the placing, so the height reported for a width agrees with the rows that
 * setGeometry makes at that width.
 */
#include "page/pane/helper/tile_flow_layout.h"

#include <QWidget>

namespace vantrel {

TileFlowLayout::TileFlowLayout(int horizontalGap, int verticalGap, QWidget *parent)
    : QLayout(parent), _hGap(horizontalGap), _vGap(verticalGap)
{
    // _place works on the plain rectangle and doesn't read the margins, so they are kept at zero.
    setContentsMargins(0, 0, 0, 0);
}

TileFlowLayout::~TileFlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void TileFlowLayout::addItem(QLayoutItem *item)
{
    _items.append(item);
}

QLayoutItem *TileFlowLayout::takeAt(int index)
{
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

int TileFlowLayout::heightForWidth(int width) const
{
    return _place(QRect(0, 0, width, 0), false);
}

QSize TileFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : _items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

QSize TileFlowLayout::sizeHint() const
{
    return minimumSize();
}

void TileFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    _place(rect, true);
}

int TileFlowLayout::_place(const QRect &rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem *item : _items) {
        const QSize size = item->sizeHint();
        // The first item of a row stays there however wide it is. right() is x + width - 1, hence
        // the + 1: at width 210 with gap 10, a second 100-wide item spans 110 to 210 and still
        // fits.
        if (x > rect.x() && x + size.width() > rect.right() + 1) {
            x = rect.x();
            y += rowHeight + _vGap;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + _hGap;
        rowHeight = qMax(rowHeight, size.height());
    }
    return y + rowHeight - rect.y();
}

} // namespace vantrel
