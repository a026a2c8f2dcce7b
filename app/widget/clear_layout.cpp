#include "widget/clear_layout.h"

#include <QLayout>
#include <QWidget>

namespace vantrel {

void clearLayout(QLayout *layout, WidgetLifetime lifetime, int keep)
{
    if (!layout)
        return;
    while (layout->count() > keep) {
        QLayoutItem *item = layout->takeAt(0);
        if (!item)
            break;
        if (QWidget *widget = item->widget()) {
            if (lifetime == WidgetLifetime::endsNow) {
                delete widget;
            } else {
                widget->hide();
                widget->deleteLater();
            }
        }
        if (QLayout *inner = item->layout())
            clearLayout(inner, lifetime);
        delete item;
    }
}

} // namespace vantrel
