#include "widget/common_button.h"

#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace vantrel {

CommonButton::CommonButton(const QString &label, QWidget *icon, std::function<void()> onPressed, qreal height,
                           const QString &tooltip, QWidget *parent)
    : QPushButton(parent)
{
    setFixedHeight(int(std::round(height)));
    setCursor(Qt::PointingHandCursor);
    setToolTip(tooltip.isEmpty() ? label : tooltip);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    if (icon) {
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *lowered = new QVBoxLayout;
        lowered->setContentsMargins(0, 1, 0, 0);
        lowered->addWidget(icon);
        row->addLayout(lowered);
    }
    auto *text = new QLabel(label);
    text->setFont(Theme::font(14));
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Theme::text().name()));
    row->addWidget(text);
    if (onPressed)
        connect(this, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
}

QSize CommonButton::sizeHint() const
{
    return QSize(layout()->sizeHint().width(), height());
}

} // namespace vantrel
