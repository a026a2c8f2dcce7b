/*
 * Edits the pick tool's settings record, two switches and a list of tags, and provides the small
 * input that adds a tag. The record is loaded through a callback, and until it has arrived neither
 * the controls nor the failure view is shown. Each change then takes one path: alter _setting,
 * store it in _save, and rebuild the controls from it in _show. A new tag travels from
 * LocalTagInput through its one-time callback into addTag.
 */
#include "page/tools/local_select_setting_dialog.h"

#include "widget/dropped_chars.h"
#include "widget/toggle_switch.h"
#include "page/setting/tag_input.h"
#include "page/tools/local_tool_page.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/flow_layout.h"
#include "widget/message_dialog.h"
#include "widget/read_failed_view.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace vantrel {

namespace {

// The row takes ownership of the switch through its layout; the caller keeps only a pointer for
// signals and state.
QWidget *switchRow(const QString &title, ToggleSwitch *toggle)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Theme::label(title, 14, Theme::text()));
    layout->addStretch(1);
    layout->addWidget(toggle);
    return row;
}

} // namespace

LocalSelectSettingDialog::LocalSelectSettingDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("localSelectSettingDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 24);
    _controls = new QWidget(this);
    auto *column = new QVBoxLayout(_controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    _remark = new ToggleSwitch;
    _remark->setObjectName(QStringLiteral("remarkSwitch"));
    column->addWidget(switchRow(QStringLiteral("选片备注"), _remark));
    column->addWidget(Theme::label(QStringLiteral("* 开启后，客户可以在选片时填写修片建议。"), 12, Theme::secondaryText()));
    column->addSpacing(8);
    _tags = new ToggleSwitch;
    _tags->setObjectName(QStringLiteral("tagsSwitch"));
    column->addWidget(switchRow(QStringLiteral("标签设置"), _tags));
    _chips = new QWidget;
    _chipLayout = new FlowLayout(10, _chips);
    _chipLayout->setContentsMargins(0, 4, 0, 0);
    column->addWidget(_chips);
    column->addStretch(1);
    outer->addWidget(_controls, 1);
    // The failure view gets _load as its callback, so reading can be started again from there.
    _failed = new ReadFailedView([this] { _load(); }, this);
    _failed->setText(QStringLiteral("标签加载失败"));
    outer->addWidget(_failed, 1);
    // Both stay hidden until _load has an answer, so the switches do not show values that were not
    // read.
    _controls->hide();
    _failed->hide();

    // The switches report a wish; _show sets their position from the record afterwards.
    connect(_remark, &ToggleSwitch::requested, this, [this](bool on) { setRemarkOn(on); });
    connect(_tags, &ToggleSwitch::requested, this, [this](bool on) { setTagsOn(on); });
    // Comes last because the answer touches the controls and the failure view, which must exist by
    // then.
    _load();
}

void LocalSelectSettingDialog::_load()
{
    LocalSelectSetting::load(this, [this](std::optional<LocalSelectSetting> setting, const CallStatus &status) {
        if (!setting) {
            // Nothing to change on a record not read: the failure in place of the controls.
            _failed->tell(status, !_known);
            return;
        }
        // A change made meanwhile (from a record read before) wins.
        if (_known)
            return;
        _setting = *setting;
        // Opens the gate in _save. Before this, a change would store a default record over the
        // saved one.
        _known = true;
        _failed->hide();
        _controls->show();
        _show();
    });
}

bool LocalSelectSettingDialog::showsControls() const
{
    // isHidden() looks at the widget's own flag, so the answer does not depend on the surrounding
    // dialog being on screen.
    return _known && !_controls->isHidden();
}

DialogHandle LocalSelectSettingDialog::open(QWidget *context)
{
    CommonDialogOptions options;
    options.title = QStringLiteral("本地选片设置");
    options.maxWidth = 400;
    options.maxHeight = 800;
    auto *dialog = new CommonDialog(new LocalSelectSettingDialog, options);
    dialog->setObjectName(QStringLiteral("localSelectSettingFrame"));
    // The width is fixed, while the height may grow with the tags from 300 up.
    dialog->setFixedWidth(400);
    dialog->setMinimumHeight(300);
    return ViewUtil::showMyDialog(context, dialog);
}

void LocalSelectSettingDialog::setRemarkOn(bool on)
{
    // The record keeps the switch as 1 or 0. A change made before the record is read is not
    // stored, and _load overwrites it when the record arrives.
    _setting.statusRemark = on ? 1 : 0;
    _save();
}

void LocalSelectSettingDialog::setTagsOn(bool on)
{
    _setting.statusTags = on ? 1 : 0;
    _save();
}

void LocalSelectSettingDialog::removeTag(const QString &tag)
{
    QStringList list = _setting.tagList();
    // Removes the first equal entry only: taking "a" from a, b, a leaves b, a. If the tag is not
    // there, the list stays as it is.
    list.removeOne(tag);
    _setting.setTagList(list);
    _save();
}

// Expects a tag already cleaned by LocalTagInput::confirm; nothing is checked here, neither for
// emptiness nor for an equal tag in the list.
void LocalSelectSettingDialog::addTag(const QString &tag)
{
    QStringList list = _setting.tagList();
    list.append(tag);
    _setting.setTagList(list);
    _save();
}

// The common end of every change: store first, then redraw, so the controls follow the record and
// not the click.
void LocalSelectSettingDialog::_save()
{
    if (!_known)
        return;
    _setting.store();
    _show();
}

void LocalSelectSettingDialog::_show()
{
    _remark->setOn(_setting.remarkSwitchOn());
    _tags->setOn(_setting.tagsSwitchOn());
    // The old chips are gone when this returns, together with the add button. Code reached from a
    // chip's own signal must therefore not call this directly.
    clearLayout(_chipLayout, WidgetLifetime::endsNow);
    for (const QString &tag : _setting.tagList()) {
        auto *chip = new QWidget;
        chip->setObjectName(QStringLiteral("tagChip"));
        chip->setFixedHeight(36);
        auto *row = new QHBoxLayout(chip);
        // The top margin of 6 leaves room for the cross, which starts at 0 and overlaps the
        // label's corner.
        row->setContentsMargins(0, 6, 0, 0);
        auto *label = new QLabel(tag);
        label->setFont(Theme::font(13));
        label->setStyleSheet(Theme::textStyle(Theme::text()) + Theme::fillStyle(Theme::whiteAt(0.1), 4)
                             + QStringLiteral(" padding: 4px 12px;"));
        row->addWidget(label);
        // A child of the chip but not part of its layout, so it has to be placed by hand below.
        auto *cross = new QPushButton(QStringLiteral("×"), chip);
        cross->setObjectName(QStringLiteral("tagRemove"));
        cross->setFixedSize(14, 14);
        cross->setCursor(Qt::PointingHandCursor);
        cross->setStyleSheet(QStringLiteral("QPushButton { border: none; %1 %2 padding: 0; } QPushButton:hover { %3 }")
                                 .arg(Theme::fillStyle(Theme::whiteAt(0.24), 7), Theme::textStyle(Theme::text(), 11),
                                      Theme::fillStyle(Theme::whiteAt(0.38))));
        // The tag is captured by value because the loop's reference is long gone when the click
        // comes.
        connect(cross, &QPushButton::clicked, this, [this, tag] {
            // Deferred: the chip that holds the button goes with the rebuild.
            QTimer::singleShot(0, this, [this, tag] { removeTag(tag); });
        });
        chip->adjustSize();
        cross->move(label->sizeHint().width() - 8, 0);
        // The cross lies over the label and must be on top to be seen and to receive the click.
        cross->raise();
        _chipLayout->addWidget(chip);
    }
    // Sits in the flow behind the last tag and is cleared with the chips, so each rebuild makes a
    // new one.
    auto *add = new QPushButton(QStringLiteral("+ 添加标签"));
    add->setObjectName(QStringLiteral("addTag"));
    add->setCursor(Qt::PointingHandCursor);
    add->setFixedHeight(36);
    add->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; background: transparent;"
                                      " font-size: 13px; padding: 6px 4px 0 4px; }")
                           .arg(Theme::accent().name()));
    connect(add, &QPushButton::clicked, this,
            [this] { LocalTagInput::open(this, [this](const QString &tag) { addTag(tag); }); });
    _chipLayout->addWidget(add);
}

// Takes one tag and hands it to the callback once. The button and the return key both lead to
// confirm().
LocalTagInput::LocalTagInput(Callback callback, QWidget *parent) : QWidget(parent), _callback(std::move(callback))
{
    setObjectName(QStringLiteral("localTagInput"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    _box = new QLineEdit;
    _box->setObjectName(QStringLiteral("localTagBox"));
    _box->setPlaceholderText(QStringLiteral("输入4字以内的标签"));
    _box->setMaxLength(20);
    DroppedChars::apply(_box);
    TagInput::keepTypedName(_box); // holds no more than the four characters a tag keeps
    _box->setFont(Theme::font(14));
    _box->setFixedHeight(35);
    _box->setStyleSheet(TextEntryPanel::boxStyle());
    column->addWidget(_box);
    column->addStretch(1);
    QPushButton *ok = MessageDialog::makeButton(QStringLiteral("确定"), true, 36);
    ok->setObjectName(QStringLiteral("localTagConfirm"));
    column->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(_box, &QLineEdit::returnPressed, this, [this] { confirm(); });
}

bool LocalTagInput::confirm()
{
    // Trimmed and cut to four characters; a "," would split the tag when
    // the joined list is read back, so it is dropped.
    const QString tag = TagInput::confirmedName(_box->text());
    // With nothing usable typed the dialog stays open, since confirmed is not emitted. An empty
    // callback means a tag was already handed over, so a second return key press adds nothing.
    if (tag.isEmpty() || !_callback)
        return false;
    // The callback moves to a local first because confirmed closes the dialog, and this object may
    // go with it; after the signal only locals are used. The member is set to null explicitly, as
    // a moved-from std::function is not guaranteed to be empty.
    Callback callback = std::move(_callback);
    _callback = nullptr;
    emit confirmed();
    callback(tag);
    return true;
}

DialogHandle LocalTagInput::open(QWidget *context, Callback callback)
{
    auto *body = new LocalTagInput(std::move(callback));
    CommonDialogOptions options;
    options.title = QStringLiteral("添加标签");
    options.maxWidth = 300;
    options.maxHeight = 300;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("localTagInputDialog"));
    dialog->setFixedSize(300, 200);
    // The handle exists only once the dialog is shown, yet the connection needs it later, so it is
    // shared with the lambda. The connection ends with the body.
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(context, dialog));
    connect(body, &LocalTagInput::confirmed, body, [handle] { handle->close(); });
    // Focus is requested once control is back in the event loop, after the dialog has been set up.
    // With the box as context, the call is dropped if the box is destroyed first.
    QTimer::singleShot(0, body->box(), [box = body->box()] { box->setFocus(Qt::OtherFocusReason); });
    return *handle;
}

} // namespace vantrel
