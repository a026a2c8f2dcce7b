#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantrel {

class Project;

class ProjectDetailController;
class UserProject;

// "项目信息": the side drawer beside every tab of the project page. Who
// made the project, the bound plan, the log and the orders, the counts and
// size, the password and picker limit, the status with its reset, the
// quick operations on drafts while the drafts tab is on view, and the
// customers who pick. It keeps no project data: everything is read from the
// detail controller and redrawn when it changes.
//
// The plan row, the reset, the quick operations, the log and the orders
// entries are sections that keep their widgets across redraws: each is a
// column (`planSection()`, ...) that `_fillSections` fills once; the drawer
// only shows or hides them by its rules.
class ProjectDrawer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 230;

    explicit ProjectDrawer(ProjectDetailController *controller, QWidget *parent = nullptr);
    ~ProjectDrawer() override;

    // One row of the drawer: a grey label at the left and `value` at the
    // right (taken over).
    static QWidget *row(const QString &label, QWidget *value);
    // An accent-coloured, underlined link text; `onClick` runs on a click.
    static QLabel *link(const QString &text, QObject *context, std::function<void()> onClick);

    ProjectDetailController *controller() const { return _controller; }

    // Shown only with "viewSchedule" and no group project.
    QVBoxLayout *planSection() const { return _planLayout; }
    // Always shown, after the plan row.
    QVBoxLayout *logSection() const { return _logLayout; }
    QVBoxLayout *ordersSection() const { return _ordersLayout; }
    // Shown from status 3 on ("重新选片").
    QVBoxLayout *resetSection() const { return _resetLayout; }
    // "快捷操作": shown while the drafts tab is the selected entry.
    QVBoxLayout *quickSection() const { return _quickLayout; }

    // Redraws from the controller's fields.
    void rebuild();

    // The picker menu's entries (what "设为主选人" and "移除选片人" do).
    void setChief(const UserProject &user);
    void removeUser(const UserProject &user);
    void showUserPhotos(const UserProject &user);
    // Opens the menu of one picker at a point of this drawer.
    void openUserMenu(const UserProject &user, QPoint at);

private:
    QWidget *_section(QVBoxLayout **layout, const char *name);
    // Fills the sections once, when the drawer is made.
    void _fillSections();
    // The counts and the status, kept and set again on every change.
    void _fillHead(const Project &p);

    QPointer<ProjectDetailController> _controller;
    QWidget *_creator = nullptr;
    QWidget *_counts = nullptr;
    QWidget *_status = nullptr;
    QWidget *_pickers = nullptr;
    // What the pickers list was last built from: a redraw of the same list
    // keeps its rows.
    QString _pickersState;
    QString _headState; // the creator shown
    QLabel *_photosValue = nullptr;
    QLabel *_sizeValue = nullptr;
    QWidget *_countsSeparator = nullptr;
    QWidget *_passwordRow = nullptr;
    QLabel *_passwordValue = nullptr;
    QWidget *_limitRow = nullptr;
    QLabel *_limitValue = nullptr;
    QLabel *_statusValue = nullptr;
    QWidget *_plan = nullptr;
    QVBoxLayout *_planLayout = nullptr;
    QWidget *_log = nullptr;
    QVBoxLayout *_logLayout = nullptr;
    QWidget *_orders = nullptr;
    QVBoxLayout *_ordersLayout = nullptr;
    QWidget *_reset = nullptr;
    QVBoxLayout *_resetLayout = nullptr;
    QWidget *_quick = nullptr;
    QVBoxLayout *_quickLayout = nullptr;
};

} // namespace vantrel
