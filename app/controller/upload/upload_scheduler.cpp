#include "controller/upload/upload_scheduler.h"
#include "model/json_reader.h"

#include <QSet>
#include <QString>

#include <algorithm>

namespace vantrel {

int UploadScheduler::limitFrom(const nlohmann::ordered_json &stored)
{
    std::optional<qint64> value;
    if (stored.is_number()) {
        value = JsonReader::wholeNumber(stored);
    } else if (stored.is_string()) {
        bool ok = false;
        const qint64 parsed = QString::fromStdString(stored.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            value = parsed;
    }
    if (!value)
        return kDefaultLimit;
    return int(std::clamp<qint64>(*value, 1, 1000));
}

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
    if (owners.size() > 1 || (owners.size() == 1 && *owners.cbegin() != waiting->target.id))
        return nullptr;
    return waiting;
}

} // namespace vantrel
