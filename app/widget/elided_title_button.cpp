#include "widget/elided_title_button.h"

#include <QEvent>
#include <QLayout>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace vantrel {

ElidedTitleButton::ElidedTitleButton(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedTitleButton::setTitle(const QString &title)
{
    _title = title;
    updateGeometry();
    // The row gives the new title its room now, so the text shown at once
    // is cut (or not) for the width the button keeps.
    if (QWidget *row = parentWidget(); row && row->layout() && row->isVisible())
        row->layout()->activate();
    _fit();
}

void ElidedTitleButton::setHint(const QString &hint)
{
    _hint = hint;
    _fit();
}

int ElidedTitleButton::_padding() const
{
    // What the style keeps around the text: the button less the area its
    // label is drawn in.
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    return std::max(0, width() - contents.width());
}

QSize ElidedTitleButton::sizeHint() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QSize text(fontMetrics().horizontalAdvance(_title) + 4, fontMetrics().height());
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, text, this);
}

QSize ElidedTitleButton::minimumSizeHint() const
{
    // Room for a character and the ellipsis.
    QStyleOptionButton option;
    initStyleOption(&option);
    const QSize least(fontMetrics().horizontalAdvance(QStringLiteral("中…")) + 2, fontMetrics().height());
    QSize hint = sizeHint();
    hint.setWidth(std::min(hint.width(), style()->sizeFromContents(QStyle::CT_PushButton, &option, least, this).width()));
    return hint;
}

void ElidedTitleButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    _fit();
}

void ElidedTitleButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        _fit();
}

void ElidedTitleButton::_fit()
{
    const int room = std::max(0, width() - _padding() - 1);
    const QString shown = fontMetrics().elidedText(_title, Qt::ElideRight, room);
    _elided = shown != _title;
    // The application's style shows button texts as they stand: a title's
    // "&" is drawn as it is.
    if (text() != shown)
        setText(shown);
    setToolTip(_elided ? (_hint.isEmpty() ? _title : _title + QLatin1Char('\n') + _hint) : _hint);
}

} // namespace vantrel
