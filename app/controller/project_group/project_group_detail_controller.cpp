/*
 * Keeps the state behind one group project's page: the group, its member projects under a status
 * and keyword filter, and the name-check switch. Opening it subscribes to bus events and starts
 * the first reads; later events read the group or the members again. Group reads and member reads
 * each have their own generation counter, and an answer that is no longer the latest changes no
 * state, though its callback still runs. Reordering, tagging and the switch show their result
 * before the backend answers and take it back when the write is refused or never arrived.
 * Creating, exporting and collecting photos are chains of callbacks that hand their outcome to the
 * caller.
 */
#include "controller/project_group/project_group_detail_controller.h"

#include "controller/dashboard/dashboard_controller.h"
#include "controller/home/home_controller.h"
#include "controller/main/main_controller.h"
#include "controller/splitter/member_names.h"
#include "controller/project_group/project_group_controller.h"
#include "controller/project_group/project_group_util.h"
#include "model/project_group_tag_event_type.h"
#include "platform/background_work.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "service/api_session.h"
#include "service/project_ext_service.h"
#include "service/project_group_service.h"
#include "service/project_group_tag_service.h"
#include "service/project_service.h"
#include "service/result.h"
#include "utils/common_util.h"
#include "widget/done_bar.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"
#include "utils/file/file_names.h"

#include <QDateTime>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QtConcurrent>

namespace vantrel {

namespace {

// Turns the service's Json into Qt's map type by writing it out as text and parsing that again. No
// answer stays nullopt, while an answer that is not a JSON object becomes an empty map, so callers
// can tell the two apart.
std::optional<QVariantMap> groupCodeMap(const std::optional<Json> &answer)
{
    if (!answer)
        return std::nullopt;
    return QJsonDocument::fromJson(QByteArray::fromStdString(answer->dump())).toVariant().toMap();
}

} // namespace

// Reads nothing yet: the group handed in is what the page shows until the read begun in onInit
// answers, and its id is what the reads and writes here are addressed with.
ProjectGroupDetailController::ProjectGroupDetailController(const ProjectGroup &group, QObject *parent)
    : Controller(parent), _group(group)
{
}

ProjectGroupDetailController::~ProjectGroupDetailController() = default;

void ProjectGroupDetailController::onInit()
{
    // The event names its group under "value"; updates of other groups are ignored.
    _listen(Events::projectGroupUpdated, [this](const QVariant &argument) {
        if (argument.toMap().value(QStringLiteral("value")).toLongLong() == _group.id)
            loadProjectGroup();
    });
    // A project made, deleted or restored can change the group's own data as well as the member
    // list, so both are read. The event's argument is not looked at, so a project of another group
    // triggers the reads too.
    const auto both = [this](const QVariant &) {
        loadProjectGroup();
        _requestProjects();
    };
    _listen(Events::projectCreated, both);
    _listen(Events::projectUpdated, [this](const QVariant &) { _requestProjects(); });
    _listen(Events::projectDeleted, both);
    _listen(Events::projectUnDeleted, both);
    // The first reads start after the listeners are in place, so a change announced while they run
    // is not missed.
    loadProjectGroup();
    loadProjects();
}

// Unsubscribes, then moves both counters on, so that an answer still under way no longer matches
// its generation and leaves the state alone.
void ProjectGroupDetailController::onClose()
{
    for (EventBus::ListenerId id : std::as_const(_listeners))
        bus().off(id);
    _listeners.clear();
    ++_membersGeneration;
    ++_groupGeneration;
}

// Remembers the listener's id, since onClose can only take off what is recorded here.
void ProjectGroupDetailController::_listen(const EventKey &key, const EventBus::Listener &listener)
{
    _listeners.append(bus().on(key, listener, this));
}

// Only the newest group read may store its status and group. A failed read that brings no group
// keeps the one held, so the page does not go blank.
void ProjectGroupDetailController::loadProjectGroup(std::function<void()> done)
{
    const quint64 generation = ++_groupGeneration;
    ProjectGroupService().getInfo(_group.id, this,
                                  [this, generation, done](std::optional<ProjectGroup> group, const CallStatus &status) {
                                      if (generation == _groupGeneration) {
                                          _groupReadStatus = status;
                                          if (group)
                                              _group = std::move(*group);
                                          // The model holds a number; anything above 0 counts as
                                          // switched on.
                                          _isNameCheckEnter = _group.nameCheckEnter > 0;
                                          emit changed();
                                      }
                                      // Runs for a superseded answer as well, so a caller waiting
                                      // on it, such as refreshData with its loading dialog, is not
                                      // left hanging.
                                      if (done)
                                          done();
                                  });
}

// The read for a user's request: it starts at once, even with another in flight, because the
// filters may have changed since that one was sent.
void ProjectGroupDetailController::loadProjects(std::function<void()> done)
{
    // A read asked for now voids the older ones and whatever an event queued.
    _membersPending = false;
    _startProjects(std::move(done));
}

// The read for an event: while one is in flight it only leaves a mark, so a burst collapses into
// one further read. With a read running, three projectUpdated events set the mark three times, and
// the answer starts a single new read.
void ProjectGroupDetailController::_requestProjects()
{
    if (_membersInFlight) {
        _membersPending = true;
        return;
    }
    _startProjects({});
}

// Sends the filters as they are now and makes this the only read whose answer counts. Both ways of
// asking, loadProjects and _requestProjects, end here.
void ProjectGroupDetailController::_startProjects(std::function<void()> done)
{
    const quint64 generation = ++_membersGeneration;
    _membersInFlight = true;
    ProjectGroupService().getProjects(
        _group.id, _keyword, _status, this,
        [this, generation, done](QList<Project> members, const CallStatus &status) {
            // An outdated answer must not clear _membersInFlight, because the newer read that
            // outdated it is still running and will clear it itself.
            if (generation == _membersGeneration) {
                _membersInFlight = false;
                _membersReadStatus = status;
                // A failed read keeps the members shown; before any read
                // succeeded the page shows the failure.
                if (status.ok()) {
                    _projects = std::move(members);
                    _membersShown = true;
                }
                // Cleared on failure too, so the page leaves its loading state and can show either
                // the failure or the members kept.
                _isLoading = false;
                emit changed();
                // An event came during this read, so its answer may predate the change. The mark
                // is cleared before the new read starts, leaving it free to record events that
                // arrive during that one.
                if (_membersPending) {
                    _membersPending = false;
                    _startProjects({});
                }
            }
            if (done)
                done();
        });
}

// Announces the new filter before the read, so the page shows the chosen status while the old
// members are still listed.
void ProjectGroupDetailController::changeStatus(int status)
{
    _status = status;
    emit changed();
    loadProjects();
}

// Stores the trimmed text but reads nothing: the list follows with the next member read, so a
// caller who wants it now must call loadProjects afterwards. Text of spaces only counts as no
// keyword.
void ProjectGroupDetailController::setKeyword(const QString &text)
{
    _keyword = text.trimmed();
    emit changed();
}

// Reads the group first and the members second, so that a single message covers both. `done` is
// not called if the controller is gone by then.
void ProjectGroupDetailController::refreshData(std::function<void(bool ok)> done)
{
    const DialogHandle loading = ViewUtil::showLoading();
    QPointer<ProjectGroupDetailController> self = this;
    // The loading dialog does not belong to the controller, so each step closes it even when the
    // controller no longer exists.
    loadProjectGroup([self, loading, done] {
        if (!self)
            return ViewUtil::hideLoading(loading);
        self->loadProjects([self, loading, done] {
            ViewUtil::hideLoading(loading);
            if (!self)
                return;
            // Both reads are quiet; the refresh the user asked for says why
            // one failed, and is not "refreshed".
            const CallStatus &failed = !self->_groupReadStatus.ok() ? self->_groupReadStatus : self->_membersReadStatus;
            // The group's failure goes first; otherwise the members' status decides. A group read
            // that is ok with a failed member read therefore gives false and shows the members'
            // error.
            const bool ok = failed.ok();
            if (ok)
                ViewUtil::showGlobalInfoBar(QStringLiteral("已刷新"), {}, InfoBarSeverity::success);
            else
                ReadFailedView::showErrorBar(failed);
            if (done)
                done(ok);
        });
    });
}

// A test set from outside replaces the main controller's answer entirely. With neither a test nor
// a main controller, the permission is denied.
bool ProjectGroupDetailController::hasPermission(PermissionKey key) const
{
    if (_permissionTest)
        return _permissionTest(key);
    const MainController *main = MainController::find();
    return main && main->hasPermission(key);
}

// For actions that should tell the user why nothing happened; hasPermission alone answers
// silently.
bool ProjectGroupDetailController::requirePermission(PermissionKey key) const
{
    if (hasPermission(key))
        return true;
    DashboardController::refuse();
    return false;
}

// Goes through three gates in order: the permission, the check of the trimmed name against the
// group's members, then the write. Every refusal on the way answers with no project and a status,
// "-3" for a missing permission and "-2" for a taken name.
void ProjectGroupDetailController::createProject(const QString &title, CreateDone done)
{
    const auto answer = [done](std::optional<Project> project, const CallStatus &status) {
        if (done)
            done(std::move(project), status);
    };
    if (!hasPermission(PermissionKeys::manageDraft)) {
        DashboardController::refuse();
        return answer(std::nullopt, CallStatus::refused(QStringLiteral("-3"), QString()));
    }
    const QString name = title.trimmed();
    QPointer<ProjectGroupDetailController> self = this;
    MemberNames::check(_group.id, name, std::nullopt, this, [self, name, answer](const MemberNames::Checked &checked) {
        if (!self)
            return;
        // When the names could not be read, it is unknown whether this one is taken, so nothing is
        // created.
        if (!checked.read.ok()) {
            ReadFailedView::showErrorBar(checked.read);
            return answer(std::nullopt, checked.read);
        }
        if (!checked.taken.isEmpty()) {
            const CallStatus refused = CallStatus::refused(QStringLiteral("-2"), MemberNames::takenText(checked.taken));
            ViewUtil::showGlobalInfoBar(QStringLiteral("创建失败："), refused.message, InfoBarSeverity::error);
            return answer(std::nullopt, refused);
        }
        // The ids of the members that existed before the write go along, so that a member found
        // later can be told from the old ones.
        self->_createMember(name, MemberNames::ids(checked.members), answer);
    });
}

// `known` must be taken before the write. It is used only when the creating answer was lost and
// the new member has to be picked out of a fresh read.
void ProjectGroupDetailController::_createMember(const QString &name, const QList<qint64> &known, CreateDone answer)
{
    ProjectService::Creation creation;
    creation.type = 1;
    creation.groupId = _group.id;
    QPointer<ProjectGroupDetailController> self = this;
    // The group and its members read again on the write's touched event,
    // whatever its ending.
    ProjectService().create(name, 0, creation, this, [self, name, known, answer](const Written<Project> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
            DoneBar::tell(written.ending, QStringLiteral("创建成功"));
            return answer(written.value, written.status);
        case WriteEnding::Settled:
            // Found made by a fresh read after a lost answer: the member of
            // that name that was not there before is the one.
            if (!self)
                return answer(std::nullopt, written.status);
            // Reads without filters, because the list on the page may hide the new member behind a
            // status or keyword. With known ids 4 and 7 and a fresh list of 4, 7 and 9, where 9
            // bears the name, 9 is the one answered.
            return self->loadAllMembers(
                [name, known, answer, status = written.status](const QList<Project> &members, const CallStatus &) {
                    answer(MemberNames::newMember(members, name, known), status);
                });
        // No project is answered for these three, but StillUnknown does not mean that none was
        // made: the caller has to look at the status.
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            return answer(std::nullopt, written.status);
        }
    });
}

// Positions count within the list shown, which may be filtered, so the backend is given ids
// instead: the moved project's and that of the project now at the target place.
void ProjectGroupDetailController::reorder(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= _projects.size() || to >= _projects.size())
        return;
    const QList<Project> before = _projects;
    // Both ids are read before the move, since afterwards the positions hold other projects.
    // Moving 3 to 0 in A, B, C, D sends D and A and shows D, A, B, C.
    const qint64 oldId = _projects.at(from).id;
    const qint64 newId = _projects.at(to).id;
    _projects.move(from, to);
    emit changed();
    const qint64 groupId = _group.id;
    // The move itself starts no read, so this number still matches on the answer unless the
    // members were asked for again in between.
    const quint64 generation = _membersGeneration;
    // Shown moved at once; the members read again on what the write
    // touched, whatever its ending.
    ProjectExtService().reorder(groupId, oldId, newId, this, [this, before, generation](const Written<NoData> &w) {
        switch (w.ending) {
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
            // Put the old order back, unless a newer read replaced the list since.
            if (generation == _membersGeneration) {
                _projects = before;
                emit changed();
            }
            return;
        case WriteEnding::Done:
        case WriteEnding::Settled:
        case WriteEnding::StillUnknown:
            return;
        }
    });
}

// Moves the project before the first one shown. An id that is not in the list, or is already
// first, changes nothing and writes nothing.
void ProjectGroupDetailController::reorderToTop(qint64 projectId)
{
    for (int i = 0; i < _projects.size(); ++i) {
        if (_projects.at(i).id == projectId) {
            if (i > 0)
                reorder(i, 0);
            return;
        }
    }
}

// Adds up the members held, so with a filter set it counts only the photos of the projects that
// match.
qint64 ProjectGroupDetailController::getPhotoCount() const
{
    qint64 total = 0;
    for (const Project &p : _projects)
        total += p.trailerPhotoCount + p.draftPhotoCount + p.finalPhotoCount;
    return total;
}

QString ProjectGroupDetailController::statusText(int status)
{
    // The index is the status number, so the order of the texts must not change: 3 gives "已选片".
    // The literals are decoded as UTF-8 and must be compiled as such.
    static const char *const texts[] = {"全部项目", "待发送", "待选片", "已选片", "已分片", "已精修", "已交片"};
    return status >= 0 && status <= 6 ? QString::fromUtf8(texts[status]) : QString();
}

// Status 0 means no status filter and adds no text. The status comes before the keyword.
QStringList ProjectGroupDetailController::getSearchConditionHasNames() const
{
    QStringList texts;
    if (_status > 0)
        texts.append(statusText(_status));
    if (!_keyword.isEmpty())
        texts.append(_keyword);
    return texts;
}

// Without conditions it gives totals: two members with 5 and 7 photos read "2个子项目，共12张照片". With
// status 2 and keyword "Li" it names the filters instead, joined as "待选片  /  Li".
QString ProjectGroupDetailController::summaryText() const
{
    const QStringList conditions = getSearchConditionHasNames();
    if (conditions.isEmpty())
        return QString::number(_projects.size()) + QStringLiteral("个子项目，共") + QString::number(getPhotoCount())
               + QStringLiteral("张照片");
    return QStringLiteral("“ ") + conditions.join(QStringLiteral("  /  ")) + QStringLiteral(" ”  中找到以下项目：");
}

// Reads every member regardless of the page's filters and touches neither the list shown nor its
// generation, so it can run beside a page read. `done` is called without a check and must not be
// empty.
void ProjectGroupDetailController::loadAllMembers(MembersDone done)
{
    ProjectGroupService().getProjects(_group.id, QString(), std::nullopt, this,
                                      [done](QList<Project> members, const CallStatus &status) {
                                          done(members, status);
                                      });
}

// Counts statuses 0 to 2 alike: members with statuses 1, 2, 3 and 5 give 2.
int ProjectGroupDetailController::notSubmittedCount(const QList<Project> &members)
{
    return int(std::count_if(members.cbegin(), members.cend(), [](const Project &p) { return p.status < 3; }));
}

// Unlike the tags and the switch, the title changes only once the write is known to have been
// carried out, so there is nothing to take back on failure.
void ProjectGroupDetailController::updateProjectGroupTitle(const QString &title, std::function<void(bool)> done)
{
    // The group read again on what the rename touched shows the title the
    // backend holds.
    ProjectGroupController::renameGroup(_group.id, title, this, [this, title, done](WriteEnding ending) {
        if (carriedOut(ending)) {
            _group.title = title;
            emit changed();
        }
        if (done)
            done(carriedOut(ending));
    });
}

void ProjectGroupDetailController::getMiniCode(qint64 freeCount, std::function<void(std::optional<QVariantMap>)> done)
{
    const DialogHandle loading = ViewUtil::showLoading();
    // Copied so that the answer can name the group without reaching into the controller.
    const qint64 groupId = _group.id;
    ProjectGroupService().getMiniCode(groupId, freeCount, this,
                                      [groupId, loading, done](std::optional<Json> code, const CallStatus &) {
                                          ViewUtil::hideLoading(loading);
                                          // Announced only when a code came back. This controller
                                          // hears the event itself and reads the group again.
                                          if (code)
                                              bus().emitEvent(Events::projectGroupUpdated,
                                                              QVariantMap{{QStringLiteral("value"), groupId}});
                                          if (done)
                                              done(groupCodeMap(code));
                                      });
}

// Works like getMiniCode but announces nothing, so the group is not read again on its account.
void ProjectGroupDetailController::getAssistNameMiniCode(std::function<void(std::optional<QVariantMap>)> done)
{
    const DialogHandle loading = ViewUtil::showLoading();
    ProjectGroupService().getAssistNameMiniCode(_group.id, this,
                                                [loading, done](std::optional<Json> code, const CallStatus &) {
                                                    ViewUtil::hideLoading(loading);
                                                    if (done)
                                                        done(groupCodeMap(code));
                                                });
}

void ProjectGroupDetailController::changeNameCheckEnter(bool on, std::function<void(bool)> done)
{
    // The switch shows the new state at once; the group read again on what
    // the write touched shows the one the backend holds.
    const bool before = _isNameCheckEnter;
    _isNameCheckEnter = on;
    emit changed();
    const QString action = on ? QStringLiteral("开启") : QStringLiteral("关闭");
    // After Refused or NotArrived the switch returns to its earlier state. After Settled or
    // StillUnknown it stays as the user set it, and only Done shows a message.
    ProjectGroupService().changeNameCheckEnter(_group.id, on, this, [this, before, action, done](const Written<NoData> &w) {
        switch (w.ending) {
        case WriteEnding::Done:
            DoneBar::tell(w.ending, QStringLiteral("已") + action);
            break;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
            _isNameCheckEnter = before;
            emit changed();
            break;
        case WriteEnding::Settled:
        case WriteEnding::StillUnknown:
            break;
        }
        if (done)
            done(carriedOut(w.ending));
    });
}

// A tag already attached answers true without a write, since the state asked for already holds;
// this also keeps the tag from showing twice.
void ProjectGroupDetailController::attachTag(const ProjectGroupTag &tag, std::function<void(bool)> done)
{
    if (!requirePermission(PermissionKeys::manageProject)) {
        if (done)
            done(false);
        return;
    }
    for (const ProjectGroupTag &attached : std::as_const(_group.groupTags)) {
        if (attached.id == tag.id) {
            if (done)
                done(true);
            return;
        }
    }
    // The chip shows at once; the bars read the filings again on what the
    // write touched.
    _group.groupTags.prepend(tag);
    emit changed();
    const qint64 id = tag.id;
    ProjectGroupTagService().mapAddV2({_group.id, 0}, {id}, this, [this, id, done](const Written<NoData> &w) {
        switch (w.ending) {
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
            // Takes out only this tag by its id, so tags that changed while the write ran keep
            // their state.
            _group.groupTags.removeIf([id](const ProjectGroupTag &t) { return t.id == id; });
            emit changed();
            break;
        case WriteEnding::Done:
        case WriteEnding::Settled:
        case WriteEnding::StillUnknown:
            break;
        }
        if (done)
            done(carriedOut(w.ending));
    });
}

void ProjectGroupDetailController::detachTag(const ProjectGroupTag &tag, std::function<void(bool)> done)
{
    if (!requirePermission(PermissionKeys::manageProject)) {
        if (done)
            done(false);
        return;
    }
    // The whole list is kept because removing the tag loses its position; putting the list back
    // shows the tag where it was.
    const QList<ProjectGroupTag> before = _group.groupTags;
    _group.groupTags.removeIf([&tag](const ProjectGroupTag &t) { return t.id == tag.id; });
    emit changed();
    ProjectGroupTagService().removeMap({_group.id, 0}, tag.id, this, [this, before, done](const Written<NoData> &w) {
        switch (w.ending) {
        case WriteEnding::Done:
            DoneBar::tell(w.ending, QStringLiteral("移除栏目成功"));
            break;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
            _group.groupTags = before;
            emit changed();
            break;
        case WriteEnding::Settled:
        case WriteEnding::StillUnknown:
            break;
        }
        if (done)
            done(carriedOut(w.ending));
    });
}

// The time and extension are passed apart from the title: title "A" at 1700 gives the parts
// "【团体选片】A" and "-1700.xlsx".
QString ProjectGroupDetailController::suggestedExportName(const QString &title, qint64 nowMs)
{
    return FileNames::fit(QStringLiteral("【团体选片】") + title,
                          QStringLiteral("-") + QString::number(nowMs) + QStringLiteral(".xlsx"));
}

// Fetches the data, asks for a place to save, then writes the file. `done` gets the path on
// success and an empty string for every other outcome, including a cancelled dialog, so it cannot
// tell the reasons apart.
void ProjectGroupDetailController::exportExcel(std::function<void(const QString &)> done)
{
    const auto answer = [done](const QString &path) {
        if (done)
            done(path);
    };
    if (!hasPermission(PermissionKeys::exportExcel)) {
        DashboardController::refuse();
        return answer({});
    }
    const DialogHandle loading = ViewUtil::showLoading();
    ProjectGroupService().getExportData(
        _group.id, this, [this, loading, answer](std::optional<ProjectGroupExportData> data, const CallStatus &) {
            ViewUtil::hideLoading(loading);
            // A group without projects ends here, before the user is asked for a location.
            if (!data || data->projectList.isEmpty())
                return answer({});
            FileDialogs *dialogs = platform::fileDialogs();
            if (!dialogs)
                return answer({});
            SaveLocationOptions options;
            options.suggestedName = suggestedExportName(_group.title, QDateTime::currentMSecsSinceEpoch());
            options.filters = {{QStringLiteral("Excel"), {QStringLiteral("xlsx")}}};
            QString nickname;
            // The home page's account is preferred; the session's is used when there is no home
            // page or it holds none. With neither, the name stays empty.
            if (const HomeController *home = HomeController::find(); home && home->photog())
                nickname = home->photog()->nickname;
            else if (const auto photog = ApiSession::shared().account())
                nickname = photog->nickname;
            // The data is copied into the callback because the answer that brought it has returned
            // by the time the user picks a path.
            dialogs->saveLocation(options, this, [this, data = *data, nickname, answer](const QString &path) {
                if (path.isEmpty())
                    return answer({});
                ProjectGroupUtil::exportExcel(nickname, data, path, this, [path, answer](const QString &error) {
                    if (!error.isEmpty()) {
                        ViewUtil::showGlobalInfoBar(QStringLiteral("导出失败："), error, InfoBarSeverity::error);
                        return answer({});
                    }
                    answer(path);
                });
            });
        });
}

QStringList ProjectGroupDetailController::collectPhotos(const QString &folder)
{
    QStringList photos;
    // Without NoDotAndDotDot the folder itself and its parent would be listed as subfolders,
    // bringing in duplicates and foreign photos.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                                             QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            const QFileInfoList inner = QDir(entry.absoluteFilePath()).entryInfoList(QDir::Files | QDir::Hidden,
                                                                                     QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo &file : inner)
                if (CommonUtil::isValidJpgFile(file.fileName()))
                    photos.append(file.absoluteFilePath());
        } else if (CommonUtil::isValidJpgFile(entry.fileName())) {
            photos.append(entry.absoluteFilePath());
        }
    }
    return photos;
}

// Tells a single dropped folder, which becomes the source folder itself, from a mixed drop, whose
// source folder is the parent of the first path. An empty drop gives an empty collection.
GroupPhotoCollection ProjectGroupDetailController::collectDropped(const QStringList &paths)
{
    GroupPhotoCollection out;
    if (paths.isEmpty())
        return out;
    if (paths.size() == 1 && QFileInfo(paths.first()).isDir()) {
        out.sourceFolder = QFileInfo(paths.first()).absoluteFilePath();
        out.photos = collectPhotos(out.sourceFolder);
        return out;
    }
    // Dropping /s/a, a folder, and /s/b.jpg gives the source /s, with the JPGs directly in a first
    // and then b.jpg. The order of the drop is kept, and subfolders of a are not entered.
    out.sourceFolder = QFileInfo(paths.first()).absolutePath();
    for (const QString &path : paths) {
        const QFileInfo item(path);
        if (item.isDir()) {
            const QFileInfoList inner = QDir(item.absoluteFilePath()).entryInfoList(QDir::Files | QDir::Hidden,
                                                                                    QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo &file : inner)
                if (CommonUtil::isValidJpgFile(file.fileName()))
                    out.photos.append(file.absoluteFilePath());
        } else if (item.isFile() && CommonUtil::isValidJpgFile(item.fileName())) {
            out.photos.append(item.absoluteFilePath());
        }
    }
    return out;
}

// Walks the disk on a worker thread, since large folders take time. The worker uses only its own
// copies of the arguments and static functions, so it needs no controller.
void ProjectGroupDetailController::collectAsync(const QStringList &paths, bool asDrop, QObject *context,
                                                std::function<void(GroupPhotoCollection)> done)
{
    const auto collected = QtConcurrent::run([paths, asDrop] {
        if (asDrop)
            return collectDropped(paths);
        GroupPhotoCollection folder;
        // A picked folder is expected as the first path; further paths are ignored.
        folder.sourceFolder = paths.value(0);
        folder.photos = collectPhotos(folder.sourceFolder);
        return folder;
    });
    BackgroundWork::whenReady(context, collected, [done](GroupPhotoCollection collection) { done(std::move(collection)); });
}

} // namespace vantrel
