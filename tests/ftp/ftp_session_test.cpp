// Loopback sessions against the receiver, as a camera (or a hostile peer)
// would drive them.
#include "ftp_client.h"

#include "ftp/ftp_session.h"
#include "utils/file/file_failure.h"
#include "support/wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

#include <sys/socket.h>

namespace vantrel::test {

namespace {

QByteArray ftpSessionRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// curl storing the files, each under its own name, over one connection.
std::unique_ptr<QProcess> ftpSessionCurl(quint16 port, const QStringList &files, const QStringList &extra = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    QStringList args{QStringLiteral("-sS"), QStringLiteral("--user"), QStringLiteral("qd:2958")};
    args << extra;
    for (const QString &file : files)
        args << QStringLiteral("-T") << file << QStringLiteral("ftp://127.0.0.1:%1/").arg(port);
    auto curl = std::make_unique<QProcess>();
    curl->setProcessEnvironment(env);
    curl->start(QStringLiteral("curl"), args);
    return curl;
}

} // namespace

TEST(FtpSession, CameraStoresListsRetrievesAndTidiesUp)
{
    FtpTestReceiver receiver;
    ASSERT_TRUE(receiver.server->isListening());
    FtpTestClient camera(receiver.port());
    EXPECT_EQ(camera.reply(), "220 Welcome to the FTP server");
    // USER and PASS in one packet are both answered, in order.
    camera.send("USER qd\r\nPASS 2958\r\n");
    EXPECT_EQ(camera.reply(), "331 Password required for qd");
    EXPECT_EQ(camera.reply(), "230 User logged in, proceed");
    EXPECT_EQ(camera.command("TYPE I"), "200 Type set to I");
    EXPECT_EQ(camera.command("PWD"), "257 \"/FTP\" is current directory");

    const QByteArray jpeg = ftpTestJpeg();
    ASSERT_TRUE(jpeg.startsWith("\xff\xd8\xff"));
    EXPECT_EQ(camera.upload("IMG_0001.JPG", jpeg), "226 Transfer complete");
    const QString stored = receiver.save() + "/IMG_0001.JPG";
    EXPECT_EQ(ftpSessionRead(stored), jpeg);
    EXPECT_TRUE(receiver.events.contains("stored " + stored)) << receiver.events.join('|').toStdString();
    EXPECT_EQ(camera.command("SIZE IMG_0001.JPG"), "213 " + QString::number(jpeg.size()));

    QStringList replies;
    const QByteArray listing = camera.download("LIST", &replies);
    EXPECT_EQ(replies, QStringList({"150 Opening data connection", "226 Transfer complete"}));
    EXPECT_TRUE(listing.startsWith("-rw"));
    EXPECT_TRUE(listing.endsWith(" IMG_0001.JPG\r\n")) << listing.toStdString();
    EXPECT_TRUE(listing.contains(" 1 ftp ftp " + QByteArray::number(jpeg.size()) + ' '));
    EXPECT_EQ(camera.download("RETR /FTP/IMG_0001.JPG"), jpeg);

    // Folders: MKD echoes the client's name, EPSV stores into the subfolder.
    EXPECT_EQ(camera.command("MKD DCIM/100"), "257 \"DCIM/100\" created");
    EXPECT_EQ(camera.command("CWD DCIM"), "250 Directory changed to /FTP/DCIM");
    {
        std::unique_ptr<QTcpSocket> data = camera.passive(true);
        ASSERT_TRUE(data);
        EXPECT_EQ(camera.command("STOR 100/b.jpg"), "150 Opening data connection");
        data->write(jpeg);
        ASSERT_TRUE(vantrel::test::waitUntil([&data] { return data->bytesToWrite() == 0; }));
        data->disconnectFromHost();
        EXPECT_EQ(camera.reply(), "226 Transfer complete");
        EXPECT_TRUE(camera.goOn());
    }
    EXPECT_EQ(ftpSessionRead(receiver.save() + "/DCIM/100/b.jpg"), jpeg);
    EXPECT_TRUE(camera.command("RMD 100").startsWith("550 Failed to delete directory")); // not empty
    EXPECT_EQ(camera.command("DELE 100/b.jpg"), "250 File deleted");
    EXPECT_EQ(camera.command("RMD 100"), "250 Directory deleted");
    EXPECT_EQ(camera.command("CDUP"), "250 Directory changed to /FTP");
    EXPECT_EQ(camera.command("DELE IMG_0001.JPG"), "250 File deleted");
    EXPECT_FALSE(QFile::exists(stored));
    EXPECT_TRUE(receiver.events.contains("deleted IMG_0001.JPG"));

    EXPECT_EQ(camera.command("QUIT"), "221 Service closing control connection");
    EXPECT_TRUE(camera.waitClosed());
    ASSERT_TRUE(waitUntil([&] { return receiver.events.contains("disconnect 127.0.0.1"); }))
        << "the end of the session was not reported";
    // One login and one end per connection; no temporary file is left.
    EXPECT_EQ(receiver.events.count("login 127.0.0.1"), 1);
    EXPECT_EQ(receiver.events.count("disconnect 127.0.0.1"), 1);
    EXPECT_EQ(receiver.filesEverywhere(), QStringList());
}

TEST(FtpSession, LinesGetTheirReplies)
{
    FtpTestReceiver receiver;
    FtpTestClient client(receiver.port());
    client.reply();
    struct Row
    {
        const char *line;
        const char *reply;
    };
    // Before the login.
    const Row anonymous[] = {
        {"LIST", "530 Not logged in"},
        {"stor x.jpg", "530 Not logged in"},
        {"CWD /", "530 Not logged in"},
        {"PWD", "530 Not logged in"},
        {"SYST", "215 UNIX Type: L8"},
        {"noop", "200 NOOP command successful"},
        {"TYPE i", "500 Syntax error, command unrecognized"},
        {"TYPE A", "200 Type set to A"},
        {"OPTS UTF8 ON", "200 UTF8 mode enable"},
        {"OPTS utf8 off", "200 UTF8 mode disable"},
        {"OPTS UTF8", "500 Internal server error"},
        {"OPTS MLST type", "502 Command not implemented"},
        {"MDTM x.jpg", "502 Command not implemented"},
        {"", "502 Command not implemented"},
        {"USER", "331 Password required for "},
    };
    for (const Row &row : anonymous)
        EXPECT_EQ(client.command(row.line), row.reply) << row.line;
    EXPECT_EQ(client.command("FEAT"), "211-Features:");
    EXPECT_EQ(QStringList({client.reply(), client.reply(), client.reply(), client.reply()}),
              QStringList({" SIZE", " EPSV", " PASV", "211 End"}));
    // Bytes that are not UTF-8 are answered, and the session goes on.
    EXPECT_EQ(client.command(QString::fromLatin1("NOOP \xff")), "200 NOOP command successful");
    client.send("NOOP \xff\xfe\r\n");
    EXPECT_EQ(client.reply(), "500 Internal server error");

    client.login();
    const Row signedIn[] = {
        {"PWD", "257 \"/FTP\" is current directory"},
        {"CWD", "250 Directory changed to /FTP"},
        {"CDUP", "250 Directory changed to /"},
        {"CDUP", "550 Access denied or directory not found Cannot navigate above root: /"},
        {"CWD FTP", "250 Directory changed to /FTP"},
        {"MKD sub", "257 \"sub\" created"},
        {"MKD sub", "550 Failed to create directory, error: Directory Already found: sub"},
        {"CWD sub/..", "250 Directory changed to /FTP"},
        {"CWD /FTP/../..", "250 Directory changed to /"},
        {"CWD /FTP/sub", "250 Directory changed to /FTP/sub"},
        {"CWD ..", "250 Directory changed to /FTP"},
        {"CWD nowhere", "550 Access denied or directory not found Directory not found or access denied: nowhere"},
        {"SIZE missing.jpg", "550 Failed to get file size"},
        {"DELE missing.jpg", "550 Failed to delete file File not found: missing.jpg"},
        {"RMD /", "550 Failed to delete directory Access denied: Path is outside the allowed directories: /"},
        {"RMD /FTP", "550 Failed to delete directory Access denied: Path is outside the allowed directories: /FTP"},
        {"RETR x.jpg", "425 Can't open data connection"},
        {"STOR x.jpg", "425 Can't open data connection"},
    };
    for (const Row &row : signedIn)
        EXPECT_EQ(client.command(row.line), row.reply) << row.line;

    // A command in two packets is handled once, when its line is complete:
    // an answer to the first part would come before the NOOP's, a second
    // answer to the line before the next command's.
    ASSERT_TRUE(client.sendRead("NO", *receiver.server)) << "the receiver never read the first part";
    client.send("OP\r\n");
    EXPECT_EQ(client.reply(), "200 NOOP command successful");
    EXPECT_EQ(client.command("SYST"), "215 UNIX Type: L8");
    // A name with two spaces keeps them.
    EXPECT_EQ(client.command("MKD a  b"), "257 \"a  b\" created");
    EXPECT_TRUE(QFileInfo(receiver.save() + "/a  b").isDir());
}

TEST(FtpSession, WrongPasswordsAreSlowedCappedAndNeverShown)
{
    FtpLimits limits = FtpTestReceiver::shortLimits();
    limits.failedLoginDelayMs = 200;
    FtpTestReceiver receiver(limits);
    FtpTestClient client(receiver.port());
    client.reply();
    // PASS before USER fails like a wrong one.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(client.command("PASS 2958"), "530 Not logged in");
    EXPECT_GE(clock.elapsed(), 200);
    client.command("USER qd");
    // The next line waits for the late answer, then is answered after it.
    clock.restart();
    client.send("pAsS wrong-secret-1\r\nNOOP\r\n");
    EXPECT_EQ(client.reply(), "530 Not logged in");
    EXPECT_GE(clock.elapsed(), 200) << "a wrong password is answered late";
    EXPECT_EQ(client.reply(), "200 NOOP command successful");
    // The password split over two packets.
    client.send("PASS wrong-");
    client.send("secret-2\r\n");
    EXPECT_EQ(client.reply(), "530 Not logged in");
    EXPECT_TRUE(client.waitClosed()) << "the third wrong password closes";
    for (const QString &line : receiver.log)
        EXPECT_FALSE(line.contains("secret") || line.contains("2958")) << line.toStdString();
    EXPECT_FALSE(receiver.events.join(' ').contains("login"));
}

TEST(FtpSession, TenFailuresLockTheAddressOut)
{
    FtpLimits limits = FtpTestReceiver::shortLimits();
    limits.failedLoginDelayMs = 1;
    FtpTestReceiver receiver(limits);
    QStringList last;
    for (int session = 0; session < 4; ++session) {
        FtpTestClient client(receiver.port());
        last = {client.reply()};
        client.command("USER qd");
        for (int i = 0; i < 3; ++i) {
            last << client.command("PASS nope");
            if (last.last().startsWith("421"))
                break;
        }
    }
    EXPECT_EQ(last.last(), "421 Too many failed logins, try again later");
    FtpTestClient locked(receiver.port());
    EXPECT_EQ(locked.reply(), "421 Too many failed logins, try again later");
    EXPECT_TRUE(locked.waitClosed());
    // Another address still signs in.
    FtpTestClient other(receiver.port(), "127.0.0.2");
    other.reply();
    other.login();
    EXPECT_TRUE(receiver.events.contains("login 127.0.0.2"));
}

TEST(FtpSession, PathsNeverLeaveTheSaveFolder)
{
    FtpTestReceiver receiver;
    const QString outside = receiver.dir.path() + "/secret";
    QDir().mkpath(outside);
    QFile secret(outside + "/passwd");
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("root");
    secret.close();
    ASSERT_TRUE(QFile::link(outside, receiver.save() + "/link"));
    ASSERT_TRUE(QFile::link(outside + "/passwd", receiver.save() + "/passwd-link"));
    ASSERT_TRUE(QFile::link(outside + "/new.jpg", receiver.save() + "/dangling.jpg"));

    FtpTestClient client(receiver.port());
    client.reply();
    client.login();
    const QByteArray jpeg = ftpTestJpeg();
    const char *stores[] = {"../../escape.jpg", "/FTP/../../escape.jpg", "/DCIM/x.jpg", "..\\escape.jpg",
                            "a\x01" "b.jpg",    "link/escape.jpg",       "dangling.jpg", "passwd-link",
                            "/"};
    for (const char *name : stores) {
        const QString answer = client.upload(QString::fromLatin1(name), jpeg);
        EXPECT_TRUE(answer.startsWith("550 Error creating file or directory: ")) << name << " " << answer.toStdString();
        EXPECT_FALSE(answer.contains(receiver.dir.path())) << answer.toStdString();
    }
    QStringList replies;
    EXPECT_EQ(client.download("RETR link/passwd", &replies), QByteArray());
    EXPECT_EQ(replies, QStringList({"150 Opening data connection", "550 File not found link/passwd"}));
    replies.clear();
    EXPECT_EQ(client.download("RETR passwd-link", &replies), QByteArray());
    EXPECT_TRUE(client.command("CWD link").startsWith("550 "));
    EXPECT_TRUE(client.command("MKD link/made").startsWith("550 "));
    EXPECT_TRUE(client.command("DELE passwd-link").startsWith("550 "));
    EXPECT_TRUE(client.command("SIZE link/passwd").startsWith("550 "));
    EXPECT_TRUE(client.command("RMD link").startsWith("550 "));
    // The listing does not show the links that lead out.
    const QByteArray listing = client.download("LIST");
    EXPECT_FALSE(listing.contains("link")) << listing.toStdString();
    EXPECT_FALSE(listing.contains("dangling"));

    // Nothing landed outside, and a good store still works.
    EXPECT_EQ(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList({"passwd"}));
    EXPECT_EQ(client.upload("ok.jpg", jpeg), "226 Transfer complete");
    EXPECT_EQ(ftpSessionRead(receiver.save() + "/ok.jpg"), jpeg);
}

TEST(FtpSession, DataConnectionsOnlyFromThePeer)
{
    FtpTestReceiver receiver;
    FtpTestClient client(receiver.port());
    client.reply();
    client.login();
    // Active mode only towards the control peer, at a port of 1024 or more.
    for (const char *port : {"PORT 127,0,0,2,200,10", "PORT 127,0,0,1,0,21", "PORT 1,2,3", "PORT a,b,c,d,e,f"})
        EXPECT_EQ(client.command(port), "425 Can't enter active mode") << port;

    // A foreign host that races to the passive port is dropped; the wait goes on.
    const QString answer = client.command("EPSV");
    const quint16 dataPort = quint16(answer.section('|', 3, 3).toInt());
    QTcpSocket intruder;
    intruder.bind(QHostAddress("127.0.0.2"));
    intruder.connectToHost(QHostAddress::LocalHost, dataPort);
    EXPECT_TRUE(vantrel::test::waitUntil([&] { return intruder.state() == QAbstractSocket::UnconnectedState; }, 3000));
    QTcpSocket data;
    data.bind(QHostAddress("127.0.0.1"));
    data.connectToHost(QHostAddress::LocalHost, dataPort);
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return data.state() == QAbstractSocket::ConnectedState; }, 3000));
    EXPECT_EQ(client.command("STOR a.jpg"), "150 Opening data connection");
    // A second transfer while this one runs is refused.
    EXPECT_EQ(client.command("RETR a.jpg"), "425 Can't open data connection");
    data.write(ftpTestJpeg());
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return data.bytesToWrite() == 0; }));
    data.disconnectFromHost();
    EXPECT_EQ(client.reply(), "226 Transfer complete");

    // Active mode towards the client itself works.
    QTcpServer activeListener;
    ASSERT_TRUE(activeListener.listen(QHostAddress("127.0.0.1"), 0));
    const quint16 p = activeListener.serverPort();
    EXPECT_EQ(client.command(QString("PORT 127,0,0,1,%1,%2").arg(p / 256).arg(p % 256)),
              "200 Active mode connection established");
    ASSERT_TRUE(activeListener.waitForNewConnection(0) || vantrel::test::waitUntil([&] { return activeListener.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> active(activeListener.nextPendingConnection());
    EXPECT_EQ(client.command("RETR a.jpg"), "150 Opening data connection");
    QByteArray got;
    ASSERT_TRUE(vantrel::test::waitUntil([&] {
        got += active->readAll();
        return active->state() == QAbstractSocket::UnconnectedState;
    }));
    got += active->readAll();
    EXPECT_EQ(got, ftpTestJpeg());
    EXPECT_EQ(client.reply(), "226 Transfer complete");
}

TEST(FtpSession, ConnectionLimitsAndLongLines)
{
    FtpLimits limits = FtpTestReceiver::shortLimits();
    limits.maxSessions = 3;
    limits.maxSessionsPerAddress = 2;
    FtpTestReceiver receiver(limits);
    auto first = std::make_unique<FtpTestClient>(receiver.port());
    FtpTestClient second(receiver.port());
    EXPECT_EQ(first->reply(), "220 Welcome to the FTP server");
    EXPECT_EQ(second.reply(), "220 Welcome to the FTP server");
    FtpTestClient third(receiver.port());
    EXPECT_EQ(third.reply(), "421 Too many connections from this address");
    FtpTestClient otherHost(receiver.port(), "127.0.0.2");
    EXPECT_EQ(otherHost.reply(), "220 Welcome to the FTP server");
    FtpTestClient overall(receiver.port(), "127.0.0.3");
    EXPECT_EQ(overall.reply(), "421 Too many connections");
    // An ended session makes room.
    const quint16 firstPort = first->control->localPort();
    first->command("QUIT");
    ASSERT_TRUE(first->waitClosed());
    first.reset();
    ASSERT_TRUE(waitUntil([&] { return !ftpSessionFrom(*receiver.server, firstPort); }))
        << "the receiver still counts the session that quit";
    FtpTestClient again(receiver.port());
    EXPECT_EQ(again.reply(), "220 Welcome to the FTP server");

    // A line over 4096 bytes, with or without its end, closes the connection.
    second.send("NOOP " + QByteArray(5000, 'a'));
    EXPECT_EQ(second.reply(), "500 Syntax error, command unrecognized");
    EXPECT_TRUE(second.waitClosed());
    EXPECT_EQ(again.command("NOOP " + QString(4000, 'b')), "200 NOOP command successful");
}

TEST(FtpSession, IdleTimeOutCountsFromTheLastCommand)
{
    FtpLimits limits = FtpTestReceiver::shortLimits();
    limits.idleTimeoutMs = 300;
    FtpTestReceiver receiver(limits);
    FtpTestClient client(receiver.port());
    client.reply();
    client.login();
    // Commands for longer than the idle time keep the session.
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < 2 * limits.idleTimeoutMs)
        ASSERT_EQ(client.command("NOOP"), "200 NOOP command successful");
    ASSERT_TRUE(client.isConnected());
    // Quiet, it is closed, no sooner than the idle time after the last one.
    QElapsedTimer quiet;
    quiet.start();
    EXPECT_EQ(client.reply(), "421 Idle timeout, closing control connection");
    EXPECT_GE(quiet.elapsed(), limits.idleTimeoutMs * 9 / 10);
    EXPECT_TRUE(client.waitClosed());
}

TEST(FtpSession, TimeOutsAndBrokenUploadsLeaveNoFile)
{
    FtpLimits limits = FtpTestReceiver::shortLimits();
    limits.loginTimeoutMs = 300;
    limits.dataTimeoutMs = 300;
    limits.passiveWaitMs = 300;
    FtpTestReceiver receiver(limits);
    {
        FtpTestClient idle(receiver.port());
        idle.reply();
        EXPECT_EQ(idle.reply(), "421 Login timeout, closing control connection");
        EXPECT_TRUE(idle.waitClosed());
    }
    FtpTestClient client(receiver.port());
    client.reply();
    client.login();
    // No data connection within the wait.
    client.command("PASV");
    EXPECT_EQ(client.command("STOR late.jpg"), "425 Can't open data connection");
    // An upload that stalls.
    {
        std::unique_ptr<QTcpSocket> data = client.passive();
        EXPECT_EQ(client.command("STOR stall.jpg"), "150 Opening data connection");
        data->write(ftpTestJpeg().left(100));
        EXPECT_EQ(client.reply(), "426 Connection closed; transfer aborted");
    }
    // A data connection reset mid-upload: what came is no finished photo.
    {
        std::unique_ptr<QTcpSocket> data = client.passive();
        EXPECT_EQ(client.command("STOR reset.jpg"), "150 Opening data connection");
        data->write(ftpTestJpeg().left(100));
        ASSERT_TRUE(vantrel::test::waitUntil([&] { return data->bytesToWrite() == 0; }));
        const linger hard{1, 0};
        ::setsockopt(int(data->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        data->abort();
        EXPECT_EQ(client.reply(), "426 Connection closed; transfer aborted");
    }
    // A client killed mid-upload: both its connections go at once.
    {
        FtpTestClient killed(receiver.port());
        killed.reply();
        killed.login();
        std::unique_ptr<QTcpSocket> data = killed.passive();
        EXPECT_EQ(killed.command("STOR killed.jpg"), "150 Opening data connection");
        data->write(ftpTestJpeg().left(100));
        ASSERT_TRUE(vantrel::test::waitUntil([&] { return data->bytesToWrite() == 0; }));
        const quint16 killedPort = killed.control->localPort();
        killed.control->abort();
        data->abort();
        ASSERT_TRUE(waitUntil([&] { return !ftpSessionFrom(*receiver.server, killedPort); }))
            << "the session of the killed client did not end";
    }
    // Stopping the receiver during an upload, once its first bytes are in
    // the hidden file.
    std::unique_ptr<QTcpSocket> data = client.passive();
    EXPECT_EQ(client.command("STOR stopped.jpg"), "150 Opening data connection");
    data->write(ftpTestJpeg().left(100));
    ASSERT_TRUE(waitUntil([&] {
        const QFileInfoList parts = QDir(receiver.save()).entryInfoList({QStringLiteral(".stopped.jpg.part-*")},
                                                                        QDir::Files | QDir::Hidden);
        return !parts.isEmpty() && parts.first().size() == 100;
    })) << "the upload never reached its file";
    receiver.server->stop();
    EXPECT_TRUE(client.waitClosed());
    EXPECT_EQ(receiver.filesEverywhere(), QStringList());
    EXPECT_EQ(receiver.events.filter("stored").size(), 0) << receiver.events.join('|').toStdString();
    // The stop was the user's: that photo is not told as cut off.
    EXPECT_EQ(receiver.events.filter("cutOff").size(), 3) << receiver.events.join('|').toStdString();
    EXPECT_TRUE(receiver.events.filter("cutOff").filter("stopped.jpg").isEmpty());
}

TEST(FtpSession, StopEndsEverySessionAndThePortCanBeTakenAgain)
{
    FtpTestReceiver receiver;
    const quint16 port = receiver.port();
    FtpTestClient one(port);
    FtpTestClient two(port, "127.0.0.2");
    FtpTestClient anonymous(port, "127.0.0.3");
    for (FtpTestClient *c : {&one, &two, &anonymous})
        c->reply();
    one.login();
    two.login();
    // Two uploads at once in two sessions.
    std::unique_ptr<QTcpSocket> d1 = one.passive();
    std::unique_ptr<QTcpSocket> d2 = two.passive();
    EXPECT_EQ(one.command("STOR one.jpg"), "150 Opening data connection");
    EXPECT_EQ(two.command("STOR two.jpg"), "150 Opening data connection");
    const QByteArray big = ftpTestJpeg(1200, 900);
    d1->write(big);
    d2->write(big);
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return d1->bytesToWrite() == 0 && d2->bytesToWrite() == 0; }));
    d2->disconnectFromHost();
    d1->disconnectFromHost();
    EXPECT_EQ(one.reply(), "226 Transfer complete");
    EXPECT_EQ(two.reply(), "226 Transfer complete");
    EXPECT_TRUE(one.goOn());
    EXPECT_TRUE(two.goOn());
    EXPECT_EQ(ftpSessionRead(receiver.save() + "/one.jpg"), big);
    EXPECT_EQ(ftpSessionRead(receiver.save() + "/two.jpg"), big);

    receiver.events.clear();
    receiver.server->stop();
    // Each signed-in session ends once, before the stop is reported.
    EXPECT_EQ(receiver.events,
              QStringList({"disconnect 127.0.0.1", "disconnect 127.0.0.2", "stopped"}));
    for (FtpTestClient *c : {&one, &two, &anonymous})
        EXPECT_TRUE(c->waitClosed());
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(refused.waitForConnected(1000));

    // A new receiver on the same port.
    FtpTestReceiver again(FtpTestReceiver::shortLimits(), port);
    ASSERT_TRUE(again.server->isListening());
    FtpTestClient camera(port);
    EXPECT_EQ(camera.reply(), "220 Welcome to the FTP server");
}

TEST(FtpSession, ClientsAtOnceStoreWholeFilesAndAKilledOneLeavesNothing)
{
    FtpTestReceiver receiver;
    QTemporaryDir source;
    // Seven cameras (with the killed one below, as many as one address may
    // connect), five frames each; one frame of 3 MB arrives in many reads.
    QHash<QString, QByteArray> sent;
    std::vector<std::unique_ptr<QProcess>> cameras;
    for (int c = 0; c < 7; ++c) {
        QStringList files;
        for (int f = 0; f < 5; ++f) {
            const QString name = QStringLiteral("C%1_%2.JPG").arg(c).arg(f);
            QByteArray bytes = ftpTestJpeg(64 + c, 48 + f);
            bytes.append(QByteArray((c * 5 + f) * 7919 % 200000 + (c == 3 && f == 2 ? 3 << 20 : 0), char('a' + c)));
            QFile file(source.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            sent.insert(name, bytes);
            files << file.fileName();
        }
        cameras.push_back(ftpSessionCurl(receiver.port(), files));
    }
    // And one killed while its upload trickles in.
    {
        QFile file(source.filePath(QStringLiteral("KILLED.JPG")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray(1 << 20, 'k')) == 1 << 20);
    }
    std::unique_ptr<QProcess> killed = ftpSessionCurl(receiver.port(), {source.filePath(QStringLiteral("KILLED.JPG"))},
                                                      {QStringLiteral("--limit-rate"), QStringLiteral("64k")});
    const auto partial = [&] {
        return QDir(receiver.save()).entryList({QStringLiteral(".KILLED.JPG.part-*")}, QDir::Files | QDir::Hidden);
    };
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return !partial().isEmpty() && QFileInfo(receiver.save() + '/' + partial().first()).size() > 0; }, 10000));
    killed->kill();
    for (const auto &camera : cameras) {
        ASSERT_TRUE(vantrel::test::waitUntil([&] { return camera->state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(camera->exitCode(), 0) << camera->readAllStandardError().toStdString();
    }
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return receiver.server->sessions().isEmpty(); }, 5000));

    QStringList expected;
    for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
        EXPECT_EQ(ftpSessionRead(receiver.save() + '/' + it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(receiver.events.count(QStringLiteral("stored ") + receiver.save() + '/' + it.key()), 1);
        expected << QStringLiteral("shoot/FTP/") + it.key();
    }
    expected.sort();
    EXPECT_EQ(receiver.filesEverywhere(), expected);
    EXPECT_EQ(receiver.events.filter(QStringLiteral("stored")).size(), sent.size());
}

} // namespace vantrel::test

namespace vantrel::test {

TEST(FtpSession, NamesUpToTheFileSystemLimitAreStoredLongerOnesRefused)
{
    FtpTestReceiver receiver;
    FtpTestClient client(receiver.port());
    client.reply();
    client.login();
    const QByteArray jpeg = ftpTestJpeg();
    const QChar photo(0x7167); // three bytes in UTF-8
    // 255 bytes each; the last one's hidden name while it arrives is cut
    // inside a character unless cut on its boundary.
    const QStringList fitting{QString(251, 'a') + ".JPG", QString(85, photo), "bb" + QString(80, photo) + QString(13, 'c')};
    QStringList expected;
    for (const QString &name : fitting) {
        ASSERT_EQ(QFile::encodeName(name).size(), 255);
        EXPECT_EQ(client.upload(name, jpeg), "226 Transfer complete") << name.toStdString();
        EXPECT_EQ(ftpSessionRead(receiver.save() + '/' + name), jpeg) << name.toStdString();
        EXPECT_TRUE(receiver.events.contains("stored " + receiver.save() + '/' + name));
        expected << "shoot/FTP/" + name;
    }
    const QString listing = QString::fromUtf8(client.download("LIST"));
    for (const QString &name : fitting)
        EXPECT_TRUE(listing.contains(' ' + name + "\r\n")) << listing.toStdString();

    // A name the file system cannot hold, as the file or as a folder on its way.
    for (const QString &name : {QString(256, 'n'), QString(86, photo), "DCIM/" + QString(256, 'd') + "/x.jpg"}) {
        const QString answer = client.upload(name, jpeg);
        EXPECT_TRUE(answer.startsWith("553 File name not allowed")) << answer.toStdString();
    }
    // The session goes on; nothing of the refused names nor any hidden file is left.
    EXPECT_EQ(client.upload("after.jpg", jpeg), "226 Transfer complete");
    expected << "shoot/FTP/after.jpg";
    expected.sort();
    EXPECT_EQ(receiver.filesEverywhere(), expected);
    EXPECT_FALSE(QFileInfo::exists(receiver.save() + "/DCIM"));
}

} // namespace vantrel::test

namespace vantrel::test {

TEST(FtpSession, ABurstOverOneSessionStoresEveryPhotoWholeAndInItsOrder)
{
    FtpTestReceiver receiver;
    // Forty photos of differing sizes (one of them larger than the first
    // read of an upload), every tenth under the same name: the upload sent
    // last must be the file that stays.
    QList<std::pair<QByteArray, QByteArray>> photos;
    QHash<QString, QByteArray> expected;
    QHash<QString, int> uploads;
    for (int i = 0; i < 40; ++i) {
        const QByteArray name = i % 10 == 9 ? QByteArray("same.jpg") : "b" + QByteArray::number(i) + ".jpg";
        QByteArray bytes = ftpTestJpeg(48 + i, 32);
        bytes.append(QByteArray(i == 20 ? 600 * 1024 : i * 1531 % 90000, char('a' + i % 26)));
        photos.append({name, bytes});
        expected.insert(QString::fromUtf8(name), bytes);
        ++uploads[QString::fromUtf8(name)];
    }
    // The camera on a thread of its own, each upload's next command right
    // after its "226"; the receiver runs on the test's loop.
    QStringList ends;
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> camera(QThread::create([&] {
        FtpTestClient client(receiver.port());
        client.reply();
        client.login();
        for (const auto &[name, bytes] : photos)
            ends << client.upload(QString::fromUtf8(name), bytes);
        client.command(QStringLiteral("QUIT"));
        done = true;
    }));
    camera->start();
    ASSERT_TRUE(waitUntil([&] { return done.load(); }, 30000)) << "the burst did not end";
    camera->wait();
    EXPECT_EQ(ends, QStringList(photos.size(), QStringLiteral("226 Transfer complete")));
    ASSERT_TRUE(waitUntil([&] { return receiver.server->sessions().isEmpty(); }));

    QStringList files;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString path = receiver.save() + '/' + it.key();
        EXPECT_EQ(ftpSessionRead(path), it.value()) << it.key().toStdString();
        EXPECT_EQ(receiver.events.count("stored " + path), uploads.value(it.key())) << it.key().toStdString();
        files << QStringLiteral("shoot/FTP/") + it.key();
    }
    files.sort();
    // Nothing under a hidden name either.
    EXPECT_EQ(receiver.filesEverywhere(), files);
}

// A camera sending photos without a pause keeps its session looking for its
// next line rather than sleeping; the look is long here, so that every line
// of the burst comes while the session looks. Another camera's command is
// still answered while the burst goes on, and the burst's photos arrive whole.
TEST(FtpSession, ABurstLeavesTheLoopFreeForTheOtherSessions)
{
    FtpLimits limits = FtpTestReceiver::shortLimits();
    limits.burstLookUs = 100 * 1000;
    FtpTestReceiver receiver(limits);
    constexpr int most = 400;
    std::atomic<int> stored{0};
    std::atomic<bool> enough{false};
    std::atomic<bool> done{false};
    QStringList ends;
    std::unique_ptr<QThread> camera(QThread::create([&] {
        FtpTestClient client(receiver.port());
        client.reply();
        client.login();
        for (int i = 0; i < most && !enough; ++i) {
            ends << client.upload(QStringLiteral("b%1.jpg").arg(i), ftpTestJpeg(48 + i % 8, 32));
            ++stored;
        }
        client.command(QStringLiteral("QUIT"));
        done = true;
    }));
    QString answer;
    int storedByThen = -1;
    std::unique_ptr<QThread> other(QThread::create([&] {
        FtpTestClient client(receiver.port());
        client.reply();
        client.login();
        // Once the burst runs.
        while (stored < 3 && !done)
            QThread::yieldCurrentThread();
        answer = client.command(QStringLiteral("NOOP"));
        storedByThen = stored;
        enough = true;
        client.command(QStringLiteral("QUIT"));
    }));
    camera->start();
    other->start();
    ASSERT_TRUE(waitUntil([&] { return done.load() && other->isFinished(); }, 60000)) << "the sessions did not end";
    camera->wait();
    other->wait();
    EXPECT_EQ(answer, "200 NOOP command successful");
    EXPECT_LT(storedByThen, most) << "the other session was answered only after the burst";
    EXPECT_EQ(ends, QStringList(stored, QStringLiteral("226 Transfer complete")));
    ASSERT_TRUE(waitUntil([&] { return receiver.server->sessions().isEmpty(); }));
    for (int i = 0; i < stored; ++i)
        EXPECT_EQ(ftpSessionRead(receiver.save() + QStringLiteral("/b%1.jpg").arg(i)), ftpTestJpeg(48 + i % 8, 32)) << i;
}

// After an upload's "226" the client's own system tells whether it lived:
// a killed client's refuses the reply (or had closed before it came), a
// living one acknowledges it and goes on or hangs up in order. The wait
// for a quiet client is long here, so that only those signs decide.
TEST(FtpSession, TheClientsFateAfterTheReplyDecidesTheFile)
{
    FtpLimits limits = FtpTestReceiver::shortLimits();
    limits.storeGraceMs = 60 * 1000;
    FtpTestReceiver receiver(limits);
    const QByteArray jpeg = ftpTestJpeg();
    enum class End { KilledWithReplyUnread, KilledDataFirst, HangsUpAfterReply };
    const struct
    {
        const char *name;
        End end;
        bool stored;
    } rows[] = {
        {"killed.jpg", End::KilledWithReplyUnread, false},
        {"datafirst.jpg", End::KilledDataFirst, false},
        {"hungup.jpg", End::HangsUpAfterReply, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        FtpTestClient client(receiver.port());
        client.reply();
        client.login();
        const quint16 clientPort = client.control->localPort();
        std::unique_ptr<QTcpSocket> data = client.passive();
        ASSERT_TRUE(data);
        EXPECT_EQ(client.command(QStringLiteral("STOR ") + row.name), "150 Opening data connection");
        // Read one byte at a time: the rest of a reply stays unread in the system.
        if (row.end == End::KilledWithReplyUnread)
            client.control->setReadBufferSize(1);
        data->write(jpeg);
        ASSERT_TRUE(waitUntil([&] { return data->bytesToWrite() == 0; }));
        switch (row.end) {
        case End::KilledWithReplyUnread:
            data->disconnectFromHost();
            ASSERT_TRUE(waitUntil([&] {
                char peek[8];
                return client.control->bytesAvailable() > 0
                       || ::recv(int(client.control->socketDescriptor()), peek, sizeof peek, MSG_PEEK | MSG_DONTWAIT) > 0;
            })) << "no reply came";
            client.control->abort();
            break;
        case End::KilledDataFirst:
            data->abort();
            client.control->abort();
            break;
        case End::HangsUpAfterReply:
            data->disconnectFromHost();
            EXPECT_EQ(client.reply(), "226 Transfer complete");
            client.control->disconnectFromHost();
            break;
        }
        ASSERT_TRUE(waitUntil([&] { return !ftpSessionFrom(*receiver.server, clientPort); }))
            << "the session did not end";
        const QString path = receiver.save() + '/' + row.name;
        if (row.stored) {
            EXPECT_EQ(ftpSessionRead(path), jpeg);
            EXPECT_EQ(receiver.events.count("stored " + path), 1) << receiver.events.join('|').toStdString();
        } else {
            EXPECT_FALSE(receiver.events.contains("stored " + path)) << receiver.events.join('|').toStdString();
        }
    }
    // Only the file of the client that lived, and no hidden file.
    EXPECT_EQ(receiver.filesEverywhere(), QStringList({"shoot/FTP/hungup.jpg"}));

    // A client that goes on at once: its next passive mode is answered,
    // and a command on the file finds it in place.
    FtpTestClient camera(receiver.port());
    camera.reply();
    camera.login();
    std::unique_ptr<QTcpSocket> data = camera.passive();
    ASSERT_TRUE(data);
    EXPECT_EQ(camera.command("STOR next.jpg"), "150 Opening data connection");
    data->write(jpeg);
    ASSERT_TRUE(waitUntil([&] { return data->bytesToWrite() == 0; }));
    data->disconnectFromHost();
    EXPECT_EQ(camera.reply(), "226 Transfer complete");
    camera.send("EPSV\r\nSIZE next.jpg\r\n");
    EXPECT_TRUE(camera.reply().startsWith("229 Entering Extended Passive Mode"));
    EXPECT_EQ(camera.reply(), "213 " + QString::number(jpeg.size()));
    EXPECT_EQ(ftpSessionRead(receiver.save() + "/next.jpg"), jpeg);
}

// The "226" promises a stored file: a client that looks the moment it has
// the reply finds the file under its name with every byte (a small photo,
// one large enough to go through the pipe, one replacing an older file),
// and the upload was told as coming in and never as dropped.
TEST(FtpSession, TheReplyComesOnlyOnceTheFileIsWholeUnderItsName)
{
    FtpLimits limits = FtpTestReceiver::shortLimits();
    limits.storeGraceMs = 60 * 1000; // nothing waits for the client's next word
    FtpTestReceiver receiver(limits);
    QByteArray large(3 << 20, Qt::Uninitialized);
    for (int i = 0; i < large.size(); ++i)
        large[i] = char((i * 7) ^ (i >> 9));
    {
        QFile older(receiver.save() + "/again.jpg");
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("an older photo");
    }
    const struct
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {{"small.jpg", ftpTestJpeg()}, {"large.jpg", large}, {"again.jpg", ftpTestJpeg(80, 60)}};
    FtpTestClient camera(receiver.port());
    camera.reply();
    camera.login();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QTcpSocket> data = camera.passive();
        ASSERT_TRUE(data);
        EXPECT_EQ(camera.command(QStringLiteral("STOR ") + row.name), "150 Opening data connection");
        data->write(row.bytes);
        ASSERT_TRUE(waitUntil([&] { return data->bytesToWrite() == 0; }));
        data->disconnectFromHost();
        ASSERT_EQ(camera.reply(), "226 Transfer complete");
        EXPECT_EQ(ftpSessionRead(receiver.save() + '/' + row.name), row.bytes) << "not whole at its 226";
    }
    ASSERT_TRUE(camera.goOn());
    for (const auto &row : rows) {
        const QString path = receiver.save() + '/' + row.name;
        EXPECT_EQ(receiver.events.count("receiving " + path), 1) << receiver.events.join('|').toStdString();
        EXPECT_EQ(receiver.events.count("stored " + path), 1);
    }
    EXPECT_TRUE(receiver.events.filter("dropped").isEmpty()) << receiver.events.join('|').toStdString();
    EXPECT_EQ(receiver.filesEverywhere(),
              QStringList({"shoot/FTP/again.jpg", "shoot/FTP/large.jpg", "shoot/FTP/small.jpg"}));
}

// The save folder removed while the receiver runs: an upload of a signed-in
// camera is refused and told as the folder gone, the folder is not made
// again behind the user's back, and a camera signing in then is told why
// too (it would show a failed sign-in).
TEST(FtpSession, ARemovedSaveFolderIsToldAndNotMadeAgain)
{
    FtpTestReceiver receiver;
    FtpTestClient camera(receiver.port());
    camera.reply();
    camera.login();
    ASSERT_TRUE(QDir(receiver.save()).removeRecursively());
    std::unique_ptr<QTcpSocket> data = camera.passive();
    ASSERT_TRUE(data);
    const QString refused = camera.command(QStringLiteral("STOR gone.jpg"));
    if (refused.startsWith("150")) {
        data->write(ftpTestJpeg());
        data->disconnectFromHost();
        EXPECT_TRUE(camera.reply().startsWith("550")) << "stored into a folder made again";
    } else {
        EXPECT_TRUE(refused.startsWith("550")) << refused.toStdString();
    }
    ASSERT_TRUE(waitUntil([&] { return !receiver.events.filter("storeFailed").isEmpty(); }));
    EXPECT_EQ(receiver.events.filter("storeFailed"),
              QStringList({"storeFailed " + QString::number(int(FileFailure::folderMissing)) + " " + receiver.save()}));
    EXPECT_FALSE(QFileInfo::exists(receiver.save()));

    FtpTestClient next(receiver.port());
    next.reply();
    EXPECT_EQ(next.reply(), "550 Failed to set starting directory");
    EXPECT_EQ(receiver.events.filter("storeFailed").size(), 2);
    EXPECT_FALSE(QFileInfo::exists(receiver.save()));
}

} // namespace vantrel::test

namespace vantrel::test {

// A camera whose control connection ends while its photo is on the way
// (reset, or closed in order) has sent no whole photo, whatever its data
// connection does afterwards: nothing is left in the save folder (no file
// under its name, no hidden file), no "226" goes out, and the photo told as
// coming in is told as dropped.
TEST(FtpSession, AControlConnectionEndingMidUploadLeavesNoFileAndNoReply)
{
    FtpTestReceiver receiver(FtpLimits{}); // as shipped
    QByteArray photo = ftpTestJpeg(400, 300);
    photo.append(QByteArray(1000000 - photo.size(), 'x'));
    enum class Control { reset, closed };
    enum class Data { rest, endNow, reset };
    const struct
    {
        const char *name;
        Control control;
        Data data;
    } rows[] = {
        {"cut1.JPG", Control::reset, Data::rest},   {"cut2.JPG", Control::reset, Data::endNow},
        {"cut3.JPG", Control::reset, Data::reset},  {"cut4.JPG", Control::closed, Data::rest},
        {"cut5.JPG", Control::closed, Data::endNow},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        receiver.log.clear();
        FtpTestClient camera(receiver.port());
        camera.reply();
        camera.login();
        const quint16 cameraPort = camera.control->localPort();
        std::unique_ptr<QTcpSocket> data = camera.passive();
        ASSERT_TRUE(data);
        ASSERT_EQ(camera.command(QStringLiteral("STOR ") + row.name), "150 Opening data connection");
        const QString path = receiver.save() + '/' + row.name;
        data->write(photo.left(photo.size() / 2));
        ASSERT_TRUE(waitUntil([&] { return data->bytesToWrite() == 0; }));
        ASSERT_TRUE(waitUntil([&] { return receiver.events.contains("receiving " + path); }));
        if (row.control == Control::reset) {
            const linger hard{1, 0};
            ::setsockopt(int(camera.control->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            camera.control->abort();
        } else {
            // Closed for writing: what the receiver still says is heard.
            ::shutdown(int(camera.control->socketDescriptor()), SHUT_WR);
        }
        switch (row.data) {
        case Data::rest:
            data->write(photo.mid(photo.size() / 2));
            ASSERT_TRUE(waitUntil([&] { return data->bytesToWrite() == 0; }));
            data->disconnectFromHost();
            break;
        case Data::endNow:
            data->disconnectFromHost();
            break;
        case Data::reset: {
            const linger hard{1, 0};
            ::setsockopt(int(data->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            data->abort();
            break;
        }
        }
        ASSERT_TRUE(waitUntil([&] { return !ftpSessionFrom(*receiver.server, cameraPort); }))
            << "the session did not end";
        ASSERT_TRUE(waitUntil([&] { return receiver.events.contains("dropped " + path); }))
            << receiver.events.join('|').toStdString();
        EXPECT_TRUE(receiver.events.contains("cutOff " + path)) << "not told as cut off";
        EXPECT_FALSE(receiver.events.contains("stored " + path)) << receiver.events.join('|').toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(receiver.log.filter("226 Transfer").isEmpty()) << receiver.log.join('|').toStdString();
        if (row.control == Control::closed) {
            (void)waitUntil([&] { return camera.control->state() == QAbstractSocket::UnconnectedState; }, 1000);
            camera.buffer.append(camera.control->readAll());
            EXPECT_FALSE(camera.buffer.contains("226")) << camera.buffer.toStdString();
        }
    }
    EXPECT_EQ(receiver.filesEverywhere(), QStringList());
}

} // namespace vantrel::test
