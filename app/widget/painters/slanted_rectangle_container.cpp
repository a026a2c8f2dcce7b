/*
 * A fixed-size widget that paints the badge shape as its background and lays the content over it.
 * The project type kept from construction picks the painter at each repaint.
 */
#include "widget/painters/slanted_rectangle_container.h"

#include "widget/painters/slanted_rectangle_painter_for_fast.h"
#include "widget/painters/slanted_rectangle_painter_for_group.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace vantrel {

SlantedRectangleContainer::SlantedRectangleContainer(qreal width, qreal height, QWidget *content,
                                                     int projectType, QWidget *parent)
    : QWidget(parent), _projectType(projectType)
{
    // Widget sizes are whole numbers, so 59.6 becomes 60; the badge is later painted at this
    // rounded size.
    setFixedSize(int(std::round(width)), int(std::round(height)));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Without content the layout stays empty and the badge is still painted.
    if (content)
        layout->addWidget(content);
}

void SlantedRectangleContainer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (usesGroupPainter())
        SlantedRectanglePainterForGroup::paint(painter, size());
    else
        SlantedRectanglePainterForFast::paint(painter, size());
}

} // namespace vantrel
