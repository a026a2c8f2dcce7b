/*
 * Lays out a one-line text box over a cancel and a confirm button of equal width, at a fixed panel
 * width. The buttons' clicks leave as cancelPressed and confirmPressed; the panel neither closes
 * anything nor checks the text, which the owner reads through box().
 */
#include "widget/dropped_chars.h"
#include "widget/text_entry_panel.h"

#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

TextEntryPanel::TextEntryPanel(const QString &placeholder, int maxLength, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    _box = new QLineEdit;
    _box->setPlaceholderText(placeholder);
    _box->setMaxLength(maxLength);
    DroppedChars::apply(_box);
    _box->setFixedHeight(38);
    _box->setFont(Theme::font(14));
    _box->setStyleSheet(boxStyle());
    column->addWidget(_box);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    QPushButton *cancel = actionButton(QStringLiteral("取消"), false);
    QPushButton *confirm = actionButton(QStringLiteral("确定"), true);
    // Equal stretch shares the width: 368 less the margins of 48 and the gap of 10 leaves 155 for
    // each button.
    row->addWidget(cancel, 1);
    row->addWidget(confirm, 1);
    column->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &TextEntryPanel::cancelPressed);
    connect(confirm, &QPushButton::clicked, this, &TextEntryPanel::confirmPressed);
    setFixedWidth(368);
}

QPushButton *TextEntryPanel::actionButton(const QString &text, bool primary)
{
    auto *button = new QPushButton(text);
    button->setFont(Theme::font(15));
    button->setFixedHeight(38);
    button->setCursor(Qt::PointingHandCursor);
    // A click on the button leaves the keyboard focus where it is, in the box for one.
    button->setFocusPolicy(Qt::NoFocus);
    // Theme::styleSheet matches this property for the accent look. It is set before the button is
    // first shown; a later change would need the style applied again.
    if (primary)
        button->setProperty("primary", true);
    return button;
}

QString TextEntryPanel::boxStyle()
{
    // The unfocused edge is transparent rather than absent, so the text does not shift by a pixel
    // when the focus draws it.
    return QStringLiteral("QLineEdit { background: %1; border: 1px solid transparent; border-radius: 4px;"
                          " padding: 0 10px; color: white; }"
                          "QLineEdit:focus { border: 1px solid %2; }")
        .arg(Theme::surfaceRaised().name(), Theme::accent().name());
}

} // namespace vantrel
