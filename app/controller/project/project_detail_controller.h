#pragma once

#include "controller/main/permission_keys.h"
#include "platform/event_bus.h"
#include "model/plan.h"
#include "model/project.h"
#include "model/user_project.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/write.h"
#include "widget/confirmation.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace vantrel {

// The state of one open project page: the project as last loaded, the plan
// bound to it, its picking customers, the selected navigation entry, the
// thumbnail slider, the side pane's state and whether the settings hold
// unsaved edits. The page registers it under "id-" + project id; every part
// of the page finds it there and follows `changed`.
class ProjectDetailController : public Controller
{
    Q_OBJECT
public:
    using Finished = std::function<void()>;
    using Answer = std::function<void(bool ok)>;
    // How a write ended, for a screen that tells a success (Done) from a
    // write a fresh read settled, or one not carried out.
    using WriteAnswer = std::function<void(WriteEnding ending)>;
    using PermissionTest = std::function<bool(PermissionKey key)>;
    using StatusAnswer = std::function<void(const CallStatus &status)>;
    // Saves the project's settings and answers whether that worked.
    using SettingsSaver = std::function<void(Answer done)>;

    static constexpr int kTabDelayMs = 300;
    static constexpr int kExpandDelayMs = 200;
    static constexpr int kDefaultSlider = 50;
    static constexpr int kMiniCodeWidth = 720;

    // `context` is the page: loading and confirmation dialogs show on it,
    // and the page counts as shown while it lives.
    ProjectDetailController(QWidget *context, Project project, QObject *parent = nullptr);
    ~ProjectDetailController() override;

    // The one registered for the project, or nullptr.
    static ProjectDetailController *find(qint64 projectId);
    static QString tagOf(qint64 projectId);

    // Where the settings entries begin: 2 for a fast project, 4 with a
    // trailer, else 3.
    static int firstSettingsPosition(const Project &project);
    int firstSettingsPosition() const { return firstSettingsPosition(_project); }

    void onInit() override;
    void onReady() override;
    void onClose() override;

    // Reads; `done` runs when the read has ended (never after this
    // controller is gone). An answer overtaken by a newer read is dropped.
    void loadProject(Finished done = {});
    void loadSelectUsers(Finished done = {});
    // Both reads under the page's loading dialog, then "refreshProject";
    // `done` hears whether both were read (a failed one keeps what is shown).
    void refreshData(Answer done = {});

    // Selects the entry; with a tab, "projectSettingTabChanged" follows
    // 300 ms later (not once this controller is gone).
    void changeIndex(int index, std::optional<int> tabIndex = std::nullopt);
    void changeSliderPosition(int position);
    // `done` hears whether the backend holds the name. A member of a group
    // takes only a name no other member holds (MemberNames::renameChecked).
    void updateProjectTitle(const QString &title, Answer done = {});
    // The question before switching whether customers may save trailer
    // photos; the switch itself runs on "yes".
    Confirmation trailerSaveQuestion();
    // Shown at once; a refusal puts the earlier value back, an unknown
    // outcome reads the project and its photos again.
    void changeRecommendTop(qint64 topStatus, WriteAnswer done = {});
    void changeOrderType(qint64 orderType, bool force, WriteAnswer done = {});
    // Carried out, the record held shows the trailer at once.
    void addTrailer(WriteAnswer done = {});

    // The drawer's operations. Each checks the permission it needs first
    // (refused: "抱歉：" and nothing is sent); the service reports failures.
    // Ticks every draft ("已勾选所有照片"), then refreshes.
    void checkAll(Finished done = {});
    void fastRemove(const QList<int> &stars, Finished done = {});
    void fastRecommend(const QList<int> &stars, Finished done = {});
    // The project and its photos read again after every ending that
    // reached the backend (the writes' touched events).
    void resetStatus(bool holdOn, bool lock, WriteAnswer done = {});
    void bindPlan(const Plan &plan, WriteAnswer done = {});
    void unBindPlan(const Plan &plan, WriteAnswer done = {});
    // The pickers read again after every ending that reached the backend;
    // Done shows "设置成功" / "移除成功".
    void setChief(const UserProject &user, Finished done = {});
    void removeUser(const UserProject &user, Finished done = {});
    // Whether the signed-in user holds the key; the "抱歉：" bar when not.
    bool requirePermission(PermissionKey key) const { return _allowed(key); }
    // The column bar files and unfiles columns on the record held at once.
    void setGroupTags(QList<ProjectGroupTag> tags);
    // Files the project under a column ("管理项目" first), shown at once; a
    // refusal takes it off again, and the record is read again on what the
    // write touched.
    void attachGroupTag(const ProjectGroupTag &tag, StatusAnswer done = {});
    // Takes it off the column, shown at once, "移除栏目成功" on success; a
    // refusal puts it back where it was.
    void detachGroupTag(const ProjectGroupTag &tag, StatusAnswer done = {});

    // The picking codes of the project: the mini-program code as PNG bytes
    // and the web link.
    struct MiniCode
    {
        QByteArray png;
        QString mp;
    };
    using MiniCodeAnswer = std::function<void(std::optional<MiniCode> code)>;
    // The codes of an answer's data: both keys present, "mini" a data URL
    // of a readable PNG and "mp" a link; else nothing.
    static std::optional<MiniCode> readMiniCode(const Json &answer);
    // POST "/project/qr/code/v2" with the free count: a write (it stores the
    // count and may move the project's status), read again after every
    // ending.
    // Answers a code only when both the image (a PNG) and the link came;
    // else an error bar and nothing.
    void getMiniCode(qint64 basicServiceNum, MiniCodeAnswer done);

    // The pane switch: opening shows the labels 200 ms later (skipped when
    // the pane was closed again meanwhile); closing hides them at once.
    // The state is stored for every project.
    void switchDrawer();
    void setSettingChanged(bool changed);
    // Takes a record the backend answered a write with; a read still on
    // its way is dropped.
    void setProject(Project project);
    // The same for the picking customers.
    void setSelectUsers(QList<UserProject> users);
    // After an unlock: the record held says so at once (the reload follows).
    void markUnlocked() { _project.statusLocked = 0; }

    // The permission test of the signed-in user; MainController's unless
    // another one is set.
    bool hasPermission(PermissionKey key) const;
    void setPermissionTest(PermissionTest test) { _permissionTest = std::move(test); }
    // The project's settings screen installs how its edits are saved; without
    // one, saving answers false and nothing is sent.
    void setSettingsSaver(SettingsSaver saver) { _settingsSaver = std::move(saver); }
    void saveSettings(Answer done);

    const Project &project() const { return _project; }
    const std::optional<Plan> &plan() const { return _plan; }
    // The last read of the bound plan failed (or came unreadable): whether
    // one is bound is not known, and the plan read before stays.
    const std::optional<CallStatus> &planFailure() const { return _planFailure; }
    // Reads the bound plan again (the drawer's "重新加载").
    void loadPlan(Finished done = {});
    const QList<UserProject> &selectUsers() const { return _selectUsers; }
    // The latest read of the picking customers failed (they stay as read
    // before); its reason.
    bool selectUsersFailed() const { return !_usersReadOk; }
    const QString &selectUsersMessage() const { return _usersReadMessage; }
    int index() const { return _index; }
    int sliderPosition() const { return _sliderPosition; }
    bool isDrawerOpen() const { return _isDrawerOpen; }
    bool isDrawerExpanded() const { return _isDrawerExpanded; }
    bool isSettingChanged() const { return _isSettingChanged; }
    QWidget *context() const { return _context; }

signals:
    // The views redraw from the current fields.
    void changed();

private:
    void _sendTitle(const QString &title, Answer done);
    // The permission test before a write: a refusal shows "抱歉：".
    bool _allowed(PermissionKey key) const;
    void _restoreOnRefusal(WriteEnding ending, qint64 Project::*field, qint64 sent, qint64 old,
                           const WriteAnswer &done);

    QPointer<QWidget> _context;
    PermissionTest _permissionTest;
    SettingsSaver _settingsSaver;
    Project _project;
    std::optional<Plan> _plan;
    std::optional<CallStatus> _planFailure;
    quint64 _planGeneration = 0;
    QList<UserProject> _selectUsers;
    int _index = 0;
    int _sliderPosition = kDefaultSlider;
    bool _isDrawerOpen = true;
    bool _isDrawerExpanded = true;
    bool _isSettingChanged = false;
    quint64 _projectGeneration = 0;
    quint64 _usersGeneration = 0;
    // Whether the latest read of each answered.
    bool _projectReadOk = true;
    bool _usersReadOk = true;
    QString _projectReadMessage;
    QString _usersReadMessage;
    quint64 _drawerGeneration = 0;
    EventBus::ListenerId _projectSettingUpdatedCallback = 0;
    EventBus::ListenerId _projectUpdatedCallback = 0;
    EventBus::ListenerId _projectUsersUpdatedCallback = 0;
};

} // namespace vantrel
