#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

namespace vantrel {

// The pick tool's markings as stored under "localSelectSetting": switches
// stored as 1 or 0, the tags joined by ",". A key never set stays absent;
// readers take "statusTags" as 1 and "statusRemark" as 0 then.
struct LocalSelectSetting
{
    std::optional<int> statusTags;
    bool hasTags = false;        // "tags" present (its value may be null)
    std::optional<QString> tags; // null when absent from a present key
    std::optional<int> statusRemark;

    bool tagsSwitchOn() const { return statusTags.value_or(1) > 0; }
    bool remarkSwitchOn() const { return statusRemark.value_or(0) > 0; }
    // "tags" split at ","; empty when absent, null or empty.
    QStringList tagList() const;
    void setTagList(const QStringList &list);
    // The tags offered while picking: the list while the tag switch is on.
    QStringList offeredTags() const { return tagsSwitchOn() ? tagList() : QStringList(); }
    bool remarkOffered() const { return remarkSwitchOn(); }
    bool markingOn() const { return !offeredTags().isEmpty() || remarkOffered(); }

    // The stored record; nothing when none is stored (or it is no object).
    static std::optional<LocalSelectSetting> stored();
    // Writes the whole record and saves the store.
    void store() const;
    // The record to use when nothing is stored: {"tags": the backend's
    // default tags} (null on any failure). Nothing is stored.
    static void fetchDefault(QObject *context, std::function<void(const LocalSelectSetting &)> done);
    // The stored record, or else the backend's default one (after its answer).
    static void load(QObject *context, std::function<void(const LocalSelectSetting &)> done);
};

} // namespace vantrel
