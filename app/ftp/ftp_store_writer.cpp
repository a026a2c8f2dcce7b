#include "ftp/ftp_store_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <thread>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantrel {

namespace {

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

// Whether the client has ended its side of the control connection: closed
// it (its FIN came) or reset it. Told by the connection's state, not by
// reading it: a line the session has not read yet (its loop busy with the
// screen) would stand in front of the end.
bool ftpControlEnded(int control)
{
    FtpTcpRecord record;
    if (ftpTcpRecord(control, record))
        return record.state != TCP_ESTABLISHED;
    return true; // no connection to ask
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

int ftpPollAwake(pollfd *fds, nfds_t count, std::chrono::steady_clock::time_point until,
                 const std::function<bool()> &stop)
{
    int n = 0;
    while ((n = ::poll(fds, count, 0)) == 0 && !(stop && stop()) && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    return n;
}

// A pipe between the data connection and the file.
struct FtpStoreWriter::Piped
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

void FtpStoreWriter::nudge()
{
    const quint64 one = 1;
    [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
}

FtpStoreWriter::~FtpStoreWriter()
{
    if (wake >= 0)
        ::close(wake);
}

void FtpStoreWriter::cancel()
{
    if (!started || outcome != Outcome::Running)
        return;
    cancelled = true;
    nudge();
    finished.acquire();
}

FtpStoreWriter::Outcome FtpStoreWriter::run()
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

bool FtpStoreWriter::copyPipe(const Piped &piped, int file, qint64 size)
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

bool FtpStoreWriter::writeAll(int file, const char *data, qint64 size)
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

bool FtpStoreWriter::wait(int timeout, bool &ready, bool *look)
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

bool FtpStoreWriter::answer()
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

bool FtpStoreWriter::controlEnds(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (cancelled || ftpControlEnded(control))
            return true;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fds[2] = {{wake, POLLIN, 0}, {control, POLLRDHUP, 0}};
        if (::poll(fds, 2, int(left)) > 0 && (fds[0].revents & POLLIN) != 0) {
            quint64 count = 0;
            [[maybe_unused]] const auto n = ::read(wake, &count, sizeof count);
        }
    }
}

FtpStoreWriter::Fate FtpStoreWriter::fate() const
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

bool FtpStoreWriter::clientAlive()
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

FtpStoreWriter::Outcome FtpStoreWriter::place()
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

FtpStoreWriter::Outcome FtpStoreWriter::create(int &file)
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

FtpStoreWriter::Outcome FtpStoreWriter::receiveData(int file)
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
    return Outcome::Running;
}

FtpStoreWriter::Outcome FtpStoreWriter::receive(int &file)
{
    if (const Outcome read = receiveData(file); read != Outcome::Running)
        return read;
    if (::close(std::exchange(file, -1)) != 0) {
        error = errno;
        return Outcome::WriteFailed;
    }
    // A client whose control connection has ended already was cut off
    // mid-photo: what came is no whole photo, and no reply goes out.
    if (ftpControlEnded(control))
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
        // The session sends the "226" once it has the outcome, unless the
        // control connection ends first.
        if (answered || controlEnds(graceMs)) {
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

FtpStoreWriter::Placing FtpStoreWriter::putInPlace()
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

void FtpStoreWriter::takeBack(Placing placing)
{
    const QByteArray from = QFile::encodeName(part);
    const QByteArray to = QFile::encodeName(target);
    if (placing == Placing::Swapped)
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
    else if (placing == Placing::Fresh)
        ::rename(to.constData(), from.constData());
    // Replaced: the file it replaced is gone already; what came stays.
}

bool FtpWriterSeat::offer(const std::shared_ptr<FtpStoreWriter> &next)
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

bool FtpWriterSeat::arm()
{
    int expected = Empty;
    return state.compare_exchange_strong(expected, Waiting);
}

std::shared_ptr<FtpStoreWriter> FtpWriterSeat::next()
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

void FtpWriterSeat::close()
{
    int s = state.load();
    while (s != Closed && s != Taken && !state.compare_exchange_weak(s, Closed)) {
    }
    if (s == Waiting)
        taken.release();
}

} // namespace vantrel
