#pragma once

// "停止等待" on the loading dialog a write opened under `root` (the page it
// shows on): waits until the button is offered, then presses it as the user
// would. False when it never showed. Tests shorten the offer with
// LoadingDialog::setStopOfferMs and the request with
// BaseService::setRequestTimeout.
class QWidget;

namespace vantrel::test {

[[nodiscard]] bool pressStopWaiting(const QWidget *root);

} // namespace vantrel::test
