/*
 * Collects a tag name and an optional count in a small dialog form. While the user types,
 * keepTypedName rewrites the name box through typedName and the count box refreshes the hint.
 * Pressing the button or Enter in the name box runs confirm, which normalises both values, emits
 * confirmed and then calls the stored callback. open wires confirmed to the dialog's handle, so
 * closing comes before the callback.
 */
#include "page/setting/tag_input.h"

#include "page/setting/setting_form.h"
#include "model/decimal_text.h"
#include "widget/dropped_chars.h"
#include "widget/common_dialog.h"
#include "widget/message_dialog.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace vantrel {

TagInput::TagInput(OnConfirm onConfirm, QWidget *parent) : QWidget(parent), _onConfirm(std::move(onConfirm))
{
    setObjectName(QStringLiteral("tagInput"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 20);
    column->setSpacing(14);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(14);
    QLabel *star = Theme::label(QStringLiteral("*"), 14, Theme::error());
    auto *nameLabel = new QWidget;
    auto *nameRow = new QHBoxLayout(nameLabel);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(2);
    nameRow->addWidget(star);
    nameRow->addWidget(Theme::label(QStringLiteral("标签名称：")));
    grid->addWidget(nameLabel, 0, 0, Qt::AlignRight);
    _name = new QLineEdit;
    _name->setObjectName(QStringLiteral("tagNameBox"));
    _name->setPlaceholderText(QStringLiteral("输入4个字以内的标签"));
    // This limit counts UTF-16 units and is wider than a tag. The cut to four characters is done
    // by typedName after an edit.
    _name->setMaxLength(kNameMaxLength);
    DroppedChars::apply(_name);
    _name->setFont(Theme::font(14));
    _name->setFixedHeight(35);
    _name->setStyleSheet(TextEntryPanel::boxStyle());
    grid->addWidget(_name, 0, 1);
    grid->addWidget(Theme::label(QStringLiteral("必选数量：")), 1, 0, Qt::AlignRight);
    _count = new SettingBox(QStringLiteral("不填数量表示不限制"), QStringLiteral("张"), kCountMaxLength);
    _count->edit()->setObjectName(QStringLiteral("tagCountBox"));
    // The pattern also accepts an empty text, which stands for no limit. Its 5 digits match
    // kCountMaxLength, and the two should change together.
    DroppedChars::allowOnly(_count->edit(), QRegularExpression(QStringLiteral("\\d{0,5}")));
    grid->addWidget(_count, 1, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    _hint = Theme::label(QString(), 12, Theme::secondaryText());
    _hint->setObjectName(QStringLiteral("tagCountHint"));
    _hint->setTextFormat(Qt::RichText);
    // Hidden, the hint keeps its line: "确定" below it never moves.
    QSizePolicy keep = _hint->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    _hint->setSizePolicy(keep);
    column->addWidget(_hint);

    QPushButton *ok = MessageDialog::makeButton(QStringLiteral("确定"), true, 38);
    ok->setObjectName(QStringLiteral("tagConfirm"));
    column->addWidget(ok);

    keepTypedName(_name);
    connect(_count, &SettingBox::edited, this, [this] { _showHint(); });
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(_name, &QLineEdit::returnPressed, this, [this] { confirm(); });
    // Sets the hint's first state: the count box is empty, so the count is 0 and the hint starts
    // hidden.
    _showHint();
}

QLineEdit *TagInput::countBox() const
{
    return _count->edit();
}

// Works in a fixed order: commas, then leading blanks, then the length. Commas go first so that a
// blank behind a leading comma counts as leading too: ", abcde" becomes " abcde", then "abcde",
// then "abcd". Trailing blanks stay, since the user may still be typing the next word.
QString TagInput::typedName(const QString &text)
{
    // No ",", no leading blanks, and no more than the four characters a tag
    // keeps (characters, not UTF-16 units: a pair is never split): the box
    // never holds what "确定" would drop.
    QString kept = text;
    kept.remove(QLatin1Char(','));
    qsizetype start = 0;
    while (start < kept.size() && kept.at(start).isSpace())
        ++start;
    kept = kept.mid(start);
    const QList<uint> points = kept.toUcs4();
    if (points.size() <= kNameLength)
        return kept;
    // The cast only changes the element type: both are 32 bits wide and hold one code point each.
    // The length passed is safe to read because shorter texts have returned above.
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), kNameLength);
}

void TagInput::keepTypedName(QLineEdit *box)
{
    // textEdited reports edits by the user but not setText, so the correction below does not call
    // this handler again.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
        const QString kept = typedName(text);
        if (kept == text)
            return;
        // The cursor goes behind what survives of the text before it. With "a,b" and the cursor
        // after the comma, "a," shrinks to "a", so the cursor lands at 1. It is worked out before
        // setText, which moves the cursor to the end.
        const int cursor = int(std::min(typedName(text.left(box->cursorPosition())).size(), kept.size()));
        box->setText(kept);
        box->setCursorPosition(cursor);
    });
}

QString TagInput::confirmedName(const QString &text)
{
    // Trimming drops the trailing blanks that typedName leaves, so a name made of blanks and
    // commas ends up empty and confirm refuses it.
    const QString name = typedName(text).trimmed();
    // Four characters, not four UTF-16 units: a pair is never split.
    const QList<uint> points = name.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()),
                             std::min<qsizetype>(points.size(), kNameLength))
        .trimmed();
}

// Text that is not a number, zero and negative numbers give 0, which means no required count.
// "007" and "7" differ only in how they are typed, not in what a count stands for.
qint64 TagInput::countOf(const QString &text)
{
    const std::optional<qint64> count = DecimalText::toInteger(text.trimmed());
    return count && *count > 0 ? *count : 0;
}

void TagInput::_showHint()
{
    const qint64 count = countOf(_count->text());
    // A count of 0 hides the hint. Its text is still set then, but is not seen.
    _hint->setVisible(count >= 1);
    _hint->setText(QStringLiteral("* 选片时，需 <span style=\"color:%1\">%2</span> 张照片选择该标签才可提交")
                       .arg(Theme::accent().name())
                       .arg(count));
}

bool TagInput::confirm()
{
    const QString name = confirmedName(_name->text());
    if (name.isEmpty() || _done)
        return false;
    // Set before the signal, so a second click or Enter that arrives while the dialog closes
    // returns false and cannot confirm again.
    _done = true;
    // Name, count and callback are held in locals by the time confirmed is emitted. Closing may
    // take the form with it, so nothing after the signal may read a member.
    const qint64 count = countOf(_count->text());
    // The owner closes the dialog first; the callback runs after, once.
    OnConfirm onConfirm = std::move(_onConfirm);
    emit confirmed();
    if (onConfirm)
        onConfirm(name, count);
    return true;
}

DialogHandle TagInput::open(QWidget *context, OnConfirm onConfirm)
{
    auto *body = new TagInput(std::move(onConfirm));
    CommonDialogOptions options;
    options.title = QStringLiteral("添加标签");
    options.maxWidth = 400;
    options.maxHeight = 300;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("tagInputDialog"));
    // As tall as the form: no empty band under the button.
    dialog->setFixedWidth(400);
    // The handle exists only once the dialog is shown, so confirmed is connected afterwards. The
    // shared copy lives in the connection, which ends with the body.
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(context, dialog));
    connect(body, &TagInput::confirmed, body, [handle] { handle->close(); });
    // Focus is set on the next turn of the event loop, after the dialog has been put up. With the
    // name box as context, the call is dropped if the box goes first.
    QTimer::singleShot(0, body->nameBox(), [box = body->nameBox()] { box->setFocus(Qt::OtherFocusReason); });
    return *handle;
}

} // namespace vantrel
