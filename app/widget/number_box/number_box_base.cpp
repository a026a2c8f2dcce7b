/*
 * Builds the text field and the two arrows and routes clicks to the subclass's up() and down(). A
 * number leaves through report() and comes back through setValue(), which stores and shows it;
 * showNumber() changes just the text and leaves _value alone.
 */
#include "widget/number_box/number_box_base.h"

#include "widget/theme.h"
#include "widget/chevron.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

NumberBoxBase::NumberBoxBase(int value, int min, int max, OnChanged onChanged, QWidget *parent)
    : QWidget(parent), _value(value), _min(min), _max(max), _onChanged(std::move(onChanged))
{
    // A QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The selectors below hang on this name; under another one the box loses its look.
    setObjectName(QStringLiteral("numberBox"));
    // The text colours are written with their alpha, which a plain name() would drop.
    setStyleSheet(QStringLiteral(
        "#numberBox { background: %1; border-radius: 4px; }"
        "#numberBox QLineEdit { background: transparent; border: none; padding: 0 0 0 8px; color: %2; }"
        "#numberBox QLineEdit:disabled { color: %3; }"
        "#numberBox QToolButton { background: transparent; border: none; padding: 0; border-radius: 2px; }"
        "#numberBox QToolButton:hover { background: rgba(255,255,255,0.08); }"
        "#numberBox QToolButton:pressed { background: rgba(255,255,255,0.04); }")
                      .arg(Theme::surfaceRaised().name(), Theme::text().name(QColor::HexArgb),
                           Theme::disabledText().name(QColor::HexArgb)));
    setFixedHeight(32);

    _edit = new QLineEdit(this);
    _edit->setReadOnly(true);
    _edit->setFocusPolicy(Qt::NoFocus);
    _edit->setFont(Theme::font(12));
    _edit->setContextMenuPolicy(Qt::NoContextMenu);

    const auto makeArrow = [this](Qt::ArrowType arrow) {
        auto *button = new QToolButton(this);
        button->setFixedSize(20, 12);
        button->setIconSize(QSize(10, 10));
        button->setIcon(Chevron::icon(arrow, 10, Theme::text(), Theme::disabledText()));
        // A click on an arrow leaves the focus where it is, so it does not end typing in the
        // field.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    _up = makeArrow(Qt::UpArrow);
    _down = makeArrow(Qt::DownArrow);
    connect(_up, &QToolButton::clicked, this, [this] { up(); });
    connect(_down, &QToolButton::clicked, this, [this] { down(); });

    auto *arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    // The stretches centre the two arrows: 24 of 32 pixels, with 4 free above and below.
    arrows->addStretch();
    arrows->addWidget(_up);
    arrows->addWidget(_down);
    arrows->addStretch();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(0);
    row->addWidget(_edit, 1);
    row->addLayout(arrows);

    // Decided once, here; setValue() still updates the text of a disabled box.
    const bool enabled = bool(_onChanged);
    _edit->setEnabled(enabled);
    _up->setEnabled(enabled);
    _down->setEnabled(enabled);
}

QString NumberBoxBase::text() const { return _edit->text(); }

void NumberBoxBase::setValue(int value)
{
    _value = value;
    refresh();
}

// The base constructor can't do this: textFor() is pure virtual there and the subclass's fields
// are not set yet.
void NumberBoxBase::refresh() { showNumber(_value); }

// setText() does not emit textEdited, so a number shown from code never comes back as typing.
void NumberBoxBase::showNumber(int number) { _edit->setText(textFor(number)); }

void NumberBoxBase::report(int number)
{
    if (_onChanged)
        _onChanged(number);
}

} // namespace vantrel
