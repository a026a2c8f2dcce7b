#pragma once

#include "ftp/ftp_server.h"
#include "platform/controller.h"
#include "utils/file/file_failure.h"
#include "widget/dialog_handle.h"

#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QString>

class QTimer;

namespace vantrel {

class InfoBar;

// The FTP receiver as the user handles it: its save folder, its sign-in
// settings, running or not, and the cameras signed in. Lives as long as the
// home page (registered for good by the first FTP dialog); its close hook
// stops the receiver. Announces "ftpStarted", "ftpTransferStarted",
// "ftpTransferDropped", "ftpTransferComplete" and "ftpStop" on the bus.
// What stops the photos from arriving (the disk full, the save folder not
// writable or gone, a camera locked out after wrong passwords) and the
// photos a camera was cut off from mid-way are told at once on the page the
// user is looking at, and stay in storeProblem(), lockedOut() and cutOff()
// for the FTP dialog. While an FTP dialog is in view it tells them in its
// own lines and the page's bars stand back (they would lie over it in a
// small window); they come back when it closes.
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
    // Why the photos stop arriving, in the user's words with what to do
    // ("" while all is well): the last upload the disk refused, or the
    // save folder gone. Cleared by a stored photo, the folder back, or a
    // new start.
    QString storeProblem() const { return _storeProblem; }
    static QString storeProblemText(FileFailure why);
    // The photos whose camera went before they were whole (nothing of them
    // was kept), in the order they were cut; a photo stored under the name
    // later leaves it. Cleared by closing its bar, and by a stop or start.
    const QStringList &cutOff() const { return _cutOff; }
    // What the page and the dialog say of them ("" when none).
    QString cutOffText() const;
    // An FTP dialog opened over a page: the page's bars stand back while it
    // is in view.
    void followDialog(QWidget *dialog);
    // A camera's upload is coming in now ("停止FTP" asks first).
    bool isReceiving() const;

    FtpServer *ftpServer() const { return _ftpServer; }
    void setServerLimits(const FtpLimits &limits) { _limits = limits; }

signals:
    void changed();

private:
    void _dropEndedLockouts();
    void _setStoreProblem(const QString &text);
    void _checkSaveFolder();
    void _tellLockouts();
    void _tellCutOff();
    // Every notice that stands, again on the page in view.
    void _tellAll();
    void _uploadDropped(const QString &path);
    // Shows the bar on the page on top, in place of the one it had (kept
    // when it says the same and is still on that page); none while an FTP
    // dialog is in view.
    void _showBar(QPointer<InfoBar> &bar, const QString &text, const QString &content = {});

    QPointer<FtpServer> _ftpServer;
    FtpLimits _limits;
    QString _ipAddress;
    bool _isRunning = false;
    QMap<QString, int> _connectedCameras;
    QMap<QString, QDateTime> _lockedOut;
    QTimer *_lockoutEnd = nullptr;
    QTimer *_folderCheck = nullptr;
    QString _storeProblem;
    QPointer<InfoBar> _problemBar;
    QPointer<InfoBar> _lockoutBar;
    QStringList _cutOff;
    QPointer<InfoBar> _cutOffBar;
    QList<QPointer<QWidget>> _dialogs;
    QPointer<QObject> _followedRouter;
    QString _saveDirectory;
    DialogHandle _loading;
};

} // namespace vantrel
