// Throughput of the FTP receiver: a client of the bench's own stores files
// over loopback, first one client, then four at once, one session a file;
// prints MB/s and the longest stall of the receiver's event loop. Then a
// burst of small photos over one session (the same client storing them one
// after the other, as a camera sends its JPEG previews), in files per
// second, from the first file's command to the last file's "226". With
// vsftpd installed (/usr/sbin/vsftpd) the same runs go into it too (started
// unprivileged on a free loopback port with a configuration of its own),
// and the last two lines give our figures over its: "ftp small files vs
// vsftpd" (files per second) and "ftp vs vsftpd" (the lower of the one- and
// four-client throughput ratios).
// Right after each "226" the client looks for the file under its name in
// the receiver's folder, with all its bytes: a "226" promises a stored file,
// and a run with one that came early counts as failed.
// The client sends a file's bytes straight from the page cache (sendfile)
// and starts no process: with curl, its own start (about 7 ms a file) and
// its copying of every byte bounded both receivers alike, so that the
// figures said more of curl than of either receiver.
//   ftp_bench [--files N] [--mb M]      (default 50 files of 20 MB, 1 GB)
//             [--small N] [--small-kb K] [--bursts B]
//                                       (default 20 bursts of 200 files of 56 kB:
//                                       one burst takes about 50 ms, and a
//                                       few of them swing by a sixth from
//                                       run to run on a shared machine)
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

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantrel;

namespace {

struct FtpBenchRun
{
    qint64 bytes = 0;
    double seconds = 0;
    qint64 longestStallMs = 0;
    qint64 longestOwnStallMs = 0;
    bool complete = true;

    double mbPerSecond() const { return seconds > 0 ? bytes / 1048576.0 / seconds : 0; }
    void add(const FtpBenchRun &block)
    {
        bytes += block.bytes;
        seconds += block.seconds;
        longestStallMs = qMax(longestStallMs, block.longestStallMs);
        longestOwnStallMs = qMax(longestOwnStallMs, block.longestOwnStallMs);
        complete = complete && block.complete;
    }
};

// Milliseconds this thread has waited on a run queue for a CPU so far.
double ftpBenchCpuWaitMs()
{
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    return stat.readAll().split(' ').value(1).toDouble() / 1e6;
}

// A client of the bench's own, the same for both receivers: plain blocking
// sockets, a control connection, for each file EPSV, a data connection,
// STOR, the bytes, the close and the wait for the "226", then a look at the
// file it promises. Both its sockets send at once, as a camera's do.
class FtpBenchClient
{
public:
    ~FtpBenchClient()
    {
        if (_control >= 0)
            ::close(_control);
    }

    // Connects and signs in; false, with the reason, when that fails. The
    // files it stores as "up/NAME" land as NAME in `landing`.
    bool open(quint16 port, const QByteArray &user, const QByteArray &password, const QString &landing,
              QByteArray *why)
    {
        _landing = QFile::encodeName(landing);
        _control = connectTo(port);
        if (_control < 0)
            return failed(why, "no connection");
        if (!reply().startsWith("220"))
            return failed(why, "no greeting");
        const QByteArray named = command("USER " + user);
        if (!named.startsWith("331") && !named.startsWith("230"))
            return failed(why, "USER: " + named);
        if (named.startsWith("331") && !command("PASS " + password).startsWith("230"))
            return failed(why, "PASS refused");
        if (!command("TYPE I").startsWith("200"))
            return failed(why, "TYPE I refused");
        return true;
    }

    // Stores the bytes under the name; false, with the reason, when the
    // receiver did not answer "226".
    bool store(const QByteArray &name, const QByteArray &bytes, QByteArray *why)
    {
        return store(name, bytes.size(), why, [&bytes](int data) {
            for (qsizetype at = 0; at < bytes.size();) {
                const auto n = ::send(data, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
                at += n;
            }
            return true;
        });
    }

    // Stores the file under the name, its bytes sent from the page cache.
    bool storeFile(const QByteArray &name, const QString &path, QByteArray *why)
    {
        const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return failed(why, "cannot read " + QFile::encodeName(path));
        const qint64 size = QFileInfo(path).size();
        const bool stored = store(name, size, why, [file, size](int data) {
            for (off_t at = 0; at < size;) {
                const auto n = ::sendfile(data, file, &at, size_t(size - at));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
            }
            return true;
        });
        ::close(file);
        return stored;
    }

    void quit() { command("QUIT"); }

private:
    bool store(const QByteArray &name, qint64 size, QByteArray *why, const std::function<bool(int)> &sendData)
    {
        const QByteArray passive = command("EPSV");
        const qsizetype open = passive.indexOf("(|||");
        if (!passive.startsWith("229") || open < 0)
            return failed(why, "EPSV: " + passive);
        const int data = connectTo(quint16(passive.mid(open + 4).split('|').value(0).toInt()));
        if (data < 0)
            return failed(why, "no data connection");
        const QByteArray opened = command("STOR " + name);
        const bool sent = (opened.startsWith("150") || opened.startsWith("125")) && sendData(data);
        ::close(data);
        if (!sent)
            return failed(why, "STOR: " + opened);
        const QByteArray done = reply();
        if (!done.startsWith("226"))
            return failed(why, "after the upload: " + done);
        // What the "226" promised: the file under its name, whole.
        const QByteArray landed = _landing + '/' + name.mid(name.lastIndexOf('/') + 1);
        struct stat found {};
        if (::stat(landed.constData(), &found) != 0)
            return failed(why, "not there after its 226: " + landed);
        if (found.st_size != size)
            return failed(why, "short after its 226: " + landed + " has " + QByteArray::number(qint64(found.st_size))
                                   + " of " + QByteArray::number(size) + " bytes");
        return true;
    }

    static bool failed(QByteArray *why, const QByteArray &reason)
    {
        if (why)
            *why = reason;
        return false;
    }

    static int connectTo(quint16 port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    QByteArray command(const QByteArray &line)
    {
        const QByteArray sent = line + "\r\n";
        if (::send(_control, sent.constData(), size_t(sent.size()), MSG_NOSIGNAL) != sent.size())
            return {};
        return reply();
    }

    // The next reply, its last line: "DDD text" ends a reply, "DDD-" lines
    // come before it.
    QByteArray reply()
    {
        for (;;) {
            const qsizetype end = _read.indexOf("\r\n");
            if (end >= 0) {
                const QByteArray line = _read.left(end);
                _read.remove(0, end + 2);
                if (line.size() >= 4 && line.at(3) == ' ')
                    return line;
                continue;
            }
            char chunk[4096];
            const auto n = ::recv(_control, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return {};
            _read.append(chunk, n);
        }
    }

    int _control = -1;
    QByteArray _read;
    QByteArray _landing;
};

// The login of a receiver and where it keeps the files.
struct FtpBenchTarget
{
    quint16 port = 0;
    QByteArray user;
    QByteArray password;
    QString folder; // where the files arrive
};

// Removes the files a run stored in the folder; answers how many there
// were, and their bytes in `bytes`.
int ftpBenchTakeStored(const QString &folder, qint64 &bytes)
{
    int count = 0;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files)) {
        bytes += info.size();
        ++count;
        QFile::remove(info.absoluteFilePath());
    }
    return count;
}

// Stores every file through `clients` chains of the bench's client, file
// i by chain i mod clients, each file in a session of its own (as a camera
// with a client that connects for every file), each chain on a thread of
// its own; the receiver's loop (this thread's) answers them. The files go
// into the receiver's folder "up".
FtpBenchRun ftpBenchStore(const QStringList &files, int clients, const FtpBenchTarget &to)
{
    FtpBenchRun run;
    run.complete = false;
    // Every run starts with nothing of the runs before waiting for the disk.
    ::sync();
    qint64 sent = 0;
    for (const QString &file : files)
        sent += QFileInfo(file).size();
    std::atomic<int> failures{0};
    std::vector<std::unique_ptr<QThread>> chains;
    for (int c = 0; c < clients; ++c)
        chains.emplace_back(QThread::create([&, c] {
            for (int index = c; index < files.size(); index += clients) {
                FtpBenchClient client;
                QByteArray why;
                const QByteArray name = "up/c" + QByteArray::number(c) + "_" + QByteArray::number(index) + ".bin";
                if (!client.open(to.port, to.user, to.password, to.folder, &why)
                    || !client.storeFile(name, files.at(index), &why)) {
                    std::fprintf(stderr, "store: %s\n", why.constData());
                    ++failures;
                    return;
                }
                client.quit();
            }
        }));
    // The loop's stall: the longest gap between ticks of a 2 ms timer; and
    // the longest with the time the thread waited for a CPU taken out (on a
    // shared machine that wait is most of the raw figure and no work of the
    // receiver's).
    QElapsedTimer tick;
    tick.start();
    double waited = ftpBenchCpuWaitMs();
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double gap = tick.nsecsElapsed() / 1e6;
        tick.restart();
        const double nowWaited = ftpBenchCpuWaitMs();
        run.longestStallMs = qMax(run.longestStallMs, qint64(gap));
        run.longestOwnStallMs = qMax(run.longestOwnStallMs, qint64(gap - (nowWaited - waited)));
        waited = nowWaited;
    });
    QEventLoop loop;
    int running = clients;
    for (const auto &chain : chains)
        QObject::connect(chain.get(), &QThread::finished, &loop, [&] {
            if (--running == 0)
                loop.quit();
        });
    ticker.start();
    QElapsedTimer wall;
    wall.start();
    for (const auto &chain : chains)
        chain->start();
    loop.exec();
    run.seconds = wall.nsecsElapsed() / 1e9;
    for (const auto &chain : chains)
        chain->wait();
    qint64 stored = 0;
    ftpBenchTakeStored(to.folder, stored);
    run.bytes = stored;
    run.complete = stored == sent && failures == 0;
    return run;
}

// Stores every file over one session of the bench's client, into the
// receiver's folder "up", the files one after the other. Answers the seconds
// from the first file's EPSV to the last one's "226", or a negative figure when not every
// file arrived whole.
double ftpBenchBurst(const QStringList &files, const FtpBenchTarget &to)
{
    ::sync();
    QList<QByteArray> contents;
    qint64 sent = 0;
    for (const QString &path : files) {
        QFile file(path);
        contents << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        sent += contents.back().size();
    }
    double seconds = -1;
    QByteArray why;
    // Its own thread: the receiver's loop (this thread's) answers it.
    QThread *sender = QThread::create([&] {
        FtpBenchClient client;
        if (!client.open(to.port, to.user, to.password, to.folder, &why))
            return;
        QElapsedTimer wall;
        wall.start();
        for (int i = 0; i < files.size(); ++i)
            if (!client.store("up/s" + QByteArray::number(i) + ".jpg", contents.at(i), &why))
                return;
        seconds = wall.nsecsElapsed() / 1e9;
        client.quit();
    });
    QEventLoop loop;
    QObject::connect(sender, &QThread::finished, &loop, &QEventLoop::quit);
    sender->start();
    loop.exec();
    sender->wait();
    delete sender;
    if (!why.isEmpty())
        std::fprintf(stderr, "burst: %s\n", why.constData());
    qint64 stored = 0;
    const int count = ftpBenchTakeStored(to.folder, stored);
    return count == files.size() && stored == sent ? seconds : -1;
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
    int smallCount = 200;
    int smallKb = 56;
    int bursts = 20;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--files"))
            count = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--mb"))
            mb = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--small"))
            smallCount = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--small-kb"))
            smallKb = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--bursts"))
            bursts = args.at(i + 1).toInt();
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
    // The small photos: bytes of their own each, as JPEGs would differ.
    QStringList smallFiles;
    for (int f = 0; f < smallCount; ++f) {
        QFile file(source + QStringLiteral("/s%1.jpg").arg(f));
        file.open(QIODevice::WriteOnly);
        QByteArray bytes = block.left(smallKb * 1024);
        for (int i = 0; i < bytes.size(); i += 4096)
            bytes[i] = char(f);
        file.write(bytes);
        smallFiles << file.fileName();
    }
    // Both receivers get the same client commands: the files go into a
    // folder "up" below the login's folder.
    QDir().mkpath(ours + QStringLiteral("/up"));
    auto server = ftpBenchServer(ours, 0);
    const FtpBenchTarget ourTarget{server->serverPort(), "qd", "2958", ours + QStringLiteral("/up")};

    // vsftpd with anonymous upload into its own folder on a loopback port.
    const QString vsftpd = QStringLiteral("/usr/sbin/vsftpd");
    const QString theirs = dir.path() + QStringLiteral("/vsftpd");
    QProcess daemon;
    int port = 0;
    bool answering = false;
    QString why = QStringLiteral("vsftpd is not installed");
    if (QFileInfo::exists(vsftpd)) {
        QDir().mkpath(theirs + QStringLiteral("/up"));
        QFile::setPermissions(theirs + QStringLiteral("/up"), QFile::Permissions(0x7777));
        // A free loopback port for it.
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
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        daemon.start(vsftpd, {config.fileName()});
        daemon.waitForStarted();
        QElapsedTimer wait;
        wait.start();
        while (!answering && wait.elapsed() < 3000 && daemon.state() == QProcess::Running) {
            app.processEvents();
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, quint16(port));
            answering = probe.waitForConnected(100) && probe.waitForReadyRead(500) && probe.readAll().startsWith("220");
        }
        if (!answering) {
            const QByteArray said = daemon.readAll().trimmed();
            why = QStringLiteral("vsftpd did not serve: ") + (said.isEmpty() ? QStringLiteral("no greeting within 3 s") : QString::fromLocal8Bit(said));
            daemon.kill();
            daemon.waitForFinished();
        }
    }

    // The files go in blocks of ten, by turns into ours and into vsftpd, so
    // both meet the same load of a shared machine, which changes over a run.
    double lowestRatio = -1;
    const FtpBenchTarget theirTarget{quint16(port), "anonymous", "", theirs + QStringLiteral("/up")};
    for (int clients : {1, 4}) {
        if (files.isEmpty())
            break;
        FtpBenchRun run;
        FtpBenchRun their;
        for (int first = 0; first < files.size(); first += 10) {
            const QStringList block = files.mid(first, 10);
            run.add(ftpBenchStore(block, clients, ourTarget));
            if (answering)
                their.add(ftpBenchStore(block, clients, theirTarget));
        }
        std::printf("receiver, %d client(s): %.1f MB/s, longest stall %lld ms (%lld ms without waits for a CPU)%s\n",
                    clients, run.mbPerSecond(), run.longestStallMs, run.longestOwnStallMs,
                    run.complete ? "" : " (INCOMPLETE)");
        if (!answering)
            continue;
        std::printf("vsftpd, %d client(s): %.1f MB/s%s (meanwhile this loop, idle, stalled up to %lld ms)\n", clients,
                    their.mbPerSecond(), their.complete ? "" : " (INCOMPLETE)", their.longestStallMs);
        const double ratio = their.mbPerSecond() > 0 ? run.mbPerSecond() / their.mbPerSecond() : 0.0;
        std::printf("ftp vs vsftpd, %d client(s): %.2f\n", clients, ratio);
        lowestRatio = lowestRatio < 0 ? ratio : qMin(lowestRatio, ratio);
    }
    std::fflush(stdout);

    // The bursts of small photos, by turns into ours and into vsftpd.
    double oursSeconds = 0;
    double theirSeconds = 0;
    int oursFiles = 0;
    int theirFiles = 0;
    bool burstsWhole = true;
    for (int b = 0; b < bursts && !smallFiles.isEmpty(); ++b) {
        const double mine = ftpBenchBurst(smallFiles, ourTarget);
        burstsWhole = burstsWhole && mine >= 0;
        if (mine >= 0) {
            oursSeconds += mine;
            oursFiles += int(smallFiles.size());
        }
        if (!answering)
            continue;
        const double other = ftpBenchBurst(smallFiles, theirTarget);
        burstsWhole = burstsWhole && other >= 0;
        if (other >= 0) {
            theirSeconds += other;
            theirFiles += int(smallFiles.size());
        }
        std::printf("burst %d of %lld files of %d kB: receiver %.0f files/s, vsftpd %.0f files/s\n", b + 1,
                    qint64(smallFiles.size()), smallKb, mine > 0 ? smallFiles.size() / mine : 0.0,
                    other > 0 ? smallFiles.size() / other : 0.0);
    }
    const double oursRate = oursSeconds > 0 ? oursFiles / oursSeconds : 0.0;
    const double theirRate = theirSeconds > 0 ? theirFiles / theirSeconds : 0.0;
    if (!smallFiles.isEmpty())
        std::printf("receiver, small files: %.0f files/s%s\n", oursRate, burstsWhole ? "" : " (INCOMPLETE)");
    if (answering && !smallFiles.isEmpty())
        std::printf("vsftpd, small files: %.0f files/s\n", theirRate);
    server.reset();
    if (!answering) {
        std::printf("ftp small files vs vsftpd: n/a (%s; our figures alone above)\n", qPrintable(why));
        std::printf("ftp vs vsftpd: n/a (%s; our figures alone above)\n", qPrintable(why));
        return 0;
    }
    daemon.kill();
    daemon.waitForFinished();
    if (smallFiles.isEmpty())
        std::printf("ftp small files vs vsftpd: n/a (no small files)\n");
    else
        std::printf("ftp small files vs vsftpd: %.2f\n", theirRate > 0 ? oursRate / theirRate : 0.0);
    if (lowestRatio < 0)
        std::printf("ftp vs vsftpd: n/a (no big files)\n");
    else
        std::printf("ftp vs vsftpd: %.2f\n", lowestRatio);
    return 0;
}
