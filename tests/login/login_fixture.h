#pragma once

// The login page as the application shows it: a router at "login" over a
// 1318 x 720 window, the stand-in behind the services, a fresh key-value
// store and credential store, MainController registered, a browser fake.
#include "support/service_fixture.h"

#include "controller/login/login_controller.h"
#include "page/login/login_form.h"
#include "page/login/login_page.h"
#include "support/fake_url_opener.h"
#include "platform/overlay_host.h"
#include "platform/platform_services.h"

#include <QApplication>
#include <QStackedWidget>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vantrel {
class Router;
} // namespace vantrel

namespace vantrel::standin {

class LoginFixture : public ServiceFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the login page alone (a new one each time) and lets it get ready.
    void openLoginPage();
    LoginPage *page() const;
    LoginForm *form() const { return page() ? page()->form() : nullptr; }
    LoginController *controller() const { return LoginController::find(); }
    OverlayHost *host() const { return OverlayHost::of(page()); }
    Router *router() const { return _router; }
    QStackedWidget *window() const { return _stack.get(); }
    FakeUrlOpener *browser() const { return _browser; }

    // Typing, as the user does it.
    void typeNumber(const QString &number);
    void typeCode(const QString &code);
    void tickAgreement();
    void chooseLoginType(int type);
    // A click on the code button; waits until the request has answered.
    void clickCodeButton();
    void clickSignIn();
    // The code the stand-in texted to the number last.
    QString textedCode(const QString &number) const;

    // Requests that reached the stand-in, but for the prefix list that
    // every login page loads.
    int callsBesidesPrefixList();

    // "title|content" of every info bar on the page now, oldest first.
    QStringList infoBars() const;
    void clearInfoBars();
    // The dialog on top of the page, or nullptr.
    QWidget *topDialog() const;

    // Lets posted events, zero timers and deferred deletes run.
    static void settle(int rounds = 5);

    // A staff number that belongs to `count` new studios, answered with
    // their ids in creation order.
    QList<qint64> seedStaffStudios(const QString &staffNumber, int count);

private:
    std::unique_ptr<PlatformServices> _services;
    FakeUrlOpener *_browser = nullptr;
    std::unique_ptr<QStackedWidget> _stack;
    Router *_router = nullptr;
};

} // namespace vantrel::standin
