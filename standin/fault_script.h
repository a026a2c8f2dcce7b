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
    // The fault on the n-th request to the path from now (1: the next);
    // the requests before it are answered normally.
    void addAt(const QString &path, const Fault &fault, int n);
    // The fault for this request to the path, counting it off; nothing when
    // none is scripted.
    std::optional<Fault> take(const QString &path);
    // Requests to the path that will still meet a fault.
    int pending(const QString &path) const;
    void clear() { _byPath.clear(); }

    // Adds the faults of a script, one a line (blank lines and lines from
    // "#" on are skipped):
    //   PATH KIND [ARGUMENTS] [times=N|times=always] [at=N] [applied]
    // KIND is "status CODE", "code CODE [MESSAGE]", "silence", "close",
    // "close-after-reading", "not-json", "lost", "delay MS" or "data JSON";
    // "times" counts the requests that meet it (default 1), "at" lets N − 1
    // requests through first, "applied" runs the route before its answer is
    // replaced. On a line that cannot be read nothing is added and `error`
    // names the line.
    bool addScript(const QString &text, QString *error);

private:
    struct Entry
    {
        Fault fault;
        int remaining = 0;
        int skip = 0; // requests let through before this fault
    };
    QHash<QString, QList<Entry>> _byPath;
};

} // namespace vantrel::standin
