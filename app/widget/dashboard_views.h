#pragma once

#include <QString>

class QLabel;
class QLayout;

namespace vantrel {

// Small pieces the dashboard's cards share.
class DashboardViews
{
public:
    // Shows the widgets just added to the layout (unless hidden on purpose)
    // and places them now: no frame draws a new widget at its first
    // position, over its neighbours, before the layout ran.
    static void showLaidOut(QLayout *layout);
    // The accent link of a label ("更多", "+添加计划").
    static QString link(const QString &text);
};

} // namespace vantrel
