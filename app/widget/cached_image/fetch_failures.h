#pragma once

#include <QElapsedTimer>
#include <QHash>

namespace vantrel {

// How long a failed picture is not asked for again: 3 s (tests shorten it).
qint64 fetchAskAgainMs();
void setFetchAskAgainMs(qint64 ms);

// Pictures whose fetch or decode failed, each for a short while only: a
// failure keeps the picture from being asked for again at every paint, and
// once it is older than fetchAskAgainMs() the next view that shows the
// picture asks for it again (the backend or the network may be back).
template <class Key> class FetchFailures
{
public:
    // True while the key failed less than fetchAskAgainMs() ago.
    bool contains(const Key &key)
    {
        const auto it = _at.find(key);
        if (it == _at.end())
            return false;
        if (clock().elapsed() - *it < fetchAskAgainMs())
            return true;
        _at.erase(it);
        return false;
    }
    void insert(const Key &key) { _at.insert(key, clock().elapsed()); }
    void remove(const Key &key) { _at.remove(key); }
    qsizetype size() const { return _at.size(); }

private:
    static const QElapsedTimer &clock()
    {
        static const QElapsedTimer started = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return started;
    }

    QHash<Key, qint64> _at;
};

} // namespace vantrel
