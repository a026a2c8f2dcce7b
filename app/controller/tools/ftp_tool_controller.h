#pragma once

#include "ftp/ftp_server.h"
#include "platform/controller.h"
#include "widget/dialog_handle.h"

#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QString>

class QTimer;

namespace vantrel {

// The FTP receiver as the user handles it: its save folder, its sign-in
// settings, running or not, and the cameras signed in. Lives as long as the
// home page (registered for good by the first FTP dialog); its close hook
// stops the receiver. Announces "ftpStarted", "ftpTransferComplete" and
// "ftpStop" on the bus.
class FtpToolController : public Controller
{
    Q_OBJECT
public:
    explicit FtpToolController(QObject *parent = nullptr);
    ~FtpToolController() override;

    // The registered controller, registered now when there is none.
    static FtpToolController *findOrPut();

    void onInit() override;
    void onClose() override;

    void startServer();
    void stopServer();
    void selectDirectory();
    // The four lines of the connection details onto the clipboard.
    void copy();
    QString connectionText() const;

    // The pick tool sets the folder directly; "/" becomes "/FTP".
    void setSaveDirectory(const QString &path);
    // Port, user name and password, kept for the next start; refused (false)
    // while running or for an invalid value.
    bool setLogin(int port, const QString &username, const QString &password);

    bool isRunning() const { return _isRunning; }
    QString ipAddress() const { return _ipAddress; }
    int port() const;
    QString username() const;
    QString password() const;
    const QMap<QString, int> &connectedCameras() const { return _connectedCameras; }
    // The addresses the receiver refuses after too many wrong passwords, with
    // the end of each one's lock-out (`changed` tells when one has ended).
    QMap<QString, QDateTime> lockedOut() const;
    QString saveDirectory() const { return _saveDirectory; }

    FtpServer *ftpServer() const { return _ftpServer; }
    void setServerLimits(const FtpLimits &limits) { _limits = limits; }

signals:
    void changed();

private:
    void _dropEndedLockouts();

    QPointer<FtpServer> _ftpServer;
    FtpLimits _limits;
    QString _ipAddress;
    bool _isRunning = false;
    QMap<QString, int> _connectedCameras;
    QMap<QString, QDateTime> _lockedOut;
    QTimer *_lockoutEnd = nullptr;
    QString _saveDirectory;
    DialogHandle _loading;
};

} // namespace vantrel
