// Shared main of every test executable: a QApplication on the offscreen
// platform, the time zone pinned, then GoogleTest.
#include "support/painted_bars.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char **argv)
{
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep the user's real data folders out of reach of every test.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VantrelTests"));
    QApplication::setApplicationName(QStringLiteral("vantrel-tests"));
    vantrel::test::recordPaintedBars();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
