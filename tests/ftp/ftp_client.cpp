/*
 * Drives the FTP receiver over loopback for the tests: a scripted client on one side, a receiver
 * that records what it reports on the other. Control bytes collect in one buffer as they arrive,
 * and each call for a reply takes one line from it, so a test has to read every reply, the
 * greeting included, to stay in step. Transfers open a passive data connection first, send their
 * command, move the bytes and then take the final reply. Waits go through waitUntil, so a failed
 * step ends in a time-out and not in a hang.
 */
#include "ftp_client.h"

#include "ftp/ftp_session.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace vantrel::test {

FtpTestClient::FtpTestClient(quint16 port, const QString &fromAddress)
    : control(std::make_unique<QTcpSocket>()), from(fromAddress)
{
    QObject::connect(control.get(), &QTcpSocket::readyRead, control.get(),
                     [this] { buffer.append(control->readAll()); });
    control->bind(QHostAddress(from));
    control->connectToHost(QHostAddress::LocalHost, port);
    if (!waitUntil([this] { return control->state() == QAbstractSocket::ConnectedState; }))
        ADD_FAILURE() << "the control connection to port " << port << " did not open";
}

QString FtpTestClient::reply(int timeoutMs)
{
    // A caller that expects silence checks the empty answer itself.
    (void)waitUntil([this] { return buffer.contains('\n'); }, timeoutMs);
    const qsizetype end = buffer.indexOf('\n');
    // A line that is still incomplete stays in the buffer for the next call.
    if (end < 0)
        return {};
    QByteArray line = buffer.left(end);
    // Only this line and its end are taken: after "331 ...\r\n230 ...\r\n" the first call returns
    // the 331 and the next one the 230.
    buffer.remove(0, end + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

void FtpTestClient::send(const QByteArray &bytes)
{
    control->write(bytes);
    control->flush();
}

// Both replies are read and dropped, so a failed login shows only in what follows. Read the
// greeting first, or USER would take it as its answer.
void FtpTestClient::login(const QString &user, const QString &password)
{
    command(QStringLiteral("USER ") + user);
    command(QStringLiteral("PASS ") + password);
}

bool FtpTestClient::waitClosed(int timeoutMs)
{
    return waitUntil([this] { return control->state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
}

bool FtpTestClient::sendRead(const QByteArray &bytes, const FtpServer &server)
{
    // The client's local port is the peer port on the receiver's side, which ties the two ends of
    // the connection together.
    FtpSession *session = ftpSessionFrom(server, control->localPort());
    QTcpSocket *peer = nullptr;
    if (session)
        for (QTcpSocket *socket : session->findChildren<QTcpSocket *>())
            if (socket->peerPort() == control->localPort())
                peer = socket;
    if (!peer)
        return false;
    // Connected after the session's own handler, so this runs once it has
    // taken the bytes.
    bool read = false;
    const QMetaObject::Connection seen = QObject::connect(peer, &QTcpSocket::readyRead, peer, [&read] { read = true; });
    send(bytes);
    const bool done = waitUntil([&read] { return read; });
    // The handler refers to a local variable, so it must be gone before the return, also after a
    // time-out.
    QObject::disconnect(seen);
    return done;
}

std::unique_ptr<QTcpSocket> FtpTestClient::passive(bool extended)
{
    const QString answer = command(extended ? QStringLiteral("EPSV") : QStringLiteral("PASV"));
    int port = 0;
    if (extended) {
        // "(|||51210|)" gives 51210.
        port = QRegularExpression(QStringLiteral("\\|\\|\\|(\\d+)\\|")).match(answer).captured(1).toInt();
    } else {
        const auto m = QRegularExpression(QStringLiteral("\\((\\d+),(\\d+),(\\d+),(\\d+),(\\d+),(\\d+)\\)")).match(answer);
        // The port comes as two bytes: "(127,0,0,1,200,10)" gives 200 * 256 + 10 = 51210. The
        // address in the answer is not used.
        port = m.captured(5).toInt() * 256 + m.captured(6).toInt();
    }
    // An answer that does not match captures nothing and converts to 0, so a refused command ends
    // here.
    if (port <= 0)
        return nullptr;
    auto data = std::make_unique<QTcpSocket>();
    // The receiver drops data connections from any address but the control connection's.
    data->bind(QHostAddress(from));
    data->connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!waitUntil([&data] { return data->state() == QAbstractSocket::ConnectedState; })) {
        ADD_FAILURE() << "the data connection to port " << port << " did not open";
        return nullptr;
    }
    return data;
}

QByteArray FtpTestClient::download(const QString &line, QStringList *replies)
{
    std::unique_ptr<QTcpSocket> data = passive();
    if (!data)
        return {};
    QByteArray got;
    // Connected before the command goes out, since data can arrive while the first reply is
    // awaited.
    QObject::connect(data.get(), &QTcpSocket::readyRead, data.get(), [&] { got.append(data->readAll()); });
    const QString first = command(line);
    if (replies)
        replies->append(first);
    if (!first.startsWith(QLatin1String("150")))
        return got;
    // The closed data connection is what marks the end of the data.
    if (!waitUntil([&data] { return data->state() == QAbstractSocket::UnconnectedState; }))
        ADD_FAILURE() << "the receiver did not close the data connection of " << line.toStdString();
    got.append(data->readAll());
    const QString last = reply();
    if (replies)
        replies->append(last);
    return got;
}

// Failures on the client's side come back as texts that no receiver sends, so a comparison with
// the expected reply fails and shows the reason.
QString FtpTestClient::upload(const QString &name, const QByteArray &bytes)
{
    std::unique_ptr<QTcpSocket> data = passive();
    if (!data)
        return QStringLiteral("no data connection");
    const QString first = command(QStringLiteral("STOR ") + name);
    if (!first.startsWith(QLatin1String("150")))
        return first;
    data->write(bytes);
    // Zero means the system has taken the bytes, not that the receiver has read them.
    if (!waitUntil([&data] { return data->bytesToWrite() == 0; }))
        return QStringLiteral("the upload of %1 was not sent").arg(name);
    data->disconnectFromHost();
    const QString last = reply();
    if (!goOn())
        return QStringLiteral("no answer after the upload of %1").arg(name);
    return last;
}

// The other limits keep their defaults; tests change single values on top of these.
FtpLimits FtpTestReceiver::shortLimits()
{
    FtpLimits limits;
    limits.failedLoginDelayMs = 150;
    limits.storeGraceMs = 20;
    return limits;
}

FtpTestReceiver::FtpTestReceiver(FtpLimits limits, int port)
{
    // Two levels below the temporary folder, so that a file escaping the save folder still shows
    // up in filesEverywhere.
    saveFolder = dir.path() + QStringLiteral("/shoot/FTP");
    QDir().mkpath(saveFolder);
    FtpServer::Callbacks callbacks;
    callbacks.onStarted = [this] { events << QStringLiteral("started"); };
    callbacks.onStopped = [this] { events << QStringLiteral("stopped"); };
    callbacks.onStartError = [this] { events << QStringLiteral("startError"); };
    callbacks.onLogin = [this](const QString &a) { events << QStringLiteral("login ") + a; };
    callbacks.onDisconnect = [this](const QString &a) { events << QStringLiteral("disconnect ") + a; };
    callbacks.onFileStored = [this](const QString &p) { events << QStringLiteral("stored ") + p; };
    callbacks.onFileDeleted = [this](const QString &p) { events << QStringLiteral("deleted ") + p; };
    callbacks.onUploadStarted = [this](const QString &p) { events << QStringLiteral("receiving ") + p; };
    // A cut-off upload leaves two events, "dropped" and then "cutOff"; other drops leave only the
    // first.
    callbacks.onUploadDropped = [this](const QString &p, bool cutOff) {
        events << QStringLiteral("dropped ") + p;
        if (cutOff)
            events << QStringLiteral("cutOff ") + p;
    };
    callbacks.onStoreFailed = [this](FileFailure why, const QString &folder) {
        events << QStringLiteral("storeFailed %1 %2").arg(int(why)).arg(folder);
    };
    server = std::make_unique<FtpServer>([this](const QString &line) { log << line; }, std::move(callbacks),
                                         QStringList{saveFolder}, QStringLiteral("FTP"), port,
                                         QStringLiteral("qd"), QStringLiteral("2958"));
    server->setLimits(limits);
    server->start();
}

FtpTestReceiver::~FtpTestReceiver()
{
    // The callbacks write to events and log, which are declared after the server and so would be
    // destroyed before it; ending the server here keeps both lists alive for its last reports.
    server.reset();
    handlePosted(); // the sessions' sockets go with deferred deletions
}

QStringList FtpTestReceiver::filesEverywhere() const
{
    QStringList files;
    // Hidden files are included to catch the dot-named parts of unfinished uploads.
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir.path()).relativeFilePath(it.next());
    // The iterator promises no order, and tests compare whole lists.
    files.sort();
    return files;
}

FtpSession *ftpSessionFrom(const FtpServer &server, quint16 clientPort)
{
    for (FtpSession *session : server.sessions())
        for (QTcpSocket *socket : session->findChildren<QTcpSocket *>())
            if (socket->peerPort() == clientPort)
                return session;
    return nullptr;
}

QByteArray ftpTestJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The same size gives the same pixels, so a test can build the expected photo again instead of
    // keeping it. qRgb keeps the low eight bits: in wider images red starts over at x = 64, where
    // 64 * 4 = 256 becomes 0.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x + y) * 2));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

} // namespace vantrel::test
