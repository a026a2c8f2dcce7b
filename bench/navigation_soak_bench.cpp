// Navigation soak: the whole application in this process, in the program's
// window (offscreen), signed in on the login page as the demo studio's main
// account against the stand-in running as a program of its own (so the
// resident memory measured is the application's), then moved through every
// entry of the side menu in turn, as a studio's staff moves about all day.
// Each entry is chosen as a click on it does and stays shown until its
// reads are answered and drawn (at least `dwell` ms). The resident memory
// (VmRSS) is printed every 20 cycles; the summary gives it at cycles 20, 100
// and the last, and the growth per cycle after cycle 100 (goal: below
// 0.05 MB a cycle, and at most 250 MB at cycle 300), and how long a menu
// choice takes on the UI thread (median and 90th percentile).
//
//   scripts/bench navigation_soak_bench [cycles=300] [dwell ms=60]
#include "controller/dashboard/dashboard_controller.h"
#include "controller/home/home_controller.h"
#include "controller/login/login_controller.h"
#include "controller/main/main_controller.h"
#include "main/vantrel_app.h"
#include "page/home/home_navigation.h"
#include "page/home/home_page.h"
#include "page/login/login_form.h"
#include "page/login/login_page.h"
#include "platform/app_settings.h"
#include "platform/platform_services.h"
#include "platform/router.h"
#include "widget/pane/my_navigation_pane.h"

#include "bench_standin_program.h"
#include "main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

using namespace vantrel;

namespace {

// Runs the events as the application's event loop does until the condition
// holds: the deletions asked for with deleteLater() too, which a bare
// processEvents() outside exec() leaves waiting (they would pile up here as
// they never do in the program).
bool soakWait(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

HomePage *soakHome()
{
    Router *router = Router::shared();
    if (!router)
        return nullptr;
    const QList<HomePage *> pages = router->stack()->findChildren<HomePage *>(QString(), Qt::FindDirectChildrenOnly);
    return pages.isEmpty() ? nullptr : pages.first();
}

// Chooses the side menu's entry at `index` as a click on it does, and waits
// for its pane, its reads and the work they started.
bool soakShow(int index, int dwellMs, double *choiceMs = nullptr)
{
    HomePage *page = soakHome();
    HomeController *home = HomeController::find();
    if (!page || !home)
        return false;
    QWidget *view = page->navigationPane()->viewAt(index);
    auto *button = qobject_cast<QAbstractButton *>(view);
    if (!button && view)
        button = view->findChild<QAbstractButton *>();
    QElapsedTimer chosen;
    chosen.start();
    if (button && button->isVisible())
        button->click();
    else
        home->changeIndex(index);
    // The choice itself: the side menu and the pane shown for it.
    if (choiceMs)
        *choiceMs = chosen.nsecsElapsed() / 1e6;
    if (!soakWait([&] { return home->index() == index && page->currentPane(); }, 10000))
        return false;
    QElapsedTimer shown;
    shown.start();
    soakWait([&] { return shown.elapsed() >= dwellMs && QThreadPool::globalInstance()->activeThreadCount() == 0; },
             10000);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The application's files (store, caches) go to a folder of the run.
    QTemporaryDir home;
    for (const char *name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        qputenv(name, QDir(home.path()).filePath(QString::fromLatin1(name)).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    const QStringList args = app.arguments();
    const int cycles = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 300;
    const int dwellMs = args.size() > 2 ? std::max(0, args.at(2).toInt()) : 60;

    bench::StandInProgram standIn;
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../standin/vantrel-standin");
    const quint16 port = bench::StandInProgram::freePort();
    if (!standIn.start(program, {QStringLiteral("--memory"), QStringLiteral("--port"), QString::number(port)}, true)) {
        std::fprintf(stderr, "navigation soak: the stand-in did not start\n");
        return 1;
    }
    const QUrl base(standIn.baseUrl);
    AppSettings &settings = AppSettings::shared();
    settings.setApiBaseUrl(base.toString());
    settings.setWsUrl(QStringLiteral("ws://%1:%2/ws").arg(base.host()).arg(base.port()));
    settings.setCdnBaseUrl(base.toString() + QStringLiteral("/cdn/"));
    settings.setRegionQueryHost(base.toString() + QStringLiteral("/qiniu-uc"));

    // The program's own window and services (its store under the run's folder).
    PlatformServices services;
    MainWindow window;
    window.registerPlatformServices(services);
    if (!startApplication(&window, &services))
        return 1;

    // Signed in on the login page with the code the stand-in prints.
    if (!soakWait([] { return LoginController::find() && Router::shared()
                              && Router::shared()->currentName() == QLatin1String("login"); },
                  30000)) {
        std::fprintf(stderr, "navigation soak: no login page\n");
        return 1;
    }
    LoginController *login = LoginController::find();
    login->setAgreed(true);
    login->setMobileNum(bench::kDemoStudio);
    login->getValidateCode();
    QString code;
    soakWait([&] {
        code = standIn.lastSignInCode(bench::kDemoStudio);
        return !code.isEmpty();
    }, 10000);
    auto *loginPage = qobject_cast<LoginPage *>(Router::shared()->currentPage());
    if (code.isEmpty() || !loginPage) {
        std::fprintf(stderr, "navigation soak: no sign-in code\n");
        return 1;
    }
    login->setCode(code);
    loginPage->form()->signIn();
    if (!soakWait([] { return Router::shared()->currentName() == QLatin1String("home"); }, 30000)
        || !soakWait([] {
               const DashboardController *dashboard = DashboardController::find();
               return dashboard && !dashboard->projectCounts().isEmpty();
           }, 30000)) {
        std::fprintf(stderr, "navigation soak: the home page did not come\n");
        return 1;
    }

    // The side menu's entries that show a pane of their own.
    const QStringList labels = MainController::find()->menuLabels();
    QList<int> entries;
    QStringList names;
    for (int i = 0; i < labels.size(); ++i) {
        if (HomeNavigation::isGroupHeader(labels.at(i)))
            continue;
        entries << i;
        names << labels.at(i);
    }
    std::printf("%lld entries: %s\n", static_cast<long long>(entries.size()), qPrintable(names.join(QStringLiteral(" "))));
    std::printf("signed in: %.1f MB\n", residentMb());
    std::fflush(stdout);

    std::map<int, double> rss;
    // What each entry's showing added to the resident memory after cycle 20.
    std::map<int, double> added;
    // How long each menu choice takes on the UI thread, after the first cycle.
    std::vector<double> choices;
    QElapsedTimer clock;
    clock.start();
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        for (const int index : entries) {
            const double before = residentMb();
            double choiceMs = 0;
            if (!soakShow(index, dwellMs, &choiceMs)) {
                std::fprintf(stderr, "navigation soak: entry %s never showed (cycle %d)\n",
                             qPrintable(labels.at(index)), cycle);
                return 1;
            }
            if (cycle > 20)
                added[index] += residentMb() - before;
            if (cycle > 1)
                choices.push_back(choiceMs);
        }
        rss[cycle] = residentMb();
        if (cycle % 20 == 0 || cycle == cycles) {
            std::printf("cycle %4d: %7.1f MB  (%.0f s)\n", cycle, rss[cycle], clock.elapsed() / 1000.0);
            std::fflush(stdout);
        }
    }
    const auto at = [&](int cycle) { return rss.count(cycle) ? rss[cycle] : rss.rbegin()->second; };
    std::printf("resident memory: cycle 20 %.1f MB, cycle 100 %.1f MB, cycle %d %.1f MB\n", at(20), at(100), cycles,
                at(cycles));
    if (cycles > 20) {
        std::printf("growth after cycle 20 by entry (MB a show):");
        for (const int index : entries)
            std::printf(" %s %.3f", qPrintable(labels.at(index)), added[index] / (cycles - 20));
        std::printf("\n");
    }
    if (cycles > 100)
        std::printf("growth after cycle 100: %.4f MB a cycle\n", (at(cycles) - at(100)) / (cycles - 100));
    if (!choices.empty()) {
        std::sort(choices.begin(), choices.end());
        std::printf("menu choice: median %.2f ms, 90th percentile %.2f ms (%zu choices)\n",
                    choices[choices.size() / 2], choices[choices.size() * 9 / 10], choices.size());
    }
    return 0;
}
