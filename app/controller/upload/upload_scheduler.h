#pragma once

#include "controller/upload/upload_item.h"

#include <QList>

#include <nlohmann/json.hpp>

namespace vantrel {

// The queue's scheduling rule: items start in hand-over order, at most
// `limit` at a time, and only while every active item belongs to the same
// owner as the next waiting one (owners told apart by id alone).
class UploadScheduler
{
public:
    static constexpr int kDefaultLimit = 5;

    // The limit stored under "taskNumSaveTime": an integer (or its decimal
    // text); 5 when absent or unreadable, and never below 1, so the queue
    // can't stop for good.
    static int limitFrom(const nlohmann::ordered_json &stored);
    // The item to start now, or nullptr.
    static UploadItemPtr next(const QList<UploadItemPtr> &items, int limit);
};

} // namespace vantrel
