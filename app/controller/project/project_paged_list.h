#pragma once

#include "controller/project/next_page.h"
#include "controller/project/project_month_group.h"
#include "platform/event_bus.h"
#include "model/project.h"
#include "platform/controller.h"
#include "service/call_status.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace vantrel {

// A list of projects read in pages of 20 and grouped by month. The first
// page replaces the list, a further page is appended (NextPage: a first
// page of 20 and any non-empty further page mean more may follow; a failed
// one keeps it).
// Each first-page load voids every read started before it: an older first
// page or a pending next page that answers afterwards is dropped.
class ProjectPagedList : public Controller
{
    Q_OBJECT
public:
    using Finished = std::function<void()>;

    static constexpr int kPageSize = 20;

    explicit ProjectPagedList(QObject *parent = nullptr);
    ~ProjectPagedList() override;

    void onClose() override;

    // The projects in the order the pages brought them.
    const QList<Project> &projects() const { return _projects; }
    // The projects by month: each project in the group of its own month,
    // the months in the order their first project appears.
    const QList<ProjectMonthGroup> &groups() const { return _groups; }
    // True until a first page has answered.
    bool isLoading() const { return _isLoading; }
    bool hasMore() const { return _next.hasMore(); }
    bool isLoadingMore() const { return _next.isLoading(); }
    // How the latest first page answered (ok before any).
    const CallStatus &lastLoadStatus() const { return _lastLoadStatus; }

    // True when the latest first page failed and nothing is listed: the
    // pane shows its failed state, not its empty one.
    bool hasFailed() const { return !_lastLoadStatus.ok() && _projects.isEmpty(); }

    // Reads the first page with the current filters. A failed read shows
    // the error bar; it keeps the list when the list shown was read with
    // the same filters, and empties it when the filters changed. `done`
    // runs when this read has answered, also when a later load overtook it
    // (never after the controller is gone).
    void loadProjectList(Finished done = {});
    // The list's refresh: reads the first page like loadProjectList; a
    // failed read keeps the list as it was. `done` gets the read's status.
    void refresh(std::function<void(const CallStatus &)> done = {});
    // Reads the page after the projects held and appends it; a failed read
    // shows the error bar, appends nothing and keeps hasMore, and the next
    // call asks for the same offset again.
    void loadMore();
    // The view's scroll position: at the far end (value == maximum, not at
    // the top) with no next page in flight, the next page is read.
    void scrolled(int value, int maximum);

    // The groups of these projects, by the key function given.
    static QList<ProjectMonthGroup> groupByMonth(const QList<Project> &projects,
                                                 const std::function<QString(const Project &)> &keyOf);

signals:
    // projects() and groups() were replaced.
    void listReset();
    // Projects from firstIndex on were appended; new groups were added at
    // the end and existing groups may have grown (a project joins the group
    // of its own month).
    void listAppended(int firstIndex);
    // The project at index was replaced in place; the groups keep their shape.
    void projectReplaced(int index);
    // Flags, filters, names or tags changed.
    void stateChanged();

protected:
    // One page of the list at offset, limit kPageSize, with the current filters.
    virtual void fetchPage(qint64 offset, QObject *context, Done<QList<Project>> done) = 0;
    // The month a project is grouped under; by its creation time.
    virtual QString monthKeyOf(const Project &project) const;
    // The filters a first page is read with, as one text: a failed read with
    // the filters of the list shown keeps that list.
    virtual QString filterKey() const { return {}; }

    // Reads the project again and puts the answer in place of the listed
    // one with its id; nothing when it is not listed or the read fails.
    void updateProjectItem(qint64 id);
    // Drops the listed project with this id.
    void removeProjectItem(qint64 id);
    // Registers a listener that onClose removes.
    void listen(const EventKey &key, const EventBus::Listener &listener);
    int listenerIdCount() const { return int(_listeners.size()); }

    // The id of a project event's argument: a Project, or a map with "value" or "id".
    static qint64 projectIdOf(const QVariant &argument);

private:
    void _loadFirstPage(bool keepOnFailure, std::function<void(const CallStatus &)> done);
    void _regroup();

    QList<Project> _projects;
    QList<ProjectMonthGroup> _groups;
    bool _isLoading = true;
    NextPage _next{kPageSize};
    CallStatus _lastLoadStatus = CallStatus::done();
    // The filters of the list held; none before a first page answered.
    std::optional<QString> _shownFilter;
    // Counts first-page loads; an answer of an older one is dropped.
    quint64 _generation = 0;
    QList<EventBus::ListenerId> _listeners;
};

} // namespace vantrel
