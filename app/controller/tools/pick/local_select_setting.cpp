#include "controller/tools/pick/local_select_setting.h"

#include "model/json_reader.h"
#include "platform/key_value_store.h"
#include "service/project_setting_service.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace vantrel {

namespace {

std::optional<int> intOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    if (it->is_boolean())
        return it->get<bool>() ? 1 : 0;
    const std::optional<qint64> number =
        JsonReader::wholeNumberIn(*it, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return number ? std::optional<int>(int(*number)) : std::nullopt;
}

// The backend's "tags": a text of names joined by ","; a list of names is
// joined the same way.
std::optional<QString> tagsText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_array()) {
        QStringList names;
        for (const Json &name : value) {
            if (name.is_string())
                names.append(QString::fromStdString(name.get<std::string>()));
        }
        return names.join(QLatin1Char(','));
    }
    return std::nullopt;
}

} // namespace

QStringList LocalSelectSetting::tagList() const
{
    if (!tags || tags->isEmpty())
        return {};
    return tags->split(QLatin1Char(','));
}

void LocalSelectSetting::setTagList(const QStringList &list)
{
    hasTags = true;
    tags = list.join(QLatin1Char(','));
}

std::optional<LocalSelectSetting> LocalSelectSetting::stored()
{
    KeyValueStore *store = KeyValueStore::shared();
    if (!store)
        return std::nullopt;
    const Json value = store->value(StoredKeys::localSelectSetting);
    if (!value.is_object())
        return std::nullopt;
    LocalSelectSetting setting;
    setting.statusTags = intOf(value, "statusTags");
    setting.statusRemark = intOf(value, "statusRemark");
    const auto tags = value.find("tags");
    if (tags != value.end()) {
        setting.hasTags = true;
        setting.tags = tagsText(*tags);
    }
    return setting;
}

void LocalSelectSetting::store() const
{
    KeyValueStore *store = KeyValueStore::shared();
    if (!store)
        return;
    Json value = Json::object();
    if (statusTags)
        value["statusTags"] = *statusTags;
    if (hasTags)
        value["tags"] = tags ? Json(tags->toStdString()) : Json();
    if (statusRemark)
        value["statusRemark"] = *statusRemark;
    store->setValue(StoredKeys::localSelectSetting, value);
    store->save();
}

void LocalSelectSetting::fetchDefault(QObject *context, std::function<void(const LocalSelectSetting &)> done)
{
    ProjectSettingService().getConfigs(context, [done](std::optional<Json> configs, const CallStatus &) {
        LocalSelectSetting setting;
        setting.hasTags = true;
        if (configs && configs->is_object()) {
            const auto tags = configs->find("tags");
            if (tags != configs->end())
                setting.tags = tagsText(*tags);
        }
        done(setting);
    });
}

void LocalSelectSetting::load(QObject *context, std::function<void(const LocalSelectSetting &)> done)
{
    if (const std::optional<LocalSelectSetting> setting = stored()) {
        done(*setting);
        return;
    }
    fetchDefault(context, std::move(done));
}

} // namespace vantrel
