#pragma once

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <vector>

namespace vantrel {

// An ordered list of callbacks. Notifying walks a copy of the list, so a
// listener may remove itself or others, or add more, while it is called;
// such changes take effect from the next notification. A listener added
// with a context is skipped once that context is gone.
template <typename Arg>
class ListenerList
{
public:
    using Listener = std::function<void(Arg)>;

    int add(Listener listener, QObject *context = nullptr)
    {
        const int id = _nextId++;
        _entries.push_back(Entry{id, std::move(listener), context, context != nullptr});
        return id;
    }

    void remove(int id)
    {
        _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [id](const Entry &e) { return e.id == id; }),
                       _entries.end());
    }

    void clear() { _entries.clear(); }
    bool isEmpty() const { return _entries.empty(); }
    int size() const { return int(_entries.size()); }

    void notify(Arg value) const
    {
        const std::vector<Entry> copy = _entries;
        for (const Entry &entry : copy) {
            if (entry.hasContext && !entry.context)
                continue;
            if (entry.listener)
                entry.listener(value);
        }
    }

private:
    struct Entry
    {
        int id;
        Listener listener;
        QPointer<QObject> context;
        bool hasContext;
    };
    int _nextId = 1;
    std::vector<Entry> _entries;
};

} // namespace vantrel
