/*
 * Shows widgets added to a layout already on screen, and builds the accent links of labels.
 */
#include "widget/dashboard_views.h"

#include "widget/theme.h"

#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace vantrel {

namespace {

void dashboardShowItems(QLayout *layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *widget = item->widget()) {
            // Qt sets this attribute on an explicit show or hide, so a widget hidden on purpose
            // stays hidden.
            if (!widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
                widget->show();
        } else if (QLayout *inner = item->layout()) {
            dashboardShowItems(inner);
        }
    }
}

} // namespace

void DashboardViews::showLaidOut(QLayout *layout)
{
    QWidget *owner = layout->parentWidget();
    if (!owner || !owner->isVisible())
        return; // shown with its owner, laid out before it is drawn
    dashboardShowItems(layout);
    // Runs the layout now instead of waiting for the posted layout request.
    layout->activate();
}

QString DashboardViews::link(const QString &text)
{
    // Both values go in with one arg() call, so a "%1" inside the text is left alone.
    return QStringLiteral("<a href=\"#\" style=\"color:%1; text-decoration:none;\">%2</a>").arg(Theme::accent().name(), text);
}

} // namespace vantrel
