#include "team_fixture.h"

#include "database.h"

#include <QSqlQuery>

namespace vantrel::standin {

void TeamFixture::signInWith(const DemoSession &session)
{
    signIn(session);
    loadPermissions();
}

void TeamFixture::loadPermissions()
{
    bool set = false;
    MainController::find()->setPermissions(context(), [&] { set = true; });
    // Stops this function only; a caller continues after a time-out, with the failure recorded.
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
    // An unknown number passes member id 0 on to openSession().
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
    HomeController::Timing timing;
    // Pings and reconnects come quickly so a test need not wait for them, while the one-minute
    // timers stay out of a short test.
    timing.pingMs = 40;
    timing.reconnectMs = 40;
    timing.versionReloadMs = 60000;
    timing.uploadOverlayMs = 60000;
    return putHome(timing);
}

bool TeamFixture::waitForLink(HomeController *home)
{
    return waitFor([&] { return home->isWebSocketOpen() && standIn().live().linkCount() >= 1; });
}

QWidget *TeamFixture::openDialog(const QString &objectName) const
{
    // A hidden widget may carry the same name, so only a visible one counts as open.
    for (QWidget *w : page->findChildren<QWidget *>(objectName))
        if (w->isVisible())
            return w;
    return nullptr;
}

} // namespace vantrel::standin
