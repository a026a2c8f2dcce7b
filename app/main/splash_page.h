#pragma once

#include <QWidget>

namespace vantrel {

// The first screen with a signed-in account: a ring on a surface that drags
// the window, until the permissions are read; then the home page takes its
// place with nothing below it.
class SplashPage : public QWidget
{
    Q_OBJECT
public:
    explicit SplashPage(QWidget *parent = nullptr);

    // Reads the permissions, then replaces every route by "home" while this
    // page is still the current one.
    void loadPermissionList();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool _started = false;
};

} // namespace vantrel
