/*
 * Turns a width in pixels into a column count by fixed steps, each limit belonging to the lower
 * count: a window of 1246 holds 3 columns, one of 1247 holds 4.
 */
#include "page/project/project_grid_columns.h"

namespace vantrel {

int ProjectGridColumns::forWindow(int windowWidth)
{
    if (windowWidth <= 1246)
        return 3;
    if (windowWidth <= 1493)
        return 4;
    if (windowWidth <= 1740)
        return 5;
    if (windowWidth <= 1987)
        return 6;
    if (windowWidth <= 2234)
        return 7;
    return 8;
}

// Starts at 4 columns, and 5 columns last from 1247 to 1740.
int ProjectGridColumns::forDialog(int dialogWidth)
{
    if (dialogWidth <= 1246)
        return 4;
    if (dialogWidth <= 1740)
        return 5;
    if (dialogWidth <= 1987)
        return 6;
    if (dialogWidth <= 2234)
        return 7;
    return 8;
}

} // namespace vantrel
