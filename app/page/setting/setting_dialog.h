#pragma once

#include "widget/common_dialog.h"

class QStackedWidget;
class QTabBar;

namespace vantrel {

class MessageSetting;
class PreSetting;
class UploadSetting;
class VersionSetting;

// The application's settings: presets, simultaneous uploads, message reminders and the version. Opened with ViewUtil::showMyDialog on the home page.
//
// Tabs change only by their headers; a tab reads what it shows each time
// it is shown anew.
class SettingDialog : public CommonDialog
{
    Q_OBJECT
public:
    explicit SettingDialog(QWidget *parent = nullptr);
    ~SettingDialog() override;

    QTabBar *tabBar() const { return _tabs; }
    // Shows the tab: 0 presets, 1 uploads, 2 messages, 3 version.
    void showTab(int index);
    int currentTab() const;

    PreSetting *preSetting() const { return _pre; }
    UploadSetting *uploadSetting() const { return _upload; }
    MessageSetting *messageSetting() const { return _message; }
    VersionSetting *versionSetting() const { return _version; }

private:
    struct Body;
    SettingDialog(QWidget *body, QWidget *parent, const Body *);

    QTabBar *_tabs = nullptr;
    QStackedWidget *_views = nullptr;
    PreSetting *_pre = nullptr;
    UploadSetting *_upload = nullptr;
    MessageSetting *_message = nullptr;
    VersionSetting *_version = nullptr;
};

} // namespace vantrel
