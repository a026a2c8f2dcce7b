#pragma once

#include "model/project_group.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QStackedWidget;

namespace vantrel {

class ProjectGroupSettingController;
class SettingTabBar;

// "批量设置子项目": the five sections of a project's settings over the
// group's copy, which the backend applies to every member once "确定" is
// confirmed. Closing drops every unsaved edit.
class GroupSettingDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 760;
    static constexpr int kTabsWidth = 560;

    GroupSettingDialog(const ProjectGroup &group, int windowHeight, QWidget *parent = nullptr);
    ~GroupSettingDialog() override;

    static DialogHandle open(QWidget *context, const ProjectGroup &group);
    // The group of the open group page under "id-" + id; nothing without one.
    static DialogHandle openFor(QWidget *context, qint64 groupId);
    static QStringList tabTitles();

    ProjectGroupSettingController *controller() const { return _controller; }
    QWidget *currentSection() const;
    QPushButton *saveButton() const { return _save; }
    void showTab(int index);
    // "确定": asks "确定保存设置吗？", then saves; closes after a save that worked.
    void save();

private:
    void _sync();
    void _close();

    Lease<ProjectGroupSettingController> _lease;
    ProjectGroupSettingController *_controller = nullptr;
    SettingTabBar *_tabs = nullptr;
    QStackedWidget *_stack = nullptr;
    QPushButton *_save = nullptr;
};

} // namespace vantrel
