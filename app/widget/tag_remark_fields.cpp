/*
 * Builds a titled row of tag chips over a titled remark box and keeps both in step with the owner.
 * Text typed in the box is cut to the limit and mirrored into _remark, which remark() returns. A
 * chip's click only goes out as tagClicked; the selection changes when the owner answers with
 * setTags. No chips exist until setTags is first called with some tags.
 */
#include "widget/tag_remark_fields.h"

#include "widget/clear_layout.h"
#include "widget/flow_layout.h"
#include "widget/theme.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// A part: its title over `content`.
QWidget *tagRemarkPart(const QString &title, QWidget *content, int gap, QWidget *parent)
{
    // `content` may come without a parent: adding it to the column makes `part` its owner.
    auto *part = new QWidget(parent);
    auto *column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap);
    auto *label = new QLabel(title, part);
    label->setFont(Theme::font(13));
    label->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(label);
    column->addWidget(content);
    return part;
}

} // namespace

TagRemarkFields::TagRemarkFields(const Look &look, const QString &remark, QWidget *parent)
    : QWidget(parent), _look(look), _remark(remark)
{
    auto *chips = new QWidget;
    _chips = new FlowLayout(_look.chipGap, chips);
    _chips->setContentsMargins(0, 0, 0, 0);
    _box = new QPlainTextEdit;
    _box->setObjectName(_look.boxName);
    _box->setPlaceholderText(QStringLiteral("输入修片备注"));
    _box->setPlainText(_remark);
    // 92 pixels: four lines of 20 and 12 more for what surrounds the text.
    _box->setFixedHeight(4 * 20 + 12);
    _box->setStyleSheet(_look.boxStyle);
    connect(_box, &QPlainTextEdit::textChanged, this, [this] {
        QString text = _box->toPlainText();
        if (text.size() > kRemarkLength) {
            text.truncate(kRemarkLength);
            // setPlainText would emit textChanged and run this handler again inside itself. It
            // also puts the cursor at the start, hence the move to the end after it.
            const QSignalBlocker block(_box);
            _box->setPlainText(text);
            _box->moveCursor(QTextCursor::End);
        }
        // Taken after the cut, so the box and remark() agree: 150 characters pasted into an empty
        // box leave 140 in both.
        _remark = text;
    });
    // The parts sit as far apart as the dialogs' rows.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(_tagsPart = tagRemarkPart(QStringLiteral("可标记："), chips, _look.titleGap, this));
    column->addWidget(_remarkPart = tagRemarkPart(QStringLiteral("可备注："), _box, _look.titleGap, this));
}

void TagRemarkFields::setTags(const QStringList &offered, const QStringList &selected)
{
    // The same tags offered: each chip shows whether it is chosen now, and no
    // chip is built again (the one clicked stays under the pointer).
    if (offered != _offered) {
        // The lists are compared in order, so the same tags in another order also build the chips
        // again.
        _offered = offered;
        // Later: the chip clicked may be the one that asked for this.
        clearLayout(_chips, WidgetLifetime::endsLater);
        // The old chips are on their way out; a pointer kept here would be used by the loop below.
        _chipButtons.clear();
        for (const QString &tag : offered) {
            auto *chip = new QPushButton(tag);
            chip->setObjectName(_look.chipName);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setFixedHeight(28);
            // The tag is captured by value, as the loop's reference does not outlive this call.
            connect(chip, &QPushButton::clicked, this, [this, tag] { emit tagClicked(tag); });
            _chips->addWidget(chip);
            _chipButtons.append(chip);
        }
    }
    for (QPushButton *chip : std::as_const(_chipButtons)) {
        const bool on = selected.contains(chip->text());
        // A new chip has no such property yet, and an invalid value reads as false. Without the
        // isValid check an unselected new chip would look up to date and never get its style.
        if (chip->property("selectedTag").isValid() && chip->property("selectedTag").toBool() == on)
            continue;
        chip->setProperty("selectedTag", on);
        chip->setStyleSheet(on ? QStringLiteral("QPushButton { color: #00E64B; border: 1px solid #00E64B;"
                                                " border-radius: 4px; background: %1; padding: 0 12px; }")
                                     .arg(_look.selectedChipGround)
                               : QStringLiteral("QPushButton { color: rgba(255,255,255,0.5); border: none;"
                                                " border-radius: 4px; background: %1; padding: 0 12px; }")
                                     .arg(_look.chipGround));
    }
}

// A hidden part takes no room in the column.
void TagRemarkFields::showParts(bool tags, bool remark)
{
    _tagsPart->setVisible(tags);
    _remarkPart->setVisible(remark);
    setVisible(tags || remark);
}

} // namespace vantrel
