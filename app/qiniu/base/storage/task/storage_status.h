#pragma once

#include <QString>

namespace vantrel {

// What a put tells its controller's status listeners.
enum class StorageStatus { None, Init, Request, Success, Cancel, Error, Retry };

// "StorageStatus.Success"
QString storageStatusName(StorageStatus status);

} // namespace vantrel
