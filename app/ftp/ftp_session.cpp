#include "ftp/ftp_session.h"

#include "ftp/ftp_server.h"
#include "utils/file/file_failure.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QStringDecoder>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantrel {

namespace {

constexpr qint64 ftpChunkBytes = 256 * 1024;
constexpr int ftpListenerWatchMs = 20; // after PASV, until the loop watches the listener
// The longest a session's look for the next line of a burst keeps the loop
// from the rest of its work.
constexpr auto ftpSessionLookTurn = std::chrono::milliseconds(1);

QTimer *ftpTimer(QObject *owner, int ms, std::function<void()> fired)
{
    auto *timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, owner, std::move(fired));
    return timer;
}

// Whether the peer of a connected socket has closed its end.
bool ftpPeerClosed(int socket)
{
    char byte = 0;
    const auto n = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// Polls without going to sleep until `until` (waking a sleeping thread costs
// a small upload more than looking for that long), or until `stop` holds;
// answers the last poll's answer, 0 when nothing came by then.
int ftpPollAwake(pollfd *fds, nfds_t count, std::chrono::steady_clock::time_point until,
                 const std::function<bool()> &stop = {})
{
    int n = 0;
    while ((n = ::poll(fds, count, 0)) == 0 && !(stop && stop()) && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    return n;
}

// The longest name a folder entry may have, in bytes, and the longest path.
constexpr qsizetype ftpNameMax = NAME_MAX;
constexpr qsizetype ftpPathMax = PATH_MAX - 1;

// Whether the file system can hold the file at `local` below `folder`:
// every name of the path within the name limit, the path within the path
// limit.
bool ftpNamesFit(const QString &folder, const QString &local)
{
    if (QFile::encodeName(local).size() > ftpPathMax)
        return false;
    const QStringList names = QDir(folder).relativeFilePath(local).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::all_of(names.cbegin(), names.cend(),
                       [](const QString &name) { return QFile::encodeName(name).size() <= ftpNameMax; });
}

// What the system has counted of a TCP connection: its state, and the
// bytes the peer has acknowledged (-1 when the system does not count them).
// The system's record goes on past the C library's copy of it with the
// pacing rates and then the acknowledged bytes.
struct FtpTcpRecord
{
    int state = 0;
    qint64 acknowledged = -1;
};

bool ftpTcpRecord(int socket, FtpTcpRecord &record)
{
    struct
    {
        tcp_info base;
        quint64 pacingRate, maxPacingRate, bytesAcked;
    } info{};
    static_assert(offsetof(decltype(info), bytesAcked) == 120);
    socklen_t length = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return false;
    record.state = info.base.tcpi_state;
    record.acknowledged = length >= sizeof info ? qint64(info.bytesAcked) : -1;
    return true;
}

// Whether a command line is one that may run while an answered upload
// waits for its client's fate: it neither reads nor changes the file tree
// nor starts a transfer.
bool ftpGoesOnBesideAnUpload(const QByteArray &line)
{
    const QByteArray verb = line.trimmed().split(' ').value(0).toUpper();
    return verb == "EPSV" || verb == "PASV" || verb == "PORT" || verb == "NOOP" || verb == "TYPE" || verb == "SYST"
           || verb == "FEAT" || verb == "PWD";
}

QString ftpNameTooLong(const QString &argument)
{
    return QStringLiteral("553 File name not allowed: too long for the file system: ") + argument;
}

// The hidden name an upload is received under beside its target:
// "." + name + ".part-" + 16 hex digits, the name cut (on a character's
// boundary) where the whole would pass the name limit.
QString ftpPartName(const QString &fileName, quint64 random)
{
    const QString suffix = QStringLiteral(".part-%1").arg(random, 16, 16, QLatin1Char('0'));
    QByteArray name = QFile::encodeName(fileName);
    const qsizetype room = ftpNameMax - 1 - QFile::encodeName(suffix).size();
    if (name.size() > room) {
        qsizetype cut = room;
        while (cut > 0 && (uchar(name.at(cut)) & 0xC0) == 0x80)
            --cut;
        name.truncate(cut);
    }
    return QLatin1Char('.') + QFile::decodeName(name) + suffix;
}

} // namespace

// An upload runs on a thread of its own, from creating its temporary file
// to renaming it onto the target: a write or a directory change the disk
// holds up (the kernel throttles writers while a gigabyte of photos waits
// for the disk, and creating or renaming a file waits for the journal)
// must not hold up the receiver's loop, which serves every camera and the
// application. The session hands over duplicates of the data and control
// connections; the writer reads the data until its end, a time-out without
// data, an error or the session's call-off, and tells the session (queued)
// how it ended. Whatever does not end in the rename leaves no file.
//
// At the end of the data the writer renames the file onto its name and
// then answers "226" itself, on the control connection: the reply promises
// a whole file under its name, and a client that looks for it as soon as it
// has the reply finds it. Then it waits for a sign of the client's fate: a
// client that was killed mid-upload closes its data and control
// connections at once, and its system refuses (resets) the "226" that
// arrives at the closed control connection, or it has closed that
// connection before the reply came; a living client acknowledges the reply
// and then sends its next command or closes in order. Neither depends on how
// far apart the two ends arrive. The upload of a killed client, which never
// read the reply, is taken back: its file goes, and a file it replaced
// comes back. When neither sign has come within `graceMs` of the reply,
// nothing says the client was killed and the file stays, as when the
// control connection is simply quiet.
struct FtpStoreWriter
{
    enum class Outcome {
        Running, Stored, Refused, NoFolder, NotOpened, NameTooLong, TimedOut, ReadFailed, WriteFailed, ClientGone,
        NotReplaced, Cancelled
    };

    explicit FtpStoreWriter(VirtualFileOperations files) : files(std::move(files)) {}

    VirtualFileOperations files; // the session's tree, as the upload began
    QString argument; // the client's path, for the replies
    QString refusal;  // the reply to a path that may not be stored
    QString part;     // the temporary file beside the target (set by the writer)
    QString target;
    QString mappedFolder; // the save folder the target lies in
    // Told on the writer's thread once the target is known and its file
    // created: the upload is coming in.
    std::function<void(const QString &target)> onReceiving;
    int socket = -1;  // the data connection, non-blocking; -1 when the upload had ended already
    int control = -1; // the control connection, for the client's fate
    int wake = -1;    // eventfd: the call-off
    int timeoutMs = 0;
    int graceMs = 0;
    QByteArray head;  // what the data socket had read before the hand-over
    std::atomic<Outcome> outcome{Outcome::Running};
    std::atomic<bool> started{false};
    std::atomic<bool> cancelled{false};
    QSemaphore handedOver; // released once the session has set the connections (or called the upload off)
    QSemaphore finished; // released as the writer's last act
    int error = 0;       // errno of a failed write
    bool created = false; // the temporary file exists
    // On the session's thread: the upload was told as coming in, and its
    // end was told (a late "coming in" is then dropped).
    bool toldReceiving = false;
    bool toldEnd = false;

    // The control connection's replies: the session's go through its socket,
    // the writer's "226" straight to the connection; the lock keeps them in
    // order. While a reply of the session's waits in its socket (a client
    // that does not read), the writer leaves the "226" to the session.
    std::mutex replies;
    bool sessionReplyWaiting = false;   // under `replies`
    std::atomic<bool> answered{false};  // the writer sent the "226"
    std::atomic<bool> clientSpoke{false}; // the session read a line after it
    qint64 replyAcknowledgedAt = -1;      // the acknowledged bytes that include the "226"

    // Wakes the writer to look at the control connection again.
    void nudge()
    {
        const quint64 one = 1;
        [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
    }

    ~FtpStoreWriter()
    {
        if (wake >= 0)
            ::close(wake);
    }

    // Calls a running writer off and waits until it has let go.
    void cancel()
    {
        if (!started || outcome != Outcome::Running)
            return;
        cancelled = true;
        nudge();
        finished.acquire();
    }

    Outcome run()
    {
        int file = -1;
        // The file is found and created while the session hands over the
        // connections.
        Outcome outcome = create(file);
        handedOver.acquire();
        if (outcome == Outcome::Running)
            outcome = cancelled ? Outcome::Cancelled : receive(file);
        for (int *fd : {&file, &socket, &control})
            if (*fd >= 0)
                ::close(std::exchange(*fd, -1));
        // Whatever was not stored leaves no hidden file behind.
        if (outcome != Outcome::Stored && created)
            QFile::remove(part);
        return outcome;
    }

private:
    static constexpr size_t ftpReadBytes = 1 << 20;
    static constexpr qint64 ftpPipeAfterBytes = 256 * 1024; // read before the pipe
    // How long a writer looks for the client's next bytes or line before it
    // sleeps: about two round trips of a camera on the studio's network
    // (a wake-up costs a small photo more than that of looking).
    static constexpr auto ftpLookMoment = std::chrono::microseconds(200);

    // A pipe between the data connection and the file.
    struct Piped
    {
        int in = -1;  // the write end
        int out = -1; // the read end
        size_t capacity = 0;

        static Piped open()
        {
            Piped p;
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0)
                return p;
            p.out = ends[0];
            p.in = ends[1];
            // As much as the system lets a pipe hold, up to a megabyte.
            const int size = ::fcntl(p.in, F_SETPIPE_SZ, int(ftpReadBytes));
            p.capacity = size_t(size > 0 ? size : ::fcntl(p.in, F_GETPIPE_SZ));
            return p;
        }
        Piped() = default;
        Piped(Piped &&other) noexcept { *this = std::move(other); }
        Piped &operator=(Piped &&other) noexcept
        {
            std::swap(in, other.in);
            std::swap(out, other.out);
            std::swap(capacity, other.capacity);
            return *this;
        }
        ~Piped()
        {
            for (int fd : {in, out})
                if (fd >= 0)
                    ::close(fd);
        }
        bool valid() const { return in >= 0 && capacity > 0; }

        // Moves `size` bytes from the pipe into the file: 0, or the errno.
        int drainInto(int file, qint64 &size) const
        {
            while (size > 0) {
                const auto n = ::splice(out, nullptr, file, nullptr, size_t(size), SPLICE_F_MOVE);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return n < 0 ? errno : EIO;
                size -= n;
            }
            return 0;
        }
    };

    // The pipe's `size` bytes copied into the file the usual way.
    bool copyPipe(const Piped &piped, int file, qint64 size)
    {
        char chunk[64 * 1024];
        while (size > 0) {
            const auto n = ::read(piped.out, chunk, size_t(qMin<qint64>(size, qint64(sizeof chunk))));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                return false;
            }
            if (!writeAll(file, chunk, n))
                return false;
            size -= n;
        }
        return true;
    }

    bool writeAll(int file, const char *data, qint64 size)
    {
        while (size > 0) {
            const auto n = ::write(file, data, size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                return false;
            }
            data += n;
            size -= n;
        }
        return true;
    }

    // Waits for the data (or, with no socket, only the time) or the call-off.
    // Answers false when called off; `ready` whether the socket is readable.
    // With `look` set, the first moments of the wait are spent looking
    // rather than asleep; `look` is cleared when that found nothing (a
    // client that is not that quick is not looked for again).
    bool wait(int timeout, bool &ready, bool *look = nullptr)
    {
        pollfd fds[2] = {{wake, POLLIN, 0}, {socket, POLLIN, 0}};
        const nfds_t count = socket >= 0 ? 2 : 1;
        int n = 0;
        if (look && *look) {
            n = ftpPollAwake(fds, count, std::chrono::steady_clock::now() + ftpLookMoment);
            *look = n != 0;
        }
        while (n <= 0) {
            n = ::poll(fds, count, timeout);
            if (n >= 0 || errno != EINTR)
                break;
        }
        ready = n > 0 && fds[1].revents != 0;
        return !cancelled && fds[0].revents == 0;
    }

    // Sends the "226" on the control connection, unless a reply of the
    // session's still waits to go out; true once it has gone whole.
    bool answer()
    {
        static constexpr char done[] = "226 Transfer complete\r\n";
        const std::lock_guard lock(replies);
        pollfd out{control, POLLOUT, 0};
        if (sessionReplyWaiting || ::poll(&out, 1, 0) != 1 || (out.revents & POLLOUT) == 0)
            return false;
        // Set first: the client's next line may come before send() returns.
        answered = true;
        qsizetype at = 0;
        const qsizetype size = qsizetype(sizeof done - 1);
        while (at < size) {
            const auto n = ::send(control, done + at, size_t(size - at), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && at > 0 && ::poll(&out, 1, 1000) == 1)
                continue;
            if (n <= 0)
                break;
            at += n;
        }
        // Part of a reply out is a reply the session cannot complete.
        answered = at > 0;
        // Where the acknowledgements stand once the reply is acknowledged
        // (what was out before it counted first: never too early).
        int outstanding = 0;
        FtpTcpRecord record;
        if (at == size && ::ioctl(control, TIOCOUTQ, &outstanding) == 0 && ftpTcpRecord(control, record)
            && record.acknowledged >= 0)
            replyAcknowledgedAt = record.acknowledged + outstanding;
        return at == size;
    }

    // What the control connection says of the client after the "226".
    enum class Fate { Unknown, Alive, Gone };
    Fate fate() const
    {
        FtpTcpRecord record;
        if (!ftpTcpRecord(control, record))
            return Fate::Gone;
        // Reset: the client's system refused the reply, its end was closed.
        if (record.state == TCP_CLOSE)
            return Fate::Gone;
        int unacknowledged = 0;
        int unread = 0;
        if (::ioctl(control, TIOCOUTQ, &unacknowledged) != 0 || ::ioctl(control, FIONREAD, &unread) != 0)
            return Fate::Gone;
        // The replies the session sent after the "226" need not be
        // acknowledged yet, only the "226".
        const bool acknowledged = unacknowledged == 0
                                  || (replyAcknowledgedAt >= 0 && record.acknowledged >= replyAcknowledgedAt);
        const bool closed = record.state != TCP_ESTABLISHED;
        // Closed before the reply reached it: the client did not wait for it.
        if (closed && !acknowledged)
            return Fate::Gone;
        if (acknowledged && (closed || unread > 0 || clientSpoke))
            return Fate::Alive;
        return Fate::Unknown;
    }

    // Waits after the "226" for the client's fate, at most `graceMs`.
    bool clientAlive()
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        const Clock::time_point until = start + std::chrono::milliseconds(graceMs);
        // A living client's next line comes about a round trip after the
        // reply: looked for without going to sleep for that long, the file
        // takes its name without a wake-up first, and is in place before
        // the line that needs it (the next STOR) arrives.
        const Clock::time_point awake = start + ftpLookMoment;
        for (;;) {
            const Fate now = fate();
            if (now != Fate::Unknown)
                return now == Fate::Alive;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
            if (cancelled || left <= 0)
                return true;
            // The next line, an orderly close or a reset wakes the poll; a
            // line the session has read first comes with a nudge.
            pollfd fds[2] = {{wake, POLLIN, 0}, {control, short(clientSpoke ? POLLRDHUP : POLLIN | POLLRDHUP), 0}};
            int ready = ftpPollAwake(fds, 2, awake);
            if (ready == 0)
                ready = ::poll(fds, 2, int(left));
            if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
                quint64 count = 0;
                [[maybe_unused]] const auto n = ::read(wake, &count, sizeof count);
            }
        }
    }

    // Where the upload goes: the target, and the hidden name beside it it is
    // received under, renamed onto the target only once complete.
    Outcome place()
    {
        const VirtualFileOperations::Resolved r = files.resolvePath(argument);
        if (!r.error.isEmpty()) {
            refusal = QStringLiteral("550 Error creating file or directory: ") + r.error;
            return Outcome::Refused;
        }
        const QFileInfo info(r.local);
        if (r.isRoot || r.local == r.mappedFolder || info.isDir()) {
            refusal = QStringLiteral("550 Error creating file or directory: Is a directory: ") + argument;
            return Outcome::Refused;
        }
        if (!ftpNamesFit(r.mappedFolder, r.local))
            return Outcome::NameTooLong;
        target = r.local;
        mappedFolder = r.mappedFolder;
        part = info.absolutePath() + QLatin1Char('/')
               + ftpPartName(info.fileName(), QRandomGenerator::global()->generate64());
        return Outcome::Running;
    }

    // The temporary file, created: Running, or why not.
    Outcome create(int &file)
    {
        if (const Outcome placed = place(); placed != Outcome::Running)
            return placed;
        // Folders on the way are made when the file cannot be created
        // without them.
        const QByteArray partName = QFile::encodeName(part);
        file = ::open(partName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file < 0 && (errno == ENOENT || errno == ENOTDIR)) {
            // Folders inside the save folder are made; the save folder
            // itself, gone while the receiver runs, is not made again
            // behind the user's back (the screen tells them).
            if (!QFileInfo(mappedFolder).isDir()) {
                error = ENOENT;
                return Outcome::NoFolder;
            }
            if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
                error = errno;
                return Outcome::NoFolder;
            }
            file = ::open(partName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        }
        if (file < 0) {
            error = errno;
            return error == ENAMETOOLONG ? Outcome::NameTooLong : Outcome::NotOpened;
        }
        created = true;
        if (onReceiving)
            onReceiving(target);
        return Outcome::Running;
    }

    Outcome receive(int &file)
    {
        if (!writeAll(file, head.constData(), head.size()))
            return Outcome::WriteFailed;
        head = QByteArray();
        // The data goes from the socket to the file through a pipe, in the
        // kernel: one copy of each byte instead of two through a buffer of
        // ours. A file system that takes no spliced writes gets them copied.
        // The first bytes are read the usual way: a small photo is whole
        // before a pipe would be set up.
        Piped piped;
        bool mayPipe = socket >= 0;
        qint64 readBytes = 0;
        bool look = true; // for the data, before going to sleep
        char small[64 * 1024];
        std::unique_ptr<char[]> buffer;
        while (socket >= 0) {
            if (cancelled)
                return Outcome::Cancelled;
            if (mayPipe && !piped.valid() && readBytes >= ftpPipeAfterBytes) {
                piped = Piped::open();
                mayPipe = piped.valid();
            }
            qint64 n = 0;
            if (piped.valid()) {
                n = ::splice(socket, nullptr, piped.in, nullptr, piped.capacity, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
                if (n > 0) {
                    const int drained = piped.drainInto(file, n);
                    if (drained == 0)
                        continue;
                    if (drained != EINVAL) {
                        error = drained;
                        return Outcome::WriteFailed;
                    }
                    // Not taken by this file system: what is in the pipe is
                    // copied, and the rest read as usual.
                    if (!copyPipe(piped, file, n))
                        return Outcome::WriteFailed;
                    piped = Piped();
                    mayPipe = false;
                    continue;
                }
                if (n < 0 && errno == EINVAL) {
                    piped = Piped(); // no splicing from this socket: read it
                    mayPipe = false;
                    continue;
                }
            } else {
                char *into = small;
                size_t room = sizeof small;
                if (!mayPipe) {
                    if (!buffer)
                        buffer.reset(new char[ftpReadBytes]);
                    into = buffer.get();
                    room = ftpReadBytes;
                }
                n = ::read(socket, into, room);
                if (n > 0) {
                    if (!writeAll(file, into, n))
                        return Outcome::WriteFailed;
                    readBytes += n;
                    continue;
                }
            }
            if (n == 0)
                break;
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return Outcome::ReadFailed; // a reset: what came is no finished file
            // The data of a small photo comes a round trip after the "150",
            // and the next piece right after the first: looked for without
            // going to sleep for that long, it is taken without a wake-up.
            bool ready = false;
            look = look && !piped.valid() && readBytes < ftpPipeAfterBytes;
            if (!wait(timeoutMs, ready, &look))
                return Outcome::Cancelled;
            if (!ready)
                return Outcome::TimedOut;
        }
        if (::close(std::exchange(file, -1)) != 0) {
            error = errno;
            return Outcome::WriteFailed;
        }
        // A client whose control connection has ended already was killed.
        if (ftpPeerClosed(control))
            return cancelled ? Outcome::Cancelled : Outcome::ClientGone;
        // Whole and under its name before the reply says so.
        const Placing placing = putInPlace();
        if (placing == Placing::Failed)
            return Outcome::NotReplaced;
        // The data connection closes after the reply, out of its way.
        const bool replied = answer();
        ::close(std::exchange(socket, -1));
        bool alive = true;
        Outcome gone = Outcome::ClientGone;
        if (replied) {
            alive = clientAlive();
        } else {
            // The session sends the "226" once it has the outcome.
            bool ready = false;
            if (answered || !wait(graceMs, ready) || ftpPeerClosed(control)) {
                alive = false;
                gone = cancelled ? Outcome::Cancelled : Outcome::ClientGone;
            }
        }
        if (!alive) {
            takeBack(placing);
            return gone;
        }
        // The file the upload replaced went aside under the hidden name.
        if (placing == Placing::Swapped)
            QFile::remove(part);
        return Outcome::Stored;
    }

    // How the file took its name: onto a free name, swapped with the file
    // it replaces (which waits under the hidden name until the client's
    // fate is known), or over it where the file system swaps nothing.
    enum class Placing { Failed, Fresh, Swapped, Replaced };

    Placing putInPlace()
    {
        const QByteArray from = QFile::encodeName(part);
        const QByteArray to = QFile::encodeName(target);
        Placing placing = Placing::Fresh;
        int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (result != 0 && errno == EEXIST) {
            // A folder that took the name meanwhile is never swapped away.
            if (QFileInfo(target).isDir()) {
                error = EISDIR;
                return Placing::Failed;
            }
            placing = Placing::Swapped;
            result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
        }
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            if (QFileInfo(target).isDir()) {
                error = EISDIR;
                return Placing::Failed;
            }
            placing = QFileInfo::exists(target) ? Placing::Replaced : Placing::Fresh;
            result = ::rename(from.constData(), to.constData());
        }
        if (result != 0) {
            error = errno;
            return Placing::Failed;
        }
        return placing;
    }

    // The upload of a client that never read its "226" is taken back; the
    // hidden file that is left goes with the rest (run()).
    void takeBack(Placing placing)
    {
        const QByteArray from = QFile::encodeName(part);
        const QByteArray to = QFile::encodeName(target);
        if (placing == Placing::Swapped)
            ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
        else if (placing == Placing::Fresh)
            ::rename(to.constData(), from.constData());
        // Replaced: the file it replaced is gone already; what came stays.
    }
};

// The thread that wrote a session's last upload stays a moment for the
// next one: a camera sending a burst has its next STOR in well under a
// millisecond, and a thread that is already running takes it at once,
// where waking a sleeping one costs more than the rest of a small file's
// commands. It looks for the next upload for a short while, then sleeps on
// the seat for a little longer, then goes back to the pool.
struct FtpWriterSeat
{
    enum State { Empty, Waiting, Taken, Closed };
    static constexpr auto spin = std::chrono::microseconds(250);
    static constexpr int sleepMs = 50;

    std::atomic<int> state{Empty};
    std::shared_ptr<FtpStoreWriter> job; // set before Taken, taken after it
    QSemaphore taken;                    // one for every Taken, and for a close of a waiting seat

    // The session: gives the upload to the waiting thread; false when none waits.
    bool offer(const std::shared_ptr<FtpStoreWriter> &next)
    {
        job = next;
        int expected = Waiting;
        if (state.compare_exchange_strong(expected, Taken)) {
            taken.release();
            return true;
        }
        job.reset();
        return false;
    }

    // The writer's thread, once an upload has ended and before the session
    // can see that it has: from then on the session's next STOR finds the
    // thread waiting (the session may take that STOR before this thread
    // has got as far as `next`, and starting another thread costs a small
    // photo more than the rest of its commands). False when the seat is
    // closed.
    bool arm()
    {
        int expected = Empty;
        return state.compare_exchange_strong(expected, Waiting);
    }

    // The writer's thread, after `arm`: the next upload, or none within the wait.
    std::shared_ptr<FtpStoreWriter> next()
    {
        const auto until = std::chrono::steady_clock::now() + spin;
        while (state.load() == Waiting && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        bool permit = false;
        if (state.load() == Waiting)
            permit = taken.tryAcquire(1, sleepMs);
        int expected = Waiting;
        if (state.compare_exchange_strong(expected, Empty))
            return {}; // nothing came
        // Whoever moved the seat on releases its permit right after.
        if (!permit)
            taken.acquire();
        if (expected != Taken)
            return {}; // closed
        std::shared_ptr<FtpStoreWriter> next = std::move(job);
        state.store(Empty);
        return next;
    }

    // The session ends: a waiting thread goes at once (one that was just
    // given an upload runs it first).
    void close()
    {
        int s = state.load();
        while (s != Closed && s != Taken && !state.compare_exchange_weak(s, Closed)) {
        }
        if (s == Waiting)
            taken.release();
    }
};

FtpSession::FtpSession(QTcpSocket *controlSocket, FtpServer *server)
    : QObject(server),
      _server(server),
      _controlSocket(controlSocket),
      _commandHandler(&server->_logger),
      _files(server->_allowedDirectories),
      _seat(std::make_shared<FtpWriterSeat>())
{
    _controlSocket->setParent(this);
    // Each reply goes out at once: held back until the client acknowledged
    // the one before (Nagle's rule), the "226" after a quick upload waited
    // for the client's delayed acknowledgement of the "150", some 40 ms.
    _controlSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    _remoteAddress = FtpServer::addressText(_controlSocket->peerAddress());
    const FtpLimits &limits = _server->limits();
    _loginTimer = ftpTimer(this, limits.loginTimeoutMs, [this] {
        sendResponse(QStringLiteral("421 Login timeout, closing control connection"));
        closeConnection();
    });
    // The idle timer runs on its own and, when it fires, looks how long the
    // connection has been quiet: restarting a timer for every line would
    // cost a burst more than its replies.
    _idleTimer = ftpTimer(this, limits.idleTimeoutMs, [this, idleMs = limits.idleTimeoutMs] {
        if (const qint64 quiet = _sinceActivity.elapsed(); quiet < idleMs) {
            _idleTimer->start(int(idleMs - quiet));
            return;
        }
        if (_store && _store->outcome == FtpStoreWriter::Outcome::Running) {
            _touch(); // the writer times out an upload without data
            _idleTimer->start(idleMs);
            return;
        }
        if (_transferInProgress)
            sendResponse(QStringLiteral("426 Connection closed; transfer aborted"));
        sendResponse(QStringLiteral("421 Idle timeout, closing control connection"));
        closeConnection();
    });
    _dataTimer = ftpTimer(this, limits.dataTimeoutMs, [this] { _dataTimedOut(); });
    _passiveWait = ftpTimer(this, limits.passiveWaitMs, [this] { _passiveWaitOver(); });
    _listenerWatch = ftpTimer(this, ftpListenerWatchMs, [this] { _watchListener(); });
    _loginTimer->start();
    _sinceActivity.start();
    _idleTimer->start();

    sendResponse(QStringLiteral("220 Welcome to the FTP server"));
    const QString failure = _files.changeDirectory(_server->_startingDirectory);
    if (!failure.isEmpty()) {
        _server->_logger.generalLog(QStringLiteral("Failed to set starting directory: ") + failure);
        sendResponse(QStringLiteral("550 Failed to set starting directory"));
        // A camera shows this as a failed sign-in; the screen says why.
        if (_server->_callbacks.onStoreFailed) {
            const QString folder = _server->_allowedDirectories.value(0);
            _server->_callbacks.onStoreFailed(FileFailures::ofWrite(ENOENT, folder), folder);
        }
    }
    connect(_controlSocket, &QTcpSocket::readyRead, this, &FtpSession::_onReadyRead);
    connect(_controlSocket, &QTcpSocket::disconnected, this, &FtpSession::closeConnection);
    if (_controlSocket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &FtpSession::_onReadyRead);
}

FtpSession::~FtpSession()
{
    _abortStore();
    _seat->close();
}

void FtpSession::sendResponse(const QString &reply)
{
    _server->_logger.logResponse(reply);
    if (_closed || _controlSocket->state() != QAbstractSocket::ConnectedState)
        return;
    // Out at once, so that the writer's "226" never passes a reply that
    // is still in the socket; one the connection cannot take yet leaves
    // the "226" of a running upload to this session.
    std::unique_lock<std::mutex> lock;
    if (_store)
        lock = std::unique_lock(_store->replies);
    const QByteArray line = reply.toUtf8() + "\r\n";
    qsizetype sent = 0;
    // Straight to the connection while nothing waits in the socket's
    // buffer; what it cannot take yet goes through the buffer.
    if (!_holdReplies && _controlSocket->bytesToWrite() == 0) {
        const auto n = ::send(int(_controlSocket->socketDescriptor()), line.constData(), size_t(line.size()),
                              MSG_DONTWAIT | MSG_NOSIGNAL);
        sent = qMax<qsizetype>(n, 0);
    }
    if (sent < line.size()) {
        _controlSocket->write(line.constData() + sent, line.size() - sent);
        if (!_holdReplies)
            _controlSocket->flush();
    }
    if (_store)
        _store->sessionReplyWaiting = _store->sessionReplyWaiting || _controlSocket->bytesToWrite() > 0;
}

bool FtpSession::_awaitingClient() const
{
    return _store && _store->answered;
}

bool FtpSession::_transferRunning() const { return _transferInProgress && !_awaitingClient(); }

void FtpSession::_touch() { _sinceActivity.start(); }

bool FtpSession::_hasDataConnection() const { return _dataSocket || _dataFd >= 0; }

void FtpSession::_onReadyRead()
{
    if (_closed)
        return;
    _receiveBuffer.append(_controlSocket->readAll());
    _heard();
    _processLines();
    if (!_lookQueued)
        _lookForNextLine();
}

void FtpSession::_heard()
{
    // The line after a "226" the writer sent shows the client alive.
    if (_awaitingClient()) {
        _store->clientSpoke = true;
        _store->nudge();
    }
}

void FtpSession::_lookForNextLine()
{
    _lookQueued = false;
    // A line held for the last upload's outcome goes on once the writer has it.
    const auto held = [this] {
        return _awaitingClient() && _store->outcome != FtpStoreWriter::Outcome::Running
               && _receiveBuffer.contains('\n');
    };
    const int control = int(_controlSocket->socketDescriptor());
    using Clock = std::chrono::steady_clock;
    const Clock::time_point back = Clock::now() + ftpSessionLookTurn;
    // About two round trips of a camera on the studio's network: waking the
    // loop costs a small photo more than looking that long.
    const auto moment = std::chrono::microseconds(_server->limits().burstLookUs);
    // Within a burst, while the client's next line is due: the STOR after
    // the reply to its EPSV, the next EPSV while an upload runs. What the
    // socket has read already goes first, through the loop.
    while (!_closed && !_paused && (_storedOne || _awaitingClient()) && (_store || _passiveFd >= 0)
           && _controlSocket->bytesAvailable() == 0) {
        if (Clock::now() >= back) {
            // Back to the loop for a turn, so that the application and the
            // other sessions are served; the look goes on from there
            // without a sleep.
            _lookQueued = true;
            QMetaObject::invokeMethod(this, &FtpSession::_lookForNextLine, Qt::QueuedConnection);
            return;
        }
        pollfd fds{control, POLLIN, 0};
        const int ready = ftpPollAwake(&fds, 1, Clock::now() + moment, held);
        if (ready > 0) {
            char chunk[4096];
            const auto n = ::recv(control, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n <= 0)
                return; // the end of the connection, or an error: the socket hears it in the loop
            _receiveBuffer.append(chunk, n);
            _heard();
        } else if (!held()) {
            return; // nothing came: the loop sleeps until it does
        }
        _processLines();
    }
}

void FtpSession::_processLines()
{
    const int maxLine = _server->limits().maxLineBytes;
    while (!_paused && !_closed) {
        const qsizetype end = _receiveBuffer.indexOf('\n');
        if ((end < 0 && _receiveBuffer.size() > maxLine) || end >= maxLine) {
            _receiveBuffer.clear();
            sendResponse(QStringLiteral("500 Syntax error, command unrecognized"));
            closeConnection();
            return;
        }
        if (end < 0)
            return;
        // While an upload waits for its client's fate only the commands
        // that neither touch the files nor start a transfer go on (the
        // next upload's EPSV); the rest wait for the file to be in place.
        if (_awaitingClient() && !ftpGoesOnBesideAnUpload(_receiveBuffer.left(end))) {
            // A writer that has placed the file already is heard now, not
            // after its queued report (which then finds nothing to do); its
            // report goes on with the lines.
            if (_store->outcome != FtpStoreWriter::Outcome::Running)
                _storeWritten(_store.get());
            return;
        }
        const QByteArray bytes = _receiveBuffer.left(end + 1);
        _receiveBuffer.remove(0, end + 1);
        _touch();
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString line = QString(decoder(bytes)).trimmed();
        if (decoder.hasError()) {
            _server->_logger.generalLog(QStringLiteral("Command line is not valid UTF-8"));
            sendResponse(QStringLiteral("500 Internal server error"));
            continue;
        }
        if (!_commandHandler.handleCommand(line, *this)) {
            _server->_logger.generalLog(QStringLiteral("Command could not be handled"));
            sendResponse(QStringLiteral("500 Internal server error"));
        }
    }
}

void FtpSession::handleUser(const QString &name)
{
    _cachedUsername = name;
    sendResponse(QStringLiteral("331 Password required for ") + name);
}

void FtpSession::handlePass(const QString &password)
{
    if (_server->isLockedOut(_remoteAddress)) {
        sendResponse(QStringLiteral("421 Too many failed logins, try again later"));
        closeConnection();
        return;
    }
    if (_cachedUsername == _server->_username && password == _server->_password) {
        sendResponse(QStringLiteral("230 User logged in, proceed"));
        if (!_isLoggedIn) {
            _isLoggedIn = true;
            _loginTimer->stop();
            if (_server->_callbacks.onLogin)
                _server->_callbacks.onLogin(_remoteAddress);
        }
        return;
    }
    ++_failedLogins;
    _server->noteFailedLogin(_remoteAddress);
    // The answer comes late, and the lines after it wait for it.
    _paused = true;
    QTimer::singleShot(_server->limits().failedLoginDelayMs, this, [this] {
        _paused = false;
        if (_server->isLockedOut(_remoteAddress)) {
            sendResponse(QStringLiteral("421 Too many failed logins, try again later"));
            closeConnection();
            return;
        }
        sendResponse(QStringLiteral("530 Not logged in"));
        if (_failedLogins >= _server->limits().failedLoginsPerSession) {
            closeConnection();
            return;
        }
        _processLines();
    });
}

void FtpSession::handleQuit()
{
    sendResponse(QStringLiteral("221 Service closing control connection"));
    closeConnection();
}

// --- data connections -------------------------------------------------------

void FtpSession::_closeListener()
{
    _passiveWait->stop();
    _listenerWatch->stop();
    delete std::exchange(_passiveNotifier, nullptr);
    if (_passiveFd >= 0)
        ::close(std::exchange(_passiveFd, -1));
    _passivePort = 0;
}

void FtpSession::_closeDataSocket(bool graceful)
{
    if (_dataFd >= 0)
        ::close(std::exchange(_dataFd, -1));
    QTcpSocket *socket = _dataSocket;
    _dataSocket = nullptr;
    if (!socket)
        return;
    socket->disconnect(this);
    if (graceful && socket->state() == QAbstractSocket::ConnectedState) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            return;
    } else {
        socket->abort();
    }
    socket->deleteLater();
}

bool FtpSession::_openListener()
{
    if (_transferRunning() || _waitingTransfer)
        return false;
    _closeListener();
    _closeDataSocket(false);
    // Any IPv4 address, a port of the system's choice; a data connection
    // comes straight from the camera, through no proxy.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 8) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        _server->_logger.generalLog(QStringLiteral("Error entering passive mode: ")
                                    + QString::fromLocal8Bit(std::strerror(errno)));
        if (listener >= 0)
            ::close(listener);
        return false;
    }
    _passiveFd = listener;
    _passivePort = ntohs(address.sin_port);
    // The loop watches the listener a moment later (or at once when a
    // transfer waits): a camera in a burst connects and sends its STOR
    // right after, and the STOR takes the connection without a wake-up of
    // its own; a connection from another host is dropped within the moment.
    _listenerWatch->start();
    _passiveWait->start();
    return true;
}

void FtpSession::_watchListener()
{
    _listenerWatch->stop();
    if (_passiveFd < 0 || _passiveNotifier)
        return;
    _passiveNotifier = new QSocketNotifier(qintptr(_passiveFd), QSocketNotifier::Read, this);
    connect(_passiveNotifier, &QSocketNotifier::activated, this, &FtpSession::_acceptData);
    _acceptData();
}

void FtpSession::_acceptData()
{
    while (_passiveFd >= 0) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int socket =
            ::accept4(_passiveFd, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // none waiting (or one the system gave up on: the wait goes on)
        }
        QHostAddress from;
        from.setAddress(reinterpret_cast<const sockaddr *>(&peer));
        if (_hasDataConnection() || FtpServer::addressText(from) != _remoteAddress) {
            _server->_logger.generalLog(QStringLiteral("Data connection from another address dropped"));
            ::close(socket);
            continue;
        }
        _dataFd = socket;
        // One connection per PASV: the listener goes, after the transfer
        // waiting for it has begun.
        if (auto transfer = std::exchange(_waitingTransfer, {}))
            transfer();
        _closeListener();
    }
}

void FtpSession::_passiveWaitOver()
{
    _acceptData(); // one that came and was not watched for yet
    _closeListener();
    if (auto transfer = std::exchange(_waitingTransfer, {}))
        transfer();
}

void FtpSession::enterPassiveMode()
{
    if (!_openListener()) {
        sendResponse(QStringLiteral("425 Can't enter passive mode"));
        return;
    }
    // The address the camera reached us at.
    bool isV4 = false;
    const quint32 v4 = _controlSocket->localAddress().toIPv4Address(&isV4);
    QString address = isV4 ? QHostAddress(v4).toString() : QStringLiteral("0.0.0.0");
    address.replace(QLatin1Char('.'), QLatin1Char(','));
    const quint16 port = _passivePort;
    sendResponse(QStringLiteral("227 Entering Passive Mode (%1,%2,%3)").arg(address).arg(port / 256).arg(port % 256));
}

void FtpSession::enterExtendedPassiveMode()
{
    if (!_openListener()) {
        sendResponse(QStringLiteral("425 Can't enter extended passive mode"));
        return;
    }
    sendResponse(QStringLiteral("229 Entering Extended Passive Mode (|||%1|)").arg(_passivePort));
}

void FtpSession::enterActiveMode(const QString &argument)
{
    const auto refuse = [this](const QString &why) {
        _server->_logger.generalLog(QStringLiteral("Error entering active mode: ") + why);
        sendResponse(QStringLiteral("425 Can't enter active mode"));
    };
    const QStringList fields = argument.split(QLatin1Char(','));
    int numbers[6] = {};
    bool valid = fields.size() == 6;
    for (int i = 0; valid && i < 6; ++i) {
        numbers[i] = fields.at(i).trimmed().toInt(&valid);
        valid = valid && numbers[i] >= 0 && numbers[i] <= 255;
    }
    if (!valid)
        return refuse(QStringLiteral("malformed address"));
    const QString host = QStringLiteral("%1.%2.%3.%4").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]).arg(numbers[3]);
    const int port = numbers[4] * 256 + numbers[5];
    // Data goes only to the control connection's peer, never to a system port.
    if (host != _remoteAddress || port < 1024)
        return refuse(QStringLiteral("address not allowed"));
    if (_transferRunning() || _waitingTransfer)
        return refuse(QStringLiteral("a transfer is running"));
    _closeListener();
    _closeDataSocket(false);
    auto *socket = new QTcpSocket(this);
    QTimer::singleShot(_server->limits().passiveWaitMs, socket, [this, socket] {
        if (socket != _dataSocket)
            socket->abort(); // never connected
    });
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        socket->disconnect(this);
        _closeDataSocket(false);
        _dataSocket = socket;
        sendResponse(QStringLiteral("200 Active mode connection established"));
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket, refuse] {
        socket->disconnect(this);
        refuse(socket->errorString());
        socket->deleteLater();
    });
    socket->connectToHost(QHostAddress(host), quint16(port));
}

void FtpSession::_withDataConnection(std::function<void()> transfer, bool upload)
{
    if (_transferInProgress || _waitingTransfer) {
        sendResponse(QStringLiteral("425 Can't open data connection"));
        return;
    }
    auto start = [this, upload, transfer = std::move(transfer)] {
        if (!upload && _dataFd >= 0) {
            auto *socket = new QTcpSocket(this);
            if (socket->setSocketDescriptor(qintptr(_dataFd)))
                _dataSocket = socket;
            else
                delete socket;
            if (_dataSocket)
                _dataFd = -1;
        }
        if (upload ? !_hasDataConnection() : !_dataSocket) {
            _closeDataSocket(false);
            sendResponse(QStringLiteral("425 Can't open data connection"));
            return;
        }
        // The "150" goes out after the transfer began (an upload sends its
        // own once its writer has started).
        _holdReplies = true;
        if (!upload)
            sendResponse(QStringLiteral("150 Opening data connection"));
        _holdReplies = false;
        transfer();
        if (!_closed)
            _controlSocket->flush();
    };
    if (_passiveFd >= 0 && !_hasDataConnection()) {
        // A connection already there starts the transfer at once.
        _waitingTransfer = std::move(start);
        _acceptData();
        if (_waitingTransfer)
            _watchListener();
        return;
    }
    start();
}

void FtpSession::_beginTransfer()
{
    _transferInProgress = true;
    _dataTimer->start();
}

void FtpSession::_endTransfer()
{
    _transferInProgress = false;
    _dataTimer->stop();
    _file.reset();
    _store.reset();
}

void FtpSession::_dataTimedOut()
{
    if (!_transferInProgress)
        return;
    sendResponse(QStringLiteral("426 Connection closed; transfer aborted"));
    _abortStore();
}

// --- transfers --------------------------------------------------------------

void FtpSession::listDirectory(const QString &argument)
{
    _withDataConnection([this, argument] {
        _beginTransfer();
        QFileInfoList entries;
        QStringList names;
        const QString failure = _files.listDirectory(argument, entries, names);
        _server->_logger.generalLog(QStringLiteral("Listing directory: ") + argument);
        if (!failure.isEmpty()) {
            sendResponse(QStringLiteral("550 Failed to list directory"));
            _server->_logger.generalLog(QStringLiteral("Error listing directory: ") + failure);
            _endTransfer();
            _closeDataSocket(false);
            return;
        }
        for (qsizetype i = 0; i < entries.size(); ++i)
            _dataSocket->write(FileOperations::listLine(entries.at(i), names.at(i)).toUtf8());
        _endTransfer();
        _closeDataSocket(true);
        sendResponse(QStringLiteral("226 Transfer complete"));
    });
}

void FtpSession::retrieveFile(const QString &argument)
{
    _withDataConnection([this, argument] {
        _beginTransfer();
        const VirtualFileOperations::Resolved r = _files.resolvePath(argument);
        if (!r.error.isEmpty() || r.isRoot || !QFileInfo(r.local).isFile()) {
            sendResponse(QStringLiteral("550 File not found ") + argument);
            _endTransfer();
            _closeDataSocket(false);
            return;
        }
        _file = std::make_unique<QFile>(r.local);
        if (!_file->open(QIODevice::ReadOnly)) {
            sendResponse(QStringLiteral("550 File transfer failed"));
            _endTransfer();
            _closeDataSocket(false);
            return;
        }
        connect(_dataSocket, &QTcpSocket::bytesWritten, this, &FtpSession::_sendNextChunk);
        connect(_dataSocket, &QTcpSocket::disconnected, this, [this] {
            if (!_transferInProgress)
                return;
            sendResponse(QStringLiteral("426 Connection closed; transfer aborted"));
            _endTransfer();
            _closeDataSocket(false);
        });
        _sendNextChunk();
    });
}

void FtpSession::_sendNextChunk()
{
    if (!_transferInProgress || !_file || !_dataSocket)
        return;
    _dataTimer->start();
    _touch();
    while (_dataSocket->bytesToWrite() < ftpChunkBytes && !_file->atEnd()) {
        const QByteArray chunk = _file->read(ftpChunkBytes);
        if (chunk.isEmpty() || _dataSocket->write(chunk) != chunk.size()) {
            sendResponse(QStringLiteral("426 Connection closed; transfer aborted"));
            _endTransfer();
            _closeDataSocket(false);
            return;
        }
    }
    if (_file->atEnd() && _dataSocket->bytesToWrite() == 0) {
        _endTransfer();
        _closeDataSocket(true);
        sendResponse(QStringLiteral("226 Transfer complete"));
    }
}

void FtpSession::storeFile(const QString &argument)
{
    _withDataConnection([this, argument] {
        // The writer times out an upload without data: no data timer.
        _transferInProgress = true;
        // The writer resolves the path and checks it, with the current
        // directory of now, on its own thread like the rest of the upload,
        // and creates the file while the connections are handed over.
        auto job = std::make_shared<FtpStoreWriter>(_files);
        job->argument = argument;
        job->timeoutMs = _server->limits().dataTimeoutMs;
        job->graceMs = _server->limits().storeGraceMs;
        job->wake = ::eventfd(0, EFD_CLOEXEC);
        if (_server->_callbacks.onUploadStarted)
            job->onReceiving = [server = _server, weak = std::weak_ptr<FtpStoreWriter>(job)](const QString &target) {
                QMetaObject::invokeMethod(
                    server,
                    [server, weak, target] {
                        const std::shared_ptr<FtpStoreWriter> told = weak.lock();
                        if (!told || told->toldEnd || !server->_callbacks.onUploadStarted)
                            return;
                        told->toldReceiving = true;
                        server->_callbacks.onUploadStarted(target);
                    },
                    Qt::QueuedConnection);
            };
        std::unique_lock replies(job->replies, std::defer_lock);
        if (job->wake >= 0) {
            // The receiver outlives every writer (its pool waits for them),
            // so the writer reports to it; the session may be gone by then.
            job->started = true;
            // The lock holds the writer's "226" until the "150" is out.
            replies.lock();
            if (!_seat->offer(job))
                _server->_writers.start([job, seat = _seat, server = _server, session = QPointer<FtpSession>(this)] {
                    for (std::shared_ptr<FtpStoreWriter> next = job; next;) {
                        const FtpStoreWriter::Outcome outcome = next->run();
                        const bool waits = seat->arm();
                        next->outcome = outcome;
                        if (next->outcome != FtpStoreWriter::Outcome::Cancelled)
                            QMetaObject::invokeMethod(
                                server, [next, session] { if (session) session->_storeWritten(next.get()); },
                                Qt::QueuedConnection);
                        next->finished.release();
                        next = waits ? seat->next() : nullptr;
                    }
                });
        }
        job->control = ::fcntl(int(_controlSocket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        bool open = true;
        if (_dataFd >= 0) {
            // A passive connection goes to the writer as it is.
            job->socket = std::exchange(_dataFd, -1);
        } else {
            job->head = _dataSocket->readAll();
            open = _dataSocket->state() == QAbstractSocket::ConnectedState;
            if (open)
                job->socket = ::fcntl(int(_dataSocket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        }
        const int why = errno;
        // The duplicate keeps the data connection; the socket lets go of its own.
        _closeDataSocket(false);
        if (job->wake < 0 || job->control < 0 || (open && job->socket < 0)) {
            job->cancelled = true;
            job->handedOver.release();
            if (replies.owns_lock())
                replies.unlock();
            if (!job->started)
                for (int fd : {job->socket, job->control})
                    if (fd >= 0)
                        ::close(fd);
            _store = job;
            sendResponse(QStringLiteral("150 Opening data connection"));
            _server->_logger.generalLog(QStringLiteral("Error receiving file: ") + QString::fromLocal8Bit(std::strerror(why)));
            sendResponse(QStringLiteral("426 Connection closed; transfer aborted"));
            _abortStore();
            return;
        }
        job->handedOver.release();
        // The "150" last (the client it wakes may take this thread's
        // processor), before the upload is the session's: the lock it holds
        // keeps the writer's "226" behind it.
        sendResponse(QStringLiteral("150 Opening data connection"));
        _store = job;
        job->sessionReplyWaiting = _controlSocket->bytesToWrite() > 0;
    }, true);
}

void FtpSession::_storeWritten(FtpStoreWriter *job)
{
    if (!_transferInProgress || _store.get() != job)
        return;
    using Outcome = FtpStoreWriter::Outcome;
    const Outcome outcome = job->outcome;
    const QString argument = job->argument;
    const QString stored = job->target;
    const bool answered = job->answered;
    const int error = job->error;
    _touch();
    _endTransfer();
    _uploadEnded(job, outcome == Outcome::Stored);
    if (answered)
        _server->_logger.logResponse(QStringLiteral("226 Transfer complete"));
    switch (outcome) {
    case Outcome::Stored:
        _storedOne = true;
        if (!answered)
            sendResponse(QStringLiteral("226 Transfer complete"));
        if (_server->_callbacks.onFileStored)
            _server->_callbacks.onFileStored(stored);
        break;
    case Outcome::Refused:
        sendResponse(job->refusal);
        break;
    case Outcome::NoFolder:
        sendResponse(QStringLiteral("550 Error creating file or directory: Directory could not be created: ") + argument);
        _storeFailed(job);
        break;
    case Outcome::NotOpened:
        sendResponse(QStringLiteral("550 Error creating file or directory: File could not be opened: ") + argument);
        _storeFailed(job);
        break;
    case Outcome::NameTooLong:
        sendResponse(ftpNameTooLong(argument));
        break;
    case Outcome::NotReplaced:
        sendResponse(QStringLiteral("550 Error creating file or directory: File could not be replaced"));
        _storeFailed(job);
        break;
    case Outcome::ClientGone:
        closeConnection();
        return;
    case Outcome::WriteFailed:
        _server->_logger.generalLog(QStringLiteral("Error writing received file: ")
                                    + QString::fromLocal8Bit(std::strerror(error)));
        sendResponse(QStringLiteral("426 Connection closed; transfer aborted"));
        _storeFailed(job);
        break;
    default:
        sendResponse(QStringLiteral("426 Connection closed; transfer aborted"));
        break;
    }
    // The lines that came while the client's fate was open.
    if (!_closed)
        _processLines();
}

void FtpSession::_storeFailed(const FtpStoreWriter *job)
{
    // The disk's side of it, for the screen: the camera only hears a code.
    if (!_server->_callbacks.onStoreFailed)
        return;
    QString folder = job->mappedFolder.isEmpty() ? _server->_allowedDirectories.value(0) : job->mappedFolder;
    if (!job->target.isEmpty() && QFileInfo(folder).isDir())
        folder = QFileInfo(job->target).absolutePath();
    _server->_callbacks.onStoreFailed(FileFailures::ofWrite(job->error, folder), folder);
}

void FtpSession::_uploadEnded(FtpStoreWriter *job, bool stored)
{
    if (job->toldEnd)
        return;
    job->toldEnd = true;
    if (!stored && job->toldReceiving && _server->_callbacks.onUploadDropped)
        _server->_callbacks.onUploadDropped(job->target);
}

void FtpSession::_abortStore()
{
    // A writer that got as far as the rename has stored a whole file,
    // reported even as its client goes.
    QString stored;
    if (std::shared_ptr<FtpStoreWriter> job = std::exchange(_store, {})) {
        job->cancel();
        if (job->answered)
            _server->_logger.logResponse(QStringLiteral("226 Transfer complete"));
        if (job->outcome == FtpStoreWriter::Outcome::Stored)
            stored = job->target;
        _uploadEnded(job.get(), !stored.isEmpty());
    }
    _endTransfer();
    _closeDataSocket(false);
    if (!stored.isEmpty() && _server->_callbacks.onFileStored)
        _server->_callbacks.onFileStored(stored);
}

// --- the file tree ----------------------------------------------------------

void FtpSession::_treeReply(const QString &failure, const char *logPrefix, const QString &refusal,
                            const QString &success)
{
    if (!failure.isEmpty()) {
        _server->_logger.generalLog(QString::fromLatin1(logPrefix) + failure);
        sendResponse(refusal);
        return;
    }
    sendResponse(success);
}

void FtpSession::changeDirectory(const QString &argument)
{
    const QString failure = _files.changeDirectory(argument);
    _treeReply(failure, "Error changing directory: ", QStringLiteral("550 Access denied or directory not found ") + failure,
               QStringLiteral("250 Directory changed to ") + currentDirectory());
}

void FtpSession::changeToParentDirectory()
{
    const QString failure = _files.changeToParentDirectory();
    _treeReply(failure, "Error changing to parent directory: ",
               QStringLiteral("550 Access denied or directory not found ") + failure,
               QStringLiteral("250 Directory changed to ") + currentDirectory());
}

void FtpSession::makeDirectory(const QString &argument)
{
    const QString failure = _files.createDirectory(argument);
    _treeReply(failure, "Error creating directory: ", QStringLiteral("550 Failed to create directory, error: ") + failure,
               QStringLiteral("257 \"") + argument + QStringLiteral("\" created"));
}

void FtpSession::removeDirectory(const QString &argument)
{
    const QString failure = _files.deleteDirectory(argument);
    _treeReply(failure, "Error deleting directory: ", QStringLiteral("550 Failed to delete directory ") + failure,
               QStringLiteral("250 Directory deleted"));
}

void FtpSession::deleteFile(const QString &argument)
{
    const QString failure = _files.deleteFile(argument);
    _treeReply(failure, "Error deleting file: ", QStringLiteral("550 Failed to delete file ") + failure,
               QStringLiteral("250 File deleted"));
    if (failure.isEmpty() && _server->_callbacks.onFileDeleted)
        _server->_callbacks.onFileDeleted(argument);
}

void FtpSession::fileSize(const QString &argument)
{
    qint64 size = 0;
    const QString failure = _files.fileSize(argument, size);
    _treeReply(failure, "Error getting file size: ", QStringLiteral("550 Failed to get file size"),
               QStringLiteral("213 ") + QString::number(size));
}

// --- the end ----------------------------------------------------------------

void FtpSession::closeConnection()
{
    if (_closed)
        return;
    if (_transferInProgress)
        _abortStore();
    _seat->close();
    _closed = true;
    _waitingTransfer = {};
    _loginTimer->stop();
    _idleTimer->stop();
    _dataTimer->stop();
    _closeDataSocket(false);
    _closeListener();
    // The socket outlives the session until what was answered has gone out.
    QTcpSocket *control = _controlSocket;
    control->disconnect(this);
    control->setParent(_server);
    connect(control, &QTcpSocket::disconnected, control, &QObject::deleteLater);
    QTimer::singleShot(5000, control, [control] { control->abort(); });
    control->disconnectFromHost();
    if (control->state() == QAbstractSocket::UnconnectedState)
        control->deleteLater();
    if (_isLoggedIn && _server->_callbacks.onDisconnect)
        _server->_callbacks.onDisconnect(_remoteAddress);
    _server->_logger.generalLog(QStringLiteral("Connection closed"));
    emit ended();
}

} // namespace vantrel
