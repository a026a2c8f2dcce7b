#include "platform/clipboard.h"

namespace vantrel {

Clipboard::~Clipboard() = default;

} // namespace vantrel
