#include "ftp/ftp_session.h"

#include "ftp/ftp_server.h"
#include "ftp/ftp_store_writer.h"
#include "utils/file/file_failure.h"

#include <QFile>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <mutex>

#include <poll.h>
#include <sys/socket.h>

namespace vantrel {

namespace {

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

// Whether a command line is one that may run while an answered upload
// waits for its client's fate: it neither reads nor changes the file tree
// nor starts a transfer.
bool ftpGoesOnBesideAnUpload(const QByteArray &line)
{
    const QByteArray verb = line.trimmed().split(' ').value(0).toUpper();
    return verb == "EPSV" || verb == "PASV" || verb == "PORT" || verb == "NOOP" || verb == "TYPE" || verb == "SYST"
           || verb == "FEAT" || verb == "PWD";
}

} // namespace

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
