/*
 * Answers system version, processor architecture and platform name from Qt. The version has three
 * numeric parts whichever of its two sources supplies it.
 */
#include "platform/qt_device_info.h"

#include <QOperatingSystemVersion>
#include <QStringList>
#include <QSysInfo>

namespace vantrel {

QString QtDeviceInfo::threePartVersion(const QString &version)
{
    const QStringList parts = version.trimmed().split(QLatin1Char('.'));
    QStringList numbers;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // Missing, non-numeric and negative parts become 0, and parts after the third are dropped:
        // "13.x.2.7" gives "13.0.2".
        const int n = i < parts.size() ? parts.at(i).toInt(&ok) : 0;
        numbers << QString::number(ok && n > 0 ? n : 0);
    }
    return numbers.join(QLatin1Char('.'));
}

QString QtDeviceInfo::osVersion() const
{
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    // The product version text serves only when Qt cannot tell the system's type or major version.
    if (os.type() != QOperatingSystemVersion::Unknown && os.majorVersion() >= 0) {
        return QStringLiteral("%1.%2.%3")
            .arg(os.majorVersion())
            .arg(qMax(os.minorVersion(), 0))
            .arg(qMax(os.microVersion(), 0));
    }
    return threePartVersion(QSysInfo::productVersion());
}

QString QtDeviceInfo::architecture() const { return QSysInfo::currentCpuArchitecture(); }

QString QtDeviceInfo::platformName() const
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("mac");
#else
    return QSysInfo::productType();
#endif
}

} // namespace vantrel
