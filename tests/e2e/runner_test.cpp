// The vantrel program on the offscreen platform: it starts, shows its
// window and ends cleanly when the system asks it to.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include "support/wait.h"

namespace {

TEST(Runner, StartsAndStopsCleanlyWhenTerminated)
{
    // The folder is deleted when this object goes out of scope, and it is declared before the
    // process, so it outlives the child that writes into it.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // These three variables keep the run out of the user's own folders. The store path below
    // follows from this one: with the home at /tmp/x, the file awaited is
    // /tmp/x/data/Vantrel/store.json.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    // Options set by the caller win; an insert here would replace them.
    if (!env.contains(QStringLiteral("LSAN_OPTIONS")))
        env.insert(QStringLiteral("LSAN_OPTIONS"),
                   QStringLiteral("suppressions=" VANTREL_SOURCE_DIR "/scripts/lsan.supp"));

    QProcess runner;
    runner.setProcessEnvironment(env);
    runner.start(QStringLiteral(VANTREL_RUNNER_PATH), {});
    ASSERT_TRUE(runner.waitForStarted(30000));

    // The application saves its store once the start-up is through.
    const QString store = home.filePath(QStringLiteral("data/Vantrel/store.json"));
    // The wait also ends when the process dies, so a crash at start-up is reported at once with
    // its error output and not after the full minute. That is why the state is asked again
    // afterwards.
    const bool started = vantrel::test::waitUntil(
        [&] { return QFile::exists(store) || runner.state() == QProcess::NotRunning; }, 60000);
    ASSERT_TRUE(started && runner.state() == QProcess::Running)
        << runner.readAllStandardError().toStdString();

    // On Unix this sends SIGTERM. A program that did not handle it would die of the signal and
    // show up as CrashExit below.
    runner.terminate();
    ASSERT_TRUE(runner.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(runner.readAllStandardError());
    EXPECT_EQ(runner.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(runner.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("Sanitizer"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("runtime error"))) << errors.toStdString();

    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // With exceptions off, broken JSON gives a discarded value, which is no object and so fails
    // the next assertion.
    const auto saved = nlohmann::ordered_json::parse(file.readAll().toStdString(), nullptr, false);
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved.value("platform", ""), "mac");
}

} // namespace
