#pragma once

#include "model/version.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

class KeyValueStore;

// What the version screens decide: the running build as start-up stored it,
// whether the backend's latest build is newer, and opening its download.
class VersionCheck
{
public:
    // The stored "version" as a build number: text of digits or an integer.
    // None when absent or unreadable.
    static std::optional<qint64> runningBuild(const KeyValueStore *store);
    // The stored "versionName" ("" when absent).
    static QString runningName(const KeyValueStore *store);

    // True when the latest is known, the running build is readable and
    // lower than the latest's build number.
    static bool isNewer(std::optional<qint64> running, const std::optional<Version> &latest);
    // The same for the shared store and HomeController's latest version.
    static bool hasUpdate();

    // Opens the download address in the browser when it is an http or https
    // address; otherwise says so with the global error info bar.
    static bool openDownload(const QString &address);
};

} // namespace vantrel
