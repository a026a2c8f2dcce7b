/*
 * Polls the loading dialogs under a root until one shows its stop button, then clicks it; the root
 * must not be null.
 */
#include "support/stop_waiting.h"

#include "support/wait.h"
#include "widget/loading_dialog.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace vantrel::test {

bool pressStopWaiting(QWidget *root)
{
    // Guarded, because the dialog may be deleted between being found and being clicked.
    QPointer<LoadingDialog> offering;
    const bool offered = waitUntil([&] {
        for (LoadingDialog *shown : root->findChildren<LoadingDialog *>())
            if (shown->isVisible() && shown->stopButton()->isVisible())
                offering = shown;
        return !offering.isNull();
    });
    // Reset before the early return, so a wait that failed does not leave the shortened delay to
    // later tests.
    LoadingDialog::setStopOfferMs(LoadingDialog::kStopOfferMs);
    if (!offered || !offering)
        return false;
    QTest::mouseClick(offering->stopButton(), Qt::LeftButton);
    return true;
}

} // namespace vantrel::test
