#pragma once

#include "widget/common_dialog.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace vantrel {

// What is new in the latest version, with the way to get it. Opened with ViewUtil::showMyDialog on the home page.
//
// With a newer build known to HomeController it shows that version's name
// and description and " 立即更新", which opens its download address; else
// the running version and "检查更新", which asks the backend again. It
// follows HomeController, so a version read that lands while it is open
// changes its form at once.
class VersionDialog : public CommonDialog
{
    Q_OBJECT
public:
    explicit VersionDialog(QWidget *parent = nullptr);
    ~VersionDialog() override;

    // True while the form of a newer version is shown.
    bool showsUpdate() const;
    QPushButton *updateButton() const { return _updateButton; }
    QPushButton *checkButton() const { return _checkButton; }

private:
    struct Body;
    VersionDialog(QWidget *body, QWidget *parent, const Body *);
    void _rebuild();
    void _update();
    void _check();

    QStackedWidget *_forms = nullptr;
    QLabel *_newName = nullptr;
    QLabel *_newDesc = nullptr;
    QLabel *_runningName = nullptr;
    QPushButton *_updateButton = nullptr;
    QPushButton *_checkButton = nullptr;
    QString _downUrl;
};

} // namespace vantrel
