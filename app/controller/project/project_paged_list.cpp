/*
 * Holds the projects read so far as one flat list and derives the month groups from it after each
 * change. Subclasses supply the query, the filter text and, if needed, the month key; events and
 * scrolling then drive loads, replacements and removals. A generation counter ties each page
 * answer to the first-page load it belongs to, and NextPage tracks whether a further page is
 * wanted or pending. Groups are rebuilt before a list signal goes out, so receivers see both views
 * agree.
 */
#include "controller/project/project_paged_list.h"

#include "service/project_service.h"
#include "widget/read_failed_view.h"

#include <QHash>
#include <QVariantMap>

namespace vantrel {

ProjectPagedList::ProjectPagedList(QObject *parent) : Controller(parent) {}

ProjectPagedList::~ProjectPagedList() = default;

void ProjectPagedList::onClose()
{
    for (EventBus::ListenerId id : std::as_const(_listeners))
        bus().off(id);
    _listeners.clear();
    // Whatever is still in flight answers into nothing.
    ++_generation;
}

void ProjectPagedList::loadProjectList(Finished done)
{
    _loadFirstPage(false, [done](const CallStatus &) {
        if (done)
            done();
    });
}

void ProjectPagedList::refresh(std::function<void(const CallStatus &)> done)
{
    _loadFirstPage(true, std::move(done));
}

void ProjectPagedList::_loadFirstPage(bool keepOnFailure, std::function<void(const CallStatus &)> done)
{
    // The number is taken before the fetch, so an answer that comes after a newer load, or after
    // onClose, no longer equals _generation and leaves the list alone.
    const quint64 generation = ++_generation;
    // The pending next page belongs to the list this load replaces.
    if (_next.forget())
        emit stateChanged();
    const QString filter = filterKey();
    fetchPage(0, this, [this, generation, keepOnFailure, filter, done](QList<Project> page, const CallStatus &status) {
        if (generation == _generation) {
            _lastLoadStatus = status;
            if (!status.ok())
                ReadFailedView::showErrorBar(status);
            // Nothing is kept before a first page has answered.
            const bool keep = _shownFilter && (keepOnFailure || _shownFilter == filter);
            // With "1|0" shown, a failed load for "2|0" empties the list, but a failed refresh
            // keeps it together with its old _shownFilter. Before any first page has answered,
            // _shownFilter is empty and a failure also takes this branch, which ends the loading
            // state.
            if (status.ok() || !keep) {
                _projects = status.ok() ? std::move(page) : QList<Project>();
                _shownFilter = filter;
                _next.firstAnswered(_projects.size());
                _isLoading = false;
                _regroup();
                emit listReset();
            }
            emit stateChanged();
        }
        if (done)
            done(status);
    });
}

void ProjectPagedList::loadMore()
{
    if (!_next.start())
        return;
    emit stateChanged();
    // Read but not raised: a further page belongs to the current list. If a first-page load raises
    // it meanwhile, the answer returns before touching _next, which that load has already reset.
    const quint64 generation = _generation;
    // The offset is the count held now, so it follows removals: with 40 projects listed and one
    // removed, the next read starts at 39.
    fetchPage(_projects.size(), this, [this, generation](QList<Project> page, const CallStatus &status) {
        if (generation != _generation)
            return;
        if (_next.answered(page.size(), status)) {
            const int first = int(_projects.size());
            _projects.append(page);
            _regroup();
            emit listAppended(first);
        }
        emit stateChanged();
    });
}

void ProjectPagedList::scrolled(int value, int maximum)
{
    if (_next.wantsNext(value, maximum))
        loadMore();
}

QString ProjectPagedList::monthKeyOf(const Project &project) const
{
    return ProjectMonthGroup::keyOf(project.createTime);
}

QList<ProjectMonthGroup> ProjectPagedList::groupByMonth(const QList<Project> &projects,
                                                        const std::function<QString(const Project &)> &keyOf)
{
    QList<ProjectMonthGroup> groups;
    // Holds positions rather than pointers, because appending to groups may move its elements. The
    // keys 03-2025, 02-2025, 03-2025 give two groups, the first with two projects, so equal months
    // need not be adjacent.
    QHash<QString, qsizetype> indexOfKey;
    for (const Project &project : projects) {
        const QString key = keyOf(project);
        auto it = indexOfKey.constFind(key);
        if (it == indexOfKey.cend()) {
            it = indexOfKey.insert(key, groups.size());
            groups.append(ProjectMonthGroup{key, {}});
        }
        groups[*it].projects.append(project);
    }
    return groups;
}

void ProjectPagedList::_regroup()
{
    _groups = groupByMonth(_projects, [this](const Project &project) { return monthKeyOf(project); });
}

void ProjectPagedList::updateProjectItem(qint64 id)
{
    ProjectService().getInfo(id, this, [this, id](std::optional<Project> project, const CallStatus &) {
        if (!project)
            return;
        // The row is searched for after the answer, since the list may have been reloaded or
        // shortened while the read was under way.
        for (qsizetype i = 0; i < _projects.size(); ++i) {
            if (_projects.at(i).id != id)
                continue;
            // Must be worked out before the next line overwrites the old project. A changed month
            // can add or drop a group, which needs a full reset instead of a single replacement.
            const bool sameMonth = monthKeyOf(_projects.at(i)) == monthKeyOf(*project);
            _projects[i] = std::move(*project);
            _regroup();
            if (sameMonth)
                emit projectReplaced(int(i));
            else
                emit listReset();
            return;
        }
    });
}

void ProjectPagedList::removeProjectItem(qint64 id)
{
    for (qsizetype i = 0; i < _projects.size(); ++i) {
        if (_projects.at(i).id == id) {
            _projects.removeAt(i);
            _regroup();
            emit listReset();
            return;
        }
    }
}

void ProjectPagedList::listen(const EventKey &key, const EventBus::Listener &listener)
{
    _listeners.append(bus().on(key, listener, this));
}

qint64 ProjectPagedList::projectIdOf(const QVariant &argument)
{
    if (argument.metaType() == QMetaType::fromType<Project>())
        return argument.value<Project>().id;
    // A variant that is no map gives an empty one here and falls through to the plain number at
    // the end. In a map holding both keys, "value" wins over "id"; an argument that cannot be
    // converted yields 0.
    const QVariantMap map = argument.toMap();
    if (map.contains(QStringLiteral("value")))
        return map.value(QStringLiteral("value")).toLongLong();
    if (map.contains(QStringLiteral("id")))
        return map.value(QStringLiteral("id")).toLongLong();
    return argument.toLongLong();
}

} // namespace vantrel
