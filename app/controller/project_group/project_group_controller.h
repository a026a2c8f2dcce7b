#pragma once

#include "controller/main/permission_keys.h"
#include "controller/project/next_page.h"
#include "platform/event_bus.h"
#include "model/project_group.h"
#include "model/project_group_tag.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace vantrel {

// The group projects of one creation month, in list order.
struct ProjectGroupSection
{
    QString key; // "MM-yyyy"
    QList<ProjectGroup> groups;
};

// The "团体选片" pane's state: the group projects read in pages of 20 and
// sectioned by creation month, the author and project-tag filters, the
// tags with the leading "全部". Keeps itself current from the group,
// project and tag events; creates group projects. Every first-page read
// voids the reads started before it (a pending further page included).
class ProjectGroupController : public Controller
{
    Q_OBJECT
public:
    using PermissionTest = std::function<bool(PermissionKey key)>;
    static constexpr int kPageSize = 20;

    explicit ProjectGroupController(QObject *parent = nullptr);
    ~ProjectGroupController() override;

    void onInit() override;
    void onClose() override;

    const QList<ProjectGroup> &projectGroupList() const { return _groups; }
    const QList<ProjectGroupSection> &groupedList() const { return _sections; }
    bool isLoading() const { return _isLoading; }
    // How the latest first page answered (ok before any).
    const CallStatus &lastLoadStatus() const { return _lastLoadStatus; }
    // The latest first page failed and nothing is listed.
    bool hasFailed() const { return !_lastLoadStatus.ok() && _groups.isEmpty(); }
    bool hasMore() const { return _next.hasMore(); }
    bool isLoadingMore() const { return _next.isLoading(); }
    int authorStatus() const { return _authorStatus; }
    qint64 tagId() const { return _tagId; }
    // "全部" (id 0) first, then the studio's tags, each counting its group projects.
    const QList<ProjectGroupTag> &projectGroupTagList() const { return _tags; }
    // The last read of the tags failed: its status (the tags read before
    // stay); a read of them is on its way.
    const std::optional<CallStatus> &tagsFailure() const { return _tagsFailure; }
    bool isLoadingTags() const { return _tagsLoading; }

    // The first page with the current filters. A failed read shows the
    // error bar and keeps the list shown when it was read with the same
    // filters. `done` gets the read's status.
    void loadProjectGroupList(std::function<void(const CallStatus &)> done = {});
    // The page after the groups held, appended (NextPage: a failed one
    // appends nothing and keeps hasMore; the next asks for it again).
    void loadMore();
    // The list's scroll position: at its far end (not at the top) with no
    // further page in flight, the next page is read.
    void scrolled(int value, int maximum);
    void loadProjectGroupTagList(std::function<void()> done = {});
    void selectTag(const ProjectGroupTag &tag);
    void changeAuthorStatus(int authorStatus);
    void updateProjectGroupItem(qint64 id);
    void removeProjectGroupItem(qint64 id);
    // "我创建的" while it applies, then "# " + the selected tag's title.
    QStringList getSearchConditionHasNames() const;

    // Needs "manageProject"; shows "创建成功" when the backend answered it.
    // The write announces what it touched (the groups, the plans, the tags'
    // filings) whatever its ending; a second create of the same title while
    // the first one's outcome is unknown looks for it first.
    void createProjectGroup(std::optional<qint64> planId, qint64 settingId, std::optional<QList<qint64>> tagIds,
                            const QString &title, std::function<void(const Written<ProjectGroup> &)> done);

    // A card's rename and delete: `done` hears how the write ended (a
    // dialog closes when the backend holds the new state, `carriedOut`).
    // The group's screens read it again on what the write touched
    // ("projectGroupUpdated" / "projectGroupDeleted" with the id).
    static void renameGroup(qint64 id, const QString &title, QObject *context, std::function<void(WriteEnding)> done);
    static void removeGroup(qint64 id, QObject *context, std::function<void(WriteEnding)> done);

    // Sections in list order, each group in the section of its own month.
    static QList<ProjectGroupSection> sectionsOf(const QList<ProjectGroup> &groups);
    // The group id a project event names: a Project's groupId, or a map's
    // "groupId"; 0 when none.
    static qint64 groupIdOf(const QVariant &argument);

    bool hasPermission(PermissionKey key) const;
    void setPermissionTest(PermissionTest test) { _permissionTest = std::move(test); }
    int listenerCount() const { return int(_listeners.size()); }

signals:
    // The groups, sections, flags, filters or tags changed.
    void changed();

private:
    void _listen(const EventKey &key, const EventBus::Listener &listener);
    void _setGroups(QList<ProjectGroup> groups);
    void _takeTags(QList<ProjectGroupTag> tags, const CallStatus &status);

    PermissionTest _permissionTest;
    QList<ProjectGroup> _groups;
    QList<ProjectGroupSection> _sections;
    QList<ProjectGroupTag> _tags;
    std::optional<CallStatus> _tagsFailure;
    bool _tagsLoading = false;
    bool _isLoading = true;
    CallStatus _lastLoadStatus = CallStatus::done();
    // The filters of the list held; none before a first page answered.
    std::optional<QString> _shownFilter;
    NextPage _next{kPageSize};
    int _authorStatus = 0;
    qint64 _tagId = 0;
    quint64 _generation = 0;
    quint64 _tagsGeneration = 0;
    QList<EventBus::ListenerId> _listeners;
};

} // namespace vantrel
