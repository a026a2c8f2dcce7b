/*
 * Anchors the abstract class by defining its virtual destructor out of line.
 */
#include "platform/device_info.h"

namespace vantrel {

DeviceInfo::~DeviceInfo() = default;

} // namespace vantrel
