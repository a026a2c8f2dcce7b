/*
 * Decides what the signed-in account may do and which menu entries it sees. Rights come from the
 * session's account: none without an account, all for a main account, and for a staff member those
 * last read from the backend. setPermissions() refreshes the derived group titles and labels and
 * has to run again after the account or its roles change, because showMenu() answers staff from
 * those stored lists. The menu table is the single source for labels, their order and their
 * conditions.
 */
#include "controller/main/main_controller.h"

#include "platform/event_bus.h"
#include "platform/events.h"
#include "model/photog.h"
#include "platform/registry.h"
#include "service/api_session.h"
#include "service/login_service.h"

#include <QPointer>

namespace vantrel {

namespace {

// The groups a main account gets without asking the backend. A title used as a group in the menu
// table has to be spelled the same here.
constexpr const char *kMainGroups[] = {"工作台", "在线选片", "我的收入", "橱窗管理",
                                       "档期管理", "预约管理", "团队管理", "客资管理"};

bool holds(const QList<Permission> &permissions, const QString &key)
{
    for (const Permission &permission : permissions)
        if (permission.code == key)
            return true;
    return false;
}

} // namespace

const QList<MenuEntry> &MainController::menu()
{
    // The last two fields are the group and the permission an entry needs; null means no such
    // condition. Groups are matched by text with the titles in the permissions, so a different
    // spelling hides the entry from staff. The order here is the order of the labels.
    static const QList<MenuEntry> entries = {
        {"dashboard", "工作台", nullptr, nullptr},
        {"online", "在线选片", "在线选片", &PermissionKeys::viewProjects},
        {"projects", "标准选片", "在线选片", &PermissionKeys::viewProjects},
        {"fastProjects", "极速选片", "在线选片", &PermissionKeys::viewProjects},
        {"groupProjects", "团体选片", "在线选片", &PermissionKeys::viewProjects},
        {"showcase", "橱窗管理", "橱窗管理", nullptr},
        {"photogHome", "橱窗装修", "橱窗管理", &PermissionKeys::viewShowcase},
        {"combos", "套系管理", "橱窗管理", &PermissionKeys::viewCombo},
        {"portfolios", "作品管理", "橱窗管理", &PermissionKeys::viewPortfolio},
        {"wallet", "我的收入", "我的收入", &PermissionKeys::viewWallet},
        {"schedule", "档期管理", "档期管理", &PermissionKeys::viewSchedule},
        {"reservations", "预约管理", "预约管理", &PermissionKeys::viewReservation},
        {"team", "团队管理", "团队管理", nullptr},
        {"roles", "权限管理", "团队管理", &PermissionKeys::viewRole},
        {"customers", "客资管理", "客资管理", &PermissionKeys::viewCustomer},
        {"storage", "容量管理", nullptr, nullptr},
        {"recycle", "回收站", "在线选片", &PermissionKeys::viewProjects},
        {"tutorial", "使用教程", nullptr, nullptr},
    };
    return entries;
}

MainController::MainController(QObject *parent)
    : Controller(parent)
{
}

MainController::~MainController() = default;

MainController *MainController::find()
{
    return Registry::shared().find<MainController>();
}

bool MainController::hasPermission(PermissionKey key) const
{
    // The account is tested before the stored permissions, so those left from an earlier staff
    // sign-in give nothing to a signed-out user and limit no main account.
    const auto account = ApiSession::shared().account();
    if (!account)
        return false;
    if (!account->staff)
        return true;
    return holds(_permissions, key.toString());
}

QString MainController::noRightText()
{
    return QStringLiteral("您没有该操作的权限，请联系管理员");
}

bool MainController::showMenu(const QString &groupTitle) const
{
    const auto account = ApiSession::shared().account();
    if (!account)
        return false;
    if (!account->staff)
        return true;
    // For staff this is the result of the last setPermissions(), not a fresh read.
    return _groupTitles.contains(groupTitle);
}

QStringList MainController::mainGroupTitles()
{
    QStringList titles;
    for (const char *title : kMainGroups)
        titles.append(QString::fromUtf8(title));
    return titles;
}

QStringList MainController::allMenuLabels()
{
    QStringList labels;
    for (const MenuEntry &entry : menu())
        labels.append(QString::fromUtf8(entry.label));
    return labels;
}

QStringList MainController::labelsFor(const QList<Permission> &permissions, const QStringList &groupTitles)
{
    QStringList labels;
    for (const MenuEntry &entry : menu()) {
        // With a single permission, the one for 套系管理 in group 橱窗管理, the result is 工作台, 橱窗管理, 套系管理,
        // 容量管理 and 使用教程. The second appears through its group alone, the others without a group
        // have no condition, and 作品管理 is left out because its own permission is missing.
        const bool always = !entry.group && !entry.permission;
        const bool groupOk = !entry.group || groupTitles.contains(QString::fromUtf8(entry.group));
        const bool keyOk = !entry.permission || holds(permissions, entry.permission->toString());
        if (always || (groupOk && keyOk))
            labels.append(QString::fromUtf8(entry.label));
    }
    return labels;
}

QStringList MainController::groupTitlesOf(const QList<Permission> &permissions)
{
    QStringList titles;
    for (const Permission &permission : permissions) {
        // Titles keep the order of their first appearance: A, empty, B, A gives A and B.
        if (permission.groupTitle && !permission.groupTitle->isEmpty() && !titles.contains(*permission.groupTitle))
            titles.append(*permission.groupTitle);
    }
    return titles;
}

void MainController::setPermissions(QObject *context, std::function<void()> done)
{
    // `done` runs only while the context lives, so a null context means it is never called. It
    // runs before this method returns for a main account or no account, and after the backend's
    // answer for staff.
    QPointer<QObject> guard(context);
    const auto finish = [guard, done = std::move(done)] {
        if (done && guard)
            done();
    };

    const auto account = ApiSession::shared().account();
    if (!account) {
        // Without an account the menu lists are emptied, so nothing of the previous user's menu
        // stays.
        _groupTitles.clear();
        _menuLabels.clear();
        emit changed();
        finish();
        return;
    }
    if (!account->staff) {
        _groupTitles = mainGroupTitles();
        _menuLabels = allMenuLabels();
        emit changed();
        finish();
        return;
    }
    LoginService().getPermissions(this, [this, finish](QList<Permission> permissions, const CallStatus &) {
        // Each answer replaces the lists as a whole: overlapping reads never mix.
        const QStringList groups = groupTitlesOf(permissions);
        // Labels and groups are computed before the permissions are moved away. The three fields
        // are replaced before the event and the signal, so listeners that ask hasPermission() or
        // showMenu() get the new state.
        _menuLabels = labelsFor(permissions, groups);
        _groupTitles = groups;
        _permissions = std::move(permissions);
        // Sent on the staff path alone, since the other two paths read nothing from the backend.
        bus().emitEvent(Events::permissionsRead);
        emit changed();
        finish();
    });
}

void MainController::setFullScreen(bool on)
{
    // Setting the current state again emits nothing, so views are not refreshed needlessly.
    if (_isFullScreen == on)
        return;
    _isFullScreen = on;
    emit changed();
}

} // namespace vantrel
