/*
 * Defines ScreenInfo's virtual destructor, so implementations can be deleted through it.
 */
#include "platform/screen_info.h"

namespace vantrel {

ScreenInfo::~ScreenInfo() = default;

} // namespace vantrel
