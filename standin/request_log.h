#pragma once

#include "logged_request.h"

#include <QList>

namespace vantrel::standin {

// Every HTTP request and WebSocket opening the stand-in received, oldest
// first. Tests read it and clear it; the program runs with it switched off
// so that uploaded photos do not pile up in memory.
class RequestLog
{
public:
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    void add(const LoggedRequest &request);
    void clear() { _entries.clear(); }

    const QList<LoggedRequest> &all() const { return _entries; }
    QList<LoggedRequest> forPath(const QString &path) const;
    qsizetype size() const { return _entries.size(); }

private:
    bool _enabled = true;
    QList<LoggedRequest> _entries;
};

} // namespace vantrel::standin
