/*
 * Turns a status into printable text for messages.
 */
#include "qiniu/base/storage/task/storage_status.h"

namespace vantrel {

QString storageStatusName(StorageStatus status)
{
    // Indexed by the enum's value, so the order must follow StorageStatus: Retry is 6 and picks
    // the seventh name.
    static const char *const names[] = {"None", "Init", "Request", "Success", "Cancel", "Error", "Retry"};
    return QStringLiteral("StorageStatus.") + QLatin1String(names[int(status)]);
}

} // namespace vantrel
