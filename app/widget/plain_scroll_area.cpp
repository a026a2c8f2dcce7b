/*
 * Sets up a scroll area without a parent, which the caller has to place or delete; the content
 * passed in then belongs to it.
 */
#include "widget/plain_scroll_area.h"

#include <QScrollArea>

namespace vantrel {

QScrollArea *plainScrollArea(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    if (content)
        scroll->setWidget(content);
    return scroll;
}

} // namespace vantrel
