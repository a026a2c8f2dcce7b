#pragma once

#include <QString>

namespace vantrel {

// The application package: its name, version name and build number.
class PackageInfo
{
public:
    virtual ~PackageInfo();
    virtual QString appName() const = 0;
    virtual QString versionName() const = 0;
    // As text ("1"); the backend compares it as an integer.
    virtual QString buildNumber() const = 0;
};

} // namespace vantrel
