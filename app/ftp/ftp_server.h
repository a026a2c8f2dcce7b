#pragma once

#include "ftp/ftp_writer_pool.h"
#include "ftp/logger_handler.h"
#include "utils/file/file_failure.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QHostAddress;
class QTcpServer;

namespace vantrel {

class FtpSession;

// The receiver's limits against a hostile or broken peer. Tests shorten
// the times.
struct FtpLimits
{
    int maxLineBytes = 4096;
    int maxSessions = 32;
    int maxSessionsPerAddress = 8;
    int loginTimeoutMs = 60 * 1000;
    int idleTimeoutMs = 30 * 60 * 1000;
    int dataTimeoutMs = 60 * 1000;      // a transfer without data
    int passiveWaitMs = 30 * 1000;      // waiting for the passive data connection
    int failedLoginDelayMs = 1000;      // before a wrong password is answered
    int failedLoginsPerSession = 3;
    int failedLoginsPerAddress = 10;    // within lockoutWindowMs lock the address out
    qint64 lockoutWindowMs = 10 * 60 * 1000;
    qint64 lockoutMs = 10 * 60 * 1000;
    // After an upload's 226, the longest wait for a sign of its client's
    // fate: a control connection reset (or closed before the reply came)
    // within it takes the file back. A living client ends the wait at once
    // with its next line or an orderly close; the wait covers a dying
    // client's end that came late over a lossy network.
    int storeGraceMs = 2000;
    int burstLookUs = 200;              // in a burst of uploads, how long a session looks for the next line before its loop sleeps
};

// The FTP receiver of the cameras: a listener on every IPv4 address of the
// machine, one FtpSession per control connection, reporting through the
// callbacks. Runs on the UI event loop.
class FtpServer : public QObject
{
    Q_OBJECT
public:
    struct Callbacks
    {
        std::function<void()> onStarted, onStopped, onStartError;
        std::function<void(const QString &address)> onLogin, onDisconnect;
        std::function<void(const QString &path)> onFileStored, onFileDeleted;
        // An upload the disk did not take (full, not writable, the folder
        // gone), or a sign-in that found no save folder.
        std::function<void(FileFailure why, const QString &folder)> onStoreFailed;
        // An upload coming in to the path (its file is being written under a
        // hidden name), and one that ended without being stored there:
        // `cutOff` when its camera or its connections went before the photo
        // was whole (not when the disk refused it or the receiver stopped).
        std::function<void(const QString &path)> onUploadStarted;
        std::function<void(const QString &path, bool cutOff)> onUploadDropped;
        // An address refused after too many wrong passwords, and the end of
        // its lock-out (told again when a later failure moves the end).
        std::function<void(const QString &address, const QDateTime &until)> onLockedOut;
    };

    FtpServer(LoggerHandler::LogCallback log, Callbacks callbacks, QStringList allowedDirectories,
              QString startingDirectory, int port, QString username, QString password,
              QObject *parent = nullptr);
    ~FtpServer() override;

    void setLimits(const FtpLimits &limits);
    const FtpLimits &limits() const { return _limits; }

    // Binds and listens; onStarted or onStartError tells the outcome.
    void start();
    // Ends every session, closes the listener, then onStopped.
    void stop();

    bool isListening() const;
    quint16 serverPort() const; // the bound port (the setting, or the system's choice for 0)
    int port() const { return _port; }
    ServerType serverType() const { return ServerType::readAndWrite; }
    // The sessions whose connection is still open, in accept order.
    QList<FtpSession *> sessions() const;
    // Whether an upload's data is coming in now.
    bool isReceiving() const;

    // An address as text, IPv4-mapped IPv6 addresses as plain IPv4.
    static QString addressText(const QHostAddress &address);

    // Failed sign-ins by address, for the lock-out.
    void noteFailedLogin(const QString &address);
    bool isLockedOut(const QString &address) const;
    // When the address's lock-out ends; invalid when it is not locked out.
    QDateTime lockedOutUntil(const QString &address) const;

private:
    void _accept();

    LoggerHandler _logger;
    Callbacks _callbacks;
    QStringList _allowedDirectories;
    QString _startingDirectory;
    int _port;
    QString _username;
    QString _password;
    FtpLimits _limits;
    QTcpServer *_serverSocket = nullptr;
    QList<QPointer<FtpSession>> _sessions;
    QHash<QString, QList<qint64>> _failedLogins; // address -> its last failures' times (ms since epoch)
    bool _stopped = false;
    // The threads that write uploads into their files, one per running
    // upload; declared last, so it waits for them before the rest goes.
    FtpWriterPool _writers;

    friend class FtpSession;
};

} // namespace vantrel
