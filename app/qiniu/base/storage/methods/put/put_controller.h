#pragma once

#include "qiniu/base/storage/task/request_task_controller.h"

namespace vantrel {

// The controller of a put (and of each step of a multipart put).
using PutController = RequestTaskController;

} // namespace vantrel
