/*
 * Loads the choices a creation dialog offers and keeps the user's own ones in the shared key-value
 * store. Presets and tags are read through services on request: a successful answer replaces the
 * list, a failed one leaves it and records the status. The common titles are read from the store
 * once, on construction, and written back in full after a change. The store may be missing;
 * defaults are then used and nothing is saved. The event subscription is started separately and
 * ends at the latest in the destructor.
 */
#include "controller/project/project_create_controller.h"

#include "model/json_reader.h"
#include "model/project_group_tag_event_type.h"
#include "platform/key_value_store.h"
#include "service/project_group_tag_service.h"
#include "service/project_setting_service.h"

#include <QPointer>

#include <algorithm>

namespace vantrel {

namespace {

// The titles are stored as one comma-joined string. Blank entries are skipped, so "a,,b" gives two
// titles, and an empty or missing value falls back to the two fixed entries.
QStringList createStoredCommonTitles()
{
    KeyValueStore *store = KeyValueStore::shared();
    QStringList titles;
    const QString joined = store ? store->stringValue(StoredKeys::commonProjectTitles) : QString();
    for (const QString &entry : joined.split(QLatin1Char(','))) {
        if (!entry.trimmed().isEmpty())
            titles << entry;
    }
    if (titles.isEmpty())
        titles = {ProjectCreateController::dateEntry(), ProjectCreateController::addEntry()};
    return titles;
}

} // namespace

ProjectCreateController::ProjectCreateController(QObject *parent)
    : Controller(parent), _commonTitles(createStoredCommonTitles())
{
}

ProjectCreateController::~ProjectCreateController()
{
    stopListening();
}

int ProjectCreateController::storedKind()
{
    KeyValueStore *store = KeyValueStore::shared();
    const auto value = store ? store->value(StoredKeys::createProjectType) : nlohmann::ordered_json();
    return int(JsonReader::wholeNumberIn(value, 1, 3).value_or(1));
}

void ProjectCreateController::storeKind(int type)
{
    if (KeyValueStore *store = KeyValueStore::shared()) {
        store->setValue(StoredKeys::createProjectType, type);
        store->save();
    }
}

// Presets are tried in list order, so the first one marked default wins when several are. With two
// or more and none marked, no preset is chosen.
std::optional<qint64> ProjectCreateController::firstPreset() const
{
    for (const ProjectSetting &preset : _presets) {
        if (preset.isDefault > 0)
            return preset.id;
    }
    // A single preset is the only choice there is, default or not.
    if (_presets.size() == 1)
        return _presets.first().id;
    return std::nullopt;
}

bool ProjectCreateController::offers(qint64 tagId) const
{
    return std::any_of(_tags.cbegin(), _tags.cend(), [tagId](const ProjectGroupTag &t) { return t.id == tagId; });
}

void ProjectCreateController::addCommonTitle(const QString &title)
{
    _commonTitles.prepend(title);
    _storeCommonTitles();
}

// Removes the first match only, so a title added twice keeps its other entry. An unknown title
// leaves the list as it is.
void ProjectCreateController::removeCommonTitle(const QString &title)
{
    const qsizetype at = _commonTitles.indexOf(title);
    if (at >= 0)
        _commonTitles.removeAt(at);
    _storeCommonTitles();
}

void ProjectCreateController::_storeCommonTitles()
{
    if (KeyValueStore *store = KeyValueStore::shared()) {
        store->setValue(StoredKeys::commonProjectTitles, _commonTitles.join(QLatin1Char(',')).toStdString());
        store->save();
    }
}

void ProjectCreateController::loadPresets()
{
    ProjectSettingService().getSettingList(this, [this](QList<ProjectSetting> presets, const CallStatus &status) {
        _presetsStatus = status;
        // A failed read keeps the presets read before (none at first).
        if (status.ok())
            _presets = std::move(presets);
        emit presetsRead();
    });
}

void ProjectCreateController::loadTags(std::function<void()> then)
{
    const int generation = ++_tagGeneration;
    ProjectGroupTagService().getListForUse(this, [this, generation, then = std::move(then)](
                                                      QList<ProjectGroupTag> tags, const CallStatus &status) {
        if (generation != _tagGeneration)
            return;
        _tagsStatus = status;
        if (status.ok()) {
            _tags = std::move(tags);
            if (then)
                then();
        }
        emit tagsRead();
    });
}

void ProjectCreateController::listenForColumns()
{
    // A second call changes nothing, so one event does not give two columnCreated signals. The id
    // 0 stands for not listening, which is why stopListening() sets it back and may be called
    // repeatedly.
    if (_listener)
        return;
    QPointer<ProjectCreateController> self(this);
    _listener = bus().on(
        ProjectGroupTagEventType::created,
        [self](const QVariant &argument) {
            if (self && argument.canConvert<ProjectGroupTag>())
                emit self->columnCreated(argument.value<ProjectGroupTag>());
        },
        this);
}

void ProjectCreateController::stopListening()
{
    if (_listener)
        bus().off(_listener);
    _listener = 0;
}

} // namespace vantrel
