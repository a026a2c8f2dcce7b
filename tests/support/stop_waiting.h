#pragma once

// "停止等待" as the user presses it: waits until a loading dialog shown under
// `root` offers it (tests shorten LoadingDialog::setStopOfferMs), presses it,
// and answers whether it could. The offer goes back to its own delay.
class QWidget;

namespace vantrel::test {

[[nodiscard]] bool pressStopWaiting(QWidget *root);

} // namespace vantrel::test
