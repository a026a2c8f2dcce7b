/*
 * Holds one project with its bound plan and its select users, and keeps them current for the page
 * that shows them. onInit() subscribes to events and starts the reads; a project read is followed
 * by the plan read unless the user is known to lack the right to it. The three reads have their
 * own generation counters, so an outdated answer changes no state but still calls its callback.
 * Writes go out through ProjectService, some after changing the shown value first, which a refusal
 * then puts back. Drawer and slider state also go to the key-value store.
 */
#include "controller/project/project_detail_controller.h"

#include "controller/main/main_controller.h"
#include "controller/splitter/member_names.h"
#include "model/json_reader.h"
#include "platform/key_value_store.h"
#include "platform/registry.h"
#include "service/error_bar.h"
#include "service/photo_draft_service.h"
#include "service/plan_service.h"
#include "service/project_service.h"
#include "widget/view_util.h"
#include "widget/done_bar.h"

#include <QImage>
#include <QTimer>
#include <QVariantMap>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// Lets callers leave the callback out: calling an empty std::function would throw.
void detailFinish(const ProjectDetailController::Finished &done)
{
    if (done)
        done();
}

void detailAnswer(const ProjectDetailController::Answer &done, bool ok)
{
    if (done)
        done(ok);
}

void detailStore(StoredKey key, Json value)
{
    if (KeyValueStore *kv = KeyValueStore::shared()) {
        kv->setValue(key, std::move(value));
        kv->save();
    }
}

} // namespace

ProjectDetailController::ProjectDetailController(QWidget *context, Project project, QObject *parent)
    : Controller(parent), _context(context), _project(std::move(project))
{
}

ProjectDetailController::~ProjectDetailController() = default;

QString ProjectDetailController::tagOf(qint64 projectId)
{
    return Registry::tagFor(QString::number(projectId));
}

ProjectDetailController *ProjectDetailController::find(qint64 projectId)
{
    return Registry::shared().find<ProjectDetailController>(tagOf(projectId));
}

// Type 3 is tested first, so a trailer does not count there: type 3 gives 2 with or without one,
// the other types give 4 with a trailer and 3 without.
int ProjectDetailController::firstSettingsPosition(const Project &project)
{
    if (project.type == 3)
        return 2;
    return project.hasTrailer > 0 ? 4 : 3;
}

void ProjectDetailController::onInit()
{
    EventBus &events = bus();
    _projectSettingUpdatedCallback =
        events.on(Events::projectSettingUpdated, [this](const QVariant &) { loadProject(); }, this);
    _projectUsersUpdatedCallback = events.on(
        Events::projectUsersUpdated,
        [this](const QVariant &argument) {
            if (argument.toMap().value(QStringLiteral("value")).toLongLong() == _project.id)
                loadSelectUsers();
        },
        this);
    _projectUpdatedCallback = events.on(
        Events::projectUpdated,
        [this](const QVariant &argument) {
            const QVariant value = argument.toMap().value(QStringLiteral("value"));
            if (value.isValid() && value.toLongLong() == _project.id)
                loadProject();
        },
        this);
    loadProject();
    loadSelectUsers();
    const KeyValueStore *kv = KeyValueStore::shared();
    // Only a stored boolean counts; anything else, or no store at all, opens the drawer. An open
    // drawer starts expanded, without the delay switchDrawer() uses.
    const Json stored = kv ? kv->value(StoredKeys::isProjectDrawerOpen) : Json();
    _isDrawerOpen = stored.is_boolean() ? stored.get<bool>() : true;
    _isDrawerExpanded = _isDrawerOpen;
    emit changed();
}

void ProjectDetailController::onReady()
{
    const KeyValueStore *kv = KeyValueStore::shared();
    const Json stored = kv ? kv->value(StoredKeys::sliderPosition) : Json();
    const std::optional<qint64> position = JsonReader::wholeNumber(stored);
    if (!position)
        return;
    // The clamp happens in 64 bits before the narrowing to int, so a stored 5000000000 becomes 100
    // instead of some wrapped value. Without a stored whole number the position stays and no event
    // is sent.
    _sliderPosition = int(qBound(qint64(0), *position, qint64(100)));
    emit changed();
    bus().emitEvent(Events::columnNumChanged, QVariantMap{{QStringLiteral("position"), _sliderPosition}});
}

void ProjectDetailController::onClose()
{
    bus().off(_projectSettingUpdatedCallback);
    bus().off(_projectUpdatedCallback);
    bus().off(_projectUsersUpdatedCallback);
    _projectSettingUpdatedCallback = 0;
    _projectUpdatedCallback = 0;
    _projectUsersUpdatedCallback = 0;
}

void ProjectDetailController::loadProject(Finished done)
{
    // Reads run side by side (events and callers); only the newest one's
    // answers are kept.
    const quint64 generation = ++_projectGeneration;
    const qint64 id = _project.id;
    ProjectService().getInfo(id, this, [this, generation, id, done](std::optional<Project> project, const CallStatus &status) {
        if (generation != _projectGeneration)
            return detailFinish(done);
        _projectReadOk = project.has_value();
        _projectReadMessage = status.message;
        if (project)
            _project = std::move(*project);
        // The bound plan is schedule data: a member who may not view the
        // schedule is not asked for it (a refused read would sign them out).
        const bool known = _permissionTest || MainController::find();
        // With neither a test set nor a main controller the permission cannot be known, and the
        // plan is read. When it is known to be lacking, the plan and its failure are both cleared,
        // so nothing from an earlier read stays on screen.
        if (known && !hasPermission(PermissionKeys::viewSchedule)) {
            _plan.reset();
            _planFailure.reset();
            emit changed();
            return detailFinish(done);
        }
        emit changed();
        loadPlan(done);
    });
}

void ProjectDetailController::loadPlan(Finished done)
{
    const quint64 generation = ++_planGeneration;
    PlanService().findByProject(_project.id, this, [this, generation, done](std::optional<Plan> plan, const CallStatus &status) {
        if (generation == _planGeneration) {
            // A failed or cut answer does not say "no plan": the drawer tells
            // the failure rather than offer a second binding.
            if (status.ok()) {
                _plan = std::move(plan);
                _planFailure.reset();
            } else {
                _planFailure = status;
            }
            emit changed();
        }
        detailFinish(done);
    });
}

void ProjectDetailController::loadSelectUsers(Finished done)
{
    const quint64 generation = ++_usersGeneration;
    ProjectService().getSelectUsers(_project.id, this, [this, generation, done](QList<UserProject> users, const CallStatus &status) {
        // A failed read keeps the people shown.
        if (generation == _usersGeneration) {
            // An answer marked malformed counts as failed even with an ok status, so its list does
            // not replace the one shown.
            _usersReadOk = status.ok() && !status.malformed;
            _usersReadMessage = status.message;
        }
        if (generation == _usersGeneration && _usersReadOk)
            _selectUsers = std::move(users);
        // A failure is told too: the drawer says the pickers could not be read.
        if (generation == _usersGeneration)
            emit changed();
        detailFinish(done);
    });
}

// The reads run one after the other, the project with its plan and then the users, so the event
// goes out and the wait closes only when they have answered. The chain relies on the loads calling
// back for outdated answers too; otherwise a reload started by an event in between would leave the
// wait open. At most one error is shown, the project's before the users'.
void ProjectDetailController::refreshData(Answer done)
{
    const DialogHandle loading = _context ? ViewUtil::showLoadingDialog(_context) : DialogHandle();
    loadProject([this, loading, done] {
        loadSelectUsers([this, loading, done] {
            bus().emitEvent(Events::refreshProject, _project.id);
            if (_context)
                ViewUtil::hideLoadingDialog(loading);
            // The project's read is quiet when the page opens; a refresh
            // the user asked for says why it failed.
            if (!_projectReadOk)
                ErrorBar::standard().show(_projectReadMessage);
            else if (!_usersReadOk)
                ErrorBar::standard().show(_usersReadMessage);
            detailAnswer(done, _projectReadOk && _usersReadOk);
        });
    });
}

void ProjectDetailController::setProject(Project project)
{
    // Raising the counter drops a read still on its way, which would otherwise overwrite the
    // project set here with its own answer. setSelectUsers() does the same for the users.
    ++_projectGeneration;
    _project = std::move(project);
    emit changed();
}

void ProjectDetailController::setSelectUsers(QList<UserProject> users)
{
    ++_usersGeneration;
    _selectUsers = std::move(users);
    emit changed();
}

void ProjectDetailController::changeIndex(int index, std::optional<int> tabIndex)
{
    _index = index;
    emit changed();
    if (!tabIndex)
        return;
    // The tab number is copied, since the parameter is gone when the timer fires. With `this` as
    // context the timer does nothing once the controller is destroyed.
    QTimer::singleShot(kTabDelayMs, this, [tab = *tabIndex] { bus().emitEvent(Events::projectSettingTabChanged, tab); });
}

void ProjectDetailController::changeSliderPosition(int position)
{
    _sliderPosition = qBound(0, position, 100);
    emit changed();
    bus().emitEvent(Events::columnNumChanged, QVariantMap{{QStringLiteral("position"), _sliderPosition}});
    detailStore(StoredKeys::sliderPosition, _sliderPosition);
}

// The name is checked first and only a free one goes on to _sendTitle(). Unlike the value in
// changeOrderType(), the title on screen waits for the write to succeed, so a refusal has nothing
// to put back.
void ProjectDetailController::updateProjectTitle(const QString &title, Answer done)
{
    MemberNames::renameChecked(_project, title, this, [this, title, done](bool free) {
        if (!free)
            return detailAnswer(done, false);
        _sendTitle(title, done);
    });
}

void ProjectDetailController::_sendTitle(const QString &title, Answer done)
{
    ProjectService().rename(_project.id, title, this, [this, title, done](const Written<Project> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
        case WriteEnding::Settled:
            _project.title = title;
            emit changed();
            return detailAnswer(done, true);
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            return detailAnswer(done, false);
        }
    });
}

// Only builds the question; nothing is sent until its action runs. `on` is taken now, so the
// action does what the text said even if the project is read again while the question is open:
// asked about switching off, it sends 0. The QPointer covers a controller that is gone before the
// user answers.
Confirmation ProjectDetailController::trailerSaveQuestion()
{
    const bool on = _project.trailerSave == 1;
    const QString content = on ? QStringLiteral("取消后，客户将无法通过小程序长按保存预告照片")
                               : QStringLiteral("温馨提示：小程序长按保存的照片不带水印");
    QPointer<ProjectDetailController> self(this);
    auto yes = [self, on] {
        if (!self)
            return;
        ProjectService().setTrailerStatus(self->_project.id, on ? 0 : 1, self, [on](const Written<NoData> &written) {
            DoneBar::tell(written.ending, on ? QStringLiteral("已关闭") : QStringLiteral("已开启"));
        });
    };
    const QString title = QStringLiteral("确定") + (on ? QStringLiteral("取消") : QStringLiteral("开启"))
                          + QStringLiteral("长按保存吗？");
    return {title, content, std::move(yes)};
}

// The field comes as a member pointer, so one method serves several values. With old 1 and sent 2,
// a refusal puts 1 back while the field still holds 2; if it holds 3 by then, the 3 stays. `done`
// hears the ending in every case.
void ProjectDetailController::_restoreOnRefusal(WriteEnding ending, qint64 Project::*field, qint64 sent, qint64 old,
                                                const WriteAnswer &done)
{
    // A value the backend did not take goes back, unless a reload or a later
    // change has set another one since. One whose outcome is not known stays
    // until the project read again (the write's touched events) tells.
    switch (ending) {
    case WriteEnding::Refused:
    case WriteEnding::NotArrived:
        if (_project.*field == sent) {
            _project.*field = old;
            emit changed();
        }
        break;
    case WriteEnding::Done:
    case WriteEnding::Settled:
    case WriteEnding::StillUnknown:
        break;
    }
    if (done)
        done(ending);
}

void ProjectDetailController::changeRecommendTop(qint64 topStatus, WriteAnswer done)
{
    const qint64 old = _project.recommendTop;
    _project.recommendTop = topStatus;
    emit changed();
    ProjectService().changeRecommendTop(_project.id, topStatus, this, [this, topStatus, old, done](const Written<NoData> &written) {
        _restoreOnRefusal(written.ending, &Project::recommendTop, topStatus, old, done);
    });
}

void ProjectDetailController::changeOrderType(qint64 orderType, bool force, WriteAnswer done)
{
    const qint64 old = _project.orderType;
    _project.orderType = orderType;
    emit changed();
    ProjectService().changeOrderType(_project.id, orderType, force, this, [this, orderType, old, done](const Written<NoData> &written) {
        _restoreOnRefusal(written.ending, &Project::orderType, orderType, old, done);
    });
}

void ProjectDetailController::addTrailer(WriteAnswer done)
{
    ProjectService().addTrailer(_project.id, this, [this, done](const Written<NoData> &written) {
        // The trailer entry shows at once; the project read again (the
        // write's touched events) brings the rest.
        if (carriedOut(written.ending) && _project.hasTrailer == 0) {
            _project.hasTrailer = 1;
            emit changed();
        }
        if (done)
            done(written.ending);
    });
}

// Both entries must be strings, the link must not be blank and the image must load; anything less
// gives no code at all rather than half of one. A `mini` of "data:image/png;base64,QUJD" is cut at
// the comma and decodes to the three bytes "ABC", which then fail to load as a PNG.
std::optional<ProjectDetailController::MiniCode> ProjectDetailController::readMiniCode(const Json &answer)
{
    if (!answer.is_object())
        return std::nullopt;
    const auto mini = answer.find("mini");
    const auto mp = answer.find("mp");
    if (mini == answer.end() || !mini->is_string() || mp == answer.end() || !mp->is_string())
        return std::nullopt;
    const QString link = QString::fromStdString(mp->get<std::string>()).trimmed();
    // The image is the Base64 text after the data URL's comma, and must be a PNG.
    const QString text = QString::fromStdString(mini->get<std::string>());
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (link.isEmpty() || comma < 0)
        return std::nullopt;
    // The abort option makes a stray character fail the decoding; by default Qt skips such
    // characters and returns whatever bytes remain.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QImage image;
    if (!decoded || decoded.decoded.isEmpty() || !image.loadFromData(decoded.decoded, "PNG"))
        return std::nullopt;
    return MiniCode{decoded.decoded, link};
}

// Tells the user as well as testing, so it fits actions the user started, while hasPermission()
// stays quiet for checks such as the one in loadProject().
bool ProjectDetailController::_allowed(PermissionKey key) const
{
    if (hasPermission(key))
        return true;
    ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), QStringLiteral("您没有该操作的权限，请联系管理员"));
    return false;
}

void ProjectDetailController::setChief(const UserProject &user, Finished done)
{
    if (!_allowed(PermissionKeys::manageProject))
        return detailFinish(done);
    // The pickers read again on the write's touched event, whatever its ending.
    ProjectService().setChief(_project.id, user.user.id, this, [done](const Written<NoData> &written) {
        DoneBar::tell(written.ending, QStringLiteral("设置成功"));
        detailFinish(done);
    });
}

void ProjectDetailController::removeUser(const UserProject &user, Finished done)
{
    if (!_allowed(PermissionKeys::manageProject))
        return detailFinish(done);
    ProjectService().removeUser(_project.id, user.user.id, this, [done](const Written<NoData> &written) {
        DoneBar::tell(written.ending, QStringLiteral("移除成功"));
        detailFinish(done);
    });
}

void ProjectDetailController::getMiniCode(qint64 basicServiceNum, MiniCodeAnswer done)
{
    // The project reads again on the write's touched event, whatever the
    // ending; every ending but Done was told by the shared bars.
    ProjectService().getMiniCode(_project.id, kMiniCodeWidth, basicServiceNum, this,
                                 [done](const Written<Json> &written) {
                                     std::optional<MiniCode> code;
                                     if (written.ending == WriteEnding::Done) {
                                         // A write can be Done and still bring no usable code. A
                                         // missing value and one that readMiniCode() turns down
                                         // are told alike, and `done` then gets an empty optional.
                                         code = written.value ? readMiniCode(*written.value) : std::nullopt;
                                         if (!code)
                                             ViewUtil::showGlobalInfoBar(QStringLiteral("选片码获取失败"));
                                     }
                                     if (done)
                                         done(std::move(code));
                                 });
}

void ProjectDetailController::switchDrawer()
{
    _isDrawerOpen = !_isDrawerOpen;
    // Closing drops the expanded state at once, while opening sets it only after kExpandDelayMs.
    // The number keeps the timers apart: open, close and open again within the delay leaves two
    // timers running, and only the second finds its own number and expands.
    const quint64 generation = ++_drawerGeneration;
    if (!_isDrawerOpen)
        _isDrawerExpanded = false;
    emit changed();
    detailStore(StoredKeys::isProjectDrawerOpen, _isDrawerOpen);
    if (!_isDrawerOpen)
        return;
    QTimer::singleShot(kExpandDelayMs, this, [this, generation] {
        if (generation != _drawerGeneration || !_isDrawerOpen)
            return;
        _isDrawerExpanded = true;
        emit changed();
    });
}

void ProjectDetailController::setSettingChanged(bool changed)
{
    if (_isSettingChanged == changed)
        return;
    _isSettingChanged = changed;
    // `this->` is needed because the parameter `changed` hides the signal of that name.
    emit this->changed();
}

bool ProjectDetailController::hasPermission(PermissionKey key) const
{
    if (_permissionTest)
        return _permissionTest(key);
    const MainController *main = MainController::find();
    // Without a main controller the answer is no, which is why loadProject() finds out first
    // whether the permission can be known.
    return main && main->hasPermission(key);
}

void ProjectDetailController::saveSettings(Answer done)
{
    // With no saver set nothing can be saved and the answer is false at once; otherwise `done` is
    // handed over and calling it is up to the saver.
    if (!_settingsSaver)
        return detailAnswer(done, false);
    _settingsSaver(std::move(done));
}

} // namespace vantrel
