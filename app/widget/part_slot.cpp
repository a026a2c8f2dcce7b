/*
 * Builds a hidden box for one part at a time and swaps that part, showing the box only while it is
 * filled.
 */
#include "widget/part_slot.h"

#include "widget/clear_layout.h"

#include <QMargins>
#include <QVBoxLayout>
#include <QWidget>

namespace vantrel {

QWidget *partSlot(const QMargins &room, QWidget *parent)
{
    auto *slot = new QWidget(parent);
    auto *column = new QVBoxLayout(slot);
    column->setContentsMargins(room);
    column->setSpacing(0);
    slot->hide();
    return slot;
}

void fillPartSlot(QWidget *slot, QWidget *old, QWidget *fresh)
{
    // Out of the layout first, so that `old` takes no room there once it is retired.
    if (old) {
        slot->layout()->removeWidget(old);
        retireWidget(old);
    }
    if (fresh)
        slot->layout()->addWidget(fresh);
    slot->setVisible(fresh != nullptr);
}

} // namespace vantrel
