#pragma once

#include "qiniu/base/storage/task/cancel_token.h"
#include "qiniu/base/storage/task/listener_list.h"
#include "qiniu/base/storage/task/storage_status.h"

#include <memory>

namespace vantrel {

// The caller's handle on a running task: its status and progress
// listeners, and its cancellation. Listeners are called synchronously on
// the event loop, in the order of adding; add and remove return and take
// an id. A listener added with a context is not called once the context
// is gone.
class RequestTaskController
{
public:
    RequestTaskController();
    virtual ~RequestTaskController();

    RequestTaskController(const RequestTaskController &) = delete;
    RequestTaskController &operator=(const RequestTaskController &) = delete;

    // Aborts the request in flight, or fails the next start of a task of this controller.
    void cancel();
    bool isCancelled() const;
    const std::shared_ptr<CancelToken> &cancelToken() const { return _cancelToken; }

    int addStatusListener(std::function<void(StorageStatus)> listener, QObject *context = nullptr);
    void removeStatusListener(int id);
    void clearStatusListeners();
    int addProgressListener(std::function<void(double)> listener, QObject *context = nullptr);
    void removeProgressListener(int id);
    int addSendProgressListener(std::function<void(double)> listener, QObject *context = nullptr);
    void removeSendProgressListener(int id);

    void notifyStatusListeners(StorageStatus status) const;
    void notifyProgressListeners(double fraction) const;
    void notifySendProgressListeners(double fraction) const;

private:
    std::shared_ptr<CancelToken> _cancelToken;
    ListenerList<StorageStatus> _status;
    ListenerList<double> _progress;
    ListenerList<double> _sendProgress;
};

} // namespace vantrel
