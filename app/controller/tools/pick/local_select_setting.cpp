/*
 * Keeps the pick tool's marking settings as one JSON object in the key-value store and fills in
 * missing tags from the backend. load() starts with stored() and turns to fetchDefault() only when
 * the tags are not known, then joins the two. Neither of them writes anything; that takes a call
 * of store().
 */
#include "controller/tools/pick/local_select_setting.h"

#include "model/json_reader.h"
#include "platform/key_value_store.h"
#include "service/project_setting_service.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace vantrel {

namespace {

// Gives none for a missing key and for a value wholeNumberIn() refuses, so a damaged entry acts
// like one never set and the switch falls back to its default.
std::optional<int> intOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    // A switch held as true or false is read as 1 or 0.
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
    // Entries that are no strings are skipped: ["a", 3, "b"] gives "a,b". An empty list gives an
    // empty text, which counts as known tags, unlike the none returned for other types.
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
    // Splitting an empty text would give a list with one empty tag, hence the early return.
    if (!tags || tags->isEmpty())
        return {};
    return tags->split(QLatin1Char(','));
}

void LocalSelectSetting::setTagList(const QStringList &list)
{
    // An empty list is stored as "" and not as none, so the tags stay known and load() does not
    // bring the backend's defaults back.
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
    // A null or a number under "tags" passes through tagsText() as none, just like a missing key.
    const auto tags = value.find("tags");
    if (tags != value.end())
        setting.tags = tagsText(*tags);
    return setting;
}

void LocalSelectSetting::store() const
{
    KeyValueStore *store = KeyValueStore::shared();
    if (!store)
        return;
    // Built from an empty object, so a field that is none leaves its key out and does not keep the
    // value stored before.
    Json value = Json::object();
    if (statusTags)
        value["statusTags"] = *statusTags;
    if (tags)
        value["tags"] = tags->toStdString();
    if (statusRemark)
        value["statusRemark"] = *statusRemark;
    store->setValue(StoredKeys::localSelectSetting, value);
    store->save();
}

void LocalSelectSetting::fetchDefault(QObject *context, Loaded done)
{
    ProjectSettingService().getConfigs(context, [done](std::optional<Json> configs, const CallStatus &status) {
        // An answer that arrived but is no object is turned into malformedRead(), so the caller
        // does not get an empty record along with a status of success.
        if (!status.ok() || !configs || !configs->is_object())
            return done(std::nullopt, status.ok() ? CallStatus::malformedRead() : status);
        LocalSelectSetting setting;
        const auto tags = configs->find("tags");
        // No "tags" in the answer: the backend offers none.
        setting.tags = tags == configs->end() || tags->is_null() ? std::optional<QString>(QString()) : tagsText(*tags);
        // Reached when "tags" is there but is neither text, list nor null.
        if (!setting.tags)
            return done(std::nullopt, CallStatus::malformedRead());
        done(setting, status);
    });
}

void LocalSelectSetting::load(QObject *context, Loaded done)
{
    const std::optional<LocalSelectSetting> kept = stored();
    // Here done runs before load() returns; after a fetch it runs later. Callers must be ready for
    // both.
    if (kept && kept->tagsKnown()) {
        done(*kept, CallStatus());
        return;
    }
    fetchDefault(context, [kept, done = std::move(done)](std::optional<LocalSelectSetting> fallback, const CallStatus &status) {
        if (!fallback)
            return done(std::nullopt, status);
        // Switches already stored survive: only the tags come from the backend. With no record at
        // all, the switches stay unset.
        LocalSelectSetting setting = kept.value_or(LocalSelectSetting());
        setting.tags = fallback->tags;
        done(setting, status);
    });
}

} // namespace vantrel
