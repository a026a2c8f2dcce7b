#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

class KeyValueStore;

// What the version screens decide: the running version's name, whether
// the backend's latest build is newer (HomeController::hasNewerVersion), and
// opening its download.
class VersionCheck
{
public:
    // The stored "versionName" ("" when absent).
    static QString runningName(const KeyValueStore *store);

    // Whether HomeController's latest version is newer than the running one.
    static bool hasUpdate();

    // Opens the download address in the browser when it is an http or https
    // address; otherwise says so with the global error info bar.
    static bool openDownload(const QString &address);
};

} // namespace vantrel
