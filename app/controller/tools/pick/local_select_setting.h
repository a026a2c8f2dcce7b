#pragma once

#include "service/call_status.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

namespace vantrel {

// The pick tool's markings as stored under "localSelectSetting": switches
// stored as 1 or 0, the tags joined by ",". A key never set stays absent;
// readers take "statusTags" as 1 and "statusRemark" as 0 then. Tags that
// are absent, or null (as an earlier version stored a failed read of the
// backend's defaults), are not known: they are read from the backend, never
// taken as "no tags".
struct LocalSelectSetting
{
    std::optional<int> statusTags;
    std::optional<QString> tags; // none while not known
    std::optional<int> statusRemark;

    bool tagsKnown() const { return tags.has_value(); }
    bool tagsSwitchOn() const { return statusTags.value_or(1) > 0; }
    bool remarkSwitchOn() const { return statusRemark.value_or(0) > 0; }
    // "tags" split at ","; empty when empty (or not known).
    QStringList tagList() const;
    void setTagList(const QStringList &list);
    // The tags offered while picking: the list while the tag switch is on.
    QStringList offeredTags() const { return tagsSwitchOn() ? tagList() : QStringList(); }
    bool remarkOffered() const { return remarkSwitchOn(); }
    bool markingOn() const { return !offeredTags().isEmpty() || remarkOffered(); }

    // The stored record; nothing when none is stored (or it is no object).
    static std::optional<LocalSelectSetting> stored();
    // Writes the whole record and saves the store; tags only when known.
    void store() const;
    // The record to use when nothing is stored: {"tags": the backend's
    // default tags}; none, with the failed call, when they could not be
    // read. Nothing is stored.
    using Loaded = std::function<void(std::optional<LocalSelectSetting>, const CallStatus &)>;
    static void fetchDefault(QObject *context, Loaded done);
    // The stored record, its tags the backend's defaults when the store
    // does not know them (after the answer); none, with the failed call,
    // when those could not be read.
    static void load(QObject *context, Loaded done);
};

} // namespace vantrel
