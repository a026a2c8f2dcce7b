#pragma once

#include "model/project_setting.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QList>
#include <QWidget>

#include <optional>

class QPushButton;
class QStackedWidget;

namespace vantrel {

class GlobalProjectSettingController;
class SettingBox;
class SettingTabBar;

// "新建预设" / "编辑预设": the name of a picking preset and its five setting
// sections on tabs, saved with "保存". The body leases the preset controller
// (by type, without a tag) for as long as it is open; closing it discards the
// edits, and nothing that was under way reaches the removed controller.
class ProjectSettingEditDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 760;
    static constexpr int kTabsWidth = 500;

    // `windowHeight`: the height of the window the dialog is shown in.
    ProjectSettingEditDialog(const std::optional<ProjectSetting> &preset, int windowHeight, QWidget *parent = nullptr);
    ~ProjectSettingEditDialog() override;

    // Opens the dialog over the context's page.
    static DialogHandle open(QWidget *context, const std::optional<ProjectSetting> &preset);
    static QString titleFor(const std::optional<ProjectSetting> &preset);
    static QStringList tabTitles();

    GlobalProjectSettingController *controller() const;
    // Whether the form is shown (the preset record has been made or taken).
    bool isLoaded() const { return _form != nullptr; }
    SettingBox *nameBox() const { return _name; }
    SettingTabBar *tabBar() const { return _tabs; }
    QPushButton *saveButton() const { return _save; }
    // The section of each tab.
    QList<QWidget *> sections() const { return _sections; }
    QWidget *currentSection() const;

    void showTab(int index);
    // "保存": the controller checks and sends; a stored preset closes the dialog.
    void save();
    // The close buttons and Esc: with unsaved edits, asks first and stays
    // open on "取消".
    void requestClose();

private:
    void _build();
    void _sync();
    void _close();

    Lease<GlobalProjectSettingController> _lease;
    QWidget *_form = nullptr;
    SettingBox *_name = nullptr;
    SettingTabBar *_tabs = nullptr;
    QStackedWidget *_stack = nullptr;
    QPushButton *_save = nullptr;
    QList<QWidget *> _sections;
};

} // namespace vantrel
