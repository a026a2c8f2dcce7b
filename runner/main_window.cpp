#include "main_window.h"

namespace vantrel {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
}

} // namespace vantrel
