/*
 * Walks the queued events once and checks each against those already kept, so the first of several
 * equals survives and the order holds. The file-local helpers decide which events count as
 * owner-level and whether two of them concern the same owner.
 */
#include "controller/upload/notify_item.h"

#include <QVariantMap>

#include <algorithm>

namespace vantrel {

namespace {

bool isOwnerEvent(EventName name)
{
    return name == Events::projectUpdated || name == Events::portfolioUpdated || name == Events::comboUpdated
           || name == Events::projectPhotosUpdated;
}

// An owner event's argument is {"value": id, ...} or the bare id.
bool sameOwner(const QVariant &kept, const QVariant &added)
{
    if (kept.typeId() == QMetaType::QVariantMap && added.typeId() == QMetaType::QVariantMap)
        return kept.toMap().value(QStringLiteral("value")) == added.toMap().value(QStringLiteral("value"));
    // A kept map can match a bare id: {"value": 7} kept earlier makes an added 7 a repeat.
    if (kept.typeId() == QMetaType::QVariantMap)
        return kept.toMap().value(QStringLiteral("value")) == added;
    return kept == added;
}

} // namespace

QList<NotifyItem> NotifyItem::merge(const QList<NotifyItem> &items)
{
    QList<NotifyItem> merged;
    for (const NotifyItem &item : items) {
        const auto named = [&](const NotifyItem &kept) { return kept.name == item.name; };
        if (item.name == Events::storageUpdated) {
            if (std::none_of(merged.cbegin(), merged.cend(), named))
                merged.append(item);
        } else if (isOwnerEvent(item.name)) {
            // Name and owner must both match, so projectUpdated and portfolioUpdated for id 7 are
            // both kept.
            const bool dropped = std::any_of(merged.cbegin(), merged.cend(), [&](const NotifyItem &kept) {
                return named(kept) && sameOwner(kept.arg, item.arg);
            });
            if (!dropped)
                merged.append(item);
        } else {
            merged.append(item);
        }
    }
    return merged;
}

} // namespace vantrel
