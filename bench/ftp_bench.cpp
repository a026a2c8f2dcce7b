// Throughput of the FTP receiver: curl stores files over loopback, first
// one client, then four at once; prints MB/s and the longest stall of the
// receiver's event loop. With vsftpd installed (/usr/sbin/vsftpd) the same
// runs go into it too (started unprivileged on a free loopback port with a
// configuration of its own), and the last line gives our throughput over its.
//   ftp_bench [--files N] [--mb M]      (default 50 files of 20 MB)
//   ftp_bench --serve DIR PORT          our receiver alone, until killed
#include "ftp/ftp_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

using namespace vantrel;

namespace {

struct FtpBenchRun
{
    double mbPerSecond = 0;
    qint64 longestStallMs = 0;
    bool complete = false;
};

// Stores every file through `clients` chains of curl calls into the URL.
// The curl processes are started from a thread of their own: starting a
// process blocks its thread for a while, which must not count as a stall of
// the receiver's loop (this thread's) nor slow it down.
FtpBenchRun ftpBenchStore(const QStringList &files, int clients, const QString &url, const QString &login,
                          const QString &target)
{
    FtpBenchRun run;
    QElapsedTimer wall;
    wall.start();
    qint64 bytes = 0;
    QThread *senders = QThread::create([&] {
        int running = clients;
        QEventLoop loop;
        for (int c = 0; c < clients; ++c) {
            auto next = std::make_shared<std::function<void(int)>>();
            *next = [&, c, next](int index) {
                if (index >= files.size()) {
                    if (--running == 0)
                        loop.quit();
                    return;
                }
                if (index % clients != c)
                    return (*next)(index + 1);
                auto *curl = new QProcess;
                QObject::connect(curl, &QProcess::finished, curl, [&, curl, index, next] {
                    bytes += QFileInfo(files.at(index)).size();
                    curl->deleteLater();
                    (*next)(index + 1);
                });
                curl->start(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("--user"), login,
                                                     QStringLiteral("-T"), files.at(index),
                                                     url + QStringLiteral("c%1_%2.bin").arg(c).arg(index)});
            };
            (*next)(0);
        }
        loop.exec();
    });
    // The loop's stall: the longest gap between ticks of a 2 ms timer.
    QElapsedTimer tick;
    tick.start();
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        run.longestStallMs = qMax(run.longestStallMs, tick.restart());
    });
    QEventLoop loop;
    QObject::connect(senders, &QThread::finished, &loop, &QEventLoop::quit);
    ticker.start();
    senders->start();
    loop.exec();
    senders->wait();
    delete senders;
    run.mbPerSecond = bytes / 1048576.0 / (wall.nsecsElapsed() / 1e9);
    qint64 stored = 0;
    for (const QFileInfo &info : QDir(target).entryInfoList(QDir::Files))
        stored += info.size();
    run.complete = stored == bytes;
    for (const QFileInfo &info : QDir(target).entryInfoList(QDir::Files))
        QFile::remove(info.absoluteFilePath());
    return run;
}

std::unique_ptr<FtpServer> ftpBenchServer(const QString &dir, int port)
{
    FtpServer::Callbacks callbacks;
    auto server = std::make_unique<FtpServer>(LoggerHandler::LogCallback(), callbacks, QStringList{dir},
                                              QDir(dir).dirName(), port, QStringLiteral("qd"), QStringLiteral("2958"));
    server->start();
    return server;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--serve")) {
        QDir().mkpath(args.value(2));
        auto server = ftpBenchServer(QDir(args.value(2)).absolutePath(), args.value(3).toInt());
        if (!server->isListening())
            return 1;
        std::printf("serving %s on port %d\n", qPrintable(args.value(2)), server->serverPort());
        std::fflush(stdout);
        return app.exec();
    }
    int count = 50;
    int mb = 20;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--files"))
            count = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--mb"))
            mb = args.at(i + 1).toInt();
    }
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/source");
    const QString ours = dir.path() + QStringLiteral("/FTP");
    QDir().mkpath(source);
    QDir().mkpath(ours);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 131) ^ (i >> 7));
    QStringList files;
    for (int f = 0; f < count; ++f) {
        QFile file(source + QStringLiteral("/f%1.bin").arg(f));
        file.open(QIODevice::WriteOnly);
        for (int m = 0; m < mb; ++m)
            file.write(block);
        files << file.fileName();
    }
    auto server = ftpBenchServer(ours, 0);
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/").arg(server->serverPort());
    double oursTotal = 0;
    for (int clients : {1, 4}) {
        const FtpBenchRun run = ftpBenchStore(files, clients, url, QStringLiteral("qd:2958"), ours);
        std::printf("receiver, %d client(s): %.1f MB/s, longest stall %lld ms%s\n", clients, run.mbPerSecond,
                    run.longestStallMs, run.complete ? "" : " (INCOMPLETE)");
        oursTotal += run.mbPerSecond;
    }
    server.reset();

    const QString vsftpd = QStringLiteral("/usr/sbin/vsftpd");
    if (!QFileInfo::exists(vsftpd)) {
        std::printf("ftp vs vsftpd: n/a (vsftpd not installed)\n");
        return 0;
    }
    // vsftpd with anonymous upload into its own folder on a loopback port.
    const QString theirs = dir.path() + QStringLiteral("/vsftpd");
    QDir().mkpath(theirs + QStringLiteral("/up"));
    QFile::setPermissions(theirs + QStringLiteral("/up"), QFile::Permissions(0x7777));
    // A free loopback port for it.
    int port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    QFile config(dir.path() + QStringLiteral("/vsftpd.conf"));
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral("listen=YES\nlisten_address=127.0.0.1\nlisten_port=%1\nrun_as_launching_user=YES\nanonymous_enable=YES\n"
                                "no_anon_password=YES\nwrite_enable=YES\nanon_upload_enable=YES\nanon_umask=022\n"
                                "anon_root=%2\nlocal_enable=NO\nseccomp_sandbox=NO\nbackground=NO\n"
                                "pasv_enable=YES\nconnect_from_port_20=NO\nxferlog_enable=NO\n")
                     .arg(port)
                     .arg(theirs)
                     .toUtf8());
    config.close();
    QFile::setPermissions(theirs, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                      | QFile::ReadOther | QFile::ExeOther);
    // Unprivileged, as the user running the bench: no chroot, no privilege
    // separation, anonymous uploads into the folder above.
    QProcess daemon;
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    daemon.start(vsftpd, {config.fileName()});
    daemon.waitForStarted();
    QElapsedTimer wait;
    wait.start();
    bool answering = false;
    while (!answering && wait.elapsed() < 3000 && daemon.state() == QProcess::Running) {
        app.processEvents();
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        answering = probe.waitForConnected(100) && probe.waitForReadyRead(500) && probe.readAll().startsWith("220");
    }
    if (!answering) {
        const QByteArray why = daemon.readAll().trimmed();
        daemon.kill();
        daemon.waitForFinished();
        std::printf("vsftpd did not serve: %s\n", why.isEmpty() ? "no greeting within 3 s" : why.constData());
        std::printf("ftp vs vsftpd: n/a (our figures alone above)\n");
        return 0;
    }
    double theirsTotal = 0;
    for (int clients : {1, 4}) {
        const FtpBenchRun run = ftpBenchStore(files, clients, QStringLiteral("ftp://127.0.0.1:%1/up/").arg(port),
                                              QStringLiteral("anonymous:"), theirs + QStringLiteral("/up"));
        std::printf("vsftpd, %d client(s): %.1f MB/s%s\n", clients, run.mbPerSecond, run.complete ? "" : " (INCOMPLETE)");
        theirsTotal += run.mbPerSecond;
    }
    daemon.kill();
    daemon.waitForFinished();
    std::printf("ftp vs vsftpd: %.2f\n", theirsTotal > 0 ? oursTotal / theirsTotal : 0.0);
    return 0;
}
