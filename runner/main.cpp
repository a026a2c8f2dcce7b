#include "main_window.h"
#include "paint_reporter.h"

#include "main/vantrel_app.h"
#include "platform/platform_services.h"
#include "platform/router.h"

#include "build_config.h"

#include <QApplication>
#include <QIcon>
#include <QElapsedTimer>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here: wake the event loop.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT (a session ending, Ctrl+C in a terminal) end the program
// the regular way: the event loop stops, the window goes, the application
// closes its controllers and saves its store. No confirmation is asked.
void quitOnTerminationSignals(QApplication &app)
{
    if (::pipe(g_signalPipe) != 0)
        return;
    ::fcntl(g_signalPipe[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(g_signalPipe[1], F_SETFD, FD_CLOEXEC);
    ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[0], &byte, 1);
        notifier->setEnabled(false);
        // exit, not quit: quit asks the windows first, and the main window
        // answers a close request with the confirmation.
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    QApplication::setApplicationVersion(QString::fromUtf8(vantrel::build::kVersionName));
    // The desktop groups the window under the menu entry of this name and
    // shows the entry's icon for it; the window carries the same icon itself.
    QApplication::setDesktopFileName(QString::fromUtf8(vantrel::build::kAppId));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon/vantrel.svg")));
    QApplication::setQuitOnLastWindowClosed(true);
    quitOnTerminationSignals(app);

    // Outlives the window: the application closes its controllers and saves
    // its store when the window goes, and may still use the services then.
    vantrel::PlatformServices services;
    vantrel::MainWindow window;
    window.registerPlatformServices(services);
    if (!vantrel::startApplication(&window, &services))
        return 1;
    // The start-up benchmark's marks; off unless asked for.
    if (qEnvironmentVariable("VANTREL_REPORT_PAINT") == QLatin1String("1") && vantrel::Router::shared())
        new vantrel::PaintReporter(vantrel::Router::shared(), sinceStart, &window);
    return app.exec();
}
