#pragma once

#include "calendar/model/date_model.h"
#include "model/schedule_day.h"
#include "model/schedule_setting.h"
#include "service/call_status.h"
#include "widget/dialog_handle.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace vantrel {

class MyTimePicker;
class MyNumTextBox;
class ToggleSwitch;

// "添加自定义场次": one time slot. Answers the slot, or nothing when closed
// by its title bar.
class CreateOpenTimeDialog : public QWidget
{
    Q_OBJECT
public:
    CreateOpenTimeDialog(std::optional<OpenTime> last, std::optional<OpenTime> edited, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, std::optional<OpenTime> last, std::optional<OpenTime> edited,
                             std::function<void(const OpenTime &)> answered);

    const OpenTime &slot() const { return _slot; }
    void setStart(int hour, int minute);
    void setEnd(int hour, int minute);
    void setLimit(int limit);
    // "确定": the slot when it is good, else the message on the dialog.
    void confirm();

private:
    OpenTime _slot;
};

// The slot rows and "+ 添加自定义场次" of both settings dialogs, editing
// the list they are given in place.
class OpenTimeListEditor : public QWidget
{
    Q_OBJECT
public:
    OpenTimeListEditor(std::optional<QList<OpenTime>> *times, QWidget *parent = nullptr);

    // The answer of the slot dialog for a new slot / for the slot at `index`.
    void addSlot(const OpenTime &slot);
    void replaceSlot(int index, const OpenTime &slot);
    void removeSlot(int index);
    void openAdd();
    void openEdit(int index);

private:
    void _rebuild();
    std::optional<QList<OpenTime>> *_times;
    QVBoxLayout *_rows = nullptr;
};

// "全局档期设置".
class ScheduleSettingDialog : public QWidget
{
    Q_OBJECT
public:
    explicit ScheduleSettingDialog(QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context);

    const std::optional<ScheduleSetting> &setting() const { return _setting; }
    OpenTimeListEditor *slotEditor() const { return _slotEditor; }
    void toggleWeekday(int weekday);
    void setOpenType(int openType);
    void setPlanLimit(int limit);
    void setRemindTime(qint64 hours);
    void setReservable(bool on);
    // The remind box's choice: its index, -1 for a value it does not offer.
    static int remindIndex(const std::optional<qint64> &remindTime);
    // "保存".
    void save();

private:
    void _load();
    // The form, built when the setting arrives and when the kind of opening
    // changes; a day or the booking switch only sets its control. Without a
    // setting read, the failed state.
    void _rebuild();
    // The weekday chips' looks from the open days.
    void _showWeekdays();
    std::optional<ScheduleSetting> _setting;
    CallStatus _loadStatus = CallStatus::done();
    QVBoxLayout *_column = nullptr;
    OpenTimeListEditor *_slotEditor = nullptr;
    QList<QPushButton *> _weekdayChips;
    ToggleSwitch *_reservable = nullptr;
};

// "本日档期设置": one day's own setting.
class ScheduleDaySettingDialog : public QWidget
{
    Q_OBJECT
public:
    explicit ScheduleDaySettingDialog(const DateModel &day, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, const DateModel &day);

    const std::optional<ScheduleDay> &setting() const { return _setting; }
    OpenTimeListEditor *slotEditor() const { return _slotEditor; }
    // "2024.5.1" and "周三".
    QString dateText() const;
    QString weekdayText() const;
    void setOpen(bool on);
    void setOpenType(int openType);
    void setPlanLimit(int limit);
    void save();

private:
    // The day's own setting, or the global one for a day without its own.
    void _load();
    void _rebuild();
    QDate _day;
    qint64 _time = 0;
    int _weekday = 0;
    std::optional<ScheduleDay> _setting;
    std::optional<ScheduleDay> _original;
    CallStatus _loadStatus = CallStatus::done();
    QVBoxLayout *_column = nullptr;
    OpenTimeListEditor *_slotEditor = nullptr;
    ToggleSwitch *_openToggle = nullptr;
};

} // namespace vantrel
