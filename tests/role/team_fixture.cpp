#include "team_fixture.h"

#include "database.h"
#include "platform/app_settings.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>

namespace vantrel::standin {

void TeamFixture::SetUp()
{
    ServiceFixture::SetUp();
    if (HasFatalFailure())
        return;
    useApplicationLook();
    ASSERT_TRUE(AppSettings::shared().setWsUrl(webSocketUrl().toString()));
    services = std::make_unique<PlatformServices>();
    auto dialogs = std::make_unique<FakeFileDialogs>();
    files = dialogs.get();
    services->registerFileDialogs(std::move(dialogs));
    PlatformServices::setShared(services.get());
    stack = std::make_unique<QStackedWidget>();
    stack->resize(1318, 720);
    router = std::make_unique<Router>(stack.get());
    router->addRoute(QStringLiteral("home"), QStringLiteral("/home"), [](const QVariantMap &) { return new QWidget; });
    router->addRoute(QStringLiteral("login"), QStringLiteral("/login"), [](const QVariantMap &) { return new QWidget; });
    Router::setShared(router.get());
    router->clearAndReplace(QStringLiteral("home"));
    page = router->currentPage();
    OverlayHost::install(page);
    ViewUtil::setGlobalContext(page);
    stack->show();
    Registry::shared().emplace<MainController>();
}

void TeamFixture::TearDown()
{
    Registry::shared().removeAll();
    ViewUtil::setGlobalContext(nullptr);
    Router::setShared(nullptr);
    router.reset();
    stack.reset();
    QApplication::processEvents();
    PlatformServices::setShared(nullptr);
    services.reset();
    AppSettings::shared().resetToDefaults();
    ServiceFixture::TearDown();
}

void TeamFixture::signInWith(const DemoSession &session)
{
    signIn(session);
    loadPermissions();
}

void TeamFixture::loadPermissions()
{
    bool set = false;
    MainController::find()->setPermissions(context(), [&] { set = true; });
    ASSERT_TRUE(waitFor([&] { return set; }));
}

qint64 TeamFixture::memberId(const QString &mobile, const QString &prefix)
{
    QSqlQuery q = standIn().database().exec(
        QStringLiteral("SELECT id FROM staff WHERE mobile_num = ? AND mobile_num_prefix = ?"), {mobile, prefix});
    return q.next() ? q.value(0).toLongLong() : 0;
}

DemoSession TeamFixture::memberSession(const QString &mobile, const QString &prefix)
{
    return openSession(mainSession().gid, memberId(mobile, prefix));
}

qint64 TeamFixture::roleId(const QString &title)
{
    QSqlQuery q = standIn().database().exec(QStringLiteral("SELECT id FROM roles WHERE title = ?"), {title});
    return q.next() ? q.value(0).toLongLong() : 0;
}

QList<qint64> TeamFixture::permissionIdsOf(qint64 rid)
{
    QList<qint64> ids;
    QSqlQuery q = standIn().database().exec(QStringLiteral("SELECT pid FROM role_permissions WHERE rid = ? ORDER BY pid"),
                                            {rid});
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

qint64 TeamFixture::permissionId(const QString &code)
{
    QSqlQuery q = standIn().database().exec(QStringLiteral("SELECT id FROM permissions WHERE code = ?"), {code});
    return q.next() ? q.value(0).toLongLong() : 0;
}

QStringList TeamFixture::keysOf(qint64 sid)
{
    QStringList keys;
    QSqlQuery q = standIn().database().exec(
        QStringLiteral("SELECT DISTINCT p.code FROM staff_roles sr JOIN role_permissions rp ON rp.rid = sr.rid"
                       " JOIN permissions p ON p.id = rp.pid WHERE sr.sid = ? ORDER BY p.code"),
        {sid});
    while (q.next())
        keys << q.value(0).toString();
    return keys;
}

HomeController *TeamFixture::openHome()
{
    auto controller = std::make_unique<HomeController>(page, 0);
    HomeController::Timing timing;
    timing.pingMs = 40;
    timing.reconnectMs = 40;
    timing.versionReloadMs = 60000;
    timing.uploadOverlayMs = 60000;
    controller->setTiming(timing);
    return Registry::shared().put(std::move(controller));
}

bool TeamFixture::waitForLink(HomeController *home)
{
    return waitFor([&] { return home->isWebSocketOpen() && standIn().live().linkCount() >= 1; });
}

QWidget *TeamFixture::openDialog(const QString &objectName) const
{
    for (QWidget *w : page->findChildren<QWidget *>(objectName))
        if (w->isVisible())
            return w;
    return nullptr;
}

void TeamFixture::shoot(const QString &name)
{
    const QString dir = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/team");
    QDir().mkpath(dir);
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        stack->resize(size);
        // Laid out again, and the pictures the new size asks for painted.
        settlePictures();
        QImage image(stack->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Theme::pageBackground());
        stack->render(&image);
        // Popups (a completer's list) are windows of their own: laid over where they show.
        QPainter painter(&image);
        for (QWidget *popup : QApplication::topLevelWidgets())
            if (popup != stack.get() && popup->isVisible() && popup->windowType() == Qt::Popup)
                popup->render(&painter, popup->mapToGlobal(QPoint()) - stack->mapToGlobal(QPoint()));
        painter.end();
        image.save(QStringLiteral("%1/%2-%3.png").arg(dir, name).arg(size.width()));
    }
    stack->resize(1318, 720);
}

} // namespace vantrel::standin
