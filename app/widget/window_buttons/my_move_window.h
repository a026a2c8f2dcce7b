#pragma once

#include "widget/my_drag_to_move_area.h"

namespace vantrel {

// The empty part of a title bar that moves the window: 40 high and as wide
// as its place; pressing on it and moving starts a system move.
class MyMoveWindow : public MyDragToMoveArea
{
    Q_OBJECT
public:
    explicit MyMoveWindow(QWidget *parent = nullptr);
};

} // namespace vantrel
