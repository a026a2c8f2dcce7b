#pragma once

#include <QStackedWidget>

namespace vantrel {

// The stack of the home page's panes, beside the navigation pane.
class PaneStack : public QStackedWidget
{
    Q_OBJECT
public:
    // The room kept free beside the panes at the window's right edge, where
    // the task centre's tab floats (40 wide, 2 from the edge): nothing of a
    // pane lies under it with the 20 pixels every pane keeps to its right.
    static constexpr int kTaskTabRoom = 24;

    using QStackedWidget::QStackedWidget;

    // The window width that a pane's layout rules are to count with: the
    // window's, less the task tab's room when the pane is in the stack.
    static int paneWindowWidth(const QWidget *pane);
};

} // namespace vantrel
