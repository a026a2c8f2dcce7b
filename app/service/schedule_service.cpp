/*
 * Reads and writes plans, the general schedule setting and the settings of single days. Each write
 * constant joins a path and an event with a check that reads the affected record again. These
 * checks fetch through PlanService, ReservationService or ScheduleService itself, then compare a
 * single field, test whether the record exists, or leave the decision to a holdsSent overload.
 * They answer with two flags: whether the read can be relied on, and whether the record is as
 * sent. The public methods build the form or pass the caller's on, and the checks depend on its
 * keys.
 */
#include "service/schedule_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "model/reservation.h"
#include "service/plan_service.h"
#include "service/reservation_service.h"
#include "service/service_rules.h"

#include <QDateTime>
#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

using Looked = std::function<void(Write::Looked)>;

// Missing, null and unreadable values all give an empty result. Compared with a plain number, an
// empty result is unequal, so a check on a key that was not sent fails and does not match 0 by
// accident.
std::optional<qint64> scheduleSentInteger(const Json &sent, const char *key)
{
    const auto found = sent.find(key);
    if (found == sent.end() || found->is_null())
        return std::nullopt;
    // An exception from the reader ends here, so an odd value in the form makes a comparison fail
    // instead of breaking off the check.
    try {
        return JsonReader::asIntOrText(*found);
    } catch (...) {
        return std::nullopt;
    }
}

// Only JSON text counts: a "mobile" sent as a number reads as empty text and is not converted.
QString scheduleSentText(const Json &sent, const char *key)
{
    const auto found = sent.find(key);
    return found == sent.end() || !found->is_string() ? QString() : JsonReader::asText(*found);
}

// The slots of a form, sent as the JSON text of a list.
QList<OpenTime> scheduleSentSlots(const Json &sent)
{
    QList<OpenTime> times;
    // With exceptions turned off, a text that does not parse yields a discarded value. That is no
    // array, so it ends as an empty list just like a missing key.
    const Json list = Json::parse(scheduleSentText(sent, "openTimes").toStdString(), nullptr, false);
    if (!list.is_array())
        return times;
    try {
        for (const Json &slot : list)
            times.append(OpenTime::fromJson(slot));
    } catch (...) {
        // One unreadable slot drops the whole list, including the slots read before it, so a
        // partly read list is not compared as if it were complete.
        return {};
    }
    return times;
}

// Days are compared as a set, so "1,3" equals "3,1,1". Parts are not trimmed: "1, 3" holds " 3",
// which differs from "3".
QSet<QString> scheduleWeekdays(const QString &openDays)
{
    const QStringList days = openDays.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return QSet<QString>(days.begin(), days.end());
}

// A plan sent by the editor: on its day, among the pending plans, or the
// booking's plan; a change of a plan is read by its id.
void schedulePlanLook(const Json &sent, QObject *context, Looked answer)
{
    // The id is tested first, because it names the plan exactly; a form that also has a
    // "reservationId" or a "time" is still settled by the plan itself.
    if (const auto id = scheduleSentInteger(sent, "id")) {
        PlanService().getInfo(*id, context, [sent, answer](std::optional<Plan> plan, const CallStatus &status) {
            // A good read without a plan gives {true, false}: the read counts, but nothing holds
            // what was sent.
            answer({status.ok(), status.ok() && plan && ScheduleService::holdsSent(*plan, sent)});
        });
        return;
    }
    // Here it is enough that the booking has a plan; the plan's fields are not compared with the
    // form.
    if (const auto reservationId = scheduleSentInteger(sent, "reservationId")) {
        ReservationService().getInfo(*reservationId, context,
                                     [answer](std::optional<Reservation> fresh, const CallStatus &status) {
                                         answer({status.ok() && fresh, fresh && fresh->plan.has_value()});
                                     });
        return;
    }
    // Both list reads below share this callback. It is moved into the one that runs, which is why
    // the branch for a plan with a time has to return.
    Done<QList<Plan>> among = [sent, answer](QList<Plan> plans, const CallStatus &status) {
        const bool found = std::any_of(plans.cbegin(), plans.cend(),
                                       [&sent](const Plan &plan) { return ScheduleService::holdsSent(plan, sent); });
        answer({status.ok(), status.ok() && found});
    };
    if (const auto time = scheduleSentInteger(sent, "time")) {
        // The time is cut down to the start of its local day: 14:30 on 5 March becomes the first
        // moment of 5 March. startOfDay() also copes with days on which a clock change skips
        // midnight.
        const qint64 day = QDateTime::fromMSecsSinceEpoch(*time).date().startOfDay().toMSecsSinceEpoch();
        PlanService().getPlanListByDay(day, context, std::move(among));
        return;
    }
    const QString mobile = scheduleSentText(sent, "mobile").trimmed();
    const QString name = scheduleSentText(sent, "name").trimmed();
    // The search text and the number after it belong together: the mobile goes with 2, and the
    // name, used only when the mobile is empty, goes with 1.
    PlanService().getPlanListByPending(0, 0, mobile.isEmpty() ? name : mobile, mobile.isEmpty() ? 1 : 2, context,
                                       std::move(among));
}

// The plan the write names, read again: `holds` tells whether it is as sent.
void schedulePlanRead(const Json &sent, QObject *context, Looked answer,
                      std::function<bool(const std::optional<Plan> &plan, const Json &sent)> holds)
{
    // A form without a readable "id" asks for plan 0.
    PlanService().getInfo(scheduleSentInteger(sent, "id").value_or(0), context,
                          [sent, answer, holds](std::optional<Plan> plan, const CallStatus &status) {
                              // "计划不存在" is a good answer: there is no such plan.
                              const bool readOk = status.ok() || status.outcome == CallOutcome::Refused;
                              // On a refusal the predicate receives no plan at all. For a deleted
                              // plan, schedulePlanGone then answers {true, true}, while the two
                              // status checks answer {true, false}. Other failures leave the first
                              // flag false, and the predicate is not run.
                              answer({readOk, readOk && holds(status.ok() ? plan : std::nullopt, sent)});
                          });
}

void schedulePlanGone(const Json &sent, QObject *context, Looked answer)
{
    schedulePlanRead(sent, context, std::move(answer), [](const std::optional<Plan> &plan, const Json &) {
        return !plan.has_value();
    });
}

void schedulePlanStatusHeld(const Json &sent, QObject *context, Looked answer)
{
    schedulePlanRead(sent, context, std::move(answer), [](const std::optional<Plan> &plan, const Json &sent) {
        // The optional from the form is compared directly with the plan's status, so a missing
        // "status" does not hold.
        return plan && scheduleSentInteger(sent, "status") == plan->status;
    });
}

void schedulePlanPayStatusHeld(const Json &sent, QObject *context, Looked answer)
{
    schedulePlanRead(sent, context, std::move(answer), [](const std::optional<Plan> &plan, const Json &sent) {
        // Both status writes send their new value under "status"; this one has to be compared with
        // payStatus.
        return plan && scheduleSentInteger(sent, "status") == plan->payStatus;
    });
}

void scheduleSettingHeld(const Json &sent, QObject *context, Looked answer)
{
    ScheduleService().getGlobalSetting(context, [sent, answer](std::optional<ScheduleSetting> held,
                                                               const CallStatus &status) {
        // A good read that brings no setting counts as read but not as sent.
        answer({status.ok(), status.ok() && held && ScheduleService::holdsSent(*held, sent)});
    });
}

void scheduleDayHeld(const Json &sent, QObject *context, Looked answer)
{
    ScheduleService().getDaySetting(scheduleSentInteger(sent, "time").value_or(0), context,
                                    [sent, answer](std::optional<ScheduleDay> held, const CallStatus &status) {
                                        answer({status.ok(), status.ok() && held && ScheduleService::holdsSent(*held, sent)});
                                    });
}

void scheduleDayGone(const Json &sent, QObject *context, Looked answer)
{
    ScheduleService().getDaySetting(scheduleSentInteger(sent, "time").value_or(0), context,
                                    [answer](std::optional<ScheduleDay> held, const CallStatus &status) {
                                        // Only a successful answer without a record means that the
                                        // day's setting is gone. A refusal counts as unread here,
                                        // unlike in schedulePlanRead.
                                        answer({status.ok(), status.ok() && !held});
                                    });
}

// A plan is told from another by who it is for and when; a change of a plan
// by its id as well. The booking a plan is made from has one plan.
const Write &kSchedulePlanSave = declareWrite(
    Write::post(QStringLiteral("/plan/save"), {Events::planUpdated})
        .creates({QStringLiteral("id"), QStringLiteral("reservationId"), QStringLiteral("name"),
                  QStringLiteral("mobile"), QStringLiteral("time")},
                 schedulePlanLook));
// The deletion can be confirmed in two ways: by the check that finds no plan, or by the backend's
// own text that the plan does not exist.
const Write &kSchedulePlanDelete =
    declareWrite(Write::post(QStringLiteral("/plan/delete"), {Events::planUpdated})
                     .checkedBy(schedulePlanGone)
                     .alreadyDoneWhen({QStringLiteral("计划不存在")}));
const Write &kSchedulePlanStatus = declareWrite(
    Write::post(QStringLiteral("/plan/status/change"), {Events::planUpdated}).checkedBy(schedulePlanStatusHeld));
const Write &kSchedulePlanPayStatus = declareWrite(
    Write::post(QStringLiteral("/plan/status/pay/change"), {Events::planUpdated}).checkedBy(schedulePlanPayStatusHeld));
const Write &kScheduleSettingSave = declareWrite(
    Write::post(QStringLiteral("/schedule/setting/save/v2"), {Events::scheduleSettingUpdated})
        .checkedBy(scheduleSettingHeld));
// The short form of the day menu and the full form of a day both use this write; holdsSent tells
// them apart by "openType".
const Write &kScheduleDaySave = declareWrite(
    Write::post(QStringLiteral("/schedule/day/save/v2"), {Events::daySettingUpdated}).checkedBy(scheduleDayHeld));
const Write &kScheduleDayDelete = declareWrite(
    Write::post(QStringLiteral("/schedule/day/delete"), {Events::daySettingUpdated}).checkedBy(scheduleDayGone));

} // namespace

void ScheduleService::getPlanList(qint64 month, qint64 optionStatus, QObject *context, Done<QList<Plan>> done) const
{
    getData(QStringLiteral("/plan/list"), JsonWriter().add("startTime", month).add("optionStatus", optionStatus).take(),
            context, ServiceRules::list<Plan>(std::move(done)));
}

void ScheduleService::getPlanListByDay(qint64 day, QObject *context, Done<QList<Plan>> done) const
{
    // The day list always asks with option status 0, whereas getPlanList lets its caller choose.
    getData(QStringLiteral("/plan/list/day"), JsonWriter().add("dayTime", day).add("optionStatus", 0).take(), context,
            ServiceRules::list<Plan>(std::move(done)));
}

void ScheduleService::savePlan(const Json &map, QObject *context, WriteDone<Plan> done) const
{
    // The form is passed on as it is, and its keys decide the check: "id" first, then
    // "reservationId", then "time", and last the mobile or the name.
    write<Plan>(kSchedulePlanSave, map, context, std::move(done));
}

void ScheduleService::deletePlan(qint64 id, qint64 action, QObject *context, WriteDone<> done) const
{
    // The check uses only "id"; "action" goes to the backend and has no influence on how a lost
    // answer is settled.
    write(kSchedulePlanDelete, JsonWriter().add("id", id).add("action", action).take(), context, std::move(done));
}

void ScheduleService::changePlanStatus(qint64 id, qint64 status, QObject *context, WriteDone<> done) const
{
    write(kSchedulePlanStatus, JsonWriter().add("id", id).add("status", status).take(), context, std::move(done));
}

void ScheduleService::changePlanPayStatus(qint64 id, qint64 status, QObject *context, WriteDone<> done) const
{
    write(kSchedulePlanPayStatus, JsonWriter().add("id", id).add("status", status).take(), context, std::move(done));
}

void ScheduleService::getGlobalSetting(QObject *context, Done<std::optional<ScheduleSetting>> done) const
{
    // scheduleSettingHeld uses this same read to check a save, so its path and its record type
    // must fit the form of updateGlobalSetting.
    getData(QStringLiteral("/schedule/setting/info"), Json::object(), context,
            ServiceRules::quietRecord<ScheduleSetting>(std::move(done)));
}

void ScheduleService::updateGlobalSetting(const Json &map, QObject *context, WriteDone<> done) const
{
    write(kScheduleSettingSave, map, context, std::move(done));
}

void ScheduleService::getDaySettingList(qint64 month, QObject *context, Done<QList<ScheduleDay>> done) const
{
    getData(QStringLiteral("/schedule/day/list"), JsonWriter().add("startTime", month).take(), context,
            ServiceRules::list<ScheduleDay>(std::move(done)));
}

void ScheduleService::getDaySetting(qint64 day, QObject *context, Done<std::optional<ScheduleDay>> done) const
{
    // A single day is asked for under "time", while the list of a month uses "startTime".
    getData(QStringLiteral("/schedule/day/info"), JsonWriter().add("time", day).take(), context,
            ServiceRules::quietRecord<ScheduleDay>(std::move(done)));
}

void ScheduleService::updateDaySetting(const Json &map, QObject *context, WriteDone<> done) const
{
    write(kScheduleDaySave, map, context, std::move(done));
}

void ScheduleService::deleteSettingByDay(qint64 day, QObject *context, WriteDone<> done) const
{
    // scheduleDayGone takes the day from this same "time" key when it looks again.
    write(kScheduleDayDelete, JsonWriter().add("time", day).take(), context, std::move(done));
}

bool ScheduleService::holdsSent(const ScheduleSetting &read, const Json &sent)
{
    // A missing "openType" counts as 0 and so matches a setting whose type is 0.
    const qint64 openType = scheduleSentInteger(sent, "openType").value_or(0);
    // The stored flag is reduced to 1 or 0 before it is compared, so a stored 2 matches a sent 1.
    // Opening slots are compared only for open type 2, where a setting without slots equals an
    // empty list; for other types, differing slots do not matter.
    return scheduleSentInteger(sent, "reservable") == (read.reservable > 0 ? 1 : 0)
           && scheduleSentInteger(sent, "planLimit") == read.planLimit && openType == read.openType
           && scheduleWeekdays(scheduleSentText(sent, "openDays")) == scheduleWeekdays(read.openDays)
           && scheduleSentInteger(sent, "remindTime") == read.remindTime
           && (openType != 2 || scheduleSentSlots(sent) == read.openTimes.value_or(QList<OpenTime>{}));
}

bool ScheduleService::holdsSent(const ScheduleDay &read, const Json &sent)
{
    // The day and its open flag must match in both forms, so they are tested before the short form
    // is let through.
    if (scheduleSentInteger(sent, "time") != read.time
        || scheduleSentInteger(sent, "isOpen") != (read.isOpen > 0 ? 1 : 0))
        return false;
    // The day menu sends whether the day is open, nothing else.
    const std::optional<qint64> openType = scheduleSentInteger(sent, "openType");
    // With {"time": t, "isOpen": 0}, the result is settled here; comparing the remaining fields
    // would fail, because the form does not name them.
    if (!openType)
        return true;
    // The slots count only for open type 2, as in the general setting.
    return *openType == read.openType && scheduleSentInteger(sent, "planLimit") == read.planLimit
           && (*openType != 2 || scheduleSentSlots(sent) == read.openTimes.value_or(QList<OpenTime>{}));
}

bool ScheduleService::holdsSent(const Plan &read, const Json &sent)
{
    // The combo is compared even when it was not sent: a form without "comboId" matches only a
    // plan without a combo. A missing price, in contrast, is not compared.
    const std::optional<qint64> comboId = scheduleSentInteger(sent, "comboId");
    const std::optional<qint64> price = scheduleSentInteger(sent, "price");
    // Name and mobile are compared without outer blanks, and a missing one equals an empty one. A
    // missing "payStatus" is replaced by the plan's own value, so that comparison then holds
    // whatever the plan has.
    return read.name.trimmed() == scheduleSentText(sent, "name").trimmed()
           && read.mobile.trimmed() == scheduleSentText(sent, "mobile").trimmed()
           && read.time == scheduleSentInteger(sent, "time")
           && read.payStatus == scheduleSentInteger(sent, "payStatus").value_or(read.payStatus)
           && (read.combo ? std::optional<qint64>(read.combo->id) : std::nullopt) == comboId
           && (!price || read.price == price);
}

} // namespace vantrel
