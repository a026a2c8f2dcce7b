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
// built, unchanged.
class ScheduleService : public BaseService
{
public:
    void getPlanList(qint64 month, qint64 optionStatus, QObject *context, Done<QList<Plan>> done) const;
    // The day's plans of everyone ("optionStatus" 0).
    void getPlanListByDay(qint64 day, QObject *context, Done<QList<Plan>> done) const;
    // Creates a plan, or changes the one the map's "id" names: not repeated
    // after a time-out, which could create the plan twice.
    void savePlan(const Json &map, QObject *context, Done<std::optional<Plan>> done) const;
    // `action` 1 deletes the plan, 2 also its bound project.
    void deletePlan(qint64 id, qint64 action, QObject *context, Done<bool> done) const;
    void changePlanStatus(qint64 id, qint64 status, QObject *context, Done<bool> done) const;
    void changePlanPayStatus(qint64 id, qint64 status, QObject *context, Done<bool> done) const;

    void getGlobalSetting(QObject *context, Done<std::optional<ScheduleSetting>> done) const;
    void updateGlobalSetting(const Json &map, QObject *context, Done<std::optional<ScheduleSetting>> done) const;
    // The day overrides of the month.
    void getDaySettingList(qint64 month, QObject *context, Done<QList<ScheduleDay>> done) const;
    // No value when the day has no override.
    void getDaySetting(qint64 day, QObject *context, Done<std::optional<ScheduleDay>> done) const;
    void updateDaySetting(const Json &map, QObject *context, Done<std::optional<ScheduleDay>> done) const;
    void deleteSettingByDay(qint64 day, QObject *context, Done<bool> done) const;
};

} // namespace vantrel
