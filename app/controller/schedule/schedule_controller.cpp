/*
 * Holds the schedule pane's state and keeps it in step with the backend. Month changes, bus events
 * and explicit calls start asynchronous reads, whose answers are stored and then announced through
 * one queued repaint. The shown year and month form the key that ties settings and plans to a
 * month, so they must be set before a read starts. Settings and plans also carry a generation
 * number, by which an answer overtaken by a newer ask is recognised and not stored. The Finished
 * callback of a load runs even then, because the reload slots and refreshData wait for it.
 */
#include "controller/schedule/schedule_controller.h"

#include "utils/date_format_util.h"

#include "calendar/calendar_controller.h"
#include "controller/main/main_controller.h"
#include "controller/schedule/schedule_rules.h"
#include "platform/events.h"
#include "model/json.h"
#include "platform/registry.h"
#include "service/plan_service.h"
#include "service/reservation_service.h"
#include "service/schedule_service.h"
#include "utils/clock.h"
#include "utils/date_format_util.h"

#include <QTimer>

#include <memory>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

void scheduleFinish(const ScheduleController::Finished &done, const CallStatus &status)
{
    if (done)
        done(status);
}

// A success made locally, for a load that had nothing to ask and as the starting value in
// refreshData.
CallStatus scheduleSucceeded()
{
    CallStatus status;
    status.code = QStringLiteral("0000");
    return status;
}

} // namespace

ScheduleController::ScheduleController(QObject *parent) : Controller(parent), _today(Clock::now())
{
    // Only configured here; onInit starts the timer and onClose stops it.
    _refreshTimer.setInterval(kDateCheckMs);
    connect(&_refreshTimer, &QTimer::timeout, this, [this] { checkDate(Clock::now()); });
}

ScheduleController::~ScheduleController() = default;

ScheduleController *ScheduleController::find()
{
    return Registry::shared().find<ScheduleController>();
}

void ScheduleController::onInit()
{
    // The month fields come first, since the calendar is built from _current and _monthKey, used
    // by the loads below, reads the year and month.
    _current = DateModel::fromDateTime(Clock::now());
    _currentYear = _current.year;
    _currentMonth = _current.month;
    _today = Clock::now();
    _calendar = new CalendarController(_current, this);
    connect(_calendar, &CalendarController::monthChanged, this, &ScheduleController::_monthChanged);
    connect(_calendar, &CalendarController::daySelected, this, [this](const DateModel &day) {
        _current = day;
        _update();
    });
    EventBus &events = bus();
    // Plans and the pending count have separate slots, so a slow read of one does not hold back
    // the other.
    _listeners.append(events.on(Events::planUpdated, [this](const QVariant &) {
        _reload(_plansSlot, &ScheduleController::loadPlans);
        _reload(_pendingSlot, &ScheduleController::loadPendingCount);
    }, this));
    for (EventName name : {Events::reservationHandled, Events::reservationCreated})
        _listeners.append(events.on(name, [this](const QVariant &) {
            _reload(_reservationSlot, &ScheduleController::loadReservationCount);
        }, this));
    for (EventName name : {Events::daySettingUpdated, Events::scheduleSettingUpdated})
        _listeners.append(events.on(name, [this](const QVariant &) {
            _reload(_settingSlot, &ScheduleController::loadSetting);
        }, this));
    // These first reads bypass the reload slots, so an event may start a second read beside them;
    // for settings and plans the generation number then drops the older answer.
    loadSetting();
    loadPlans();
    loadReservationCount();
    loadPendingCount();
    _refreshTimer.start();
}

void ScheduleController::onClose()
{
    // The handlers capture this, so each one is taken off the bus before the ids are forgotten.
    for (EventBus::ListenerId id : std::as_const(_listeners))
        bus().off(id);
    _listeners.clear();
    _refreshTimer.stop();
}

bool ScheduleController::hasPermission(PermissionKey key) const
{
    // A test that was set replaces the main controller's answer entirely. Without a test and
    // without a main controller the right counts as missing.
    if (_permissionTest)
        return _permissionTest(key);
    const MainController *main = MainController::find();
    return main && main->hasPermission(key);
}

void ScheduleController::_update()
{
    // Many answers in one turn of the loop repaint once.
    if (_updateQueued)
        return;
    // The flag is cleared before the signal goes out, so a watcher that changes state while
    // handling it queues a further repaint instead of losing it.
    _updateQueued = true;
    QTimer::singleShot(0, this, [this] {
        _updateQueued = false;
        if (_calendar)
            _calendar->update();
        emit changed();
    });
}

void ScheduleController::_reload(ReloadSlot &slot, Load load)
{
    // However many events arrive during a read, they leave one mark: three "planUpdated" during
    // one read lead to a single further read, which starts after the first has ended and so sees
    // the latest data.
    if (slot.inFlight) {
        slot.pending = true;
        return;
    }
    slot.inFlight = true;
    (this->*load)([this, &slot, load](const CallStatus &) {
        // Must be cleared before _reload is called again, or that call would only mark the slot
        // pending and no read would follow.
        slot.inFlight = false;
        if (slot.pending) {
            slot.pending = false;
            _reload(slot, load);
        }
    });
}

qint64 ScheduleController::_monthKey() const
{
    // Local months are identified by the midnight of their first day; requests and held data use
    // this same key.
    return DateModel::plain(_currentYear, _currentMonth, 1).midnightMs();
}

void ScheduleController::_monthChanged(int year, int month)
{
    // The selection moves to the first of the new month. All three fields change before the loads,
    // which take their month from them.
    _currentYear = year;
    _currentMonth = month;
    _current = DateModel::fromDate(QDate(year, month, 1));
    if (_calendar)
        _calendar->setSelectDateModel(_current);
    _update();
    loadSetting();
    loadPlans();
}

void ScheduleController::loadSetting(Finished done)
{
    // Each ask takes the next number. If ask 4 is still open when ask 5 starts, the answer to 4
    // finds 5 in the field and changes nothing.
    const quint64 generation = ++_settingGeneration;
    const qint64 month = _monthKey();
    ScheduleService().getGlobalSetting(this, [this, generation, month, done](std::optional<ScheduleSetting> setting,
                                                                             const CallStatus &globalStatus) {
        // An outdated answer still reports to its caller; otherwise a reload slot waiting on it
        // would stay in flight and block later reloads.
        if (generation != _settingGeneration)
            return scheduleFinish(done, globalStatus);
        // A failed read keeps what is shown.
        if (globalStatus.ok())
            _globalSetting = std::move(setting);
        // The day settings are read even when the global read failed, and the month is the one
        // captured at the start, not the one shown now.
        ScheduleService().getDaySettingList(month, this, [this, generation, month, done, globalStatus](
                                                             QList<ScheduleDay> days, const CallStatus &status) {
            if (generation != _settingGeneration)
                return scheduleFinish(done, status);
            // A failed read keeps day settings held for the same month. Those of another month are
            // replaced by an empty list and marked unread, so openAsRead gives no answer for them.
            if (status.ok() || _daySettingsMonth != month) {
                _daySettings = status.ok() ? std::move(days) : QList<ScheduleDay>();
                _daySettingsMonth = month;
                _daySettingsRead = status.ok();
            }
            // With both reads failed, the global failure is the one kept and reported.
            if (!globalStatus.ok())
                _settingFailure = globalStatus;
            else if (!status.ok())
                _settingFailure = status;
            else
                _settingFailure.reset();
            _isLoading = false;
            _update();
            scheduleFinish(done, globalStatus.ok() ? status : globalStatus);
        });
    });
}

void ScheduleController::loadPlans(Finished done)
{
    const quint64 generation = ++_plansGeneration;
    const qint64 month = _monthKey();
    if (_plansMonth != month) {
        // The held plans are another month's: they go at once.
        _monthPlans.clear();
        _plansByDay.clear();
        _plansMonth = month;
        _plansFailure.reset();
        _update();
    }
    ScheduleService().getPlanList(month, _optionStatus, this, [this, generation, month, done](QList<Plan> plans,
                                                                                           const CallStatus &status) {
        // The month is tested beside the generation because _monthChanged moves the month before
        // it asks for the new plans.
        if (generation != _plansGeneration || month != _monthKey())
            return scheduleFinish(done, status);
        if (status.ok()) {
            _plansFailure.reset();
            takePlans(std::move(plans));
        } else {
            // The plans held stay; the failure is told beside them.
            _plansFailure = status;
            _update();
        }
        scheduleFinish(done, status);
    });
}

void ScheduleController::takePlans(QList<Plan> plans)
{
    // The full list also keeps plans without a time; only the grouping below leaves them out.
    _monthPlans = std::move(plans);
    _plansByDay.clear();
    // The month's times share a few zone offsets: read once a day.
    const DateFormatUtil::LocalTimeBatch batch;
    for (const Plan &plan : std::as_const(_monthPlans)) {
        // A plan without a time belongs to no day.
        if (!plan.time)
            continue;
        // The key is the day of the month in local time: a plan on the 9th goes under 9, behind
        // the earlier ones of that day. The key holds no month, so lookups must check the month
        // themselves.
        _plansByDay[DateFormatUtil::wallClock(*plan.time).date().day()].append(plan);
    }
    _update();
}

void ScheduleController::loadReservationCount(Finished done)
{
    // Without the right to see reservations the backend refuses the count,
    // and a refused read signs the member out: it is not asked for.
    if (!hasPermission(PermissionKeys::viewReservation)) {
        _reservationCount = 0;
        _update();
        // In this branch the callback runs before the method returns, unlike after a request.
        scheduleFinish(done, scheduleSucceeded());
        return;
    }
    ReservationService().getCount(this, [this, done](qint64 count, const CallStatus &status) {
        // A failed read leaves the last count standing.
        if (status.ok())
            _reservationCount = count;
        _update();
        scheduleFinish(done, status);
    });
}

void ScheduleController::loadPendingCount(Finished done)
{
    PlanService().getCountByPending(this, [this, done](qint64 count, const CallStatus &status) {
        if (status.ok())
            _pendingCount = count;
        _update();
        scheduleFinish(done, status);
    });
}

void ScheduleController::refreshData(Finished done)
{
    // Shared because the callbacks are copied from step to step and all copies must write to the
    // same status.
    auto first = std::make_shared<CallStatus>(scheduleSucceeded());
    auto keep = [first](const CallStatus &status) {
        // Later failures do not replace an earlier one: if the plans and the pending count both
        // fail, the caller gets the plans' status.
        if (first->ok() && !status.ok())
            *first = status;
    };
    // Each read starts from the callback of the one before, whether that succeeded or failed, so
    // one failure does not skip the rest.
    loadSetting([this, done, first, keep](const CallStatus &s1) {
        keep(s1);
        loadPlans([this, done, first, keep](const CallStatus &s2) {
            keep(s2);
            loadReservationCount([this, done, first, keep](const CallStatus &s3) {
                keep(s3);
                loadPendingCount([done, first, keep](const CallStatus &s4) {
                    keep(s4);
                    scheduleFinish(done, *first);
                });
            });
        });
    });
}

void ScheduleController::changeOptions(int optionStatus)
{
    // The month stays the same, so loadPlans keeps the old plans on show until the new answer
    // arrives.
    _optionStatus = optionStatus;
    _update();
    loadPlans();
}

QList<Plan> ScheduleController::plansOf(const DateModel &day) const
{
    // Without this test 9 March would return the plans of 9 April while April is shown, as both
    // have the key 9.
    if (!isShownMonth(day))
        return {};
    return _plansByDay.value(day.day);
}

bool ScheduleController::isOpen(const DateModel &day) const
{
    return ScheduleRules::isOpen(day, _globalSetting, _daySettings);
}

std::optional<bool> ScheduleController::openAsRead(const DateModel &day) const
{
    // Stricter than isOpen, which calls a day open while the global setting is absent; here both
    // settings must be held for the shown month.
    if (!_globalSetting || !_daySettingsRead || _daySettingsMonth != _monthKey() || !isShownMonth(day))
        return std::nullopt;
    return isOpen(day);
}

bool ScheduleController::isAble(const DateModel &day) const
{
    return ScheduleRules::isAble(day, _globalSetting, _daySettings, _plansByDay.value(day.day).size());
}

bool ScheduleController::hasDaySetting(const DateModel &day) const
{
    return ScheduleRules::daySetting(day, _daySettings) != nullptr;
}

std::optional<qint64> ScheduleController::currentPlanLimit() const
{
    // Without the month's day settings, a limit of the day's own could exist unseen, so the global
    // limit is not offered in its place.
    if (!_daySettingsRead)
        return std::nullopt;
    if (const ScheduleDay *own = ScheduleRules::daySetting(_current, _daySettings))
        return own->planLimit;
    if (_globalSetting)
        return _globalSetting->planLimit;
    return std::nullopt;
}

qint64 ScheduleController::getCurrentPlanLimit() const
{
    if (const ScheduleDay *own = ScheduleRules::daySetting(_current, _daySettings))
        return own->planLimit;
    // Falls back to 0 where currentPlanLimit would return nothing, so a caller cannot tell a
    // missing setting from a limit of 0.
    return _globalSetting ? _globalSetting->planLimit : 0;
}

void ScheduleController::selectDay(const DateModel &day)
{
    if (_calendar)
        _calendar->setSelectDateModel(day);
    _current = day;
    _update();
}

void ScheduleController::setDayOpen(const DateModel &day, bool open, std::function<void(WriteEnding)> done)
{
    Json map;
    map["isOpen"] = open ? 1 : 0;
    // Local midnight is the key by which ScheduleRules::daySetting finds the day's own setting
    // again.
    map["time"] = day.midnightMs();
    // Whatever the ending, the write has the settings read again
    // ("daySettingUpdated"), so the day shows what the backend holds.
    ScheduleService().updateDaySetting(map, this, [done](const Written<NoData> &written) {
        if (done)
            done(written.ending);
    });
}

void ScheduleController::deleteSettingByDay(const DateModel &day, std::function<void(WriteEnding)> done)
{
    ScheduleService().deleteSettingByDay(day.midnightMs(), this, [done](const Written<NoData> &written) {
        if (done)
            done(written.ending);
    });
}

QString ScheduleController::exportFileName(qint64 nowMs) const
{
    // The milliseconds tell repeated exports of one month apart, as in
    // "2024年5月档期安排-1714521600000.xlsx".
    return QStringLiteral("%1年%2月档期安排-%3.xlsx").arg(_current.year).arg(_current.month).arg(nowMs);
}

QString ScheduleController::dayExportFileName(qint64 nowMs) const
{
    return QStringLiteral("%1年%2月%3日档期安排-%4.xlsx").arg(_current.year).arg(_current.month).arg(_current.day).arg(nowMs);
}

void ScheduleController::checkDate(const QDateTime &now)
{
    if (now.date().day() == _today.date().day())
        return;
    _today = now;
    _update();
}

} // namespace vantrel
