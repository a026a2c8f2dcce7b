/*
 * Draws a checkable navigation entry and tracks the pointer over it. The enter and leave events
 * set one hover flag, which feeds both the background fill and, through isLit(), the two text
 * colours that the pane's own text item supplies. A change of count or of hover asks for a
 * repaint, and paintEvent() then reads all state afresh.
 */
#include "page/upload/upload_tab_item.h"

#include "widget/theme.h"
#include "widget/pane/my_pane_item_no_icon.h"

#include <QPainter>

namespace vantrel {

UploadTabItem::UploadTabItem(const QString &title, std::optional<QColor> badgeColor, QWidget *parent)
    : QAbstractButton(parent), _badgeColor(badgeColor)
{
    setText(title);
    setCheckable(true);
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
}

void UploadTabItem::setCount(int count)
{
    if (count == _count)
        return;
    _count = count;
    update();
}

bool UploadTabItem::isLit() const
{
    return isChecked() || _hovered || isDown();
}

QColor UploadTabItem::titleColor() const
{
    return MyPaneItemNoIcon::titleColor(isLit());
}

QColor UploadTabItem::countColor() const
{
    return MyPaneItemNoIcon::countColor(_badgeColor, isLit());
}

QSize UploadTabItem::sizeHint() const
{
    return {144, 40};
}

void UploadTabItem::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void UploadTabItem::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void UploadTabItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Being pressed without hover or selection lights the text but draws no fill. When both apply,
    // selection wins over hover: 10 % instead of 5 %.
    if (isChecked() || _hovered) {
        QColor fill = Theme::text();
        fill.setAlphaF(isChecked() ? 0.10 : 0.05);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect().adjusted(4, 2, -4, -2), 4, 4);
    }
    if (isChecked()) {
        // No pen is set here: a checked tab has passed through the block above, which left the
        // painter without an outline.
        painter.setBrush(Theme::accent());
        // The bar is centred on the height: at 40 high it runs from 12 to 28.
        painter.drawRoundedRect(QRectF(4, height() / 2.0 - 8, 3, 16), 1.5, 1.5);
    }
    const QRect area = rect().adjusted(16, 0, -14, 0);
    painter.setFont(Theme::font(Theme::navigationFontSize()));
    painter.setPen(titleColor());
    painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, text());
    if (_count > 0) {
        painter.setPen(countColor());
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignRight, QString::number(_count));
    }
}

} // namespace vantrel
