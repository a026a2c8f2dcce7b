/*
 * Ties one shared cancel token to three separate listener lists, and forwards each call to one of
 * these. Callers register and cancel; whoever runs the work reports through the notify methods,
 * which reach the listeners in the matching list. Cancelling touches the token alone: status
 * listeners hear of it only when notifyStatusListeners is called.
 */
#include "qiniu/base/storage/task/request_task_controller.h"

namespace vantrel {

// The token is made here and not replaced afterwards, so the other methods use it without a null
// check. Being shared, it can outlive the controller in the hands of whoever copied it.
RequestTaskController::RequestTaskController() : _cancelToken(std::make_shared<CancelToken>()) {}

RequestTaskController::~RequestTaskController() = default;

void RequestTaskController::cancel()
{
    // Once the token reports cancelled, a repeated call does nothing.
    if (!_cancelToken->isCancelled())
        _cancelToken->cancel();
}

bool RequestTaskController::isCancelled() const { return _cancelToken->isCancelled(); }

// The returned id is for removeStatusListener; the two progress lists have their own add and
// remove pairs.
int RequestTaskController::addStatusListener(std::function<void(StorageStatus)> listener, QObject *context)
{
    return _status.add(std::move(listener), context);
}

void RequestTaskController::removeStatusListener(int id) { _status.remove(id); }

void RequestTaskController::clearStatusListeners() { _status.clear(); }

int RequestTaskController::addProgressListener(std::function<void(double)> listener, QObject *context)
{
    return _progress.add(std::move(listener), context);
}

void RequestTaskController::removeProgressListener(int id) { _progress.remove(id); }

int RequestTaskController::addSendProgressListener(std::function<void(double)> listener, QObject *context)
{
    return _sendProgress.add(std::move(listener), context);
}

void RequestTaskController::removeSendProgressListener(int id) { _sendProgress.remove(id); }

void RequestTaskController::notifyStatusListeners(StorageStatus status) const { _status.notify(status); }

void RequestTaskController::notifyProgressListeners(double fraction) const { _progress.notify(fraction); }

void RequestTaskController::notifySendProgressListeners(double fraction) const { _sendProgress.notify(fraction); }

} // namespace vantrel
