#pragma once

#include "qiniu/base/storage/methods/put/put_controller.h"

namespace vantrel {

// The application's put controller: what an upload item keeps to follow and
// cancel its put.
using QnPutController = PutController;

} // namespace vantrel
