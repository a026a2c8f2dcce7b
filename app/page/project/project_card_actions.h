#pragma once

#include "model/photog.h"
#include "model/project.h"
#include "widget/dialog_handle.h"
#include "widget/flyout/menu_flyout.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace vantrel {

// What a project card does: opens the project, offers its menu (rename,
// copy, pin to the top of its group, delete, restore, delete for good) and
// lifts the screenshot lock, each through its dialog and the backend, and
// announces the change on the event bus so that the lists reload. Every
// change needs "manageProject"; without it the user is told and nothing is
// sent. One object serves a single card or a whole grid of painted cards:
// the project comes with each call. Dialogs open over the context widget.
class ProjectCardActions : public QObject
{
    Q_OBJECT
public:
    explicit ProjectCardActions(QWidget *context);

    QWidget *context() const { return _context; }

    // Pushes the project's page (removed projects too).
    void open(const Project &project);
    // The menu's entries for the project, each closing the menu before it acts.
    QList<MenuFlyoutItem> menuItems(const Project &project);
    // Opens the menu at a point of the screen.
    void showMenu(const Project &project, const QPoint &globalPos);

    // The entries' actions, each asking first in its dialog.
    void rename(const Project &project);
    void copy(const Project &project);
    void pinToTop(const Project &project);
    void remove(const Project &project);
    void restore(const Project &project);
    void removeForever(const Project &project);
    // The lock button's action.
    void unlock(const Project &project);

    // The signed-in account, for the avatar of projects without a staff creator.
    static std::optional<Photog> signedInAccount();

    // The longest project name the boxes take.
    static constexpr int kMaxNameLength = 20;

signals:
    // The project's lock was lifted: its record's statusLocked is now 0.
    void projectUnlocked(qint64 id);

private:
    bool _mayManage();
    void _askName(const QString &title, const QString &text, std::function<void(const QString &)> then);
    void _sendRename(const Project &project, const QString &text);
    void _sendCopy(const Project &project, const QString &text);

    QPointer<QWidget> _context;
    QPointer<Flyout> _menu;
};

} // namespace vantrel
