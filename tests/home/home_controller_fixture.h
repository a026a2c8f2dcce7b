#pragma once

// The home page's controller against the stand-in: a router with a home and
// a login route, the run's MainController, a signed-in account and a
// HomeController over the home page with short timers.

#include "controller/home/home_controller.h"
#include "controller/main/main_controller.h"
#include "platform/event_bus.h"
#include "platform/app_settings.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "support/service_fixture.h"

#include "demo_data.h"
#include "fault.h"
#include "live_channel.h"

#include <QPointer>
#include <QStackedWidget>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace vantrel::standin {

// Every application event of the given names, as "name" or "name=argument".
class EventRecorder
{
public:
    explicit EventRecorder(std::initializer_list<EventName> names)
    {
        for (EventName name : names)
            _ids.push_back(bus().on(name, [this, name](const QVariant &argument) { _record(name.toString(), argument); }));
    }
    ~EventRecorder()
    {
        for (EventBus::ListenerId id : _ids)
            bus().off(id);
    }
    QStringList events;

private:
    void _record(const QString &name, const QVariant &argument)
    {
        if (!argument.isValid())
            events.append(name);
        else if (argument.typeId() == QMetaType::QVariantMap)
            events.append(name + QStringLiteral("=value:") + argument.toMap().value(QStringLiteral("value")).toString());
        else
            events.append(name + QLatin1Char('=') + argument.toString());
    }
    std::vector<EventBus::ListenerId> _ids;
};

class HomeControllerFixture : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        ASSERT_TRUE(AppSettings::shared().setWsUrl(webSocketUrl().toString()));
        stack = std::make_unique<QStackedWidget>();
        stack->resize(1318, 720);
        router = std::make_unique<Router>(stack.get());
        router->addRoute(QStringLiteral("home"), QStringLiteral("/home"), [](const QVariantMap &) { return new QWidget; });
        router->addRoute(QStringLiteral("login"), QStringLiteral("/login"), [](const QVariantMap &) { return new QWidget; });
        Router::setShared(router.get());
        Registry::shared().emplace<MainController>();
        stack->show();
    }

    void TearDown() override
    {
        Registry::shared().removeAll();
        Router::setShared(nullptr);
        router.reset();
        stack.reset();
        ServiceFixture::TearDown();
    }

    static HomeController::Timing shortTiming()
    {
        HomeController::Timing timing;
        timing.pingMs = 40;
        timing.reconnectMs = 40;
        timing.versionReloadMs = 60;
        timing.uploadOverlayMs = 40;
        return timing;
    }

    // Opens the home route and registers its controller, as the home page does.
    HomeController *openHome(HomeController::Timing timing = shortTiming())
    {
        router->clearAndReplace(QStringLiteral("home"));
        page = router->currentPage();
        auto controller = std::make_unique<HomeController>(page, 0);
        controller->setTiming(timing);
        return Registry::shared().put(std::move(controller));
    }

    // The signed-in account's permissions, as the splash page or sign-in reads them.
    void loadPermissions()
    {
        bool set = false;
        MainController::find()->setPermissions(context(), [&] { set = true; });
        ASSERT_TRUE(waitFor([&] { return set; }));
    }

    // Waits until the controller's link is open and accepted.
    [[nodiscard]] bool waitForLink(HomeController *home)
    {
        return waitFor([&] {
            return home->isWebSocketOpen() && standIn().live().linkCount() == 1 && !home->isManualClose()
                   && framesReceived(QStringLiteral("connect")) > 0;
        });
    }

    int framesReceived(const QString &text)
    {
        int count = 0;
        for (const LiveChannel::Frame &frame : standIn().live().framesReceived())
            count += frame.text == text ? 1 : 0;
        return count;
    }

    // Waits a while for things that must not happen (support/wait.h).
    static void settle(int milliseconds = 250) { test::letTimersPass(milliseconds); }

    std::unique_ptr<QStackedWidget> stack;
    std::unique_ptr<Router> router;
    QPointer<QWidget> page;
};

} // namespace vantrel::standin
