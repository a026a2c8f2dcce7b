/*
 * Shows the remark and tag settings held by a controller and sends the user's changes back to it.
 * The widgets keep no edits of their own: handlers call setFlag or edit, and stateChanged brings
 * _refresh round to show what is now stored. Adding and deleting a tag each pass through a dialog,
 * so the controller and its lock are checked once before it opens and again when the answer
 * arrives.
 */
#include "page/setting/remark_setting.h"

#include "controller/setting/setting_state_controller.h"
#include "page/setting/setting_form.h"
#include "page/setting/tag_input.h"
#include "widget/clear_layout.h"
#include "widget/flow_layout.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

RemarkSetting::RemarkSetting(SettingStateController *controller, QWidget *parent) : QWidget(parent), _c(controller)
{
    setObjectName(QStringLiteral("remarkSetting"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 24, 30, 24);
    column->setSpacing(14);
    _remark = new SettingSwitch;
    _remark->setObjectName(QStringLiteral("remarkSwitch"));
    column->addWidget(SettingForm::heading(QStringLiteral("选片备注"), {}, _remark));
    _note = Theme::label(QStringLiteral("* 开启后，客户可以在选片时填写修片建议。"), 12, Theme::whiteAt(0.45));
    _note->setWordWrap(true);
    column->addWidget(_note);
    column->addSpacing(8);
    _tags = new SettingSwitch;
    _tags->setObjectName(QStringLiteral("tagsSwitch"));
    column->addWidget(SettingForm::heading(QStringLiteral("标签设置"), {}, _tags));
    _tagBox = new QWidget;
    _tagBox->setMaximumWidth(560);
    _flow = new FlowLayout(12, 12, _tagBox);
    column->addWidget(_tagBox);
    column->addStretch(1);

    // The handler stores the flag and leaves the switch alone; _refresh sets it from the state. A
    // locked controller ignores the request.
    connect(_remark, &SettingSwitch::requested, this, [this](bool on) {
        if (_c && !_c->isLocked())
            _c->setFlag(&SettingState::remarkCheck, on);
    });
    connect(_tags, &SettingSwitch::requested, this, [this](bool on) {
        if (_c && !_c->isLocked())
            _c->setFlag(&SettingState::tagsCheck, on);
    });
    if (_c)
        connect(_c, &SettingStateController::stateChanged, this, &RemarkSetting::_refresh);
    // Shows the state that is already there, for which no signal will come. Without a controller
    // this returns at once and the tag box stays empty.
    _refresh();
}

void RemarkSetting::addTag()
{
    if (!_c || _c->isLocked())
        return;
    QPointer<RemarkSetting> self(this);
    // The input answers later, when this section may be gone, so it is held weakly. appendTag then
    // repeats the lock check, since the lock can change while the input is open.
    TagInput::open(this, [self](const QString &name, qint64 count) {
        if (self)
            self->appendTag(name, count);
    });
}

void RemarkSetting::appendTag(const QString &name, qint64 count)
{
    // Trimming serves only this test for a blank name; an accepted name is stored with its spaces.
    // Names are not compared with those already listed, which is why removal goes by place and not
    // by name alone.
    if (!_c || _c->isLocked() || name.trimmed().isEmpty())
        return;
    ProjectSettingTag tag;
    tag.name = name;
    // A count below 1 stays unset rather than being stored as 0, and the chip then shows the name
    // alone.
    if (count >= 1)
        tag.count = count;
    _c->edit([tag](SettingState &state) { state.tagsNew.append(tag); });
}

void RemarkSetting::removeTag(int index)
{
    if (!_c || _c->isLocked() || index < 0 || index >= _c->state().tagsNew.size())
        return;
    // The entry is found again by its place and its looks when the answer
    // comes: a list changed meanwhile removes nothing it was not asked to.
    const ProjectSettingTag asked = _c->state().tagsNew[index];
    ConfirmDialogOptions options;
    options.content = asked.name;
    // The callback uses only the controller and its captured values, never this widget, so the
    // answer still works if the section has gone but the controller lives.
    QPointer<SettingStateController> controller(_c);
    options.callback = [controller, index, asked] {
        if (!controller || controller->isLocked())
            return;
        const QList<ProjectSettingTag> &tags = controller->state().tagsNew;
        // If entry 2 was asked about and the list has since shrunk to two entries, the index is
        // out of range and nothing is removed. The same holds when another tag has moved into that
        // place.
        if (index >= tags.size() || tags[index].name != asked.name || tags[index].count != asked.count)
            return;
        controller->edit([index](SettingState &state) { state.tagsNew.removeAt(index); });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定删除这个标签吗？"), std::move(options));
}

void RemarkSetting::_refresh()
{
    if (!_c)
        return;
    const SettingState &state = _c->state();
    const bool locked = _c->isLocked();
    _remark->setOn(state.remarkCheck);
    _remark->setEnabled(!locked);
    _note->setVisible(state.remarkCheck);
    _tags->setOn(state.tagsCheck);
    _tags->setEnabled(!locked);
    QStringList shown;
    // One text per tag stands for its looks. The separator keeps name and count apart: "A" with
    // count 5 and "A5" without a count would otherwise read the same.
    for (const ProjectSettingTag &tag : state.tagsNew)
        shown << tag.name + QChar(0x1f) + (tag.count ? QString::number(*tag.count) : QString());
    // stateChanged also comes for changes that leave the tags alone, such as the switches.
    // Comparing first spares rebuilding the chips then; the lock counts too, as it changes their
    // colours and buttons.
    if (shown != _shownTags || locked != _shownLocked) {
        _shownTags = shown;
        _shownLocked = locked;
        _showTags();
    }
}

void RemarkSetting::_showTags()
{
    clearLayout(_flow, WidgetLifetime::endsLater);
    // Cleared together with the layout, so that no pointers to discarded chips stay in the list.
    _chipWidgets.clear();
    const bool locked = _c->isLocked();
    const QList<ProjectSettingTag> &tags = _c->state().tagsNew;
    for (int i = 0; i < tags.size(); ++i) {
        // The chip with its delete button over its top right corner.
        auto *holder = new QWidget;
        holder->setObjectName(QStringLiteral("tagChip"));
        holder->setProperty("tagName", tags[i].name);
        auto *chip = new QLabel(holder);
        // The label shows rich text, so a name such as "<b>" has to be escaped or it would be
        // taken as markup.
        QString text = tags[i].name.toHtmlEscaped();
        if (tags[i].count)
            text += QStringLiteral("  %1<span style=\"color: %2\">张</span>")
                        .arg(*tags[i].count)
                        .arg(Theme::css(Theme::whiteAt(0.45)));
        chip->setText(text);
        chip->setTextFormat(Qt::RichText);
        chip->setFont(Theme::font(13));
        chip->setStyleSheet(QStringLiteral("QLabel { color: %1; %2 padding: 6px 14px; }")
                                .arg(Theme::css(locked ? Theme::whiteAt(0.45) : Theme::text()),
                                     Theme::fillStyle(Theme::whiteAt(0.07), 4)));
        // Has to follow the text, font and style, because the button's place and the holder's size
        // are taken from the resulting width and height.
        chip->adjustSize();
        chip->move(0, 6);
        auto *remove = new QToolButton(holder);
        remove->setObjectName(QStringLiteral("tagRemove"));
        remove->setText(QStringLiteral("×"));
        remove->setFont(Theme::font(11));
        remove->setFixedSize(16, 16);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setEnabled(!locked);
        remove->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: #5A5A60; border: none;"
                                             " border-radius: 8px; padding: 0; }"
                                             "QToolButton:hover { background: #E5484D; }"
                                             "QToolButton:disabled { color: %2; background: #333337; }")
                                  .arg(Theme::css(Theme::text()), Theme::css(Theme::disabledText())));
        // For a chip 80 wide the button spans x = 70 to 86, which is just the holder's width of 80
        // + 6. The chip sits 6 lower, so the button rises above its corner without being clipped.
        remove->move(chip->width() - 10, 0);
        holder->setFixedSize(chip->width() + 6, chip->height() + 6);
        // The captured index holds as long as the chip does: a change in the list's names, counts
        // or order makes _refresh build new chips with new indexes.
        connect(remove, &QToolButton::clicked, this, [this, i] { removeTag(i); });
        _flow->addWidget(holder);
        _chipWidgets.append(holder);
    }
    auto *add = new QPushButton(QStringLiteral("+ 添加标签"));
    add->setObjectName(QStringLiteral("addTagButton"));
    add->setCursor(Qt::PointingHandCursor);
    add->setFont(Theme::font(13));
    add->setEnabled(!locked);
    QColor tint = Theme::accent();
    tint.setAlpha(25);
    // The top margin of 6 matches the chips' offset inside their holders.
    add->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; padding: 6px 8px; margin-top: 6px; }"
                                      "QPushButton:hover { %2 }"
                                      "QPushButton:disabled { color: %3; }")
                           .arg(Theme::css(Theme::accent()), Theme::fillStyle(tint), Theme::css(Theme::disabledText())));
    connect(add, &QPushButton::clicked, this, [this] { addTag(); });
    _flow->addWidget(add);
    // The button sits in the same flow as the chips and is cleared with them, so _add has to point
    // to the new one after each rebuild.
    _add = add;
}

} // namespace vantrel
