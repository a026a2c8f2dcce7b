#pragma once

#include <QMainWindow>

namespace vantrel {

// The program's one window. It carries no state of its own: the application
// library sets its size, title and frame once it starts.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace vantrel
