#pragma once

// The demo studio's team on the screens of a signed-in studio, with helpers
// that find seeded members and roles by what the seed gave them.

#include "support/screen_fixture.h"

#include "controller/home/home_controller.h"
#include "controller/main/main_controller.h"

namespace vantrel::standin {

class TeamFixture : public ScreenFixture
{
protected:
    // Signs the application in with the session and reads its permissions.
    void signInWith(const DemoSession &session);
    void loadPermissions();
    // A session of the seeded member with this number ("86").
    DemoSession memberSession(const QString &mobile, const QString &prefix = QStringLiteral("86"));
    qint64 memberId(const QString &mobile, const QString &prefix = QStringLiteral("86"));
    qint64 roleId(const QString &title);
    QList<qint64> permissionIdsOf(qint64 rid);
    qint64 permissionId(const QString &code);
    // The codes the member holds now, sorted.
    QStringList keysOf(qint64 sid);

    // Opens the home route with a HomeController holding a live link.
    HomeController *openHome();
    [[nodiscard]] bool waitForLink(HomeController *home);

    QStringList takeBars() { return takeInfoBars(page.get()); }
    // Waits until no request has reached the stand-in for a while.
    void settle(int quietMs = 300) { settleRequests(quietMs); }
    // The dialog of this object name open on the page, or nullptr.
    QWidget *openDialog(const QString &objectName) const;
    // Renders the page at each of the two window sizes to build/shots/team.
    void shoot(const QString &name) { shootWindow(QStringLiteral("team"), name, bothSizes()); }
};

} // namespace vantrel::standin
