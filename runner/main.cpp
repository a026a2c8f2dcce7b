#include "main_window.h"

#include "main/vantrel_app.h"
#include "platform/platform_services.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    QApplication::setQuitOnLastWindowClosed(true);

    // Outlives the window: the application closes its controllers and saves
    // its store when the window goes, and may still use the services then.
    vantrel::PlatformServices services;
    vantrel::MainWindow window;
    window.registerPlatformServices(services);
    if (!vantrel::startApplication(&window, &services))
        return 1;
    return app.exec();
}
