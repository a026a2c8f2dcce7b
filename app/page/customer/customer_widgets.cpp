/*
 * Builds the buttons, links and labels that customer screens share and styles them from Theme. A
 * maker hands back its control unconnected, owned by the parent it was given; the caller places it
 * and wires its clicks. CustomerWidgets::saved closes the round for a dialog by turning the ending
 * of its write into a success bar and a yes or no for closing.
 */
#include "page/customer/customer_widgets.h"

#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vantrel {

QPushButton *customerButton(const QString &text, bool accent, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(34);
    button->setMinimumWidth(88);
    if (accent)
        button->setStyleSheet(Theme::accentButtonStyle()
                              + QStringLiteral("QPushButton { padding: 0 16px; font-weight: bold; } QPushButton:hover { %1 }")
                                    .arg(Theme::fillStyle(QColor(0x33EB6F))));
    return button;
}

QPushButton *customerLink(const QString &text, QWidget *parent)
{
    auto *link = new QPushButton(text, parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(Theme::linkButtonStyle() + QStringLiteral("QPushButton { padding: 0 4px; }"));
    return link;
}

QLabel *CustomerWidgets::rowLabel(const QString &text, bool required, QWidget *parent, int width)
{
    auto *label = Theme::label(required ? QStringLiteral("<span style=\"color:#FF5050\">*</span> ") + text : text,
                               Theme::bodyFontSize(), Theme::text(), false, parent);
    // Set for optional rows too, so the text is read as markup either way: a literal "<" or "&"
    // has to arrive escaped.
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFixedWidth(width);
    label->setWordWrap(true);
    return label;
}

QPushButton *CustomerWidgets::link(const QString &text, QWidget *parent)
{
    return customerLink(text, parent);
}

QPushButton *CustomerWidgets::accentButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(36);
    button->setStyleSheet(Theme::accentButtonStyle()
                          + QStringLiteral("QPushButton { padding: 0 24px; font-weight: bold; }"
                                           "QPushButton:disabled { background: #2E4A36; color: #555; }"));
    return button;
}

// Both out parameters are written without a check, so each must point at a variable. The row comes
// back without a parent and has to be added to the dialog's layout.
QHBoxLayout *CustomerWidgets::dialogButtons(const QString &confirmText, QWidget *parent, QPushButton **cancel,
                                            QPushButton **confirm)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch();
    *cancel = new QPushButton(QStringLiteral("取消"), parent);
    (*cancel)->setCursor(Qt::PointingHandCursor);
    (*cancel)->setFixedHeight(36);
    *confirm = accentButton(confirmText, parent);
    for (QPushButton *button : {*cancel, *confirm}) {
        button->setMinimumWidth(110);
        row->addWidget(button);
    }
    row->addStretch();
    return row;
}

bool CustomerWidgets::saved(QWidget *dialog, WriteEnding ending, const QString &okText)
{
    // The bar hangs on Done alone, while the result is carriedOut's: an ending can let the dialog
    // close without this bar.
    if (ending == WriteEnding::Done)
        ViewUtil::showInfoBar(dialog, okText, {}, InfoBarSeverity::success);
    return carriedOut(ending);
}

} // namespace vantrel
