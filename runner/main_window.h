#pragma once

#include <QMainWindow>

namespace vantrel {

class PlatformServices;

// The program's one window. It carries no state of its own: the application
// library sets its size, title and frame once it starts.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    // Registers the system services the application uses, in a fixed order.
    void registerPlatformServices(PlatformServices &services);
};

} // namespace vantrel
