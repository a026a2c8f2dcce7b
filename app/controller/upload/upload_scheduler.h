#pragma once

#include "controller/upload/upload_item.h"

#include <QList>

namespace vantrel {

// The queue's scheduling rule: items start in hand-over order, at most
// `limit` at a time, and only while every active item belongs to the same
// owner as the next waiting one (owners told apart by id alone).
class UploadScheduler
{
public:
    // The item to start now, or nullptr.
    static UploadItemPtr next(const QList<UploadItemPtr> &items, int limit);
};

} // namespace vantrel
