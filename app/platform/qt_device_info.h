/*
 * Declares the DeviceInfo implementation backed by Qt; threePartVersion() is static, so it can be
 * called without an instance.
 */
#pragma once

#include "platform/device_info.h"

namespace vantrel {

class QtDeviceInfo : public DeviceInfo
{
public:
    QString osVersion() const override;
    QString architecture() const override;
    QString platformName() const override;

    // "12" -> "12.0.0", "13.6" -> "13.6.0"; non-numbers count as 0.
    static QString threePartVersion(const QString &version);
};

} // namespace vantrel
