#include "main/vantrel_app.h"

#include <QLabel>
#include <QMainWindow>

namespace vantrel {

bool startApplication(QMainWindow *window, PlatformServices *)
{
    window->setWindowTitle(QStringLiteral("Vantrel"));
    window->setCentralWidget(new QLabel(QStringLiteral("Vantrel"), window));
    window->resize(1318, 720);
    window->show();
    return true;
}

} // namespace vantrel
