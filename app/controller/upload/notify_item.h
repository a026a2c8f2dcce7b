#pragma once

#include "platform/events.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace vantrel {

// An event a finished upload queued for the next flush.
struct NotifyItem
{
    EventName name;
    QVariant arg; // invalid when the event has no argument

    // The events of one flush, in order: one "storageUpdated" at most, the
    // first owner-level event of each owner ("projectUpdated",
    // "portfolioUpdated", "comboUpdated", "projectPhotosUpdated" with the
    // same value), and every other event.
    static QList<NotifyItem> merge(const QList<NotifyItem> &items);
};

} // namespace vantrel
