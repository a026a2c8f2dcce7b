/*
 * Keeps one-shot listeners and runs them in the order they were added when cancel() is first
 * called.
 */
#include "qiniu/base/storage/task/cancel_token.h"

#include <algorithm>

namespace vantrel {

void CancelToken::cancel()
{
    if (_cancelled)
        return;
    // Set before the listeners run, so a nested cancel() returns at once.
    _cancelled = true;
    // A listener may remove others (a request that ends removes its own).
    const auto listeners = std::exchange(_listeners, {});
    for (const auto &entry : listeners)
        entry.second();
}

int CancelToken::onCancel(std::function<void()> listener)
{
    if (_cancelled) {
        listener();
        // Real ids start at 1, so removing 0 does nothing.
        return 0;
    }
    const int id = _nextId++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void CancelToken::removeListener(int id)
{
    _listeners.erase(std::remove_if(_listeners.begin(), _listeners.end(),
                                    [id](const auto &entry) { return entry.first == id; }),
                     _listeners.end());
}

} // namespace vantrel
