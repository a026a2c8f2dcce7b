#pragma once

#include "model/plan.h"
#include "model/schedule_day.h"
#include "model/schedule_setting.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>

#include <optional>

namespace vantrel {

// What the schedule screens change: the plans of a month and a day, saving,
// deleting and re-stating plans, and the global booking setting with its
// per-day overrides. Months and days are the epoch ms of a local midnight
// (a month by its first day). The saves send the form map their caller
// built, unchanged. Every write is declared beside its method (write.h):
// the plans' writes touch "planUpdated", the settings' "scheduleSettingUpdated"
// and "daySettingUpdated"; an answer that is lost is settled by a fresh read
// of what the write sent.
class ScheduleService : public BaseService
{
public:
    void getPlanList(qint64 month, qint64 optionStatus, QObject *context, Done<QList<Plan>> done) const;
    // The day's plans of everyone ("optionStatus" 0).
    void getPlanListByDay(qint64 day, QObject *context, Done<QList<Plan>> done) const;
    // Creates a plan, or changes the one the map's "id" names. A plan whose
    // save was not answered is looked for (on its day, among the pending
    // plans, or as its booking's plan) before it is sent again.
    void savePlan(const Json &map, QObject *context, WriteDone<Plan> done) const;
    // `action` 1 deletes the plan, 2 also its bound project. A plan gone
    // already ("计划不存在") counts as deleted.
    void deletePlan(qint64 id, qint64 action, QObject *context, WriteDone<> done) const;
    void changePlanStatus(qint64 id, qint64 status, QObject *context, WriteDone<> done) const;
    void changePlanPayStatus(qint64 id, qint64 status, QObject *context, WriteDone<> done) const;

    void getGlobalSetting(QObject *context, Done<std::optional<ScheduleSetting>> done) const;
    void updateGlobalSetting(const Json &map, QObject *context, WriteDone<> done) const;
    // The day overrides of the month.
    void getDaySettingList(qint64 month, QObject *context, Done<QList<ScheduleDay>> done) const;
    // No value when the day has no override.
    void getDaySetting(qint64 day, QObject *context, Done<std::optional<ScheduleDay>> done) const;
    // The whole day of the day setting dialog, or only {"isOpen", "time"}
    // (the day menu's "关闭本日档期" / "开放本日档期").
    void updateDaySetting(const Json &map, QObject *context, WriteDone<> done) const;
    void deleteSettingByDay(qint64 day, QObject *context, WriteDone<> done) const;

    // Whether a setting or a day read back holds what a save sent (its form).
    static bool holdsSent(const ScheduleSetting &read, const Json &sent);
    static bool holdsSent(const ScheduleDay &read, const Json &sent);
    // Whether a plan read back is the one a save sent.
    static bool holdsSent(const Plan &read, const Json &sent);
};

} // namespace vantrel
