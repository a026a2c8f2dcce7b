#include "fault_script.h"

namespace vantrel::standin {

void FaultScript::add(const QString &path, const Fault &fault, int times)
{
    if (times > 0)
        _byPath[path].append({fault, times});
}

void FaultScript::addOnNth(const QString &path, const Fault &fault, int n)
{
    if (n > 0)
        _byPath[path].append({fault, 1, n - 1});
}

std::optional<Fault> FaultScript::take(const QString &path)
{
    auto it = _byPath.find(path);
    if (it == _byPath.end() || it->isEmpty())
        return std::nullopt;
    Entry &entry = it->first();
    if (entry.passing > 0) {
        --entry.passing;
        return std::nullopt;
    }
    const Fault fault = entry.fault;
    if (--entry.remaining <= 0)
        it->removeFirst();
    if (it->isEmpty())
        _byPath.erase(it);
    return fault;
}

int FaultScript::pending(const QString &path) const
{
    int total = 0;
    for (const Entry &entry : _byPath.value(path))
        total += entry.remaining;
    return total;
}

} // namespace vantrel::standin
