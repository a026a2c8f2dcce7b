#pragma once

#include "controller/setting/project_setting_controller.h"
#include "platform/registry.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

class QVBoxLayout;

namespace vantrel {

class ProjectDetailController;
class SettingTabBar;

// The content of a project page's settings entries: the tab strip over the
// selected section, the save button while edits are unsaved, the note, and
// the side drawer "项目信息". Every pane of a project works on the one
// ProjectSettingController under "id-" + project id: the first pane makes it
// (on its tab) and leases it into `holder` (the page's, so that it lives
// until the page goes); later panes only move its tabs. A tab choice moves
// the page's selected entry to the first settings position plus the tab.
class SettingPane : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDrawerWidth = 230;
    static constexpr int kFooterWidth = 530;

    // Without a holder the pane leases the controller itself.
    SettingPane(qint64 projectId, int tab, Lease<ProjectSettingController> *holder = nullptr,
                QWidget *parent = nullptr);
    ~SettingPane() override;

    // Shows the tab (the navigation pane's entry chose it).
    void setTab(int tab);
    // What a press on the strip does.
    void chooseTab(int tab);
    void save();

    ProjectSettingController *controller() const { return _controller; }
    SettingTabBar *tabBar() const { return _tabs; }
    QPushButton *saveButton() const { return _save; }
    QWidget *lockedBarSlot() const { return _lockedSlot; }
    // The section of the tab, made when first shown.
    QWidget *section(int tab);
    QWidget *currentSection() const;
    qint64 projectId() const { return _projectId; }
    // The project's drawer under "项目信息", given by the project page that
    // holds the pane (taken over).
    void setProjectDrawer(QWidget *drawer);

    // The labels of the tabs: without "交付设置" for a fast project.
    static QStringList tabLabels(bool fast);

private:
    ProjectDetailController *_detail() const;
    QVBoxLayout *_drawerColumn = nullptr;
    void _update();
    QWidget *_makeSection(int tab);

    qint64 _projectId;
    bool _fast = false;
    Lease<ProjectSettingController> _ownLease;
    QPointer<ProjectSettingController> _controller;
    QWidget *_lockedSlot = nullptr;
    SettingTabBar *_tabs = nullptr;
    QStackedWidget *_stack = nullptr;
    QHash<int, QWidget *> _sections;
    QHash<int, QWidget *> _pages;
    QPushButton *_save = nullptr;
};

} // namespace vantrel
