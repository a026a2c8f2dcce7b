#pragma once

namespace vantrel {

// How many project cards a row of the month grids holds.
class ProjectGridColumns
{
public:
    // The panes of the home page, by the width of the whole window.
    static int forWindow(int windowWidth);
    // The projects-of-one-status dialog, by its own width (the screen less 100).
    static int forDialog(int dialogWidth);

    // Between rows and between columns.
    static constexpr int gap = 40;
    // Width : height of a cell.
    static constexpr double aspect = 0.755;
};

} // namespace vantrel
