/*
 * Builds the pieces a settings section is assembled from. A section asks for a scrolling column,
 * makes its boxes, wraps them in rows and adds those rows to the column. Values go one way through
 * showCode, from the state into a drop-down, and the other way through bind, from typed text into
 * the state. Nothing is stored here: the functions are static, and the widgets belong to the
 * layouts they end up in.
 */
#include "page/setting/setting_rows.h"

#include "controller/setting/setting_state_controller.h"
#include "page/setting/setting_form.h"
#include "widget/theme.h"
#include "widget/typing_limit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

// The host must not have a layout yet, because the outer one is installed on it here. The returned
// column belongs to the inner content widget, so rows added to it scroll.
QVBoxLayout *SettingRows::scrollingColumn(QWidget *host)
{
    auto *outer = new QVBoxLayout(host);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    // The content follows the viewport's width. With the horizontal bar switched off, anything
    // wider than the viewport could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(Theme::transparentScrollStyle());
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(kSpacing);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    return column;
}

QWidget *SettingRows::row(const QString &label, QWidget *field, int indent)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(indent, 0, 0, 0);
    layout->setSpacing(0);
    QLabel *text = Theme::label(label, 14, Theme::whiteAt(0.8));
    text->setFixedWidth(kLabelWidth);
    layout->addWidget(text, 0, Qt::AlignLeft);
    field->setFixedWidth(kFieldWidth);
    layout->addWidget(field);
    // The stretch takes the spare width, so label and field keep their fixed widths at the left.
    layout->addStretch(1);
    return row;
}

QComboBox *SettingRows::codeBox(const QList<QPair<QString, int>> &items)
{
    auto *box = new QComboBox;
    box->setCursor(Qt::PointingHandCursor);
    box->setFixedHeight(35);
    for (const auto &[text, code] : items)
        box->addItem(text, code);
    return box;
}

void SettingRows::showCode(QComboBox *box, int code)
{
    const int index = box->findData(code);
    // findData gives -1 for an unknown code. Passing that on would clear the selection, so the box
    // keeps the item it shows.
    if (index >= 0 && index != box->currentIndex())
        box->setCurrentIndex(index);
}

SettingBox *SettingRows::moneyBox(const QString &placeholder)
{
    auto *box = new SettingBox(placeholder, {}, 5);
    TypingLimit::apply(box->edit(), TypingLimit::amount(), 5);
    QLabel *yuan = Theme::label(QStringLiteral("￥"), 13, Theme::whiteAt(0.6), false, box);
    // The cast is unchecked: it relies on the box laying itself out with a QHBoxLayout. The sign
    // goes in at index 0, ahead of the edit.
    auto *row = static_cast<QHBoxLayout *>(box->layout());
    row->setContentsMargins(10, 0, row->contentsMargins().right(), 0);
    row->insertWidget(0, yuan);
    box->edit()->setTextMargins(-6, 0, 0, 0);
    return box;
}

SettingBox *SettingRows::digitsBox(const QString &placeholder, const QString &suffix)
{
    auto *box = new SettingBox(placeholder, suffix, 5);
    TypingLimit::apply(box->edit(), TypingLimit::digits(), 5);
    return box;
}

// The controller is looked up at each edit rather than once at binding, so the connection holds no
// pointer to it. The connection ends with the box or the context, whichever goes first.
void SettingRows::bind(SettingBox *box, QObject *context, std::function<SettingStateController *()> controller,
                       QString SettingState::*field)
{
    QObject::connect(box, &SettingBox::edited, context, [controller = std::move(controller), field](const QString &text) {
        if (SettingStateController *c = controller())
            c->setText(field, text);
    });
}

} // namespace vantrel
