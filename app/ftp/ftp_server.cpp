/*
 * Listens for FTP control connections, turns away those over the limits and hands the rest to
 * FtpSession objects, which read their settings, logger and callbacks from the server. Failed
 * sign-ins flow back from the sessions into a table keyed by address text, which is consulted both
 * when a connection arrives and when a password is given. Sessions are held through weak pointers,
 * because they are children of the server and delete themselves once they have ended.
 */
#include "ftp/ftp_server.h"

#include "ftp/ftp_session.h"
#include "utils/clock.h"

#include <algorithm>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace vantrel {

namespace {

// Answers a connection that is refused before it gets a session.
void ftpRefuseConnection(QTcpSocket *socket, const char *reply)
{
    // Connected before the disconnect starts, since disconnectFromHost() first lets the reply
    // drain and may finish later in the event loop.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(QByteArray(reply) + "\r\n");
    socket->disconnectFromHost();
    // A socket that is already unconnected may never signal again; a second deleteLater() does no
    // harm.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

} // namespace

QString FtpServer::addressText(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

FtpServer::FtpServer(LoggerHandler::LogCallback log, Callbacks callbacks, QStringList allowedDirectories,
                     QString startingDirectory, int port, QString username, QString password, QObject *parent)
    : QObject(parent),
      _logger(std::move(log)),
      _callbacks(std::move(callbacks)),
      _allowedDirectories(std::move(allowedDirectories)),
      _startingDirectory(std::move(startingDirectory)),
      _port(port),
      _username(std::move(username)),
      _password(std::move(password))
{
    setLimits(_limits);
}

// Open sessions keep the timer intervals they were created with; limits they look up on use, such
// as maxLineBytes, change at once.
void FtpServer::setLimits(const FtpLimits &limits)
{
    _limits = limits;
    // Never an upload waiting for a thread: as many as sessions.
    _writers.setMaxThreadCount(qMax(_limits.maxSessions, 1));
}

FtpServer::~FtpServer()
{
    // Going without stop: sessions end quietly, partial uploads removed.
    _callbacks = {};
    // Must happen here: QObject deletes the child sessions only after this class's members are
    // gone, and closing a session still uses the logger.
    for (const QPointer<FtpSession> &session : std::as_const(_sessions))
        if (session)
            session->closeConnection();
}

void FtpServer::start()
{
    if (_serverSocket)
        return;
    _stopped = false;
    _serverSocket = new QTcpServer(this);
    // The range is tested before the cast, which would otherwise turn 65537 into port 1.
    if (_port < 0 || _port > 65535 || !_serverSocket->listen(QHostAddress::AnyIPv4, quint16(_port))) {
        _logger.generalLog(QStringLiteral("Error starting FTP server: ") + _serverSocket->errorString());
        // Back to null, so that a later start() can try again.
        delete _serverSocket;
        _serverSocket = nullptr;
        if (_callbacks.onStartError)
            _callbacks.onStartError();
        return;
    }
    connect(_serverSocket, &QTcpServer::newConnection, this, &FtpServer::_accept);
    connect(_serverSocket, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        _logger.generalLog(QStringLiteral("Error accepting connection: ") + _serverSocket->errorString());
        if (_callbacks.onStartError)
            _callbacks.onStartError();
    });
    _logger.generalLog(QStringLiteral("FTP Server is running on port ") + QString::number(serverPort()));
    if (_callbacks.onStarted)
        _callbacks.onStarted();
}

void FtpServer::stop()
{
    // The uploads it ends were ended by the user.
    _stopped = true;
    // A copy, because closing a session calls onDisconnect, and whatever that runs may change
    // _sessions.
    const QList<QPointer<FtpSession>> sessions = _sessions;
    for (const QPointer<FtpSession> &session : sessions)
        if (session)
            session->closeConnection();
    _sessions.clear();
    if (_serverSocket)
        _serverSocket->close();
    if (_callbacks.onStopped)
        _callbacks.onStopped();
    _logger.generalLog(QStringLiteral("FTP Server stopped"));
}

bool FtpServer::isListening() const { return _serverSocket && _serverSocket->isListening(); }

quint16 FtpServer::serverPort() const { return _serverSocket ? _serverSocket->serverPort() : 0; }

QList<FtpSession *> FtpServer::sessions() const
{
    QList<FtpSession *> open;
    for (const QPointer<FtpSession> &session : _sessions)
        if (session && !session->isClosed())
            open.append(session);
    return open;
}

bool FtpServer::isReceiving() const
{
    const QList<FtpSession *> open = sessions();
    return std::any_of(open.cbegin(), open.cend(), [](const FtpSession *session) { return session->dataOnTheWay(); });
}

void FtpServer::noteFailedLogin(const QString &address)
{
    QList<qint64> &times = _failedLogins[address];
    times.append(Clock::now().toMSecsSinceEpoch());
    // Only the last failures count, so only they are kept.
    const qsizetype kept = qMax(_limits.failedLoginsPerAddress, 1);
    // With a limit of 10, the eleventh failure drops the first.
    if (times.size() > kept)
        times.remove(0, times.size() - kept);
    if (_callbacks.onLockedOut)
        if (const QDateTime until = lockedOutUntil(address); until.isValid())
            _callbacks.onLockedOut(address, until);
}

bool FtpServer::isLockedOut(const QString &address) const { return lockedOutUntil(address).isValid(); }

QDateTime FtpServer::lockedOutUntil(const QString &address) const
{
    const auto found = _failedLogins.constFind(address);
    if (_limits.failedLoginsPerAddress < 1 || found == _failedLogins.constEnd()
        || found->size() < _limits.failedLoginsPerAddress)
        return {};
    // Locked while the last ten failures fell within the window, until the
    // lock-out has passed since the last of them.
    const qint64 now = Clock::now().toMSecsSinceEpoch();
    const qint64 last = found->last();
    // Counted from the end, as the list can be longer than a limit lowered since. With the
    // defaults, ten failures one minute apart, from 0 to 540000 ms, lie within the 600000 ms
    // window, so the address is locked until 1140000 ms.
    const qint64 tenthLast = found->at(found->size() - _limits.failedLoginsPerAddress);
    if (last - tenthLast > _limits.lockoutWindowMs || now - last >= _limits.lockoutMs)
        return {};
    return QDateTime::fromMSecsSinceEpoch(last + _limits.lockoutMs);
}

void FtpServer::_accept()
{
    while (_serverSocket->hasPendingConnections()) {
        QTcpSocket *socket = _serverSocket->nextPendingConnection();
        // Taken from the listener, which would otherwise delete the socket along with itself.
        socket->setParent(this);
        const QString address = addressText(socket->peerAddress());
        _logger.generalLog(QStringLiteral("New client connected from ") + address + QLatin1Char(':')
                           + QString::number(socket->peerPort()));
        // Closed sessions awaiting deletion are not counted, so they take up no place.
        const QList<FtpSession *> open = sessions();
        int fromAddress = 0;
        for (FtpSession *session : open)
            fromAddress += session->remoteAddress() == address;
        if (isLockedOut(address)) {
            ftpRefuseConnection(socket, "421 Too many failed logins, try again later");
            continue;
        }
        // The new connection is not counted yet: with a limit of 32, the 33rd is refused.
        if (open.size() >= _limits.maxSessions) {
            ftpRefuseConnection(socket, "421 Too many connections");
            continue;
        }
        if (fromAddress >= _limits.maxSessionsPerAddress) {
            ftpRefuseConnection(socket, "421 Too many connections from this address");
            continue;
        }
        auto *session = new FtpSession(socket, this);
        // Ended sessions leave their entries behind until the next accepted connection clears them
        // here.
        _sessions.removeIf([](const QPointer<FtpSession> &s) { return !s || s->isClosed(); });
        _sessions.append(session);
        // Deferred deletion, because ended is emitted from inside the session's own
        // closeConnection().
        connect(session, &FtpSession::ended, session, &QObject::deleteLater);
    }
}

} // namespace vantrel
