#pragma once

#include "widget/clear_layout.h"

#include <QLayout>
#include <QList>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace vantrel {

// A row of like widgets that a refresh updates in place instead of building
// again: `widgets` (all in `layout`, in order, at its end) is brought to
// `count`. The first ones stay as they are, `make(index)` makes the missing
// ones, which are added at the end, and the ones beyond `count` go as
// `lifetime` says. The caller then sets what each shows. Kept widgets keep
// their polish, focus and hover, and no style sheet is parsed again.
template <class W, class Make>
void keepWidgets(QLayout *layout, QList<W *> &widgets, qsizetype count, WidgetLifetime lifetime, Make make)
{
    while (widgets.size() > count) {
        W *gone = widgets.takeLast();
        layout->removeWidget(gone);
        if (lifetime == WidgetLifetime::endsNow) {
            delete gone;
        } else {
            gone->hide();
            gone->deleteLater();
        }
    }
    while (widgets.size() < count) {
        W *made = make(widgets.size());
        layout->addWidget(made);
        widgets.append(made);
    }
}

// Sets a property that the panel's style sheet selects on, and polishes the
// widget again only when the value changed.
inline void setStyleProperty(QWidget *widget, const char *name, const QVariant &value)
{
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace vantrel
