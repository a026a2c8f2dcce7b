#pragma once

#include "fault.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace vantrel::standin {

// Scripted failures per path: each `add` queues a fault for the next
// `times` requests to that path (any verb); faults added for the same path
// follow each other in order. The request is still logged.
class FaultScript
{
public:
    void add(const QString &path, const Fault &fault, int times = 1);
    // The fault for the n-th request to the path from now (1 the next one);
    // the requests before it are answered normally.
    void addOnNth(const QString &path, const Fault &fault, int n);
    // The fault for this request to the path, counting it off; nothing when
    // none is scripted.
    std::optional<Fault> take(const QString &path);
    // Requests to the path that will still meet a fault.
    int pending(const QString &path) const;
    void clear() { _byPath.clear(); }

private:
    struct Entry
    {
        Fault fault;
        int remaining = 0;
        int passing = 0; // requests still answered normally before it
    };
    QHash<QString, QList<Entry>> _byPath;
};

} // namespace vantrel::standin
