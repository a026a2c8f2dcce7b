/*
 * Reads the setting presets and the picking configuration, and sends the writes that create,
 * change, remove or pick the default preset. A public write method chooses one of the constants
 * declared here and hands it the form with the caller's callback. The check attached to such a
 * constant fetches the preset list again through getSettingList and compares it with the form that
 * was sent. The form's keys therefore tie both halves together: a key renamed in a form must be
 * renamed in the check that reads it.
 */
#include "service/project_setting_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

// An "id" that is missing or does not read as a whole number becomes 0, and the lookup then
// searches for a preset with id 0.
qint64 presetSentId(const Json &sent)
{
    return JsonReader::wholeNumber(sent.value("id", Json())).value_or(0);
}

QString presetSentTitle(const Json &sent)
{
    // The type is tested first because get<std::string>() throws on any other JSON type; a title
    // sent as a number reads as empty text.
    const Json title = sent.value("title", Json());
    return title.is_string() ? QString::fromStdString(title.get<std::string>()) : QString();
}

// A look at the presets read again: found when one of them holds what was sent.
Write::Look presetLook(std::function<bool(const QList<ProjectSetting> &presets, const Json &sent)> holds)
{
    // The look is kept in a write constant long after presetLook has returned, so it holds its own
    // copy of the predicate, and the inner callback its own copy of the form.
    return [holds](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
        ProjectSettingService().getSettingList(context, [sent, holds, answer](QList<ProjectSetting> presets,
                                                                              const CallStatus &status) {
            // The first flag says whether the list could be read, the second whether it holds what
            // was sent. A failed read gives false for both, and the predicate is not run on its
            // list.
            answer({status.ok(), status.ok() && holds(presets, sent)});
        });
    };
}

// The pointer leads into the list passed in, so it must not outlive that list. No match gives
// nullptr.
const ProjectSetting *presetOf(const QList<ProjectSetting> &presets, qint64 id)
{
    const auto found = std::find_if(presets.cbegin(), presets.cend(), [id](const ProjectSetting &p) { return p.id == id; });
    return found == presets.cend() ? nullptr : &*found;
}

// A new preset is known by its title.
const Write &kPresetCreate = declareWrite(
    Write::post(QStringLiteral("/project/settings/save/v2"), {Events::globalSettingUpdated})
        .creates({QStringLiteral("title")}, presetLook([](const QList<ProjectSetting> &presets, const Json &sent) {
                     const QString title = presetSentTitle(sent);
                     // Titles are compared exactly: "A" and "A " are two different presets.
                     return std::any_of(presets.cbegin(), presets.cend(),
                                        [&title](const ProjectSetting &p) { return p.title == title; });
                 }))
        .jsonBody());
const Write &kPresetUpdate = declareWrite(
    Write::post(QStringLiteral("/project/settings/save/v2"), {Events::globalSettingUpdated})
        .checkedBy(presetLook([](const QList<ProjectSetting> &presets, const Json &sent) {
            const ProjectSetting *preset = presetOf(presets, presetSentId(sent));
            // Without a readable "basicServiceNum" in the form, the id and title alone decide. A
            // preset without the number counts as 0: sent 0 matches it, sent 3 does not.
            const std::optional<qint64> count = JsonReader::wholeNumber(sent.value("basicServiceNum", Json()));
            return preset && preset->title == presetSentTitle(sent)
                   && (!count || preset->basicServiceNum.value_or(0) == *count);
        }))
        .jsonBody());
// A preset that is gone is "记录不存在".
const Write &kPresetRemove = declareWrite(
    Write::post(QStringLiteral("/project/settings/remove"), {Events::globalSettingUpdated})
        .checkedBy(presetLook([](const QList<ProjectSetting> &presets, const Json &sent) {
            return presetOf(presets, presetSentId(sent)) == nullptr;
        }))
        .alreadyDoneWhen({QStringLiteral("记录不存在")}));
const Write &kPresetDefault = declareWrite(
    Write::post(QStringLiteral("/project/settings/default/set"), {Events::globalSettingUpdated})
        .checkedBy(presetLook([](const QList<ProjectSetting> &presets, const Json &sent) {
            const ProjectSetting *preset = presetOf(presets, presetSentId(sent));
            return preset && preset->isDefault > 0;
        })));

} // namespace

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

void ProjectSettingService::save(const Json &setting, QObject *context, WriteDone<ProjectSetting> done) const
{
    // The key alone decides, not its value: a form with a null "id" still goes out as an update.
    // Both constants post to the same path and differ in how the write is checked.
    const bool edits = setting.is_object() && setting.contains("id");
    write<ProjectSetting>(edits ? kPresetUpdate : kPresetCreate, setting, context, std::move(done));
}

void ProjectSettingService::remove(qint64 id, QObject *context, WriteDone<bool> done) const
{
    // The answer's data is a bare boolean here, so its reader is passed along explicitly.
    write<bool>(kPresetRemove, JsonWriter().add("id", id).take(), context, AnswerReader::boolean(), std::move(done));
}

void ProjectSettingService::setDefault(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kPresetDefault, JsonWriter().add("id", id).take(), context, std::move(done));
}

} // namespace vantrel
