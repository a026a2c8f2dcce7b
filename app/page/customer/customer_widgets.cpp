#include "page/customer/customer_widgets.h"

#include "widget/theme.h"

#include <QLabel>
#include <QPushButton>

namespace vantrel {

QLabel *customerLabel(const QString &text, QWidget *parent, const QColor &color, int pixelSize, bool bold)
{
    auto *label = new QLabel(text, parent);
    QFont font = Theme::font(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.isValid() ? color : Theme::text());
    label->setPalette(palette);
    return label;
}

QPushButton *customerButton(const QString &text, bool accent, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(34);
    button->setMinimumWidth(88);
    if (accent)
        button->setStyleSheet(QStringLiteral("QPushButton { background: #00E64B; color: black; border: none;"
                                             " border-radius: 4px; padding: 0 16px; font-weight: bold; }"
                                             "QPushButton:hover { background: #33EB6F; }"));
    return button;
}

QPushButton *customerLink(const QString &text, QWidget *parent)
{
    auto *link = new QPushButton(text, parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton { color: #00E64B; border: none; background: transparent;"
                                       " padding: 0 4px; }"));
    return link;
}

} // namespace vantrel
