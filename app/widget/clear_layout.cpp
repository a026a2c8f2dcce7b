/*
 * Empties layouts and disposes of their widgets, at once or through retireWidget, which drops
 * focus before hiding.
 */
#include "widget/clear_layout.h"

#include <QApplication>
#include <QLayout>
#include <QWidget>

namespace vantrel {

void dropFocusWithin(QWidget *widget)
{
    QWidget *focus = QApplication::focusWidget();
    if (widget && focus && (focus == widget || widget->isAncestorOf(focus)))
        focus->clearFocus();
}

void retireWidget(QWidget *widget)
{
    if (!widget)
        return;
    dropFocusWithin(widget);
    widget->hide();
    widget->deleteLater();
}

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
                retireWidget(widget);
            }
        }
        // The inner call leaves keep at 0, so a nested layout is emptied whole.
        if (QLayout *inner = item->layout())
            clearLayout(inner, lifetime);
        // takeAt gives up ownership, and deleting a plain item does not delete its widget, hence
        // the separate steps.
        delete item;
    }
}

} // namespace vantrel
