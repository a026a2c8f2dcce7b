#include "service/schedule_service.h"

#include "model/json_writer.h"
#include "service/call_forms.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void ScheduleService::getPlanList(qint64 month, qint64 optionStatus, QObject *context, Done<QList<Plan>> done) const
{
    getData(QStringLiteral("/plan/list"), JsonWriter().add("startTime", month).add("optionStatus", optionStatus).take(),
            context, ServiceRules::list<Plan>(std::move(done)));
}

void ScheduleService::getPlanListByDay(qint64 day, QObject *context, Done<QList<Plan>> done) const
{
    getData(QStringLiteral("/plan/list/day"), JsonWriter().add("dayTime", day).add("optionStatus", 0).take(), context,
            ServiceRules::list<Plan>(std::move(done)));
}

void ScheduleService::savePlan(const Json &map, QObject *context, Done<std::optional<Plan>> done) const
{
    postData(QStringLiteral("/plan/save"), map, context, ServiceRules::record<Plan>(std::move(done)),
             CallForms::once());
}

void ScheduleService::deletePlan(qint64 id, qint64 action, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/plan/delete"), JsonWriter().add("id", id).add("action", action).take(), context,
             ServiceRules::flag(std::move(done)));
}

void ScheduleService::changePlanStatus(qint64 id, qint64 status, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/plan/status/change"), JsonWriter().add("id", id).add("status", status).take(), context,
             ServiceRules::flag(std::move(done)));
}

void ScheduleService::changePlanPayStatus(qint64 id, qint64 status, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/plan/status/pay/change"), JsonWriter().add("id", id).add("status", status).take(),
             context, ServiceRules::flag(std::move(done)));
}

void ScheduleService::getGlobalSetting(QObject *context, Done<std::optional<ScheduleSetting>> done) const
{
    getData(QStringLiteral("/schedule/setting/info"), Json::object(), context,
            ServiceRules::quietRecord<ScheduleSetting>(std::move(done)));
}

void ScheduleService::updateGlobalSetting(const Json &map, QObject *context,
                                          Done<std::optional<ScheduleSetting>> done) const
{
    postData(QStringLiteral("/schedule/setting/save/v2"), map, context,
             ServiceRules::record<ScheduleSetting>(std::move(done)));
}

void ScheduleService::getDaySettingList(qint64 month, QObject *context, Done<QList<ScheduleDay>> done) const
{
    getData(QStringLiteral("/schedule/day/list"), JsonWriter().add("startTime", month).take(), context,
            ServiceRules::list<ScheduleDay>(std::move(done)));
}

void ScheduleService::getDaySetting(qint64 day, QObject *context, Done<std::optional<ScheduleDay>> done) const
{
    getData(QStringLiteral("/schedule/day/info"), JsonWriter().add("time", day).take(), context,
            ServiceRules::quietRecord<ScheduleDay>(std::move(done)));
}

void ScheduleService::updateDaySetting(const Json &map, QObject *context, Done<std::optional<ScheduleDay>> done) const
{
    postData(QStringLiteral("/schedule/day/save/v2"), map, context, ServiceRules::record<ScheduleDay>(std::move(done)));
}

void ScheduleService::deleteSettingByDay(qint64 day, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/schedule/day/delete"), JsonWriter().add("time", day).take(), context,
             ServiceRules::flag(std::move(done)));
}

} // namespace vantrel
