/*
 * Gives the abstract PackageInfo its virtual destructor out of line.
 */
#include "platform/package_info.h"

namespace vantrel {

PackageInfo::~PackageInfo() = default;

} // namespace vantrel
