#pragma once

#include "qiniu/base/storage/methods/put/put_controller.h"

#include <QString>

#include <memory>
#include <optional>

namespace vantrel {

struct PutOptions
{
    std::optional<QString> key;     // absent: the requests carry no key
    bool forceSingleRequest = false;
    int partSize = 4;               // MiB, multipart upload
    int maxConcurrentParts = 5;
    std::shared_ptr<PutController> controller;
    // The MD5 digest (hex) of the bytes put, where the caller made it along
    // with the bytes, off the UI thread; absent: the storage computes it.
    std::optional<QString> bytesDigest;
};

} // namespace vantrel
