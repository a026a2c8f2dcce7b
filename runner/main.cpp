#include "main_window.h"
#include "main/vantrel_app.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    vantrel::MainWindow window;
    if (!vantrel::startApplication(&window, nullptr))
        return 1;
    return app.exec();
}
