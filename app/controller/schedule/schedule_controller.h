#pragma once

#include "calendar/model/date_model.h"
#include "controller/main/permission_keys.h"
#include "platform/event_bus.h"
#include "model/plan.h"
#include "model/schedule_day.h"
#include "model/schedule_setting.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QTimer>

#include <functional>
#include <optional>

namespace vantrel {

class CalendarController;

// The state of the schedule pane: the month shown, the selected day, the
// global setting and the month's day settings, the month's plans grouped by
// day, whose plans are shown, and the two header counters. Reads that are
// asked again drop the answers of older asks; reloads started by events
// while one is under way are folded into one more. Watchers repaint on
// `changed`, which is sent once per turn of the event loop at most.
class ScheduleController : public Controller
{
    Q_OBJECT
public:
    using PermissionTest = std::function<bool(PermissionKey key)>;
    // How a load ended: the status of its first failed read, else success.
    using Finished = std::function<void(const CallStatus &status)>;

    explicit ScheduleController(QObject *parent = nullptr);
    ~ScheduleController() override;

    static ScheduleController *find();

    void onInit() override;
    void onClose() override;

    bool hasPermission(PermissionKey key) const;
    void setPermissionTest(PermissionTest test) { _permissionTest = std::move(test); }

    CalendarController *calendarController() const { return _calendar; }
    const DateModel &current() const { return _current; }
    int currentYear() const { return _currentYear; }
    int currentMonth() const { return _currentMonth; }
    bool isLoading() const { return _isLoading; }
    const std::optional<ScheduleSetting> &globalSetting() const { return _globalSetting; }
    const QList<ScheduleDay> &daySettings() const { return _daySettings; }
    const QList<Plan> &monthPlans() const { return _monthPlans; }
    const QHash<int, QList<Plan>> &plansByDay() const { return _plansByDay; }
    // The plans of a day of the shown month, in list order.
    QList<Plan> plansOf(const DateModel &day) const;
    int optionStatus() const { return _optionStatus; }
    qint64 reservationCount() const { return _reservationCount; }
    qint64 pendingCount() const { return _pendingCount; }
    bool isTimerActive() const { return _refreshTimer.isActive(); }
    // Whether the day belongs to the month shown.
    bool isShownMonth(const DateModel &day) const { return day.year == _currentYear && day.month == _currentMonth; }

    void loadSetting(Finished done = {});
    void loadPlans(Finished done = {});
    void loadReservationCount(Finished done = {});
    void loadPendingCount(Finished done = {});
    // The four reads one after the other.
    void refreshData(Finished done = {});
    void changeOptions(int optionStatus);
    // The month's plans as a read answered them: grouped by day, watchers
    // repaint (the read's own path; benchmarks feed plans from memory).
    void takePlans(QList<Plan> plans);

    bool isOpen(const DateModel &day) const;
    // Whether a day of the shown month is open as the settings read for it
    // say: nothing while the studio's or the month's settings have not been
    // read (the grid then draws the day neither open nor closed).
    std::optional<bool> openAsRead(const DateModel &day) const;
    bool isAble(const DateModel &day) const;
    bool hasDaySetting(const DateModel &day) const;
    qint64 getCurrentPlanLimit() const;
    // The selected day's limit, or nothing while the settings it comes from
    // could not be read (a failed read keeps the last good ones).
    std::optional<qint64> currentPlanLimit() const;
    // How the latest read of the settings (global and the month's days) and
    // of the month's plans failed; nothing after one that succeeded.
    const std::optional<CallStatus> &settingFailure() const { return _settingFailure; }
    const std::optional<CallStatus> &plansFailure() const { return _plansFailure; }

    // The calendar's and the controller's selected day become the day.
    void selectDay(const DateModel &day);
    // The day menu: opens or closes the day ({"isOpen", "time"}), or drops
    // its own setting; `done` gets how the write ended. Every ending that
    // reached the backend has the settings read again.
    void setDayOpen(const DateModel &day, bool open, std::function<void(WriteEnding)> done = {});
    void deleteSettingByDay(const DateModel &day, std::function<void(WriteEnding)> done = {});

    // The suggested file names of the month's and the selected day's plans.
    QString exportFileName(qint64 nowMs) const;
    QString dayExportFileName(qint64 nowMs) const;

    // The timer's look at the date: a new day of the month repaints, nothing
    // is reloaded.
    void checkDate(const QDateTime &now);

    static constexpr int kDateCheckMs = 60 * 1000;

signals:
    void changed();

private:
    struct ReloadSlot
    {
        bool inFlight = false;
        bool pending = false;
    };
    using Load = void (ScheduleController::*)(Finished);
    void _reload(ReloadSlot &slot, Load load);
    void _update();
    void _monthChanged(int year, int month);
    qint64 _monthKey() const;

    PermissionTest _permissionTest;
    CalendarController *_calendar = nullptr;
    DateModel _current;
    int _currentYear = 0;
    int _currentMonth = 0;
    bool _isLoading = true;
    std::optional<ScheduleSetting> _globalSetting;
    QList<ScheduleDay> _daySettings;
    qint64 _daySettingsMonth = 0; // the month the held day settings are of
    bool _daySettingsRead = false; // they are a good read of that month
    std::optional<CallStatus> _settingFailure;
    std::optional<CallStatus> _plansFailure;
    QList<Plan> _monthPlans;
    QHash<int, QList<Plan>> _plansByDay;
    qint64 _plansMonth = 0;
    int _optionStatus = 0;
    qint64 _reservationCount = 0;
    qint64 _pendingCount = 0;
    QDateTime _today;
    QTimer _refreshTimer;
    quint64 _settingGeneration = 0;
    quint64 _plansGeneration = 0;
    ReloadSlot _plansSlot;
    ReloadSlot _pendingSlot;
    ReloadSlot _reservationSlot;
    ReloadSlot _settingSlot;
    bool _updateQueued = false;
    QList<EventBus::ListenerId> _listeners;
};

} // namespace vantrel
