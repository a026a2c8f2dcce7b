/*
 * Holds the interface's out-of-line destructor; attaching is left to subclasses.
 */
#include "platform/file_drops.h"

namespace vantrel {

FileDrops::~FileDrops() = default;

} // namespace vantrel
