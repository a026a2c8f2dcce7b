#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vantrel {

// The settings tab of the version: the running version and "检查更新",
// marked with a red dot while HomeController knows a newer build.
class VersionSetting : public QWidget
{
    Q_OBJECT
public:
    explicit VersionSetting(QWidget *parent = nullptr);

    QPushButton *checkButton() const { return _check; }
    bool showsDot() const;

private:
    void _rebuild();

    QLabel *_running = nullptr;
    QPushButton *_check = nullptr;
    QWidget *_dot = nullptr;
};

} // namespace vantrel
