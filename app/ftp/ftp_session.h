#pragma once

#include "ftp/ftp_command_handler.h"
#include "ftp/file_operations/virtual_file_operations.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QFile;
class QSocketNotifier;
class QTcpSocket;
class QTimer;

namespace vantrel {

class FtpServer;
struct FtpStoreWriter;
struct FtpWriterSeat;

// One control connection: reads command lines, keeps the login and the
// current directory, and runs the data connection of one transfer at a
// time. Ends (and deletes itself) when the connection ends.
class FtpSession : public QObject
{
    Q_OBJECT
public:
    FtpSession(QTcpSocket *controlSocket, FtpServer *server);
    ~FtpSession() override;

    void sendResponse(const QString &reply);

    // The operations of the verbs.
    void handleUser(const QString &name);
    void handlePass(const QString &password);
    void handleQuit();
    void enterPassiveMode();
    void enterExtendedPassiveMode();
    void enterActiveMode(const QString &argument);
    void listDirectory(const QString &argument);
    void retrieveFile(const QString &argument);
    void storeFile(const QString &argument);
    void changeDirectory(const QString &argument);
    void changeToParentDirectory();
    void makeDirectory(const QString &argument);
    void removeDirectory(const QString &argument);
    void deleteFile(const QString &argument);
    void fileSize(const QString &argument);

    QString currentDirectory() const { return _files.currentDirectory(); }
    bool isLoggedIn() const { return _isLoggedIn; }
    bool transferInProgress() const { return _transferInProgress; }
    // A transfer's data is still on its way (an upload that has its "226"
    // and only waits for a sign of its client is whole under its name).
    bool dataOnTheWay() const { return _transferRunning(); }
    QString remoteAddress() const { return _remoteAddress; }
    bool isClosed() const { return _closed; }

    // Ends the session: the transfer is abandoned (a partial upload removed),
    // the sockets closed, onDisconnect called once when it had signed in.
    void closeConnection();

signals:
    void ended();

private:
    void _onReadyRead();
    // A line read: tells a writer waiting for its client's fate.
    void _heard();
    void _processLines();
    // In a burst of uploads, looks a moment for the client's next line
    // before the loop sleeps, and runs it; then looks again once the loop
    // has served the rest.
    void _lookForNextLine();
    bool _openListener();
    void _acceptData();
    void _watchListener();
    void _passiveWaitOver();
    // Runs the transfer once the data connection is there, or answers 425.
    // An upload hands the connection to its writer as it is (a passive one
    // in `_dataFd`) and sends its own "150"; the other transfers find the
    // connection in `_dataSocket`.
    void _withDataConnection(std::function<void()> transfer, bool upload = false);
    bool _hasDataConnection() const;
    void _closeDataSocket(bool graceful);
    void _closeListener();
    void _beginTransfer();
    void _endTransfer();
    void _sendNextChunk();
    void _storeWritten(FtpStoreWriter *job);
    // Whether the writer sent an upload's "226" and the session has not
    // yet taken the upload's outcome: most lines after it wait for that.
    bool _awaitingClient() const;
    // A transfer whose data still runs (not one only waiting for its client).
    bool _transferRunning() const;
    // Tells the receiver's owner why an upload found no room on the disk.
    void _storeFailed(const FtpStoreWriter *job);
    // Tells an upload that was told as coming in and was not stored as
    // dropped, once.
    void _uploadEnded(FtpStoreWriter *job, bool stored);
    void _abortStore();
    void _dataTimedOut();
    void _touch();
    // Answers a file-tree operation: its refusal (logged) or its success.
    void _treeReply(const QString &failure, const char *logPrefix, const QString &refusal, const QString &success);

    FtpServer *_server;
    QTcpSocket *_controlSocket;
    FTPCommandHandler _commandHandler;
    VirtualFileOperations _files;
    // The passive listener: a plain socket watched by the loop (a listener
    // of Qt's costs more than the rest of a small upload's commands).
    int _passiveFd = -1;
    quint16 _passivePort = 0;
    QSocketNotifier *_passiveNotifier = nullptr;
    QPointer<QTcpSocket> _dataSocket;
    int _dataFd = -1; // an accepted passive connection no transfer has taken yet
    QTimer *_passiveWait = nullptr;
    QTimer *_listenerWatch = nullptr;
    QTimer *_loginTimer = nullptr;
    QTimer *_idleTimer = nullptr;
    QElapsedTimer _sinceActivity; // the last line or transfer progress
    QTimer *_dataTimer = nullptr;
    std::function<void()> _waitingTransfer;
    bool _transferInProgress = false;
    QString _cachedUsername;
    bool _isLoggedIn = false;
    int _failedLogins = 0;
    bool _paused = false; // a wrong password's delayed answer holds the next lines
    bool _closed = false;
    bool _holdReplies = false; // a reply waits in the socket for the next flush
    bool _storedOne = false;   // an upload of this session was stored: the client may send a burst
    bool _lookQueued = false;  // the next look waits in the loop
    QString _remoteAddress;
    QByteArray _receiveBuffer;

    // The file RETR reads.
    std::unique_ptr<QFile> _file;
    // The running STOR's writer.
    std::shared_ptr<FtpStoreWriter> _store;
    // Where the thread of the last upload waits a moment for the next one.
    std::shared_ptr<FtpWriterSeat> _seat;
};

} // namespace vantrel
