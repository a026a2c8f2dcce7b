#pragma once

#include "controller/main/permission_keys.h"
#include "model/permission.h"
#include "platform/controller.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace vantrel {

// One entry of the navigation, in pane order: shown to a staff member when
// the group (if any) is among the staff member's groups and the permission
// (if any) is held. The key names the entry in code (the home page's panes).
struct MenuEntry
{
    const char *key = "";
    const char *label = "";
    const char *group = nullptr;
    const PermissionKey *permission = nullptr;
};

// The one controller that lives for the whole run: the permission test used
// everywhere, the navigation groups and entries the signed-in user may see,
// and the window's full-screen flag.
class MainController : public Controller
{
    Q_OBJECT
public:
    explicit MainController(QObject *parent = nullptr);
    ~MainController() override;

    // The registered one, or nullptr before start-up registered it.
    static MainController *find();

    // False without a signed-in account; true for the main account; for a
    // staff member, whether one of the listed permissions has this code.
    bool hasPermission(PermissionKey key) const;
    // What a refusal for a missing permission says, under "抱歉：".
    static QString noRightText();
    // Same rule for a navigation group's title.
    bool showMenu(const QString &groupTitle) const;

    // Reads the permissions (staff only) and rebuilds the groups and labels;
    // `done` runs on the UI thread once they are set (never after `context`
    // is gone).
    void setPermissions(QObject *context, std::function<void()> done = {});

    const QList<Permission> &permissions() const { return _permissions; }
    const QStringList &groupTitles() const { return _groupTitles; }
    // The navigation entries in pane order; a navigation index is a
    // position in this list.
    const QStringList &menuLabels() const { return _menuLabels; }

    // The eighteen entries of the main account with their rules.
    static const QList<MenuEntry> &menu();
    // The eight groups and eighteen entries of the main account.
    static QStringList mainGroupTitles();
    static QStringList allMenuLabels();
    // A staff member's groups: the distinct group titles of the permissions
    // in the order they first occur.
    static QStringList groupTitlesOf(const QList<Permission> &permissions);
    // A staff member's entries: "工作台", then every entry whose group is
    // among the groups and whose key is held, in pane order.
    static QStringList labelsFor(const QList<Permission> &permissions, const QStringList &groupTitles);

    bool isFullScreen() const { return _isFullScreen; }
    void setFullScreen(bool on);

signals:
    void changed();

private:
    QList<Permission> _permissions;
    QStringList _groupTitles;
    QStringList _menuLabels;
    bool _isFullScreen = false;
};

} // namespace vantrel
