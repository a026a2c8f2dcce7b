/*
 * Edits when a studio is open for plans, once for all days and once for a single day, along with
 * the time slots both can hold. Each settings dialog reads its setting asynchronously into an
 * optional and builds the form from it; while that is empty there is no form and the setters do
 * nothing. Controls write straight into this copy, and save() hands a further copy to setSend(),
 * whose answer closes the dialog through setFinishSave(). The slot editor works through a pointer
 * into the same copy, so the dialog's setting must stay in place while an editor is shown.
 */
#include "page/schedule/schedule_setting_dialogs.h"

#include "widget/clear_layout.h"
#include "widget/plain_scroll_area.h"

#include "controller/main/main_controller.h"
#include "controller/schedule/schedule_rules.h"
#include "controller/schedule/schedule_setting_writes.h"
#include "controller/schedule/schedule_util.h"
#include "page/schedule/plan_dialogs.h"
#include "page/setting/msg_close_tips.h"
#include "widget/toggle_switch.h"
#include "service/schedule_service.h"
#include "widget/common_dialog.h"
#include "widget/number_box/my_num_text_box.h"
#include "widget/picker/my_time_picker.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/done_bar.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// Label and hours before the shoot. The hours are what remindTime stores and remindIndex() looks
// for, so a day is 24 and two days are 48.
const std::pair<const char *, qint64> kScheduleRemindOptions[] = {
    {"1小时", 1}, {"2小时", 2}, {"5小时", 5}, {"一天", 24}, {"两天", 48}};

// The button is also the context of the connection, so the callback ends with it. The callback
// must not be empty, since it is called without a test.
QPushButton *setButton(const QString &text, bool accent, std::function<void()> pressed)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(34);
    button->setStyleSheet(accent ? Theme::accentButtonStyle() + QStringLiteral(" QPushButton { padding: 0 24px; font-size: 14px; }")
                                 : QStringLiteral("QPushButton { %1 %2 border: none; padding: 0 12px; }")
                                       .arg(Theme::fillStyle(Theme::whiteAt(0.08), Theme::buttonRadius()), Theme::textStyle(Theme::text())));
    QObject::connect(button, &QPushButton::clicked, button, [pressed] { pressed(); });
    return button;
}

// Reads the moment in local time and drops the date, so only the hour and minute of a slot are
// shown.
QString setHours(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm"));
}

// What a settings dialog shows in place of its form when the setting it
// edits could not be read.
ReadFailedView *setFailedView(const CallStatus &status, std::function<void()> retry)
{
    auto *failed = new ReadFailedView(std::move(retry));
    failed->setStatus(status);
    return failed;
}

// Starts at the body itself and climbs its parents. Gives nullptr for a body that sits in no
// CommonDialog, which setFinishSave() tests before closing.
CommonDialog *setFrameOf(QWidget *body)
{
    for (QWidget *w = body; w; w = w->parentWidget())
        if (auto *dialog = qobject_cast<CommonDialog *>(w))
            return dialog;
    return nullptr;
}

// A slider and a number box over one limit; neither reports the value it
// is given, so a stored limit above the range goes unchanged until touched.
QWidget *setLimitRow(qint64 value, int max, std::function<void(int)> changed)
{
    auto *host = new QWidget;
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    // Only the display is limited. With a maximum of 50, a stored 80 shows as 50 and a stored 0 as
    // 1, while the setting keeps its number.
    const int shown = int(std::clamp<qint64>(value, 1, max));
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(1, max);
    // Set before the slider is connected below, so the first value is not reported as an edit.
    slider->setValue(shown);
    row->addWidget(slider, 1);
    // The slider and the box show the same limit, whichever was used.
    auto *box = new MyNumTextBox(shown, [changed, slider](int v) {
        // Without the blocker the slider would answer with valueChanged, which sets the box again
        // and reports the same edit a second time.
        const QSignalBlocker quiet(slider);
        slider->setValue(v);
        changed(v);
    }, 1, max);
    box->setFixedWidth(110);
    row->addWidget(box);
    // The other direction: moving the slider updates the box and then reports the value.
    QObject::connect(slider, &QSlider::valueChanged, host, [changed, box](int v) {
        box->setValue(v);
        changed(v);
    });
    return host;
}

QWidget *setOpenTypeRow(qint64 openType, QWidget *owner, std::function<void(int)> chosen)
{
    auto *host = new QWidget;
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Theme::label(QStringLiteral("开放时段：")));
    auto *group = new QButtonGroup(host);
    // The ids 1 and 2 are the values openType takes. A setting with another value leaves both
    // buttons unchecked.
    for (const auto &[text, value] : {std::pair{"全天", 1}, std::pair{"自定义场次", 2}}) {
        auto *radio = new QRadioButton(QString::fromUtf8(text));
        radio->setChecked(openType == value);
        radio->setStyleSheet(Theme::textStyle(openType == value ? Theme::text() : Theme::faintText()));
        group->addButton(radio, value);
        row->addWidget(radio);
    }
    row->addStretch();
    // idClicked comes from a click and not from setChecked(), so building the row does not count
    // as a choice. The text colours are set once here; choosing the other type builds the form
    // anew and with it the colours.
    QObject::connect(group, &QButtonGroup::idClicked, owner, [chosen](int id) { chosen(id); });
    return host;
}

DialogHandle setShow(QWidget *context, QWidget *body, const QString &title, int width, int height, const char *name)
{
    // Within the window, with its shadow and a margin.
    const QWidget *window = context ? context->window() : nullptr;
    // Leaves 100 pixels of the window free but never goes below 360. For a wanted 640, a window
    // 900 high keeps 640, one 600 high gives 500 and one 400 high gives 360. The wanted height
    // must itself be at least 360, as std::clamp needs its bounds in order.
    if (window)
        height = std::clamp(window->height() - 100, 360, height);
    CommonDialogOptions options;
    options.title = title;
    options.maxWidth = width;
    options.maxHeight = height;
    options.showCloseButton = true;
    options.expandBody = true;
    // The form arrives with the answer: the scroll area keeps its room
    // meanwhile. The form takes the height its rows need, so a long list of
    // slots scrolls instead of squeezing its rows over each other.
    QScrollArea *scroll = plainScrollArea(body);
    // The fixed size leaves 50 of the dialog's height outside the scroll area. It does not depend
    // on the body, which is still empty when the dialog opens.
    scroll->setFixedSize(width, height - 50);
    auto *dialog = new CommonDialog(scroll, options);
    dialog->setObjectName(QString::fromLatin1(name));
    return ViewUtil::showMyDialog(context, dialog);
}

// The save both dialogs share: the write waits behind the loading dialog;
// the dialog closes once the backend holds the save ("已保存" for an answer
// that said so); a refusal or a save that did not arrive, or whose outcome
// is still unknown, keeps the edits.
void setFinishSave(QPointer<QWidget> self, WriteEnding ending)
{
    // The dialog may have been closed while the write was under way; then there is nothing left to
    // tell or close.
    if (!self || !carriedOut(ending))
        return;
    DoneBar::tell(ending, QStringLiteral("已保存"));
    if (CommonDialog *frame = setFrameOf(self))
        frame->close();
}

// Sends through the writes; without the right, "抱歉：" and the sentence on
// the dialog, and nothing is sent.
void setSend(QWidget *dialog, const std::function<bool(const ScheduleSettingWrites &, ScheduleSettingWrites::Saved)> &send)
{
    // The right is checked here at the moment of saving, so the forms can be opened and edited
    // without it.
    const ScheduleSettingWrites writes(dialog, planAllowed);
    if (!writes.maySave())
        return void(ViewUtil::showInfoBar(dialog, QStringLiteral("抱歉："), MainController::noRightText()));
    // The answer can outlive the dialog, so it carries a guarded pointer and setFinishSave() tests
    // it.
    QPointer<QWidget> self(dialog);
    send(writes, [self](WriteEnding ending) { setFinishSave(self, ending); });
}

} // namespace

// --- "添加自定义场次" ---

CreateOpenTimeDialog::CreateOpenTimeDialog(std::optional<OpenTime> last, std::optional<OpenTime> edited, QWidget *parent)
    : QWidget(parent), _slot(edited ? *edited : ScheduleRules::proposal(last))
{
    // An edited slot is shown as it is; otherwise the form starts from the proposal that
    // ScheduleRules makes from the last slot, or from none.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 20, 30, 24);
    column->setSpacing(16);
    auto *times = new QHBoxLayout;
    times->addWidget(Theme::label(QStringLiteral("场次时段：")));
    QPointer<CreateOpenTimeDialog> self(this);
    // Two pickers from one loop: 0 is the start and 1 the end. The number is captured by value, so
    // each picker keeps its own side.
    for (int which = 0; which < 2; ++which) {
        MyTimePicker::Options options;
        options.selected = QDateTime::fromMSecsSinceEpoch(which ? _slot.endTime : _slot.startTime);
        options.onChanged = [self, which](const QDateTime &at) {
            if (self)
                which ? self->setEnd(at.time().hour(), at.time().minute())
                      : self->setStart(at.time().hour(), at.time().minute());
        };
        auto *picker = new MyTimePicker(options);
        picker->setFixedWidth(110);
        times->addWidget(picker);
        if (!which)
            times->addWidget(Theme::label(QStringLiteral("-")));
    }
    times->addStretch();
    column->addLayout(times);
    column->addWidget(Theme::label(QStringLiteral("本场次计划饱和量：")));
    // One slot takes 1 to 10 plans, where the limit of a whole day in the settings dialogs goes up
    // to 50.
    column->addWidget(setLimitRow(_slot.planLimit, 10, [self](int v) {
        if (self)
            self->setLimit(v);
    }));
    auto *confirmRow = new QHBoxLayout;
    confirmRow->addStretch();
    confirmRow->addWidget(setButton(QStringLiteral("确定"), true, [this] { confirm(); }));
    column->addLayout(confirmRow);
}

DialogHandle CreateOpenTimeDialog::open(QWidget *context, std::optional<OpenTime> last, std::optional<OpenTime> edited,
                                        std::function<void(const OpenTime &)> answered)
{
    CommonDialogOptions options;
    options.title = QStringLiteral("添加自定义场次");
    options.maxWidth = 460;
    options.maxHeight = 320;
    options.showCloseButton = true;
    auto *body = new CreateOpenTimeDialog(last, edited);
    body->setFixedWidth(460);
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("createOpenTimeDialog"));
    MyDialogOptions route;
    // Only confirm() closes with a list of three values: start, end and limit, in this order.
    // Closing the dialog in another way gives no such list, and the caller then hears nothing.
    route.onClosed = [answered](const QVariant &result) {
        const QVariantList v = result.toList();
        if (v.size() == 3 && answered) {
            OpenTime slot;
            slot.startTime = v[0].toLongLong();
            slot.endTime = v[1].toLongLong();
            slot.planLimit = v[2].toLongLong();
            answered(slot);
        }
    };
    return ViewUtil::showMyDialog(context, dialog, std::move(route));
}

// Start and end are taken as picked, even while they do not fit each other; confirm() is where the
// pair is checked. Checking here would get in the way of changing both, one after the other.
void CreateOpenTimeDialog::setStart(int hour, int minute)
{
    _slot.startTime = ScheduleRules::timeOfDay(hour, minute);
}

void CreateOpenTimeDialog::setEnd(int hour, int minute)
{
    _slot.endTime = ScheduleRules::timeOfDay(hour, minute);
}

void CreateOpenTimeDialog::setLimit(int limit)
{
    _slot.planLimit = limit;
}

// An empty text from slotError() means that the times are fine. Otherwise the dialog stays open
// with the text shown and the input kept.
void CreateOpenTimeDialog::confirm()
{
    const QString error = ScheduleRules::slotError(_slot.startTime, _slot.endTime);
    if (!error.isEmpty())
        return void(ViewUtil::showInfoBar(this, {}, error));
    // The order of this list is the one open() reads back by position, so both have to change
    // together.
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this, QVariantList{_slot.startTime, _slot.endTime, _slot.planLimit});
}

// --- the slot list ---

OpenTimeListEditor::OpenTimeListEditor(std::optional<QList<OpenTime>> *times, QWidget *parent)
    : QWidget(parent), _times(times)
{
    // The editor owns no slots. It changes the caller's list in place and reports nothing, so the
    // list has to outlive the editor, and save() finds the changes already there.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The rows have a layout of their own, so _rebuild() can clear them and leave the add button
    // below alone.
    _rows = new QVBoxLayout;
    _rows->setSpacing(8);
    column->addLayout(_rows);
    auto *add = setButton(QStringLiteral("+ 添加自定义场次"), false, [this] { openAdd(); });
    add->setObjectName(QStringLiteral("addOpenTime"));
    column->addWidget(add);
    _rebuild();
}

void OpenTimeListEditor::addSlot(const OpenTime &slot)
{
    // No list yet: the slot becomes the first of a new one and there is nothing it could overlap.
    if (!*_times) {
        *_times = QList<OpenTime>{slot};
        return _rebuild();
    }
    // A slot that overlaps another is turned down with the text naming that other one, and the
    // list stays as it was.
    if (const auto other = ScheduleRules::firstOverlap(**_times, slot))
        return void(ViewUtil::showInfoBar(this, {}, ScheduleRules::overlapText(*other)));
    (*_times)->append(slot);
    // Appending 11:00 to 9:00 and 14:00 gives 9:00, 11:00, 14:00. After an addition the last entry
    // is thus the one that starts latest, which openAdd() uses for its next proposal.
    std::stable_sort((*_times)->begin(), (*_times)->end(),
                     [](const OpenTime &a, const OpenTime &b) { return a.startTime < b.startTime; });
    _rebuild();
}

void OpenTimeListEditor::replaceSlot(int index, const OpenTime &slot)
{
    // The index was taken when the edit dialog opened and is tested again here, as the answer
    // comes later.
    if (!*_times || index < 0 || index >= (*_times)->size())
        return;
    // The old value goes along to the overlap check so that the slot does not clash with itself:
    // moving 9:00-10:00 to 9:30-10:30 would otherwise meet its own former entry.
    const OpenTime edited = (**_times)[index];
    if (const auto other = ScheduleRules::firstOverlap(**_times, slot, edited))
        return void(ViewUtil::showInfoBar(this, {}, ScheduleRules::overlapText(*other)));
    (**_times)[index] = slot;
    _rebuild();
}

void OpenTimeListEditor::removeSlot(int index)
{
    // Removing the last slot leaves an empty list and not an unset one; save() treats the two
    // alike.
    if (*_times && index >= 0 && index < (*_times)->size())
        (*_times)->removeAt(index);
    _rebuild();
}

// Passes on the last slot, if there is one, as the base for the proposal.
void OpenTimeListEditor::openAdd()
{
    std::optional<OpenTime> last;
    if (*_times && !(*_times)->isEmpty())
        last = (*_times)->last();
    QPointer<OpenTimeListEditor> self(this);
    CreateOpenTimeDialog::open(this, last, std::nullopt, [self](const OpenTime &slot) {
        if (self)
            self->addSlot(slot);
    });
}

void OpenTimeListEditor::openEdit(int index)
{
    // The range test also proves that the list has an entry, which last() below relies on. The
    // dialog starts from the edited slot and does not use the last one then.
    if (!*_times || index < 0 || index >= (*_times)->size())
        return;
    QPointer<OpenTimeListEditor> self(this);
    CreateOpenTimeDialog::open(this, (*_times)->last(), (**_times)[index], [self, index](const OpenTime &slot) {
        if (self)
            self->replaceSlot(index, slot);
    });
}

void OpenTimeListEditor::_rebuild()
{
    // This can run from a click on the delete button of a row being cleared, so the old widgets
    // may not be destroyed on the spot; endsLater asks for that.
    clearLayout(_rows, WidgetLifetime::endsLater);
    if (!*_times)
        return;
    for (int i = 0; i < (*_times)->size(); ++i) {
        const OpenTime &slot = (**_times)[i];
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("openTimeRow"));
        row->setStyleSheet(QStringLiteral("QWidget#openTimeRow { %1 }").arg(Theme::fillStyle(Theme::whiteAt(0.06), 6)));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 6, 8, 6);
        line->addWidget(Theme::label(QStringLiteral("◷ ") + setHours(slot.startTime) + QStringLiteral(" - ") + setHours(slot.endTime)));
        line->addSpacing(16);
        line->addWidget(Theme::label(QStringLiteral("计划饱和量 %1 个").arg(slot.planLimit), 13, Theme::secondaryText()));
        line->addStretch();
        // The row's buttons hold its index, so each change of the list has to build the rows again
        // or they would act on the wrong slot.
        line->addWidget(setButton(QStringLiteral("编辑"), false, [this, i] { openEdit(i); }));
        line->addWidget(setButton(QStringLiteral("删除"), false, [this, i] { removeSlot(i); }));
        // Measured after the labels and buttons are in, so the row cannot be pressed below the
        // height they need.
        row->setMinimumHeight(row->sizeHint().height());
        _rows->addWidget(row);
    }
}

// --- "全局档期设置" ---

ScheduleSettingDialog::ScheduleSettingDialog(QWidget *parent) : QWidget(parent)
{
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 20);
    _column->setSpacing(14);
    // The column stays empty until the answer arrives and _rebuild() fills it.
    _load();
}

void ScheduleSettingDialog::_load()
{
    // Serves the first read and the retry button alike, so status and setting are both replaced by
    // each answer.
    ScheduleService().getGlobalSetting(this, [this](std::optional<ScheduleSetting> setting, const CallStatus &status) {
        _loadStatus = status;
        if (!status.ok())
            ReadFailedView::showErrorBar(status);
        _setting = std::move(setting);
        _rebuild();
    });
}

DialogHandle ScheduleSettingDialog::open(QWidget *context)
{
    return setShow(context, new ScheduleSettingDialog, QStringLiteral("全局档期设置"), 560, 640, "scheduleSettingDialog");
}

// Looks for the exact number of hours: 24 gives 3. An unset time or one outside the options, such
// as 3, gives -1, which leaves the box without a selection and the stored value untouched until
// the user picks one.
int ScheduleSettingDialog::remindIndex(const std::optional<qint64> &remindTime)
{
    if (!remindTime)
        return -1;
    for (int i = 0; i < int(std::size(kScheduleRemindOptions)); ++i)
        if (kScheduleRemindOptions[i].second == *remindTime)
            return i;
    return -1;
}

void ScheduleSettingDialog::toggleWeekday(int weekday)
{
    if (!_setting)
        return;
    _setting->openDays = ScheduleRules::toggleWeekday(_setting->openDays, weekday);
    // Only the chips change their look, so the rest of the form is not built again.
    _showWeekdays();
}

void ScheduleSettingDialog::_showWeekdays()
{
    if (!_setting)
        return;
    // openDays is a list of weekday numbers with commas between them. Whole entries are compared,
    // so "1,3,0" lights Monday, Wednesday and Sunday.
    const QStringList open = _setting->openDays.split(QLatin1Char(','));
    for (QPushButton *chip : std::as_const(_weekdayChips)) {
        const bool on = open.contains(QString::number(chip->property("weekday").toInt()));
        // A new chip has no "on" property yet and is styled in either state. Afterwards only a
        // chip whose state changed gets a new style sheet.
        if (chip->property("on").isValid() && chip->property("on").toBool() == on)
            continue;
        chip->setProperty("on", on);
        chip->setStyleSheet(QStringLiteral("QPushButton { %1 border: 1px solid %2; border-radius: 4px;"
                                           " background: transparent; padding: 4px 10px; }")
                                .arg(Theme::textStyle(on ? Theme::accent() : Theme::faintText()),
                                     Theme::css(on ? Theme::accent() : Theme::whiteAt(0.2))));
    }
}

// The form shows either a limit or the slots, so a change of type builds it again. The limit and
// the slots both stay in the setting, and switching back brings the earlier input up again.
void ScheduleSettingDialog::setOpenType(int openType)
{
    if (_setting && _setting->openType != openType) {
        _setting->openType = openType;
        _rebuild();
    }
}

void ScheduleSettingDialog::setPlanLimit(int limit)
{
    if (_setting)
        _setting->planLimit = limit;
}

void ScheduleSettingDialog::setRemindTime(qint64 hours)
{
    if (_setting)
        _setting->remindTime = hours;
}

void ScheduleSettingDialog::setReservable(bool on)
{
    if (_setting) {
        // Stored as 1 or 0, while the form reads anything above 0 as on. The switch is then set to
        // the state that was stored.
        _setting->reservable = on ? 1 : 0;
        if (_reservable)
            _reservable->setOn(on);
    }
}

void ScheduleSettingDialog::save()
{
    if (!_setting)
        return;
    // Custom slots need at least one entry, whether the list is unset or empty. An all-day setting
    // passes without any.
    if (_setting->openType == 2 && (!_setting->openTimes || _setting->openTimes->isEmpty()))
        return void(ViewUtil::showInfoBar(this, {}, QStringLiteral("未添加任何时间段")));
    // The write gets its own copy, so edits made while it is under way do not reach it.
    const ScheduleSetting typed = *_setting;
    setSend(this, [typed](const ScheduleSettingWrites &writes, ScheduleSettingWrites::Saved done) {
        return writes.saveGlobal(typed, std::move(done));
    });
}

void ScheduleSettingDialog::_rebuild()
{
    clearLayout(_column, WidgetLifetime::endsLater);
    // These point into the form just cleared. The chips above all must be forgotten, as
    // _showWeekdays() goes through the whole list.
    _slotEditor = nullptr;
    _reservable = nullptr;
    _weekdayChips.clear();
    if (!_setting) {
        // A setting that could not be read is not offered for editing.
        if (!_loadStatus.ok())
            _column->addWidget(setFailedView(_loadStatus, [this] { _load(); }), 1);
        return;
    }
    const ScheduleSetting &s = *_setting;
    _column->addWidget(new MsgCloseTips(QStringLiteral("您未绑定微信通知，无法及时收到档期提醒！")));
    auto *form = new QVBoxLayout;
    form->setContentsMargins(30, 6, 30, 0);
    form->setSpacing(14);
    form->addWidget(Theme::label(QStringLiteral("开放日期"), 15));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Shown from Monday on, yet Sunday's value is 0 and not 7; these are the numbers kept in
    // openDays.
    const std::pair<const char *, int> weekdays[] = {{"周一", 1}, {"周二", 2}, {"周三", 3}, {"周四", 4},
                                                     {"周五", 5}, {"周六", 6}, {"周日", 0}};
    for (const auto &[name, value] : weekdays) {
        auto *chip = setButton(QString::fromUtf8(name), false, [this, value] { toggleWeekday(value); });
        chip->setObjectName(QStringLiteral("weekdayChip"));
        chip->setProperty("weekday", value);
        chips->addWidget(chip);
        _weekdayChips.append(chip);
    }
    // Needs the chips in the list and their "weekday" property set, so it follows the loop.
    _showWeekdays();
    chips->addStretch();
    form->addLayout(chips);
    form->addWidget(setOpenTypeRow(s.openType, this, [this](int t) { setOpenType(t); }));
    // Of the two parts only the one for the current type is built; another value shows neither.
    if (s.openType == 1) {
        form->addWidget(Theme::label(QStringLiteral("计划饱和数量")));
        form->addWidget(setLimitRow(s.planLimit, 50, [this](int v) { setPlanLimit(v); }));
    } else if (s.openType == 2) {
        // Points into _setting itself, so edits to the slots need no callback. Replacing the
        // setting has to be followed by a rebuild, as _load() does.
        _slotEditor = new OpenTimeListEditor(&_setting->openTimes);
        form->addWidget(_slotEditor);
    }
    form->addWidget(Theme::label(QStringLiteral("档期提醒"), 15));
    auto *remind = new QHBoxLayout;
    remind->addWidget(Theme::label(QStringLiteral("拍摄开始前")));
    auto *box = new QComboBox;
    for (const auto &[text, hours] : kScheduleRemindOptions)
        box->addItem(QString::fromUtf8(text), hours);
    box->setCurrentIndex(remindIndex(s.remindTime));
    box->setFixedWidth(120);
    // activated comes only from the user, so the index set above does not write a reminder time.
    connect(box, &QComboBox::activated, this, [this, box](int index) { setRemindTime(box->itemData(index).toLongLong()); });
    remind->addWidget(box);
    remind->addWidget(Theme::label(QStringLiteral("通知我")));
    remind->addStretch();
    form->addLayout(remind);
    auto *reservable = new QHBoxLayout;
    reservable->addWidget(Theme::label(QStringLiteral("允许顾客线上预约"), 15));
    _reservable = new ToggleSwitch;
    _reservable->setOn(s.reservable > 0);
    connect(_reservable, &ToggleSwitch::requested, this, &ScheduleSettingDialog::setReservable);
    reservable->addWidget(_reservable);
    reservable->addStretch();
    form->addLayout(reservable);
    form->addWidget(Theme::label(QStringLiteral("客户是否可通过橱窗小程序预约档期"), 12, Theme::faintText()));
    _column->addLayout(form);
    _column->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(30, 0, 30, 0);
    bottom->addStretch();
    bottom->addWidget(setButton(QStringLiteral("保存"), true, [this] { save(); }));
    _column->addLayout(bottom);
}

// --- "本日档期设置" ---

ScheduleDaySettingDialog::ScheduleDaySettingDialog(const DateModel &day, QWidget *parent)
    : QWidget(parent), _day(day.year, day.month, day.day)
{
    // Midnight of the day in local time; this is the key the day's setting is read by. It is set
    // before _load(), which uses it at once.
    _time = _day.startOfDay().toMSecsSinceEpoch();
    // Qt counts Monday as 1 to Sunday as 7. The remainder turns 7 into 0 and leaves the others,
    // which matches the weekday numbers of the global setting.
    _weekday = _day.dayOfWeek() % 7;
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(30, 16, 30, 20);
    _column->setSpacing(14);
    _load();
}

void ScheduleDaySettingDialog::_load()
{
    // Both reads end here when they fail. The two helpers are captured by value further down,
    // because the answers come after this function has returned.
    const auto fail = [this](const CallStatus &status) {
        ReadFailedView::showErrorBar(status);
        _loadStatus = status;
        _rebuild();
    };
    ScheduleService().getDaySetting(_time, this, [this, fail](std::optional<ScheduleDay> own, const CallStatus &status) {
        // Only a day the backend says has no setting of its own starts from
        // the global one; a failed read is no such answer.
        if (!status.ok())
            return fail(status);
        // The status is reset as well, so a retry that succeeds leaves no trace of the earlier
        // failure. _original is a separate copy made by way of JSON, which the edits do not touch
        // and save() compares with.
        const auto keep = [this](ScheduleDay day) {
            _loadStatus = CallStatus::done();
            _setting = day;
            _original = ScheduleDay::fromJson(day.toJson());
            _rebuild();
        };
        if (own)
            return keep(*own);
        // The day has no setting of its own, so a second read supplies the global one. The day
        // derived from it also becomes _original; opening and saving without a change therefore
        // stores nothing for the day.
        ScheduleService().getGlobalSetting(this, [this, keep, fail](std::optional<ScheduleSetting> global,
                                                                    const CallStatus &status) {
            if (!status.ok())
                return fail(status);
            if (global)
                keep(ScheduleRules::dayFromGlobal(*global, _time, _weekday));
        });
    });
}

DialogHandle ScheduleDaySettingDialog::open(QWidget *context, const DateModel &day)
{
    return setShow(context, new ScheduleDaySettingDialog(day), QStringLiteral("本日档期设置"), 520, 560,
                   "scheduleDaySettingDialog");
}

QString ScheduleDaySettingDialog::dateText() const
{
    // Month and day come without leading zeros, as in 2024.3.5.
    return QStringLiteral("%1.%2.%3").arg(_day.year()).arg(_day.month()).arg(_day.day());
}

QString ScheduleDaySettingDialog::weekdayText() const
{
    return ScheduleUtil::weekdayName(_time);
}

void ScheduleDaySettingDialog::setOpen(bool on)
{
    if (_setting) {
        // Stored as 1 or 0 like the global switch, then shown. The other fields stay as they are,
        // so a closed day keeps its limit and slots.
        _setting->isOpen = on ? 1 : 0;
        if (_openToggle)
            _openToggle->setOn(on);
    }
}

void ScheduleDaySettingDialog::setOpenType(int openType)
{
    if (_setting && _setting->openType != openType) {
        _setting->openType = openType;
        // As in the global dialog, the part below the type changes with it, and the input of the
        // type left behind is kept.
        _rebuild();
    }
}

void ScheduleDaySettingDialog::setPlanLimit(int limit)
{
    if (_setting)
        _setting->planLimit = limit;
}

void ScheduleDaySettingDialog::save()
{
    if (!_setting)
        return;
    // Checked before the comparison with _original, so even an unchanged day with custom slots but
    // no entry is held back.
    if (_setting->openType == 2 && (!_setting->openTimes || _setting->openTimes->isEmpty()))
        return void(ViewUtil::showInfoBar(this, {}, QStringLiteral("未添加任何时间段")));
    // An unchanged day takes the same ending as a finished write: the user is told and the dialog
    // closes, though nothing was sent and no right was asked for.
    QPointer<QWidget> self(this);
    // An unchanged day creates no override.
    if (_original && ScheduleRules::sameDay(*_setting, *_original))
        return setFinishSave(self, WriteEnding::Done);
    // A copy again, so the write does not depend on what happens to the form meanwhile.
    const ScheduleDay typed = *_setting;
    setSend(this, [typed](const ScheduleSettingWrites &writes, ScheduleSettingWrites::Saved done) {
        return writes.saveDay(typed, std::move(done));
    });
}

void ScheduleDaySettingDialog::_rebuild()
{
    clearLayout(_column, WidgetLifetime::endsLater);
    // Both widgets went with the cleared form; setOpen() tests the switch before using it.
    _slotEditor = nullptr;
    _openToggle = nullptr;
    if (!_setting) {
        // A day whose setting could not be read is not offered for editing.
        if (!_loadStatus.ok())
            _column->addWidget(setFailedView(_loadStatus, [this] { _load(); }), 1);
        return;
    }
    const ScheduleDay &d = *_setting;
    auto *head = new QHBoxLayout;
    head->addWidget(Theme::label(dateText(), 26));
    head->addSpacing(10);
    head->addWidget(Theme::label(weekdayText(), 16, Theme::secondaryText()));
    head->addStretch();
    _column->addLayout(head);
    auto *open = new QHBoxLayout;
    open->addWidget(Theme::label(QStringLiteral("本日档期开放"), 15));
    _openToggle = new ToggleSwitch;
    // Set before the connection is made, so showing the stored state is not taken for a request.
    _openToggle->setOn(d.isOpen > 0);
    connect(_openToggle, &ToggleSwitch::requested, this, &ScheduleDaySettingDialog::setOpen);
    open->addWidget(_openToggle);
    open->addStretch();
    _column->addLayout(open);
    _column->addWidget(setOpenTypeRow(d.openType, this, [this](int t) { setOpenType(t); }));
    if (d.openType == 1) {
        _column->addWidget(Theme::label(QStringLiteral("计划饱和数量")));
        _column->addWidget(setLimitRow(d.planLimit, 50, [this](int v) { setPlanLimit(v); }));
    } else if (d.openType == 2) {
        // Works on the day's own list inside _setting; the global slots are not changed from here.
        _slotEditor = new OpenTimeListEditor(&_setting->openTimes);
        _column->addWidget(_slotEditor);
    }
    _column->addStretch();
    _column->addWidget(Theme::label(QStringLiteral("*当全局设置与本日设置冲突时，优先生效本日设置"), 12, Theme::faintText()));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(setButton(QStringLiteral("保存"), true, [this] { save(); }));
    _column->addLayout(bottom);
}

} // namespace vantrel
