/*
 * Makes an empty widget of fixed height, rounding fractions up: 7.2 becomes 8.
 */
#include "widget/pane/my_pane_item_blank.h"

#include <QWidget>
#include <QtMath>

namespace vantrel {

QWidget *MyPaneItemBlank::build(const PaneItemContext &) const
{
    auto *gap = new QWidget;
    gap->setFixedHeight(qCeil(_height));
    return gap;
}

} // namespace vantrel
