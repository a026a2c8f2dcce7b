/*
 * Turns four filters (status, author, tag, keyword) into the searches behind a paged project list,
 * and keeps two side reads, the project names and the tags, next to it. A filter change stores the
 * new value, emits stateChanged and then reads again; fetchPage() and filterKey() pick up the
 * stored values, so the value has to be set before the load. onInit() starts the three reads and
 * then subscribes to the events that repeat them. The name and tag reads carry generation numbers,
 * so an answer overtaken by a newer read changes no state.
 */
#include "controller/project/project_controller.h"

#include "controller/dashboard/dashboard_controller.h"
#include "controller/main/main_controller.h"
#include "model/project_group_tag_event_type.h"
#include "service/project_group_tag_service.h"
#include "service/project_service.h"
#include "widget/view_util.h"

namespace vantrel {

namespace {

// The pseudo-tag "全部" that leads the tag chips and stands for no tag filter.
ProjectGroupTag allProjectsTag()
{
    ProjectGroupTag all;
    all.title = QStringLiteral("全部");
    all.orderNum = -1;
    return all;
}

} // namespace

ProjectController::ProjectController(QObject *parent) : ProjectController(1, parent) {}

ProjectController::ProjectController(int projectType, QObject *parent)
    : ProjectPagedList(parent), _type(projectType), _tags{allProjectsTag()}
{
}

// Both lists are built once and shared by all instances, so the returned reference outlives the
// controller. Type 3 leaves out statuses 3, 4 and 5; every other type gets all seven.
const QList<int> &ProjectController::statusKeys() const
{
    static const QList<int> standard{0, 1, 2, 3, 4, 5, 6};
    static const QList<int> fast{0, 1, 2, 6};
    return _type == 3 ? fast : standard;
}

ProjectController::~ProjectController() = default;

void ProjectController::onInit()
{
    loadProjectList();
    loadAllProjectNames();
    loadProjectGroupTagList();

    const auto reloadAll = [this](const QVariant &) {
        loadProjectList();
        loadAllProjectNames();
    };
    listen(Events::projectCreated, reloadAll);
    listen(Events::projectUnDeleted, reloadAll);
    listen(Events::projectUpdated, [this](const QVariant &argument) {
        updateProjectItem(projectIdOf(argument));
        loadAllProjectNames();
    });
    listen(Events::projectDeleted, [this](const QVariant &argument) {
        removeProjectItem(projectIdOf(argument));
        loadAllProjectNames();
    });
    // The two map-updated events reload the list as well, since a tag filter decides what
    // fetchPage() asks for; the remaining tag events start with the tags alone.
    const auto reloadTags = [this](const QVariant &) { loadProjectGroupTagList(); };
    const auto reloadTagsAndList = [this](const QVariant &) {
        loadProjectGroupTagList();
        loadProjectList();
    };
    listen(Events::projectTagsUpdated, reloadTags);
    listen(Events::projectTagMapUpdated, reloadTagsAndList);
    listen(ProjectGroupTagEventType::created, reloadTags);
    listen(ProjectGroupTagEventType::createAndMaped, reloadTags);
    listen(ProjectGroupTagEventType::updated, reloadTags);
    listen(ProjectGroupTagEventType::mapUpdated, reloadTagsAndList);
    listen(ProjectGroupTagEventType::deleted, [this](const QVariant &argument) {
        loadProjectGroupTagList();
        // The event carries either the tag itself or a map with an "id" entry; a map without one
        // gives 0 and is dropped. With _tagId 7, the deletion of tag 5 refreshes only the tags,
        // while the deletion of 7 also clears the filter and reloads the list.
        const qint64 deletedId = argument.metaType() == QMetaType::fromType<ProjectGroupTag>()
                                     ? argument.value<ProjectGroupTag>().id
                                     : argument.toMap().value(QStringLiteral("id")).toLongLong();
        if (deletedId == 0 || deletedId != _tagId)
            return;
        _tagId = 0;
        emit stateChanged();
        loadProjectList();
    });
}

void ProjectController::fetchPage(qint64 offset, QObject *context, Done<QList<Project>> done)
{
    ProjectService::Filter filter;
    filter.type = _type;
    filter.status = _status;
    filter.authorStatus = _authorStatus;
    filter.tagId = _tagId;
    ProjectService().search(_keyword, offset, filter, context, std::move(done));
}

// The keyword goes last and is appended rather than passed through arg(), so a "%1" or "|" in it
// is neither substituted nor able to shift the fields before it. Status 2, author 1, tag 7 and
// keyword "spring" give "2|1|7|spring".
QString ProjectController::filterKey() const
{
    return QStringLiteral("%1|%2|%3|").arg(_status).arg(_authorStatus).arg(_tagId) + _keyword;
}

// Typing leaves the applied keyword alone until the box is empty: with "spring" applied, typing
// "sprin" does not touch the list, clearing the box reloads it. wasApplied is taken before the
// clear, so emptying a box whose text was never applied costs no read.
void ProjectController::setKeywordText(const QString &text)
{
    _keywordText = text;
    if (!text.isEmpty())
        return;
    const bool wasApplied = !_keyword.isEmpty();
    _keyword.clear();
    emit stateChanged();
    if (wasApplied)
        loadProjectList();
}

void ProjectController::applyKeyword(const QString &keyword)
{
    _keywordText = keyword;
    _keyword = keyword;
    emit stateChanged();
    loadProjectList();
}

void ProjectController::changeStatus(int status)
{
    _status = status;
    emit stateChanged();
    loadAllProjectNames();
    loadProjectList();
}

void ProjectController::changeAuthorStatus(int authorStatus)
{
    _authorStatus = authorStatus;
    emit stateChanged();
    loadAllProjectNames();
    loadProjectList();
}

void ProjectController::selectTag(const ProjectGroupTag &tag)
{
    _tagId = tag.id;
    emit stateChanged();
    loadProjectList();
}

void ProjectController::loadAllProjectNames()
{
    ProjectService::Filter filter;
    filter.type = _type;
    filter.status = _status;
    filter.authorStatus = _authorStatus;
    const quint64 generation = ++_namesGeneration;
    ProjectService().getAllProjectNames(filter, this, [this, generation](QList<QString> names, const CallStatus &) {
        if (generation != _namesGeneration)
            return;
        _projectNames = QStringList(names);
        emit stateChanged();
    });
}

void ProjectController::loadProjectGroupTagList(std::function<void()> done)
{
    const quint64 generation = ++_tagsGeneration;
    _tagsLoading = true;
    // A new read after a failure is announced at once, so the display can follow isLoadingTags();
    // otherwise the reload stays quiet until its answer. The failure itself is kept until a read
    // succeeds.
    if (_tagsFailure)
        emit stateChanged();
    ProjectGroupTagService().getList(this, [this, generation, done](QList<ProjectGroupTag> tags, const CallStatus &status) {
        if (generation == _tagsGeneration && !status.ok()) {
            // The chips shown stay ("全部" at least) and the row tells the failure.
            _tagsLoading = false;
            _tagsFailure = status;
            emit stateChanged();
        } else if (generation == _tagsGeneration) {
            _tagsLoading = false;
            _tagsFailure.reset();
            QList<ProjectGroupTag> list{allProjectsTag()};
            list.append(tags);
            for (ProjectGroupTag &tag : list) {
                tag.count = _type == 3 ? tag.fastProjectCount : tag.projectCount;
                if (_type != 3) // the fast pane's "全部" counts nothing
                    list.first().projectCount += tag.projectCount;
            }
            _tags = std::move(list);
            emit stateChanged();
        }
        // Runs for a failed or outdated answer too, so a caller waiting on `done` is not left
        // hanging by a newer read.
        if (done)
            done();
    });
}

QStringList ProjectController::getSearchConditionHasNames() const
{
    QStringList texts;
    if (_status > 0)
        texts.append(statusText(_status));
    if (_authorStatus > 0)
        texts.append(authorText(_authorStatus));
    if (_tagId > 0) {
        for (const ProjectGroupTag &tag : _tags) {
            if (tag.id == _tagId) {
                texts.append(QStringLiteral("# ") + tag.title);
                break;
            }
        }
    }
    if (!_keyword.isEmpty())
        texts.append(_keyword);
    return texts;
}

QString ProjectController::statusText(int status)
{
    static const char *const texts[] = {"全部项目", "待发送", "待选片", "已选片", "已分片", "已精修", "已交片"};
    if (status < 0 || status > 6)
        return {};
    return QString::fromUtf8(texts[status]);
}

QString ProjectController::authorText(int authorStatus)
{
    if (authorStatus == 0)
        return QStringLiteral("默认");
    if (authorStatus == 1)
        return QStringLiteral("我创建的");
    return {};
}

// Without a test set and without a main controller the answer is no.
bool ProjectController::hasPermission(PermissionKey key) const
{
    if (_permissionTest)
        return _permissionTest(key);
    const MainController *main = MainController::find();
    return main && main->hasPermission(key);
}

void ProjectController::createProject(std::optional<qint64> planId, qint64 settingId,
                                      std::optional<QList<qint64>> tagIds, const QString &title,
                                      std::function<void(const CreatedProject &)> done)
{
    // A refusal still calls `done`, with an empty CreatedProject, so the caller hears an end
    // either way.
    if (!hasPermission(PermissionKeys::manageProject)) {
        DashboardController::refuse();
        if (done)
            done({});
        return;
    }
    DashboardController::createProjectIn(this, planId, settingId, std::move(tagIds), title, _type, std::move(done),
                                         DashboardController::CreatedFrom::dashboard);
}

} // namespace vantrel
