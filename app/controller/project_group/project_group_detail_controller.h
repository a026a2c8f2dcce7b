#pragma once

#include "controller/main/permission_keys.h"
#include "platform/event_bus.h"
#include "model/project.h"
#include "model/project_group.h"
#include "platform/controller.h"
#include "service/call_status.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace vantrel {

struct ProjectGroupExportData;

// The photos found for new member projects: where they came from and the
// files, in listing order.
struct GroupPhotoCollection
{
    QString sourceFolder;
    QStringList photos;
};

// The state of one group project's page, registered under "id-" + the
// group's id while the page is open: the group record, the member
// projects for the status filter and the applied keyword, the member
// order, private picking, the codes and the spreadsheet export. Member
// reloads that events ask for are merged: one read in flight, at most
// one more after it; a reload the user asks for voids every older read.
class ProjectGroupDetailController : public Controller
{
    Q_OBJECT
public:
    using PermissionTest = std::function<bool(PermissionKey key)>;
    using MembersDone = std::function<void(const QList<Project> &members, const CallStatus &status)>;

    explicit ProjectGroupDetailController(const ProjectGroup &group, QObject *parent = nullptr);
    ~ProjectGroupDetailController() override;

    void onInit() override;
    void onClose() override;

    const ProjectGroup &projectGroup() const { return _group; }
    ProjectGroup &projectGroup() { return _group; }
    int status() const { return _status; }
    const QString &keyword() const { return _keyword; }
    const QList<Project> &projects() const { return _projects; }
    bool isLoading() const { return _isLoading; }
    // No read of the members has succeeded yet, and the latest failed: the
    // page shows the failure, never an empty group.
    bool membersFailed() const { return !_membersShown && !_membersReadStatus.ok(); }
    const CallStatus &membersReadStatus() const { return _membersReadStatus; }
    bool isNameCheckEnter() const { return _isNameCheckEnter; }
    int listenerCount() const { return int(_listeners.size()); }

    void loadProjectGroup(std::function<void()> done = {});
    // Reads the members with the current filters; a newer read voids this
    // one. A failed read keeps the members shown.
    void loadProjects(std::function<void()> done = {});
    void changeStatus(int status);
    // Typing: kept, applied by the next read.
    void setKeyword(const QString &text);
    // Both reads under the loading sign, then "已刷新"; a read that failed
    // shows its error bar instead and keeps what is shown. `done` hears
    // whether both were read.
    void refreshData(std::function<void(bool ok)> done = {});

    // "直接创建": needs "manageDraft". Reads every member first and refuses
    // a name a member already holds (MemberNames), telling which. A create
    // of unknown outcome looks for the new member in a fresh read: found,
    // it ends as created. `done` gets the member, or none with the status
    // of why not (the form then keeps what was typed).
    using CreateDone = std::function<void(std::optional<Project>, const CallStatus &status)>;
    void createProject(const QString &title, CreateDone done);
    // Moves the member locally at once and asks the backend; a refusal
    // puts the old order back, an unknown outcome reads the order again.
    void reorder(int from, int to);
    void reorderToTop(qint64 projectId);

    qint64 getPhotoCount() const;
    QStringList getSearchConditionHasNames() const;
    // "<n>个子项目，共<m>张照片" or the conditions line.
    QString summaryText() const;
    static QString statusText(int status);

    // Every member (no status, no keyword), for the bottom tools and the
    // name checks; the status tells a failed read.
    void loadAllMembers(MembersDone done);
    static int notSubmittedCount(const QList<Project> &members);

    // The title bar's operations. A rename of unknown outcome reads the
    // group again: `done` hears true when it holds the new title.
    void updateProjectGroupTitle(const QString &title, std::function<void(bool)> done);
    void getMiniCode(qint64 freeCount, std::function<void(std::optional<QVariantMap>)> done);
    void getAssistNameMiniCode(std::function<void(std::optional<QVariantMap>)> done);
    // Shows `on` at once; a refusal ("开启失败" / "关闭失败") puts the
    // switch back, a success ("已开启" / "已关闭") reloads the group.
    void changeNameCheckEnter(bool on, std::function<void(bool)> done = {});

    // The group tags strip: attaches at the front / detaches at once; a
    // refusal undoes it. Success announces the tags' mapUpdated. Both need
    // "manageProject"; without it nothing is sent (`done` gets false).
    void attachTag(const ProjectGroupTag &tag, std::function<void(bool)> done = {});
    void detachTag(const ProjectGroupTag &tag, std::function<void(bool)> done = {});

    // "Excel": needs "exportExcel"; reads the data, asks where to save
    // (the suggested name cleaned of "/" and "\"), writes in a worker to
    // a temporary file beside the target, renamed once complete. `done`
    // gets the written path, or an empty one (with the error shown).
    void exportExcel(std::function<void(const QString &path)> done = {});
    static QString suggestedExportName(const QString &title, qint64 nowMs);

    // Photos of a folder for new members: its photos and those of its
    // direct sub-folders (never deeper), in listing order.
    static QStringList collectPhotos(const QString &folder);
    // A drop: one folder is the source itself; else the first item's
    // parent is the source and each item contributes itself or its photos.
    static GroupPhotoCollection collectDropped(const QStringList &paths);
    // The same off the UI thread; `done` never runs once the context is gone.
    static void collectAsync(const QStringList &paths, bool asDrop, QObject *context,
                             std::function<void(GroupPhotoCollection)> done);

    bool hasPermission(PermissionKey key) const;
    // The test before an act that needs the right: a missing one is told
    // ("抱歉：") as on the project page, and nothing is done.
    bool requirePermission(PermissionKey key) const;
    void setPermissionTest(PermissionTest test) { _permissionTest = std::move(test); }

signals:
    void changed();

private:
    void _listen(const EventKey &key, const EventBus::Listener &listener);
    // An event asked for the members again.
    void _requestProjects();
    void _startProjects(std::function<void()> done);
    void _createMember(const QString &name, const QList<qint64> &known, CreateDone answer);

    PermissionTest _permissionTest;
    ProjectGroup _group;
    int _status = 0;
    QString _keyword;
    QList<Project> _projects;
    bool _isLoading = true;
    bool _isNameCheckEnter = false;
    quint64 _membersGeneration = 0;
    quint64 _groupGeneration = 0;
    bool _membersInFlight = false;
    bool _membersPending = false;
    // A read of the members has succeeded since the page opened.
    bool _membersShown = false;
    // How the latest read of each ended.
    CallStatus _groupReadStatus = CallStatus::done();
    CallStatus _membersReadStatus = CallStatus::done();
    QList<EventBus::ListenerId> _listeners;
};

} // namespace vantrel
