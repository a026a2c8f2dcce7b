#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace vantrel {

// Cancels every request that carries it. Listeners run once, when it is
// cancelled; one added afterwards runs at once.
class CancelToken
{
public:
    void cancel();
    bool isCancelled() const { return _cancelled; }

    int onCancel(std::function<void()> listener);
    void removeListener(int id);

private:
    bool _cancelled = false;
    int _nextId = 1;
    std::vector<std::pair<int, std::function<void()>>> _listeners;
};

} // namespace vantrel
