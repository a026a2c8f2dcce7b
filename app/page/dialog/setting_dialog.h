#pragma once

#include <QWidget>

namespace vantrel {

// The application's settings: presets, simultaneous uploads, message reminders and the version. Opened with ViewUtil::showMyDialog on the home page.
class SettingDialog : public QWidget
{
    Q_OBJECT
public:
    explicit SettingDialog(QWidget *parent = nullptr);
    ~SettingDialog() override;
};

} // namespace vantrel
