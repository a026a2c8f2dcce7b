/*
 * Opens, accepts and closes a session's data connections and runs listings and downloads over
 * them. PASV and EPSV open a listener, PORT connects outward, and _withDataConnection then starts
 * the transfer or parks it in _waitingTransfer until a connection comes or the wait runs out. An
 * accepted connection is first a bare descriptor in _dataFd; downloads and listings wrap it in
 * _dataSocket, while uploads may use either. One transfer runs or waits at a time, and
 * _endTransfer clears its state before the data socket is closed.
 */
#include "ftp/ftp_session.h"

#include "ftp/ftp_server.h"
#include "ftp/ftp_store_writer.h"

#include <QFile>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The data connections of a session (passive, extended passive and active),
// the transfer that waits for one, and the transfers that send on it.

namespace vantrel {

namespace {

// Serves as read size and as refill mark. A chunk is added while less than this is queued, so the
// queue stays below 512 KiB.
constexpr qint64 ftpChunkBytes = 256 * 1024;

} // namespace

// Can be called with no listener open: it then just stops the timers and clears the port.
void FtpSession::_closeListener()
{
    _passiveWait->stop();
    _listenerWatch->stop();
    // The notifier goes before its descriptor is closed, or it would watch a number the system may
    // already have given to another file.
    delete std::exchange(_passiveNotifier, nullptr);
    if (_passiveFd >= 0)
        ::close(std::exchange(_passiveFd, -1));
    _passivePort = 0;
}

void FtpSession::_closeDataSocket(bool graceful)
{
    if (_dataFd >= 0)
        ::close(std::exchange(_dataFd, -1));
    // The member is cleared and the signals are cut before the socket closes, so the handlers of a
    // running transfer do not take our own close for a lost connection.
    QTcpSocket *socket = _dataSocket;
    _dataSocket = nullptr;
    if (!socket)
        return;
    socket->disconnect(this);
    if (graceful && socket->state() == QAbstractSocket::ConnectedState) {
        // Queued bytes still have to go out, so the socket deletes itself once disconnected. If it
        // is already unconnected after the call, it falls through to the deleteLater() below.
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
    // A new listener would close the connection that a running or parked transfer depends on.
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
    // The port was left at zero for bind, so getsockname is what tells the port the system picked.
    if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 8) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        // errno is read before ::close below, which may overwrite it.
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
    // Limits how long the listener stays open; when it runs out, _passiveWaitOver closes it and
    // settles a parked transfer.
    _passiveWait->start();
    return true;
}

void FtpSession::_watchListener()
{
    _listenerWatch->stop();
    // The listener may have gone since the timer started, or a parked transfer may have had it
    // watched already.
    if (_passiveFd < 0 || _passiveNotifier)
        return;
    _passiveNotifier = new QSocketNotifier(qintptr(_passiveFd), QSocketNotifier::Read, this);
    connect(_passiveNotifier, &QSocketNotifier::activated, this, &FtpSession::_acceptData);
    // Takes a connection that is already queued now instead of waiting for the event loop to
    // report it.
    _acceptData();
}

void FtpSession::_acceptData()
{
    // Runs until accept finds nothing more or an accepted connection closes the listener, which
    // sets _passiveFd to -1 and ends the loop.
    while (_passiveFd >= 0) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int socket =
            ::accept4(_passiveFd, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            // These errors concern a single attempt, and another connection may be waiting behind
            // it.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // none waiting (or one the system gave up on: the wait goes on)
        }
        QHostAddress from;
        from.setAddress(reinterpret_cast<const sockaddr *>(&peer));
        // Data has to come from the host of the control connection. A stranger's connection is
        // closed and the listener stays open for the right one.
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
    // The transfer is started even though no connection came: its own check then finds none and
    // answers 425, so the client gets a reply to its command.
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
    // toIPv4Address also converts an IPv4 address mapped into IPv6, as a dual-stack control socket
    // reports it.
    const quint32 v4 = _controlSocket->localAddress().toIPv4Address(&isV4);
    QString address = isV4 ? QHostAddress(v4).toString() : QStringLiteral("0.0.0.0");
    address.replace(QLatin1Char('.'), QLatin1Char(','));
    const quint16 port = _passivePort;
    // The port travels as two bytes, high one first: 50000 is sent as 195,80, since 195 * 256 + 80
    // = 50000.
    sendResponse(QStringLiteral("227 Entering Passive Mode (%1,%2,%3)").arg(address).arg(port / 256).arg(port % 256));
}

void FtpSession::enterExtendedPassiveMode()
{
    if (!_openListener()) {
        sendResponse(QStringLiteral("425 Can't enter extended passive mode"));
        return;
    }
    // This reply carries just the port; the client connects to the address it already uses for
    // control.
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
    // `valid` is part of the loop condition, so the first bad field ends it. The size check before
    // it keeps at(i) within range.
    for (int i = 0; valid && i < 6; ++i) {
        numbers[i] = fields.at(i).trimmed().toInt(&valid);
        valid = valid && numbers[i] >= 0 && numbers[i] <= 255;
    }
    if (!valid)
        return refuse(QStringLiteral("malformed address"));
    // The address is rebuilt from the parsed numbers, so spaces or leading zeros do not upset the
    // comparison with the peer's address. The port fields 200 and 10 give 200 * 256 + 10 = 51210.
    const QString host = QStringLiteral("%1.%2.%3.%4").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]).arg(numbers[3]);
    const int port = numbers[4] * 256 + numbers[5];
    // Data goes only to the control connection's peer, never to a system port.
    if (host != _remoteAddress || port < 1024)
        return refuse(QStringLiteral("address not allowed"));
    if (_transferRunning() || _waitingTransfer)
        return refuse(QStringLiteral("a transfer is running"));
    _closeListener();
    _closeDataSocket(false);
    // Stays a local until it has connected; _dataSocket is not set earlier, so no transfer can
    // pick up a half-open socket.
    auto *socket = new QTcpSocket(this);
    // With the socket as context the timer dies with it, so the callback cannot meet a deleted
    // one.
    QTimer::singleShot(_server->limits().passiveWaitMs, socket, [this, socket] {
        if (socket != _dataSocket)
            socket->abort(); // never connected
    });
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        // Cuts the error handler below as well, so a later error cannot send a 425 after the 200.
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

// Runs `transfer` once a data connection is there, or answers 425. With a listener open and
// nothing accepted yet the transfer is parked; in the other cases `start` runs at once and checks
// for itself.
void FtpSession::_withDataConnection(std::function<void()> transfer, bool upload)
{
    if (_transferInProgress || _waitingTransfer) {
        sendResponse(QStringLiteral("425 Can't open data connection"));
        return;
    }
    auto start = [this, upload, transfer = std::move(transfer)] {
        // Downloads need Qt's buffering, so the bare descriptor is wrapped. On success the socket
        // owns it and _dataFd is reset, which prevents a second close; on failure it stays in
        // _dataFd for _closeDataSocket to close.
        if (!upload && _dataFd >= 0) {
            auto *socket = new QTcpSocket(this);
            if (socket->setSocketDescriptor(qintptr(_dataFd)))
                _dataSocket = socket;
            else
                delete socket;
            if (_dataSocket)
                _dataFd = -1;
        }
        // An upload is content with either form of connection, while a download or listing needs
        // the wrapped socket.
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
        // The transfer may have closed the session, and the control socket must then be left
        // alone.
        if (!_closed)
            _controlSocket->flush();
    };
    if (_passiveFd >= 0 && !_hasDataConnection()) {
        // A connection already there starts the transfer at once.
        _waitingTransfer = std::move(start);
        // _acceptData starts whatever is in _waitingTransfer, so the transfer has to be parked
        // before this call. If it is still there afterwards, the listener is watched right away
        // instead of after the delay.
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

// Leaves the data connection open. Callers close it next, gracefully after success and abruptly
// after a failure.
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
        // The directory is read once the connection stands, after the "150", so a bad path is
        // reported as a 550 at this point.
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
        // write() has merely queued the lines; the graceful close sends them before the socket
        // disconnects.
        _closeDataSocket(true);
        sendResponse(QStringLiteral("226 Transfer complete"));
    });
}

void FtpSession::retrieveFile(const QString &argument)
{
    _withDataConnection([this, argument] {
        _beginTransfer();
        // Resolved when the transfer starts, not when the command arrived, so changes on disk
        // during the wait are noticed.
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
        // Handles a client that hangs up in the middle of a file. Our own closes do not come here,
        // since _closeDataSocket cuts the connection to this object first.
        connect(_dataSocket, &QTcpSocket::disconnected, this, [this] {
            if (!_transferInProgress)
                return;
            sendResponse(QStringLiteral("426 Connection closed; transfer aborted"));
            _endTransfer();
            _closeDataSocket(false);
        });
        // Starts the chain by hand: bytesWritten drives it afterwards, but that signal needs a
        // first write.
        _sendNextChunk();
    });
}

void FtpSession::_sendNextChunk()
{
    if (!_transferInProgress || !_file || !_dataSocket)
        return;
    // Each call restarts the data timer, so the limit applies to a stall and not to the length of
    // the whole transfer.
    _dataTimer->start();
    _touch();
    while (_dataSocket->bytesToWrite() < ftpChunkBytes && !_file->atEnd()) {
        const QByteArray chunk = _file->read(ftpChunkBytes);
        // An empty read before the end of the file means a read error. The transfer is then
        // aborted, as a shortened file must not be reported as complete.
        if (chunk.isEmpty() || _dataSocket->write(chunk) != chunk.size()) {
            sendResponse(QStringLiteral("426 Connection closed; transfer aborted"));
            _endTransfer();
            _closeDataSocket(false);
            return;
        }
    }
    // Done when the file is read and the queue has drained as well. An empty file gets here on the
    // first call and completes at once.
    if (_file->atEnd() && _dataSocket->bytesToWrite() == 0) {
        _endTransfer();
        _closeDataSocket(true);
        sendResponse(QStringLiteral("226 Transfer complete"));
    }
}

} // namespace vantrel
