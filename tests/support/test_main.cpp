// Shared main of every test executable: a QApplication on the offscreen
// platform, the time zone pinned, then GoogleTest.
#include <QApplication>
#include <QStandardPaths>
#include <QThreadPool>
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
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The leak check at exit stops every thread to read its stack, and a
    // worker of the global pool still winding down can crash it: let the
    // pool's threads end first.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
