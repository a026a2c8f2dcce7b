#pragma once

#include <QString>

namespace vantrel {

// The operating system and the processor.
class DeviceInfo
{
public:
    virtual ~DeviceInfo();
    // Major, minor and patch numbers joined by "." ("13.6.0").
    virtual QString osVersion() const = 0;
    // The processor architecture ("x86_64", "arm64").
    virtual QString architecture() const = 0;
    // "mac" on macOS; the system's own name elsewhere ("linux", "windows").
    virtual QString platformName() const = 0;
};

} // namespace vantrel
