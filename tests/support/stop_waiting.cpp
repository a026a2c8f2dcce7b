#include "support/stop_waiting.h"

#include "support/wait.h"

#include <QPushButton>
#include <QWidget>

namespace vantrel::test {

bool pressStopWaiting(const QWidget *root)
{
    QPushButton *stop = nullptr;
    const bool offered = root && waitUntil([&] {
        stop = root->findChild<QPushButton *>(QStringLiteral("loadingStopButton"));
        return stop && stop->isVisible();
    });
    if (!offered)
        return false;
    stop->click();
    return true;
}

} // namespace vantrel::test
