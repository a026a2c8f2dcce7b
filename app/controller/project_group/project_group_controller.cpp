/*
 * Feeds a pane of project groups: a paged list cut into month sections, and a row of tags to
 * filter it by. Bus events about a single group re-read that group, while a new filter re-reads
 * the list from its start. The list and the tags each have a generation counter, so an answer of
 * theirs that was overtaken by a newer read, or arrives after onClose, leaves the state alone.
 * Changed groups go in through _setGroups, which rebuilds the sections with them. Listeners
 * registered in onInit are released in onClose.
 */
#include "controller/project_group/project_group_controller.h"

#include "controller/dashboard/dashboard_controller.h"
#include "controller/main/main_controller.h"
#include "controller/project/project_month_group.h"
#include "model/project.h"
#include "model/project_group_tag_event_type.h"
#include "service/project_group_service.h"
#include "service/project_group_tag_service.h"
#include "widget/read_failed_view.h"
#include "widget/done_bar.h"

#include <QHash>
#include <QVariantMap>


namespace vantrel {

namespace {

// This tag is made here, not by the backend; _takeTags puts it in front again after each
// successful read.
ProjectGroupTag allGroupsTag()
{
    ProjectGroupTag all;
    all.title = QStringLiteral("全部");
    all.orderNum = -1;
    return all;
}

ProjectGroupService::Filter groupPaneFilter(int authorStatus, qint64 tagId)
{
    ProjectGroupService::Filter filter;
    filter.status = 0;
    filter.authorStatus = authorStatus;
    filter.tagId = tagId;
    return filter;
}

} // namespace

ProjectGroupController::ProjectGroupController(QObject *parent) : Controller(parent), _tags{allGroupsTag()} {}

ProjectGroupController::~ProjectGroupController() = default;

void ProjectGroupController::onInit()
{
    loadProjectGroupList();
    loadProjectGroupTagList();

    _listen(Events::projectGroupCreated, [this](const QVariant &) { loadProjectGroupList(); });
    _listen(Events::projectGroupUpdated, [this](const QVariant &argument) {
        updateProjectGroupItem(argument.toMap().value(QStringLiteral("value")).toLongLong());
    });
    // Sent after every delete that reached the backend: the group read
    // again says whether it went.
    _listen(Events::projectGroupDeleted, [this](const QVariant &argument) {
        updateProjectGroupItem(argument.toMap().value(QStringLiteral("value")).toLongLong());
    });
    // Project events carry their group in the payload; a project without a group yields 0 and is
    // ignored.
    const auto refreshGroupOf = [this](const QVariant &argument) {
        if (const qint64 group = groupIdOf(argument); group > 0)
            updateProjectGroupItem(group);
    };
    _listen(Events::projectCreated, refreshGroupOf);
    _listen(Events::projectDeleted, refreshGroupOf);
    _listen(Events::projectUpdated, refreshGroupOf);
    const auto reloadTags = [this](const QVariant &) { loadProjectGroupTagList(); };
    const auto reloadTagsAndList = [this](const QVariant &) {
        loadProjectGroupTagList();
        loadProjectGroupList();
    };
    _listen(Events::projectTagsUpdated, reloadTags);
    _listen(Events::projectTagMapUpdated, reloadTagsAndList);
    _listen(ProjectGroupTagEventType::created, reloadTags);
    _listen(ProjectGroupTagEventType::updated, reloadTags);
    _listen(ProjectGroupTagEventType::createAndMaped, reloadTags);
    _listen(ProjectGroupTagEventType::mapUpdated, reloadTagsAndList);
    _listen(ProjectGroupTagEventType::deleted, [this](const QVariant &argument) {
        loadProjectGroupTagList();
        // An event without a ProjectGroupTag payload counts as id 0 and does not reset the filter.
        // If tag 7 is deleted while _tagId is 7, the filter goes back to 0 and the list is read
        // again; for another tag the tag row alone is refreshed.
        const qint64 deletedId = argument.metaType() == QMetaType::fromType<ProjectGroupTag>()
                                     ? argument.value<ProjectGroupTag>().id
                                     : 0;
        if (deletedId == 0 || deletedId != _tagId)
            return;
        _tagId = 0;
        emit changed();
        loadProjectGroupList();
    });
}

void ProjectGroupController::onClose()
{
    for (EventBus::ListenerId id : std::as_const(_listeners))
        bus().off(id);
    _listeners.clear();
    // Raising both counters makes answers still in flight count as stale, so they no longer change
    // the list or the tags.
    ++_generation;
    ++_tagsGeneration;
}

void ProjectGroupController::_listen(const EventKey &key, const EventBus::Listener &listener)
{
    _listeners.append(bus().on(key, listener, this));
}

// Reads the first page for the current filter. done runs for a stale answer too, with that
// answer's status, so a waiting caller is not left hanging.
void ProjectGroupController::loadProjectGroupList(std::function<void(const CallStatus &)> done)
{
    const quint64 generation = ++_generation;
    // A further page still in flight belongs to the list this read replaces.
    _next.forget();
    // The filter as text, for example 1|42 for author status 1 and tag 42, is fixed at the time of
    // the request and compared with _shownFilter to learn whether the rows on show belong to it.
    const QString filter = QStringLiteral("%1|%2").arg(_authorStatus).arg(_tagId);
    ProjectGroupService().search(
        QString(), 0, groupPaneFilter(_authorStatus, _tagId), this,
        [this, generation, filter, done](QList<ProjectGroup> page, const CallStatus &status) {
            if (generation == _generation) {
                _lastLoadStatus = status;
                _isLoading = false;
                if (status.ok()) {
                    _next.firstAnswered(page.size());
                    _shownFilter = filter;
                    _setGroups(std::move(page));
                } else {
                    ReadFailedView::showErrorBar(status);
                    if (_shownFilter == filter) {
                        emit changed();
                    } else {
                        // The groups shown belong to other filters.
                        _next.firstAnswered(0);
                        _shownFilter = filter;
                        _setGroups({});
                    }
                }
            }
            if (done)
                done(status);
        });
}

// Starts at the number of groups held: with 40 shown, the search is given 40. The generation is
// read but not raised, so a reload in between voids this page, while the page itself voids
// nothing.
void ProjectGroupController::loadMore()
{
    if (!_next.start())
        return;
    emit changed();
    const quint64 generation = _generation;
    ProjectGroupService().search(
        QString(), _groups.size(), groupPaneFilter(_authorStatus, _tagId), this,
        [this, generation](QList<ProjectGroup> page, const CallStatus &status) {
            if (generation != _generation)
                return;
            if (!_next.answered(page.size(), status)) {
                emit changed();
                return;
            }
            QList<ProjectGroup> groups = _groups;
            groups.append(page);
            _setGroups(std::move(groups));
        });
}

void ProjectGroupController::scrolled(int value, int maximum)
{
    if (_next.wantsNext(value, maximum))
        loadMore();
}

// _sections is derived from _groups, so assigning _groups elsewhere would let the two drift apart.
void ProjectGroupController::_setGroups(QList<ProjectGroup> groups)
{
    _groups = std::move(groups);
    _sections = sectionsOf(_groups);
    emit changed();
}

// Sections stand in the order their month first appears, and groups keep their order inside.
// Groups with months A, B, A give section A with the first and third, then B with the second.
QList<ProjectGroupSection> ProjectGroupController::sectionsOf(const QList<ProjectGroup> &groups)
{
    QList<ProjectGroupSection> sections;
    // Holds indexes rather than pointers, because appending to sections can move its elements.
    QHash<QString, qsizetype> indexOfKey;
    for (const ProjectGroup &group : groups) {
        const QString key = ProjectMonthGroup::keyOf(group.createTime);
        auto it = indexOfKey.constFind(key);
        if (it == indexOfKey.cend()) {
            it = indexOfKey.insert(key, sections.size());
            sections.append(ProjectGroupSection{key, {}});
        }
        sections[*it].groups.append(group);
    }
    return sections;
}

void ProjectGroupController::loadProjectGroupTagList(std::function<void()> done)
{
    const quint64 generation = ++_tagsGeneration;
    _tagsLoading = true;
    // A failure on show needs a redraw now that a new try has begun; otherwise the row stays as it
    // is until the answer.
    if (_tagsFailure)
        emit changed();
    ProjectGroupTagService().getList(this, [this, generation, done](QList<ProjectGroupTag> tags, const CallStatus &status) {
        if (generation == _tagsGeneration)
            _takeTags(std::move(tags), status);
        if (done)
            done();
    });
}

void ProjectGroupController::_takeTags(QList<ProjectGroupTag> tags, const CallStatus &status)
{
    _tagsLoading = false;
    if (status.ok()) {
        _tagsFailure.reset();
        QList<ProjectGroupTag> list{allGroupsTag()};
        for (ProjectGroupTag &tag : tags) {
            // This pane counts group projects, so that figure replaces the count that came with
            // the tag.
            tag.count = tag.groupProjectCount;
            list.append(tag);
        }
        _tags = std::move(list);
    } else {
        // The chips shown stay ("全部" at least) and the row tells the failure.
        _tagsFailure = status;
    }
    emit changed();
}

void ProjectGroupController::selectTag(const ProjectGroupTag &tag)
{
    _tagId = tag.id;
    emit changed();
    loadProjectGroupList();
}

void ProjectGroupController::changeAuthorStatus(int authorStatus)
{
    _authorStatus = authorStatus;
    emit changed();
    loadProjectGroupList();
}

// Refreshes one row in place. The id is looked up when the answer arrives, as the list may have
// changed meanwhile, and a group that is not listed is not added. Ids of 0 or less, as from an
// event without a value, are ignored.
void ProjectGroupController::updateProjectGroupItem(qint64 id)
{
    if (id <= 0)
        return;
    ProjectGroupService().getInfo(id, this, [this, id](std::optional<ProjectGroup> group, const CallStatus &status) {
        // In the recycle bin, or gone altogether: it leaves the list.
        if ((group && group->statusRemoved != 0) || (!group && status.outcome == CallOutcome::Refused))
            return removeProjectGroupItem(id);
        // Another kind of failure says nothing about the group itself, so its row stays.
        if (!group)
            return;
        for (qsizetype i = 0; i < _groups.size(); ++i) {
            if (_groups.at(i).id == id) {
                QList<ProjectGroup> groups = _groups;
                groups[i] = std::move(*group);
                _setGroups(std::move(groups));
                return;
            }
        }
    });
}

// An id that is not in the list changes nothing and emits nothing.
void ProjectGroupController::removeProjectGroupItem(qint64 id)
{
    for (qsizetype i = 0; i < _groups.size(); ++i) {
        if (_groups.at(i).id == id) {
            QList<ProjectGroup> groups = _groups;
            groups.removeAt(i);
            _setGroups(std::move(groups));
            return;
        }
    }
}

// Author status 1 with a tag titled A gives "我创建的" and "# A". A tag id missing from _tags, for
// example before the tags are read, adds no text.
QStringList ProjectGroupController::getSearchConditionHasNames() const
{
    QStringList texts;
    if (_authorStatus > 0)
        texts.append(QStringLiteral("我创建的"));
    if (_tagId > 0) {
        for (const ProjectGroupTag &tag : _tags) {
            if (tag.id == _tagId) {
                texts.append(QStringLiteral("# ") + tag.title);
                break;
            }
        }
    }
    return texts;
}

// Accepts a Project or a map with groupId, and returns 0 when neither names a group.
qint64 ProjectGroupController::groupIdOf(const QVariant &argument)
{
    if (argument.metaType() == QMetaType::fromType<Project>())
        return argument.value<Project>().groupId.value_or(0);
    const QVariantMap map = argument.toMap();
    const QVariant group = map.value(QStringLiteral("groupId"));
    return group.isValid() && !group.isNull() ? group.toLongLong() : 0;
}

// A set _permissionTest decides alone. Without it the main controller is asked, and if there is
// none the answer is no.
bool ProjectGroupController::hasPermission(PermissionKey key) const
{
    if (_permissionTest)
        return _permissionTest(key);
    const MainController *main = MainController::find();
    return main && main->hasPermission(key);
}

void ProjectGroupController::createProjectGroup(std::optional<qint64> planId, qint64 settingId,
                                                std::optional<QList<qint64>> tagIds, const QString &title,
                                                std::function<void(const Written<ProjectGroup> &)> done)
{
    const auto answer = [done](const Written<ProjectGroup> &written) {
        if (done)
            done(written);
    };
    // Checked before anything is sent; the caller still gets an ending through done, in the same
    // form as when the write itself is refused.
    if (!hasPermission(PermissionKeys::manageProject)) {
        DashboardController::refuse();
        return answer({WriteEnding::Refused, std::nullopt, CallStatus::refused(QString(), QString())});
    }
    // The list, the plans and the tags read again on what the write touched.
    ProjectGroupService().create(title, settingId, tagIds.value_or(QList<qint64>()), planId, this,
                                 [answer](const Written<ProjectGroup> &written) {
                                     DoneBar::tell(written.ending, QStringLiteral("创建成功"));
                                     answer(written);
                                 });
}

void ProjectGroupController::renameGroup(qint64 id, const QString &title, QObject *context,
                                         std::function<void(WriteEnding)> done)
{
    ProjectGroupService().rename(id, title, context, [done](const Written<NoData> &written) {
        if (done)
            done(written.ending);
    });
}

void ProjectGroupController::removeGroup(qint64 id, QObject *context, std::function<void(WriteEnding)> done)
{
    // The bar is shown for Done alone, while done gets each ending. The row is left to the
    // projectGroupDeleted listener, which reads the group again.
    ProjectGroupService().removeProjectGroup(id, context, [done](const Written<NoData> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
            DoneBar::tell(written.ending, QStringLiteral("已删除"));
            break;
        case WriteEnding::Settled:
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            break;
        }
        if (done)
            done(written.ending);
    });
}

} // namespace vantrel
