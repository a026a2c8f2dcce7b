#pragma once

// A scripted FTP client on QTcpSocket, driven from the test's own event
// loop (the receiver runs on the same thread), and a receiver over a
// temporary save folder that records its callbacks.
#include "ftp/ftp_server.h"
#include "support/wait.h"

#include <QByteArray>
#include <QHostAddress>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

namespace vantrel::test {

class FtpTestClient
{
public:
    // Connects from the given local address (127.0.0.1 unless set).
    explicit FtpTestClient(quint16 port, const QString &from = QStringLiteral("127.0.0.1"));

    // The next reply line, without CR LF; empty when none came in time.
    QString reply(int timeoutMs = kWaitMs);
    void send(const QByteArray &bytes);
    QString command(const QString &line) { send(line.toUtf8() + "\r\n"); return reply(); }
    void login(const QString &user = QStringLiteral("qd"), const QString &password = QStringLiteral("2958"));
    // Whether the receiver closed the control connection within the time.
    [[nodiscard]] bool waitClosed(int timeoutMs = kWaitMs);
    bool isConnected() const { return control->state() == QAbstractSocket::ConnectedState; }
    // Sends the bytes and waits until the receiver's session has read them,
    // so that what follows reaches it in a read of its own (a line in two
    // packets). False when the session is not found or never read.
    [[nodiscard]] bool sendRead(const QByteArray &bytes, const FtpServer &server);

    // PASV (or EPSV) and a data connection to the announced port.
    std::unique_ptr<QTcpSocket> passive(bool extended = false);
    // The command on a fresh passive connection: what came over it, and the
    // replies (150 and the final one).
    QByteArray download(const QString &line, QStringList *replies = nullptr);
    // STOR of the bytes; answers the final reply. Then goes on as a camera
    // does, with its next command (goOn): the receiver keeps the file once
    // the client has shown it is alive after the "226".
    QString upload(const QString &name, const QByteArray &bytes);
    // A NOOP after an upload's reply: by its answer the file is in place.
    [[nodiscard]] bool goOn() { return command(QStringLiteral("NOOP")) == QLatin1String("200 NOOP command successful"); }

    std::unique_ptr<QTcpSocket> control;
    QString from;
    QByteArray buffer;
};

// A fresh receiver over <tmp>/shoot/FTP, listening on a free port.
class FtpTestReceiver
{
public:
    FtpTestReceiver(FtpLimits limits = shortLimits(), int port = 0);
    ~FtpTestReceiver();

    static FtpLimits shortLimits();
    quint16 port() const { return server->serverPort(); }
    QString save() const { return saveFolder; }
    // Every file under the temporary folder, as paths relative to it.
    QStringList filesEverywhere() const;

    QTemporaryDir dir;
    QString saveFolder;
    std::unique_ptr<FtpServer> server;
    QStringList events; // "login 127.0.0.1", "stored <path>", ...
    QStringList log;
};

// The receiver's open session of the control connection from the client's
// port (control->localPort(), taken before the client goes); null when it
// has ended.
FtpSession *ftpSessionFrom(const FtpServer &server, quint16 clientPort);

QByteArray ftpTestJpeg(int width = 64, int height = 48);

} // namespace vantrel::test
