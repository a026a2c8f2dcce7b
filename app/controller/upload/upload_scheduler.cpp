/*
 * Picks the next upload to start in a single pass over the queue, changing no item.
 */
#include "controller/upload/upload_scheduler.h"
#include "model/json_reader.h"

#include <QSet>
#include <QString>

#include <algorithm>

namespace vantrel {

UploadItemPtr UploadScheduler::next(const QList<UploadItemPtr> &items, int limit)
{
    int active = 0;
    QSet<qint64> owners;
    UploadItemPtr waiting;
    for (const UploadItemPtr &item : items) {
        if (item->isActive()) {
            ++active;
            owners.insert(item->target.id);
        } else if (!waiting && item->status == UploadStatus::wait) {
            waiting = item;
        }
    }
    if (active >= limit || !waiting)
        return nullptr;
    // With owner 7 active, a first waiting item of owner 9 holds back even later items of owner 7.
    if (owners.size() > 1 || (owners.size() == 1 && *owners.cbegin() != waiting->target.id))
        return nullptr;
    return waiting;
}

} // namespace vantrel
