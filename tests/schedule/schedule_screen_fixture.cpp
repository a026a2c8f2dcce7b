/*
 * Gives a schedule test a shown, signed-in page and helpers that act on the topmost dialog over
 * it. SetUp empties the request log as its last step, so requests() leaves out the traffic of the
 * sign-in. The permission test and the global context are shared hooks that lead back to this
 * fixture and its page, which is why TearDown clears both before it destroys the page.
 */
#include "schedule/schedule_screen_fixture.h"
#include "support/top_dialog.h"

#include "page/schedule/plan_dialogs.h"
#include "platform/overlay_host.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>

namespace vantrel::standin {

void ScheduleScreenTest::SetUp()
{
    ServiceFixture::SetUp();
    // A fatal assertion in the base call returns from that call alone, so without this check the
    // set-up would carry on over a half-built base.
    if (HasFatalFailure())
        return;
    useApplicationLook();
    page = std::make_unique<QWidget>();
    page->resize(1318, 720);
    OverlayHost::install(page.get());
    page->show();
    ViewUtil::setGlobalContext(page.get());
    signInAsMain();
    grant({PermissionKeys::managePlan, PermissionKeys::viewReservation, PermissionKeys::manageWallet,
           PermissionKeys::exportExcel, PermissionKeys::viewSchedule, PermissionKeys::viewCombo,
           PermissionKeys::viewProject});
    requestLog().clear();
}

void ScheduleScreenTest::TearDown()
{
    planPermissionTest() = {};
    ViewUtil::setGlobalContext(nullptr);
    page.reset();
    QApplication::processEvents();
    ServiceFixture::TearDown();
}

void ScheduleScreenTest::grant(std::vector<PermissionKey> keys)
{
    granted = std::move(keys);
    // The lambda searches `granted` when asked, so a later grant() replaces the whole set and
    // takes effect at once.
    planPermissionTest() = [this](PermissionKey key) {
        return std::find(granted.begin(), granted.end(), key) != granted.end();
    };
}

int ScheduleScreenTest::requests(const QString &path)
{
    int n = 0;
    for (const LoggedRequest &r : requestLog().all())
        n += r.path == path;
    return n;
}

QWidget *ScheduleScreenTest::top()
{
    return test::topDialog(page.get());
}

QString ScheduleScreenTest::topName()
{
    return top() ? top()->objectName() : QString();
}

bool ScheduleScreenTest::press(const QString &text)
{
    QWidget *dialog = top();
    if (!dialog)
        return false;
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == text && button->isVisible()) {
            button->click();
            QApplication::processEvents();
            return true;
        }
    return false;
}

void ScheduleScreenTest::closeDialogs()
{
    OverlayHost *host = OverlayHost::of(page.get());
    // Works from the top down and ends only when count() reaches zero.
    while (host && host->count())
        host->close(host->topmost());
    QApplication::processEvents();
    // processEvents() leaves deferred deletes pending, so they are delivered here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString ScheduleScreenTest::shot(const QString &name)
{
    return QDir::cleanPath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/") + name);
}

} // namespace vantrel::standin
