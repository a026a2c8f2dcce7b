/*
 * Keeps the plan editor's form state and turns it into the JSON that save() sends. init() fills
 * the form from an existing plan, a reservation, a customer or a calendar day, with each read's
 * callback moving on to the next step. loadSetting() fetches the day's slots and plans, from which
 * _chooseSlot() settles _slot and may move _time; the pick methods change the same two fields
 * afterwards. Times are epoch milliseconds interpreted in local time, slot bounds are compared as
 * times of day on 1971-01-01, and changed() tells views that the state has moved.
 */
#include "controller/schedule/plan_edit_controller.h"

#include "controller/main/main_controller.h"
#include "model/combo.h"
#include "model/photog.h"
#include "model/staff.h"
#include "service/photog_service.h"
#include "service/plan_service.h"
#include "service/reservation_service.h"
#include "service/schedule_service.h"
#include "service/staff_service.h"
#include "utils/clock.h"
#include "utils/number_text.h"

#include <QPointer>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

// The slots a day's setting offers: its open times when it opens by slots.
QList<OpenTime> planEditSlotsOf(const ScheduleDay &setting)
{
    // An open type other than 2 yields no slots even if open times are present; loadSetting then
    // skips the plans and leaves the time free of any slot.
    if (setting.openType != 2 || !setting.openTimes)
        return {};
    return *setting.openTimes;
}

QDateTime planEditLocal(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms);
}

// Combines the two in local time, the inverse of planEditLocal, so a time taken apart and put
// together again keeps its clock reading.
qint64 planEditAt(const QDate &day, const QTime &time)
{
    return QDateTime(day, time).toMSecsSinceEpoch();
}

} // namespace

// Blank and invalid must stay apart: "" gives valid with no cents, which clears an amount, while
// "abc" or a negative amount gives invalid, which the setters ignore. "12.34" gives 1234 cents.
PlanEditController::Money PlanEditController::readMoney(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {true, std::nullopt};
    // One exact reader for every amount typed in yuan.
    const std::optional<qint64> cents = NumberText::parseHundredths(trimmed, NumberText::FractionRule::drop);
    if (!cents || *cents < 0)
        return {false, std::nullopt};
    return {true, cents};
}

QString PlanEditController::priceError(const QString &text)
{
    // A blank price passes, since a plan may have none; a typed zero does not.
    const Money money = readMoney(text);
    if (!money.valid)
        return QStringLiteral("金额格式不正确");
    if (money.cents && *money.cents == 0)
        return QStringLiteral("拍摄价格不能0");
    return {};
}

PlanEditController::PlanEditController(Opening opening, QObject *parent) : QObject(parent), _opening(std::move(opening))
{
}

bool PlanEditController::hasPermission(PermissionKey key) const
{
    // An installed test replaces the main controller's answer altogether. With neither a test nor
    // a main controller, permission is denied.
    if (_allowed)
        return _allowed(key);
    const MainController *main = MainController::find();
    return main && main->hasPermission(key);
}

qint64 PlanEditController::timeOfDay(qint64 timeMs)
{
    const QTime time = planEditLocal(timeMs).time();
    // Moving every time to one fixed day lets slotHolds compare plain numbers, so slot bounds must
    // be built on the same local day. 14:30:15 on any date becomes 14:30:15 on 1971-01-01, with
    // the milliseconds dropped.
    return planEditAt(QDate(1971, 1, 1), QTime(time.hour(), time.minute(), time.second()));
}

bool PlanEditController::slotHolds(const OpenTime &slot, qint64 timeMs)
{
    const qint64 t = timeOfDay(timeMs);
    // The end is exclusive so that adjoining slots never both hold a time: with 09:00-10:00 and
    // 10:00-11:00, a plan at 10:00 counts for the second only.
    return slot.startTime <= t && t < slot.endTime;
}

qint64 PlanEditController::_dayOf(qint64 timeMs) const
{
    // The start of the local day is the key by which settings and plans are asked for; pickDate
    // builds the same value, so the results can be compared with _settingDay.
    return planEditLocal(timeMs).date().startOfDay().toMSecsSinceEpoch();
}

bool PlanEditController::isOver(const OpenTime &slot) const
{
    // Plans without a time take no place. With a limit of 2, one plan at 09:15 leaves the
    // 09:00-10:00 slot open and a second at 09:40 fills it. The edited plan is counted too if it
    // is in the day's list, which is why callers also ask isOriginal().
    qint64 count = 0;
    for (const Plan &plan : _dayPlans)
        if (plan.time && slotHolds(slot, *plan.time))
            ++count;
    return count >= slot.planLimit;
}

bool PlanEditController::isOriginal(const OpenTime &slot) const
{
    // The plan's own slot is its slot on the day it is stored on only.
    return _storedTime && _dayOf(*_storedTime) == _settingDay && slotHolds(slot, *_storedTime);
}

QList<OpenTime> PlanEditController::openSlots() const
{
    return _daySetting ? planEditSlotsOf(*_daySetting) : QList<OpenTime>();
}

std::optional<std::pair<QTime, QTime>> PlanEditController::timeBounds() const
{
    const QList<OpenTime> offered = openSlots();
    // _slot is an index into the current day's list, so it is checked against that list before
    // use; -1 means no slot is chosen.
    if (_slot < 0 || _slot >= offered.size())
        return std::nullopt;
    const OpenTime &slot = offered.at(_slot);
    const QTime start = planEditLocal(slot.startTime).time();
    const QTime end = planEditLocal(slot.endTime).time();
    // The full timestamps are compared, not the clock times, so a slot ending at 00:00 of the next
    // day is accepted; its last minute then wraps round to 23:59. A slot of 09:00-10:00 gives
    // 09:00 to 09:59.
    if (slot.endTime <= slot.startTime)
        return std::nullopt;
    // From the start's minute up to the minute before the end.
    return std::pair<QTime, QTime>(QTime(start.hour(), start.minute()), QTime(end.hour(), end.minute()).addSecs(-60));
}

void PlanEditController::init(std::function<void(bool)> done)
{
    // The day's setting goes first because _initData() looks at _slot to decide between a chosen
    // slot, 09:00 and a pending plan. loadSetting runs its callback after a failure as well, so
    // the opening goes on either way.
    if (_opening.dateModel) {
        loadSetting(_opening.dateModel->midnightMs(), [this, done] { _initData(done); });
        return;
    }
    _initData(done);
}

void PlanEditController::loadCandidates(std::function<void()> next)
{
    // A failure still calls next, so the editor opens without fresh candidates instead of hanging.
    const auto fail = [this, next](const CallStatus &status) {
        _candidatesStatus = status;
        emit readFailed(status);
        if (next)
            next();
    };
    PhotogService().getInfo(this, [this, next, fail](std::optional<Photog> photog, const CallStatus &status) {
        if (!status.ok())
            return fail(status);
        QList<PlanParticipant> candidates;
        if (photog) {
            PlanParticipant owner;
            owner.staffId = photog->id;
            owner.avatar = photog->avatar;
            owner.nickname = photog->nickname;
            owner.mobileNum = photog->mobileNum;
            owner.isMain = 1;
            owner.roles = QStringLiteral("主账号");
            candidates << owner;
        }
        // The staff are read only after the main account, and the list travels along as a captured
        // copy; the lambda is mutable so that it can extend that copy and move it out.
        StaffService().getList(this, [this, next, fail, candidates](QList<Staff> staff, const CallStatus &status) mutable {
            if (!status.ok())
                return fail(status);
            for (const Staff &member : staff) {
                PlanParticipant one;
                one.staffId = member.id;
                one.avatar = member.avatar;
                one.nickname = member.nickname;
                one.mobileNum = member.mobileNum;
                one.roles = member.roles;
                candidates << one;
            }
            // Replaced only once both reads have succeeded, so _candidates never holds the main
            // account without the staff read along with it.
            _candidates = std::move(candidates);
            _candidatesStatus = CallStatus::done();
            if (next)
                next();
        });
    });
}

// An id takes precedence over a reservation, and a reservation over a customer or day. Whichever
// path is taken, changed() is emitted before done hears the result.
void PlanEditController::_initData(std::function<void(bool)> done)
{
    const auto finish = [this, done](bool ok) {
        emit changed();
        if (done)
            done(ok);
    };
    if (_opening.id) {
        PlanService().getInfo(*_opening.id, this, [this, finish](std::optional<Plan> plan, const CallStatus &status) {
            // A read that failed is told as such; a refusal or no data means the plan is gone.
            if (!status.ok() && status.outcome != CallOutcome::Refused)
                _openStatus = status;
            if (!plan)
                return finish(false);
            _plan = plan;
            _participants = plan->participants.value_or(QList<PlanParticipant>());
            // The form is filled only after the candidates have been read or have failed, so both
            // are in place when finish emits changed().
            loadCandidates([this, finish] {
                const Plan &p = *_plan;
                _name = p.name;
                _mobile = p.mobile;
                _pending = !p.time;
                _time = p.time;
                // Set before loadSetting below because isOriginal() needs it to recognise the
                // plan's own slot. Later picks change _time but leave this value alone.
                _storedTime = p.time;
                _address = p.address;
                _combo = p.combo;
                _price = p.price;
                _remark = p.remark;
                _payStatus = p.payStatus;
                _payAmount = p.payAmount;
                emit namesFilled(_name, _mobile);
                // The opening does not wait for the slots: no callback is passed, and loadSetting
                // announces them with its own changed(). A pending plan has no day to load.
                if (_time)
                    loadSetting(_dayOf(*_time));
                finish(true);
            });
        });
        return;
    }
    loadCandidates([this, finish] {
        if (_opening.reservationId) {
            ReservationService().getInfo(*_opening.reservationId, this, [this, finish](std::optional<Reservation> r,
                                                                                      const CallStatus &status) {
                // A plan of the booking is not made from a booking that could not be read.
                if (!status.ok()) {
                    _openStatus = status;
                    return finish(false);
                }
                if (r) {
                    _name = r->name;
                    _mobile = r->mobile;
                    if (!r->time) {
                        // A booking without a time starts from the current moment, so _time is set
                        // on both branches and can be dereferenced for loadSetting below.
                        _time = Clock::now().toMSecsSinceEpoch();
                    } else {
                        // A booking is its day and slot, its day alone (kept at
                        // midnight: 09:00 then) or the moment booked, which stays.
                        const QDateTime booked = planEditLocal(*r->time);
                        const QTime start = r->openTime              ? planEditLocal(r->openTime->startTime).time()
                                            : booked.time() == QTime(0, 0) ? QTime(9, 0)
                                                                           : booked.time();
                        _time = planEditAt(booked.date(), QTime(start.hour(), start.minute()));
                    }
                    _combo = r->combo;
                    // Only a combo with a fixed price fills the price; one whose price is to be
                    // discussed leaves it empty.
                    _price = r->combo && r->combo->priceDiscuss == 0 ? std::optional<qint64>(r->combo->price) : std::nullopt;
                    _remark = r->remark;
                    // A negative status is raised to 0 before it enters the form.
                    _payStatus = qMax<qint64>(0, r->payStatus);
                    _payAmount = r->amount;
                    emit namesFilled(_name, _mobile);
                    loadSetting(_dayOf(*_time));
                }
                finish(true);
            });
            return;
        }
        if (_opening.customer)
            setCustomer(*_opening.customer);
        // A chosen slot means loadSetting has already set _time. Otherwise a plan opened without a
        // day becomes pending, and one opened on a day without a free slot starts at 09:00 there.
        if (_slot < 0) {
            if (!_opening.dateModel)
                _pending = true;
            else if (!_time)
                _time = planEditAt(_opening.dateModel->date(), QTime(9, 0));
        }
        finish(true);
    });
}

// Chains up to three reads: the global setting, the day's own setting, and the day's plans if it
// has slots. Each answer compares its generation with the current one, so if day A is asked for
// and then day B, A's late answer changes nothing. Its done still runs, because init() may be
// waiting for it.
void PlanEditController::loadSetting(qint64 day, std::function<void()> done)
{
    // Only the latest ask decides the day setting and the slot.
    const quint64 generation = ++_settingGeneration;
    const auto finish = [done] {
        if (done)
            done();
    };
    // A failed read leaves no slots of the day (none are chosen from plans
    // that could not be read), unless this day's were read before.
    const auto fail = [this, generation, day, finish](const CallStatus &status, bool plans) {
        if (generation != _settingGeneration)
            return finish();
        emit readFailed(status);
        // When the same day was read successfully before, a failed reload keeps its slots and
        // plans. Otherwise everything from the former day is dropped, and _settingDay moves on so
        // that reloadSetting() retries the day that failed.
        if (!(_settingDay == day && _daySetting && _dayReadStatus.ok())) {
            _dayReadStatus = status;
            _dayPlansFailed = plans;
            _daySetting.reset();
            _dayPlans.clear();
            _slot = -1;
            _settingDay = day;
        }
        emit changed();
        finish();
    };
    ScheduleService().getGlobalSetting(this, [this, generation, day, finish, fail](std::optional<ScheduleSetting> global,
                                                                                  const CallStatus &status) {
        if (!status.ok())
            return fail(status, false);
        if (generation != _settingGeneration || !global)
            return finish();
        ScheduleService().getDaySetting(day, this, [this, generation, day, finish, fail, global](
                                                       std::optional<ScheduleDay> own, const CallStatus &status) {
            // A day without a setting of its own takes the global one; a
            // failed read is no such answer.
            if (!status.ok())
                return fail(status, false);
            if (generation != _settingGeneration)
                return finish();
            ScheduleDay setting;
            if (own) {
                setting = *own;
            } else {
                // The global setting says nothing about a particular day, so the day is filled in
                // here and counted as open.
                setting.photogId = global->photogId;
                setting.planLimit = global->planLimit;
                setting.openType = global->openType;
                setting.openTimes = global->openTimes;
                setting.time = day;
                setting.isOpen = 1;
            }
            // Installing the setting is put off until no further read can fail, so the slots of a
            // new day are never judged against the plans of the old one.
            const auto take = [this, day, setting] {
                _daySetting = setting;
                _settingDay = day;
                _dayReadStatus = CallStatus::done();
                _dayPlansFailed = false;
            };
            // Without slots there is nothing to count plans against, so they are not read, and the
            // old index is cleared because it pointed into another list.
            if (planEditSlotsOf(setting).isEmpty()) {
                take();
                _slot = -1;
                _dayPlans.clear();
                emit changed();
                return finish();
            }
            PlanService().getPlanListByDay(day, this, [this, generation, finish, fail, take](QList<Plan> plans,
                                                                                             const CallStatus &status) {
                if (!status.ok())
                    return fail(status, true);
                if (generation != _settingGeneration)
                    return finish();
                // The order matters: _chooseSlot() reads _daySetting and _settingDay through
                // openSlots() and isOriginal(), and _dayPlans through isOver().
                take();
                _dayPlans = std::move(plans);
                _chooseSlot();
                emit changed();
                finish();
            });
        });
    });
}

QString PlanEditController::dayReadFailure() const
{
    if (_dayReadStatus.ok())
        return {};
    // The flag tells which read failed, as both kinds share one status.
    return _dayPlansFailed ? QStringLiteral("计划加载失败") : QStringLiteral("档期设置加载失败");
}

void PlanEditController::_chooseSlot()
{
    const QList<OpenTime> offered = openSlots();
    const auto firstFree = [&]() {
        for (int i = 0; i < offered.size(); ++i)
            if (!isOver(offered.at(i)))
                return i;
        return -1;
    };
    const QDate day = planEditLocal(_settingDay).date();
    // With no time yet, the first free slot supplies one on the day just loaded. If all slots are
    // full, _time stays empty and _initData() falls back to 09:00.
    if (!_time) {
        const int free = firstFree();
        if (free < 0)
            return;
        _slot = free;
        const QTime start = planEditLocal(offered.at(free).startTime).time();
        _time = planEditAt(day, QTime(start.hour(), start.minute()));
        return;
    }
    for (int i = 0; i < offered.size(); ++i) {
        const OpenTime &slot = offered.at(i);
        // The plan's own slot is accepted even when full, since the plan may itself be one of
        // those filling it.
        if ((!isOver(slot) && slotHolds(slot, *_time)) || isOriginal(slot)) {
            _slot = i;
            return;
        }
    }
    // The wanted time lies in a full slot or in none, so the time moves to the first free slot.
    // With 09:00-10:00 full and 10:00-11:00 free, 09:30 becomes 10:00 on the same date.
    const int free = firstFree();
    if (free < 0)
        return;
    _slot = free;
    const QTime start = planEditLocal(offered.at(free).startTime).time();
    _time = planEditAt(planEditLocal(*_time).date(), QTime(start.hour(), start.minute()));
}

void PlanEditController::pickDate(const QDate &date)
{
    // The clock time is carried over to the new date, or 09:00 if there was none: 14:30 on the 3rd
    // becomes 14:30 on the 4th. loadSetting may move it again once the new day's slots are known.
    const QTime previous = _time ? planEditLocal(*_time).time() : QTime(9, 0);
    _time = planEditAt(date, QTime(previous.hour(), previous.minute()));
    loadSetting(date.startOfDay().toMSecsSinceEpoch());
    emit changed();
}

void PlanEditController::pickTime(const QTime &time)
{
    // A clock time needs a date to belong to, so nothing happens before one is set. The range is
    // not checked here; timeBounds() supplies it to the picker.
    if (!_time)
        return;
    _time = planEditAt(planEditLocal(*_time).date(), QTime(time.hour(), time.minute()));
    emit changed();
}

bool PlanEditController::pickSlot(int index)
{
    const QList<OpenTime> offered = openSlots();
    if (index < 0 || index >= offered.size())
        return false;
    const OpenTime &slot = offered.at(index);
    // The same exception as in _chooseSlot(): a full slot can be picked again if it is the plan's
    // stored one.
    if (isOver(slot) && !isOriginal(slot))
        return false;
    _slot = index;
    // Picking a slot resets the time to its start, so a time chosen within the former slot is not
    // kept. The date stays.
    if (_time) {
        const QTime start = planEditLocal(slot.startTime).time();
        _time = planEditAt(planEditLocal(*_time).date(), QTime(start.hour(), start.minute()));
    }
    emit changed();
    return true;
}

void PlanEditController::setPending(bool pending)
{
    _pending = pending;
    emit changed();
}

void PlanEditController::setPriceText(const QString &text)
{
    const Money money = readMoney(text);
    // Text that cannot be read leaves the last readable price in place, while blank text clears
    // it.
    if (money.valid)
        _price = money.cents;
}

void PlanEditController::setPayAmountText(const QString &text)
{
    const Money money = readMoney(text);
    if (money.valid)
        _payAmount = money.cents;
}

void PlanEditController::setPayStatus(qint64 status)
{
    _payStatus = status;
    emit changed();
}

void PlanEditController::setCustomer(const Customer &customer)
{
    _customer = customer;
    _name = customer.nickname;
    _mobile = customer.mobileNum.value_or(QString());
    // The boxes have to be told separately because body() takes the name and phone from its
    // arguments, not from _name and _mobile.
    emit namesFilled(_name, _mobile);
    emit changed();
}

void PlanEditController::setCombo(const Combo &combo)
{
    ComboSimple simple;
    simple.id = combo.id;
    simple.title = combo.title;
    simple.cover = combo.cover;
    simple.status = combo.status;
    simple.price = combo.price;
    simple.priceDiscuss = combo.priceDiscuss;
    _combo = simple;
    // Choosing a combo overrides a price typed before: a fixed one replaces it, one to be
    // discussed clears it.
    _price = combo.priceDiscuss == 0 ? std::optional<qint64>(combo.price) : std::nullopt;
    emit changed();
}

void PlanEditController::setHead(const QList<PlanParticipant> &chosen)
{
    // The former head is removed first and only the first person chosen is added, so at most one
    // head remains; an empty choice leaves none.
    _participants.erase(std::remove_if(_participants.begin(), _participants.end(),
                                       [](const PlanParticipant &p) { return p.isHead == 1; }),
                        _participants.end());
    if (!chosen.isEmpty()) {
        PlanParticipant head = chosen.first();
        head.isHead = 1;
        _participants << head;
    }
    emit changed();
}

void PlanEditController::setOthers(const QList<PlanParticipant> &chosen)
{
    QList<PlanParticipant> next;
    // The head is carried over and the rest replaced, so the two pickers do not undo each other's
    // choices.
    for (const PlanParticipant &p : std::as_const(_participants))
        if (p.isHead == 1)
            next << p;
    for (PlanParticipant p : chosen) {
        // The flag is cleared on the copy, so nobody can become head by way of this list.
        p.isHead = 0;
        next << p;
    }
    _participants = next;
    emit changed();
}

QList<PlanParticipant> PlanEditController::offered(bool head) const
{
    QList<PlanParticipant> out;
    for (const PlanParticipant &candidate : _candidates) {
        const qsizetype held = _participants.indexOf(candidate);
        // A person holding the other role is left out, which keeps the pickers from giving one
        // person both. With A as head, B as another participant and C free, the head picker offers
        // A and C, the other one B and C.
        if (held < 0 || (_participants.at(held).isHead == 1) == head)
            out << candidate;
    }
    return out;
}

QList<PlanParticipant> PlanEditController::chosen(bool head) const
{
    QList<PlanParticipant> out;
    for (const PlanParticipant &p : _participants)
        if ((p.isHead == 1) == head)
            out << p;
    return out;
}

std::optional<Json> PlanEditController::body(const QString &name, const QString &mobile, QString *error) const
{
    // A pending plan skips this check and the next one, and is sent without a time even if _time
    // still holds a value.
    if (!_pending && !_time) {
        if (error)
            *error = QStringLiteral("请选择拍摄时间");
        return std::nullopt;
    }
    // A dated plan is not placed on a day whose slots and plans are unknown.
    if (!_pending && !_dayReadStatus.ok()) {
        if (error)
            *error = dayReadFailure();
        return std::nullopt;
    }
    Json map = Json::object();
    map["name"] = name.toStdString();
    map["mobile"] = mobile.toStdString();
    map["payStatus"] = _payStatus;
    if (!_pending)
        map["time"] = *_time;
    // Optional values are left out of the object when unset, not sent as null; the id is there
    // only for an edit.
    if (_opening.id)
        map["id"] = *_opening.id;
    if (_opening.reservationId)
        map["reservationId"] = *_opening.reservationId;
    if (_customer && _customer->id)
        map["customerId"] = *_customer->id;
    if (_combo)
        map["comboId"] = _combo->id;
    if (_price)
        map["price"] = *_price;
    if (_payAmount)
        map["payAmount"] = *_payAmount;
    // Trimming serves the blank test only; text that passes is sent as it was typed.
    if (_remark && !_remark->trimmed().isEmpty())
        map["remark"] = _remark->toStdString();
    if (_address && !_address->trimmed().isEmpty())
        map["address"] = _address->toStdString();
    if (!_participants.isEmpty()) {
        Json list = Json::array();
        for (const PlanParticipant &p : _participants)
            list.push_back(p.toJson());
        // The list is sent as a string of JSON text, not as a nested array.
        map["participants"] = list.dump();
    }
    return map;
}

void PlanEditController::save(const QString &name, const QString &mobile, std::function<void(WriteEnding)> done)
{
    // The checks in body() stop the save before anything is sent. The caller sees Refused without
    // a reason, so it has to call body() with an error string to get the text.
    const std::optional<Json> map = body(name, mobile);
    if (!map) {
        if (done)
            done(WriteEnding::Refused);
        return;
    }
    ScheduleService().savePlan(*map, this, [done](const Written<Plan> &written) {
        if (done)
            done(written.ending);
    });
}

} // namespace vantrel
