#include "widget/pane/pane_hover_box.h"

#include <QCursor>
#include <QPainter>
#include <QVBoxLayout>

namespace vantrel {

PaneHoverBox::PaneHoverBox(QWidget *content, bool clickable, QWidget *parent)
    : QAbstractButton(parent), _content(content), _clickable(clickable)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    if (clickable)
        setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content) {
        layout->addWidget(content);
        // Presses on plain content belong to the box; content with its own
        // buttons (the account card) keeps them.
        if (clickable)
            content->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

QColor PaneHoverBox::hoveredColor() { return QColor(255, 255, 255, 15); }
QColor PaneHoverBox::pressedColor() { return QColor(255, 255, 255, 10); }
QColor PaneHoverBox::restColor() { return QColor(0, 0, 0, 0); }

void PaneHoverBox::setPress(std::function<void()> press)
{
    if (press)
        connect(this, &QAbstractButton::clicked, this, std::move(press));
}

void PaneHoverBox::setMarkedSelected(bool selected)
{
    _markedSelected = selected;
    update();
}

QColor PaneHoverBox::background() const
{
    if (_markedSelected)
        return hoveredColor();
    if (_clickable && isDown())
        return pressedColor();
    return _hovered ? hoveredColor() : restColor();
}

QSize PaneHoverBox::sizeHint() const
{
    return layout()->sizeHint();
}

QSize PaneHoverBox::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void PaneHoverBox::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PaneHoverBox::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PaneHoverBox::hideEvent(QHideEvent *event)
{
    // Hidden under the pointer (a page pushed over the pane, the pane
    // rebuilt), the box hears no leave: it is not hovered any more.
    _hovered = false;
    QAbstractButton::hideEvent(event);
}

void PaneHoverBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background());
    p.drawRoundedRect(rect(), 6, 6);
}

} // namespace vantrel
