/*
 * Defines StandardFolders' virtual destructor, so implementations can be deleted through it.
 */
#include "platform/standard_folders.h"

namespace vantrel {

StandardFolders::~StandardFolders() = default;

} // namespace vantrel
