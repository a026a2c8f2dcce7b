#pragma once

#include <QString>

class QLabel;
class QLayout;

namespace vantrel {

// Small pieces the dashboard's cards share.
class DashboardViews
{
public:
    // A label with its style sheet.
    static QLabel *label(const QString &text, const QString &style);
    // Removes every item of the layout, its widgets deleted later.
    static void clearLayout(QLayout *layout);
    // The accent link of a label ("更多", "+添加计划").
    static QString link(const QString &text);
};

} // namespace vantrel
