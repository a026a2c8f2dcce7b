#pragma once

#include "ftp/file_operations/virtual_file_operations.h"

#include <QByteArray>
#include <QSemaphore>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include <poll.h>

namespace vantrel {

// Polls without going to sleep until `until` (waking a sleeping thread costs
// a small upload more than looking for that long), or until `stop` holds;
// answers the last poll's answer, 0 when nothing came by then.
int ftpPollAwake(pollfd *fds, nfds_t count, std::chrono::steady_clock::time_point until,
                 const std::function<bool()> &stop = {});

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
    ~FtpStoreWriter();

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
    void nudge();
    // Calls a running writer off and waits until it has let go.
    void cancel();
    // The whole upload, on the writer's thread.
    Outcome run();

private:
    static constexpr size_t ftpReadBytes = 1 << 20;
    static constexpr qint64 ftpPipeAfterBytes = 256 * 1024; // read before the pipe
    // How long a writer looks for the client's next bytes or line before it
    // sleeps: about two round trips of a camera on the studio's network
    // (a wake-up costs a small photo more than that of looking).
    static constexpr auto ftpLookMoment = std::chrono::microseconds(200);

    // A pipe between the data connection and the file.
    struct Piped;

    // The pipe's `size` bytes copied into the file the usual way.
    bool copyPipe(const Piped &piped, int file, qint64 size);
    bool writeAll(int file, const char *data, qint64 size);

    // Waits for the data (or, with no socket, only the time) or the call-off.
    // Answers false when called off; `ready` whether the socket is readable.
    // With `look` set, the first moments of the wait are spent looking
    // rather than asleep; `look` is cleared when that found nothing (a
    // client that is not that quick is not looked for again).
    bool wait(int timeout, bool &ready, bool *look = nullptr);

    // Sends the "226" on the control connection, unless a reply of the
    // session's still waits to go out; true once it has gone whole.
    bool answer();

    // Waits at most `timeoutMs` for the client to end its control
    // connection (or for the call-off): true when it did.
    bool controlEnds(int timeoutMs);

    // What the control connection says of the client after the "226".
    enum class Fate { Unknown, Alive, Gone };
    Fate fate() const;
    // Waits after the "226" for the client's fate, at most `graceMs`.
    bool clientAlive();

    // Where the upload goes: the target, and the hidden name beside it it is
    // received under, renamed onto the target only once complete.
    Outcome place();
    // The temporary file, created: Running, or why not.
    Outcome create(int &file);
    // The data, into the file; then the file under its name and the "226".
    Outcome receive(int &file);
    // Reads the data connection into the file until its end: Running, or why not.
    Outcome receiveData(int file);

    // How the file took its name: onto a free name, swapped with the file
    // it replaces (which waits under the hidden name until the client's
    // fate is known), or over it where the file system swaps nothing.
    enum class Placing { Failed, Fresh, Swapped, Replaced };
    Placing putInPlace();
    // The upload of a client that never read its "226" is taken back; the
    // hidden file that is left goes with the rest (run()).
    void takeBack(Placing placing);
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
    bool offer(const std::shared_ptr<FtpStoreWriter> &next);

    // The writer's thread, once an upload has ended and before the session
    // can see that it has: from then on the session's next STOR finds the
    // thread waiting (the session may take that STOR before this thread
    // has got as far as `next`, and starting another thread costs a small
    // photo more than the rest of its commands). False when the seat is
    // closed.
    bool arm();

    // The writer's thread, after `arm`: the next upload, or none within the wait.
    std::shared_ptr<FtpStoreWriter> next();

    // The session ends: a waiting thread goes at once (one that was just
    // given an upload runs it first).
    void close();
};

} // namespace vantrel
