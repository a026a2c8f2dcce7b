#include "widget/common_button.h"

#include "widget/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <cmath>

namespace vantrel {

namespace {

constexpr int commonButtonMargin = 14;
constexpr int commonButtonGap = 8;

} // namespace

CommonButton::CommonButton(const QString &label, QWidget *icon, std::function<void()> onPressed, qreal height,
                           const QString &tooltip, QWidget *parent)
    : QPushButton(parent), _icon(icon)
{
    setFixedHeight(int(std::round(height)));
    // Its natural width: the stretch that places the label inside would
    // otherwise make the button take every free pixel of its row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tooltip.isEmpty() ? label : tooltip);
    setText(label);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(commonButtonMargin, 0, commonButtonMargin, 0);
    row->setSpacing(commonButtonGap);
    if (icon) {
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *lowered = new QVBoxLayout;
        lowered->setContentsMargins(0, 1, 0, 0);
        lowered->addWidget(icon);
        row->addLayout(lowered);
    }
    // The label is painted after the icon, in the rest of the row.
    row->addStretch(1);
    if (onPressed)
        connect(this, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
}

int CommonButton::_textLeft() const
{
    if (!_icon)
        return commonButtonMargin;
    return _icon->geometry().right() + 1 + commonButtonGap;
}

QSize CommonButton::sizeHint() const
{
    const int iconWidth = _icon ? _icon->sizeHint().width() + commonButtonGap : 0;
    const int textWidth = text().isEmpty() ? 0 : QFontMetrics(Theme::font(14)).horizontalAdvance(text());
    return QSize(commonButtonMargin + iconWidth + textWidth + commonButtonMargin, height());
}

QSize CommonButton::minimumSizeHint() const
{
    return sizeHint();
}

void CommonButton::paintEvent(QPaintEvent *)
{
    // The frame as the style draws it, without the style's centred label.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);
    if (text().isEmpty())
        return;
    const QRect area(_textLeft(), 0, width() - commonButtonMargin - _textLeft(), height());
    const QFont labelFont = Theme::font(14);
    painter.setFont(labelFont);
    painter.setPen(Theme::text());
    // Plain drawing: no character of the label is taken for a mnemonic.
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(labelFont).elidedText(text(), Qt::ElideRight, qMax(0, area.width())));
}

} // namespace vantrel
