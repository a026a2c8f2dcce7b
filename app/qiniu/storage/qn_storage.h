#pragma once

#include "qiniu/base/storage/storage.h"
#include "qiniu/storage/qn_put_controller.h"

namespace vantrel {

// The application's entry to cloud storage: one per put. Typical use:
//
//   auto controller = std::make_shared<QnPutController>();
//   controller->addStatusListener(..., this);
//   PutOptions options{key, true, 4, 5, controller};
//   auto *storage = new QnStorage(this);
//   storage->putBytes(bytes, token, options, this, [storage](const auto &outcome) {
//       storage->deleteLater();
//       ...
//   });
using QnStorage = Storage;

} // namespace vantrel
