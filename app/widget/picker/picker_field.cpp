/*
 * Draws a button whose label is several separate texts laid out in one row. setParts and setFaded
 * store what to show and ask for a repaint; paintEvent then measures the texts, places the row as
 * a whole by the alignment and draws them one by one. The joined text also goes to the base class,
 * but the painting here does not use it.
 */
#include "widget/picker/picker_field.h"

#include "widget/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace vantrel {

PickerField::PickerField(QWidget *parent) : QAbstractButton(parent)
{
    setFixedHeight(32);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void PickerField::setParts(const QStringList &parts, int spacing)
{
    _parts = parts;
    _spacing = spacing;
    setText(parts.join(QString()));
    updateGeometry();
    update();
}

void PickerField::setFaded(bool faded, bool disabledFrame)
{
    // Fading changes only the look and the cursor: the button stays enabled and still emits
    // clicked. The darker frame needs both flags, so setFaded(false, true) gives the normal one.
    _faded = faded;
    _disabledFrame = disabledFrame && faded;
    setCursor(faded ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

QSize PickerField::sizeHint() const
{
    const QFontMetrics fm(Theme::font(12));
    // The 24 is the inset of 12 that paintEvent leaves on either side inside the padding.
    int width = _padding.left() + _padding.right() + 24;
    for (const QString &part : _parts)
        width += fm.horizontalAdvance(part) + _spacing;
    return {std::max(width, 80), 32};
}

void PickerField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The half-pixel inset puts the centre of the 1-wide pen on whole pixels' middles, so the
    // outline is sharp and stays inside the widget.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    QColor fill = Theme::surfaceRaised();
    if (_disabledFrame)
        fill = fill.darker(130);
    else if (underMouse() && !_faded)
        fill = fill.lighter(118);
    p.fillPath(frame, fill);
    p.setPen(QPen(hasFocus() && !_faded ? Theme::accent() : QColor(255, 255, 255, 20), 1));
    p.drawPath(frame);

    QFont font = Theme::font(12);
    p.setFont(font);
    QColor colour = Theme::text();
    if (_faded)
        colour.setAlphaF(0.3f);
    p.setPen(colour);
    const QFontMetrics fm(font);
    int total = 0;
    for (const QString &part : _parts)
        total += fm.horizontalAdvance(part);
    // Gaps lie only between texts; the max keeps an empty list from giving a negative width.
    total += _spacing * std::max(0, int(_parts.size()) - 1);
    const QRect inner = rect().marginsRemoved(_padding).adjusted(12, 0, -12, 0);
    int x = inner.left();
    // With a width of 100, no padding and texts of 40 in total, inner starts at 12 and is 76 wide,
    // so the row starts at 12 + 18 = 30. Without a centre or right flag it starts at the left
    // edge.
    if (_alignment & Qt::AlignHCenter)
        x = inner.left() + (inner.width() - total) / 2;
    else if (_alignment & Qt::AlignRight)
        x = inner.right() - total;
    for (const QString &part : _parts) {
        const int w = fm.horizontalAdvance(part);
        p.drawText(QRect(x, inner.top(), w, inner.height()), Qt::AlignCenter, part);
        x += w + _spacing;
    }
}

} // namespace vantrel
