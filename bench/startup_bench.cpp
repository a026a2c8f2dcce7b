// Start-up benchmark: the vantrel program on the offscreen platform, from
// process start to the login page painted (empty store), to the home page's
// frame painted and to the dashboard painted with every one of its reads
// answered by the stand-in (the demo studio signed in by an earlier run),
// median of N runs each, with the peak memory of the process one second
// after the paint and its resident memory at rest, five seconds after it.
//
// The stand-in is started on the application's built-in API port; the
// benchmark signs the demo studio in through it once, with the code the
// stand-in prints, the way the login page does, so the runs find the account
// and its session token stored. The token goes to the credential service:
// run inside a session that has one (scripts/bench does). The program prints
// its paint marks when VANTREL_REPORT_PAINT=1.
//
//   scripts/bench                     # builds what it runs, Release, no sanitizers
//   build-bench/bench/startup_bench [runs] [path/to/vantrel] [path/to/vantrel-standin]
//
// VANTREL_STARTUP_LINGER_MS keeps each program running that much longer
// after the peak is read (scripts/startup-order runs it under Callgrind).
#include "model/photog.h"
#include "platform/keychain_credential_store.h"
#include "platform/key_value_store.h"
#include "service/api_session.h"

#include "build_config.h"
#include "bench_standin_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace vantrel;

namespace {

struct Run
{
    std::map<QString, qint64> ms;  // process start to each paint mark, measured here
    qint64 peakKb = 0;             // VmHWM one second after the last mark
    qint64 idleKb = 0;             // VmRSS five seconds after the last mark
};

// A figure of /proc/<pid>/status in kB ("VmHWM:", "VmRSS:").
qint64 statusKbOf(qint64 pid, const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Signs the demo studio in through the stand-in as the login page does and
// leaves its store file at `storeFile`, its session token with the credential
// service. Answers the reason when that fails, or nothing.
QString signIn(bench::StandInProgram &standIn, const QString &storeFile)
{
    KeyValueStore store(storeFile);
    KeyValueStore::setShared(&store);
    KeychainCredentialStore credentials;
    CredentialStore::setShared(&credentials);
    QObject context;
    QEventLoop loop;
    QString failure;
    if (const std::optional<Photog> account = standIn.signIn(bench::kDemoStudio, &failure)) {
        ApiSession::shared().storeAccount(std::make_shared<Photog>(*account), &context, [&](bool stored) {
            if (!stored)
                failure = QStringLiteral("account not stored");
            loop.quit();
        });
        loop.exec();
    }
    if (failure.isEmpty() && !credentials.isPersistent())
        failure = QStringLiteral("no credential service to keep the session token");
    KeyValueStore::setShared(nullptr);
    CredentialStore::setShared(nullptr);
    return failure;
}

// One start of the program: the time to each of the marks, in order.
Run runOnce(const QString &runner, const QStringList &marks, const QString &signedInStore)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VANTREL_REPORT_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    if (!signedInStore.isEmpty()) {
        const QString storeFile = home.filePath(QStringLiteral("data/Vantrel/store.json"));
        QDir().mkpath(QFileInfo(storeFile).path());
        QFile::copy(signedInStore, storeFile);
    }

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(runner, {});
    Run run;
    if (!process.waitForStarted(30000))
        return run;
    // A mark is printed with the program's own time since it started, and
    // some only a while after the paint (the answered dashboard). The time
    // from starting the process to the program's clock comes from the first
    // mark: seen here minus its printed time.
    QByteArray out;
    std::optional<qint64> launchMs;
    while (clock.elapsed() < 60000 && process.state() == QProcess::Running && run.ms.size() < size_t(marks.size())) {
        process.waitForReadyRead(50);
        out += process.readAllStandardOutput();
        for (const QString &mark : marks) {
            const QByteArray prefix = "painted " + mark.toUtf8() + ' ';
            const qsizetype at = out.indexOf(prefix);
            const qsizetype end = at < 0 ? -1 : out.indexOf('\n', at);
            if (run.ms.count(mark) || end < 0)
                continue;
            const qint64 printed = out.mid(at + prefix.size(), end - at - prefix.size()).trimmed().toLongLong();
            if (!launchMs)
                launchMs = std::max<qint64>(0, clock.elapsed() - printed);
            run.ms[mark] = printed + *launchMs;
        }
    }
    if (run.ms.size() == size_t(marks.size())) {
        QThread::msleep(1000);
        run.peakKb = statusKbOf(process.processId(), "VmHWM:");
        QThread::msleep(4000);
        run.idleKb = statusKbOf(process.processId(), "VmRSS:");
        // A program run under a profiler, many times slower, is given the
        // time it takes to do what the second after the marks holds.
        QThread::msleep(qEnvironmentVariableIntValue("VANTREL_STARTUP_LINGER_MS"));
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

struct Figure
{
    qint64 medianMs = -1;  // -1 when no run reached the mark
    qint64 peakMb = 0;     // worst peak of the runs that reached every mark
    double idleMb = 0;     // median resident memory at rest of those runs
};

// The median of each mark over the runs.
std::map<QString, Figure> measure(const char *what, const QString &runner, const QStringList &marks,
                                  const QString &signedInStore, int runs)
{
    std::map<QString, std::vector<qint64>> times;
    qint64 peakKb = 0;
    std::vector<qint64> idleKb;
    for (int i = 0; i < runs; ++i) {
        const Run run = runOnce(runner, marks, signedInStore);
        std::printf("  %s run %d:", what, i + 1);
        for (const QString &mark : marks) {
            const auto found = run.ms.find(mark);
            const qint64 ms = found == run.ms.end() ? -1 : found->second;
            std::printf(" %s %lld ms,", qPrintable(mark), static_cast<long long>(ms));
            if (ms >= 0)
                times[mark].push_back(ms);
        }
        std::printf(" peak %lld MB, at rest %.1f MB\n", static_cast<long long>(run.peakKb / 1024),
                    run.idleKb / 1024.0);
        std::fflush(stdout);
        peakKb = std::max(peakKb, run.peakKb);
        if (run.idleKb > 0)
            idleKb.push_back(run.idleKb);
    }
    std::map<QString, Figure> figures;
    for (const QString &mark : marks)
        figures[mark] = {median(times[mark]), peakKb / 1024, idleKb.empty() ? 0.0 : median(idleKb) / 1024.0};
    return figures;
}

void printFigure(const char *what, const Figure &figure, int runs)
{
    std::printf("%s: median %lld ms of %d runs, peak %lld MB, at rest %.1f MB\n", what,
                static_cast<long long>(figure.medianMs), runs, static_cast<long long>(figure.peakMb),
                figure.idleMb);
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
    bench::StandInProgram standIn;
    const int port = QUrl(QString::fromUtf8(build::kApiBaseUrl)).port(80);
    const bool standInUp =
        standIn.start(standInProgram, {QStringLiteral("--memory"), QStringLiteral("--port"), QString::number(port)});
    std::printf("stand-in on port %d: %s\n", port, standInUp ? "started" : "not started (port taken?)");

    QTemporaryDir signedInHome;
    const QString signedInStore = signedInHome.filePath(QStringLiteral("store.json"));
    const QString signInFailure = standInUp ? signIn(standIn, signedInStore) : QStringLiteral("no stand-in");
    std::printf("sign-in of %s: %s\n", qPrintable(bench::kDemoStudio),
                signInFailure.isEmpty() ? "done" : qPrintable(signInFailure));

    const QString login = QStringLiteral("login");
    const QString home = QStringLiteral("home");
    const QString answered = QStringLiteral("answered");
    auto loginFigures = measure("login", runner, {login}, {}, runs);
    std::map<QString, Figure> homeFigures;
    if (signInFailure.isEmpty())
        homeFigures = measure("home", runner, {home, answered}, signedInStore, runs);

    printFigure("login page painted", loginFigures[login], runs);
    printFigure("home page painted", homeFigures[home], runs);
    printFigure("dashboard painted with its reads answered", homeFigures[answered], runs);
    std::printf("startup ms: %lld\n", static_cast<long long>(homeFigures[home].medianMs));
    std::printf("dashboard answered ms: %lld\n", static_cast<long long>(homeFigures[answered].medianMs));
    return loginFigures[login].medianMs < 0 || homeFigures[home].medianMs < 0 || homeFigures[answered].medianMs < 0
               ? 1
               : 0;
}
