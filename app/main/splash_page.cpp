/*
 * Shows a progress ring while the permissions are requested, then moves on to the home route. The
 * first show event queues loadPermissionList(), which hands MainController a callback that does
 * the navigation.
 */
#include "main/splash_page.h"

#include "controller/main/main_controller.h"
#include "widget/theme.h"
#include "platform/router.h"
#include "widget/my_drag_to_move_area.h"
#include "widget/progress_ring.h"

#include <QGridLayout>
#include <QTimer>

namespace vantrel {

SplashPage::SplashPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("splashPage"));
    // A plain QWidget does not fill itself with its palette's Window colour unless this is set.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Theme::pageBackground());
    setPalette(p);

    auto *surface = new QWidget;
    auto *ring = new ProgressRing(36, surface);
    ring->setStrokeWidth(4.5);
    ring->setObjectName(QStringLiteral("splashRing"));
    auto *inner = new QGridLayout(surface);
    inner->addWidget(ring, 0, 0, Qt::AlignCenter);

    auto *drag = new MyDragToMoveArea(surface, this);
    drag->setObjectName(QStringLiteral("splashDragArea"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(drag, 0, 0);
}

void SplashPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again; the flag keeps the load to one run.
    if (_started)
        return;
    _started = true;
    // After the show has finished: the answer may replace this page at once.
    QTimer::singleShot(0, this, [this] { loadPermissionList(); });
}

void SplashPage::loadPermissionList()
{
    MainController *main = MainController::find();
    const auto goHome = [this] {
        Router *router = Router::shared();
        // If another page has become current meanwhile, clearing the routes would throw it away.
        if (router && router->currentPage() == this)
            router->clearAndReplace(QStringLiteral("home"));
    };
    if (!main) {
        goHome();
        return;
    }
    main->setPermissions(this, goHome);
}

} // namespace vantrel
