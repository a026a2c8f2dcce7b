/*
 * Answers the application's name from a literal, and its version and build number from constants
 * in build_config.h.
 */
#include "platform/qt_package_info.h"

#include "build_config.h"

namespace vantrel {

QString QtPackageInfo::appName() const { return QStringLiteral("Vantrel"); }

QString QtPackageInfo::versionName() const { return QString::fromUtf8(build::kVersionName); }

QString QtPackageInfo::buildNumber() const { return QString::number(build::kBuildNumber); }

} // namespace vantrel
