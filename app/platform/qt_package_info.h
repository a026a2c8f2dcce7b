#pragma once

#include "platform/package_info.h"

namespace vantrel {

// Reads the values the build gave the application.
class QtPackageInfo : public PackageInfo
{
public:
    QString appName() const override;
    QString versionName() const override;
    QString buildNumber() const override;
};

} // namespace vantrel
