#include "service/project_setting_service.h"

#include "model/json_writer.h"
#include "service/call_forms.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void ProjectSettingService::getSettingList(QObject *context, Done<QList<ProjectSetting>> done) const
{
    getData(QStringLiteral("/project/settings"), Json::object(), context,
            ServiceRules::list<ProjectSetting>(std::move(done)));
}

void ProjectSettingService::getConfigs(QObject *context, Done<std::optional<Json>> done) const
{
    getData(QStringLiteral("/project/settings/configs"), Json::object(), context,
            ServiceRules::quietRecord<Json>(AnswerReader::object(), std::move(done)));
}

void ProjectSettingService::save(const Json &setting, QObject *context, Done<std::optional<ProjectSetting>> done) const
{
    postData(QStringLiteral("/project/settings/save/v2"), setting, context,
             ServiceRules::record<ProjectSetting>(std::move(done)), CallForms::jsonOnce());
}

void ProjectSettingService::remove(qint64 id, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/settings/remove"), JsonWriter().add("id", id).take(), context,
             ServiceRules::dataFlag(std::move(done)));
}

void ProjectSettingService::setDefault(qint64 id, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/settings/default/set"), JsonWriter().add("id", id).take(), context,
             ServiceRules::dataFlag(std::move(done)));
}

} // namespace vantrel
