/*
 * Keeps the whole text beside what the label shows and cuts it anew when the text, size, font or
 * style changes; each of these paths ends in _elide().
 */
#include "widget/elided_label.h"

#include <QEvent>
#include <QFontMetrics>

namespace vantrel {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget *parent) : QLabel(parent), _mode(mode)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
}

void ElidedLabel::setFullText(const QString &text)
{
    _full = text;
    setToolTip(text);
    _elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    _elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        _elide();
}

void ElidedLabel::_elide()
{
    // The room is what margin and indent leave for the text: with a contents width of 100, margin
    // 2 and indent 6 the cut is made for 90 pixels.
    const int room = contentsRect().width() - 2 * margin() - (indent() > 0 ? indent() : 0);
    const QString shown = room > 0 ? fontMetrics().elidedText(_full, _mode, room) : _full;
    if (shown != text())
        setText(shown);
}

} // namespace vantrel
