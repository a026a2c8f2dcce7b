/*
 * Wraps a fresh, plain QWidget as the draggable content, stretching sideways only.
 */
#include "widget/window_buttons/my_move_window.h"

namespace vantrel {

MyMoveWindow::MyMoveWindow(QWidget *parent) : MyDragToMoveArea(new QWidget, parent)
{
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

} // namespace vantrel
