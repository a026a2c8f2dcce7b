// Start-up benchmark: the vantrel program on the offscreen platform, from
// process start to the login page painted (empty store) and to the home
// page painted (an account stored by an earlier run), median of N runs
// each, with the peak memory of the process one second after the paint.
//
// The stand-in is started on the application's built-in API port when that
// port is free. The program prints its paint marks when VANTREL_REPORT_PAINT=1.
//
//   cmake --build build --target startup_bench vantrel vantrel-standin
//   build/bench/startup_bench [runs] [path/to/vantrel] [path/to/vantrel-standin]
// For figures without sanitizers, configure a second build folder with
// -DCMAKE_BUILD_TYPE=Release -DVANTREL_SANITIZE=OFF -DVANTREL_BUILD_TESTS=OFF.
#include "model/photog.h"
#include "platform/key_value_store.h"

#include "build_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vantrel;

namespace {

struct Run
{
    qint64 ms = -1;     // process start to the paint, measured here
    qint64 peakKb = 0;  // VmHWM one second after the paint
};

qint64 peakKbOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The account record a signed-in run of the demo studio leaves in the store.
void storeAccount(const QString &storeFile)
{
    Photog account;
    account.id = 10001;
    account.mobileNum = QStringLiteral("13800000000");
    account.nickname = QStringLiteral("演示影楼");
    account.storage = 10 * 1024 * 1024;
    KeyValueStore store(storeFile);
    store.setValue(StoredKeys::photog, account.toJson());
    store.save();
}

Run runOnce(const QString &runner, const QString &route, bool signedIn)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VANTREL_REPORT_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    if (signedIn)
        storeAccount(home.filePath(QStringLiteral("data/Vantrel/store.json")));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(runner, {});
    Run run;
    if (!process.waitForStarted(30000))
        return run;
    const QByteArray mark = "painted " + route.toUtf8() + ' ';
    QByteArray out;
    while (clock.elapsed() < 60000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(50);
        out += process.readAllStandardOutput();
        if (out.contains(mark)) {
            run.ms = clock.elapsed();
            break;
        }
    }
    if (run.ms >= 0) {
        QThread::msleep(1000);
        run.peakKb = peakKbOf(process.processId());
    }
    process.terminate();
    if (!process.waitForFinished(30000))
        process.kill();
    return run;
}

qint64 median(std::vector<qint64> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median and worst peak of the runs that reached the paint; -1 when none did.
std::pair<qint64, qint64> measure(const char *what, const QString &runner, const QString &route, bool signedIn,
                                  int runs)
{
    std::vector<qint64> times;
    qint64 peak = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = runOnce(runner, route, signedIn);
        std::printf("  %s run %d: %lld ms, peak %lld MB\n", what, i + 1, static_cast<long long>(run.ms),
                    static_cast<long long>(run.peakKb / 1024));
        std::fflush(stdout);
        if (run.ms >= 0) {
            times.push_back(run.ms);
            peak = std::max(peak, run.peakKb);
        }
    }
    return {median(times), peak / 1024};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 10;
    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    const QString runner = args.size() > 2 ? args[2] : built + QStringLiteral("/runner/vantrel");
    const QString standInProgram = args.size() > 3 ? args[3] : built + QStringLiteral("/standin/vantrel-standin");
    if (!QFile::exists(runner)) {
        std::fprintf(stderr, "no runner at %s\n", qPrintable(runner));
        return 1;
    }

    // The stand-in where the application looks for its backend by default.
    QProcess standIn;
    const int port = QUrl(QString::fromUtf8(build::kApiBaseUrl)).port(80);
    standIn.start(standInProgram, {QStringLiteral("--memory"), QStringLiteral("--port"), QString::number(port)});
    const bool standInUp = standIn.waitForStarted(10000) && !standIn.waitForFinished(1500);
    std::printf("stand-in on port %d: %s\n", port, standInUp ? "started" : "not started (port taken?)");

    const auto [loginMs, loginPeak] = measure("login", runner, QStringLiteral("login"), false, runs);
    const auto [homeMs, homePeak] = measure("home", runner, QStringLiteral("home"), true, runs);

    if (standIn.state() == QProcess::Running) {
        standIn.terminate();
        standIn.waitForFinished(10000);
    }

    std::printf("login page painted: median %lld ms of %d runs, peak %lld MB\n", static_cast<long long>(loginMs),
                runs, static_cast<long long>(loginPeak));
    std::printf("home page painted: median %lld ms of %d runs, peak %lld MB\n", static_cast<long long>(homeMs),
                runs, static_cast<long long>(homePeak));
    std::printf("startup ms: %lld\n", static_cast<long long>(homeMs));
    return loginMs < 0 || homeMs < 0 ? 1 : 0;
}
