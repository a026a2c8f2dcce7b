#include "ftp/ftp_session.h"

#include "ftp/ftp_server.h"
#include "ftp/ftp_store_writer.h"
#include "utils/file/file_failure.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

// An upload's hand-off: the session gives the connections to a writer on a
// thread of its own (ftp_store_writer.h) and turns its outcome into the
// replies and the receiver's callbacks.

namespace vantrel {

namespace {

QString ftpNameTooLong(const QString &argument)
{
    return QStringLiteral("553 File name not allowed: too long for the file system: ") + argument;
}

} // namespace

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
    if (stored || !job->toldReceiving || !_server->_callbacks.onUploadDropped)
        return;
    // The disk's refusals are told as such (_storeFailed), and a stop of
    // the receiver was the user's.
    using Outcome = FtpStoreWriter::Outcome;
    const Outcome outcome = job->outcome;
    const bool refused = outcome == Outcome::WriteFailed || outcome == Outcome::NotReplaced
                         || outcome == Outcome::NotOpened || outcome == Outcome::NoFolder;
    _server->_callbacks.onUploadDropped(job->target, !refused && !_server->_stopped);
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

} // namespace vantrel
