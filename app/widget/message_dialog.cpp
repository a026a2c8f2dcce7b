/*
 * Lays out a title, a body and a row of one or two buttons, then turns a click or Enter into a
 * single decision. Both outcomes run in the same order: mark as decided, close, then act. confirm
 * can be held back by mayConfirm, while cancel asks nothing.
 */
#include "widget/message_dialog.h"

#include "widget/theme.h"
#include "widget/dialog_panel.h"
#include "widget/my_drag_to_move_area.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

QPushButton *MessageDialog::makeButton(const QString &text, bool primary, int height)
{
    auto *button = new QPushButton(text);
    button->setFont(Theme::font(15));
    button->setFixedHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    // Without focus on the buttons, a click leaves it with the dialog, whose keyPressEvent handles
    // Enter.
    button->setFocusPolicy(Qt::NoFocus);
    if (primary)
        button->setProperty("primary", true);
    return button;
}

MessageDialog::MessageDialog(Options options, QWidget *parent) : QWidget(parent), _options(std::move(options))
{
    const bool alert = _options.kind == Kind::alert;
    setMaximumSize(368, 756);
    setFocusPolicy(Qt::StrongFocus);

    auto *panel = new DialogPanel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(24, 24, 24, 24);
    bodyColumn->setSpacing(12);
    auto *title = new QLabel(_options.title);
    // An alert ignores titleSize and stays at 24.
    QFont titleFont = Theme::font(alert ? 24 : _options.titleSize);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::text().name()));
    bodyColumn->addWidget(title);
    // A content widget wins over the text; with neither, the body holds the title alone.
    if (_options.contentWidget) {
        bodyColumn->addWidget(_options.contentWidget);
    } else if (!_options.content.isEmpty()) {
        auto *content = new QLabel;
        QFont font = Theme::font(14);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.9);
        content->setFont(font);
        content->setWordWrap(true);
        content->setTextFormat(Qt::RichText);
        // Escaping comes before the line breaks are put in, so user text such as "a < b" shows
        // literally; the other way round, the break tags would be escaped and shown as text.
        content->setText(QStringLiteral("<p style=\"line-height:150%\">%1</p>")
                             .arg(_options.content.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
        content->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::secondaryText().name(QColor::HexArgb)));
        bodyColumn->addWidget(content);
    }
    column->addWidget(body);

    auto *actions = new QWidget;
    actions->setAttribute(Qt::WA_StyledBackground);
    actions->setObjectName(QStringLiteral("dialogActions"));
    // The id selector keeps this background off the buttons inside the row.
    actions->setStyleSheet(QStringLiteral("#dialogActions { background: %1; }").arg(DialogPanel::defaultTitleBar().name()));
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(24, 20, 24, 20);
    row->setSpacing(10);
    _confirm = makeButton(_options.confirmText, true, 38);
    // An alert creates no cancel button, so cancelButton() stays null.
    if (alert) {
        _confirm->setFixedWidth(160);
        row->addStretch();
        row->addWidget(_confirm);
        row->addStretch();
    } else {
        _cancel = makeButton(_options.cancelText, false, 40);
        row->addWidget(_cancel, 1);
        row->addWidget(_confirm, 1);
        connect(_cancel, &QPushButton::clicked, this, &MessageDialog::cancel);
    }
    connect(_confirm, &QPushButton::clicked, this, &MessageDialog::confirm);
    column->addWidget(actions);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *area = new MyDragToMoveArea(panel);
    area->setFixedWidth(368);
    outer->addWidget(area);
}

void MessageDialog::confirm()
{
    if (_decided)
        return;
    // A refusal returns before _decided is set, so the user can correct things and confirm again.
    if (_options.mayConfirm && !_options.mayConfirm())
        return;
    // Set before any callback runs, so a second Enter or click arriving during close does nothing.
    _decided = true;
    // Both callbacks are copied first because close may destroy the dialog together with _options;
    // no member may be touched after it.
    const auto action = _options.onConfirm;
    const auto close = _options.close;
    if (close)
        close();
    if (action)
        action();
}

void MessageDialog::cancel()
{
    if (_decided)
        return;
    // The flag is shared with confirm, so whichever comes first shuts out the other.
    _decided = true;
    const auto action = _options.onCancel;
    const auto close = _options.close;
    if (close)
        close();
    if (action)
        action();
}

void MessageDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepted even when it decides nothing, so the key doesn't travel on to a parent.
        // Auto-repeat is skipped: an Enter still held down from before cannot confirm.
        event->accept();
        if (!event->isAutoRepeat() && _options.enterConfirms)
            confirm();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vantrel
