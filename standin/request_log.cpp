/*
 * Collects requests in the order added while enabled; switching it off keeps the entries already
 * there, and `forPath` returns copies for one exact path.
 */
#include "request_log.h"

namespace vantrel::standin {

void RequestLog::add(const LoggedRequest &request)
{
    if (_enabled)
        _entries.append(request);
}

QList<LoggedRequest> RequestLog::forPath(const QString &path) const
{
    QList<LoggedRequest> found;
    for (const LoggedRequest &entry : _entries) {
        if (entry.path == path)
            found.append(entry);
    }
    return found;
}

} // namespace vantrel::standin
