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

class ProjectCardWrites;

// What a project card does: opens the project, offers its menu (rename,
// copy, pin to the top of its group, delete, restore, delete for good) and
// lifts the screenshot lock, each through its dialog; the writes themselves,
// with their "manageProject" test, are ProjectCardWrites'. Without the
// permission the user is told before any dialog opens. One object serves a
// single card or a whole grid of painted cards: the project comes with each
// call. Dialogs open over the context widget.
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
    void _askName(const QString &title, const QString &text, std::function<void(const QString &)> then);

    QPointer<QWidget> _context;
    QPointer<ProjectCardWrites> _writes;
    QPointer<Flyout> _menu;
};

} // namespace vantrel
