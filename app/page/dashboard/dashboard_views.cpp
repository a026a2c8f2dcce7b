/*
 * Builds styled labels and accent links, and empties layouts together with the layouts nested in
 * them.
 */
#include "page/dashboard/dashboard_views.h"

#include "widget/theme.h"

#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace vantrel {

QLabel *DashboardViews::label(const QString &text, const QString &style)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(style);
    return label;
}

void DashboardViews::clearLayout(QLayout *layout)
{
    // takeAt hands over the item, so it is deleted here. A nested layout is its own item: emptied
    // first, then deleted.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

QString DashboardViews::link(const QString &text)
{
    return QStringLiteral("<a href=\"#\" style=\"color:%1; text-decoration:none;\">%2</a>").arg(Theme::accent().name(), text);
}

} // namespace vantrel
