// An upload's writer on its own, with no session reading the control
// connection (as when the receiver's loop is busy with the screen): how the
// client's control connection ends decides whether its photo is kept.
#include "ftp_client.h"

#include "ftp/ftp_store_writer.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantrel::test {

namespace {

// A loopback TCP connection: the client's end (blocking) and the
// receiver's (non-blocking, as the session hands it over).
struct FtpWriterLink
{
    int client = -1;
    int receiver = -1;

    FtpWriterLink()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(listener, 1) == 0
            && ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
            client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
                receiver = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        }
        ::close(listener);
    }
    ~FtpWriterLink()
    {
        for (int fd : {client, receiver})
            if (fd >= 0)
                ::close(fd);
    }
    bool ok() const { return client >= 0 && receiver >= 0; }
    void send(const QByteArray &bytes) const
    {
        for (qsizetype at = 0; at < bytes.size();) {
            const auto n = ::send(client, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            at += n;
        }
    }
    // The client's end goes with a reset.
    void reset()
    {
        const linger hard{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(std::exchange(client, -1));
    }
    // Reads the client's end until the line has come (at most ten seconds).
    bool await(const QByteArray &line) const
    {
        QByteArray got;
        while (!got.contains(line)) {
            pollfd in{client, POLLIN, 0};
            char chunk[256];
            if (::poll(&in, 1, 10000) != 1)
                return false;
            const auto n = ::recv(client, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            got.append(chunk, n);
        }
        return true;
    }
};

} // namespace

// A camera cut off mid-photo: its control connection ends (reset, or closed
// in order) while the data is on its way, and its data connection ends in
// order after half the bytes or after all of them. A line the camera sent
// before it went stays unread, as when the session's loop is busy. Nothing
// is left in the folder and no "226" went out. A camera that reads the
// "226" and then hangs up keeps its photo.
TEST(FtpStoreWriter, AControlConnectionEndedMidPhotoLeavesNothingWhateverWaitsUnreadOnIt)
{
    QTemporaryDir dir;
    const QString save = dir.filePath(QStringLiteral("FTP"));
    ASSERT_TRUE(QDir().mkpath(save));
    QByteArray photo = ftpTestJpeg(200, 150);
    photo.append(QByteArray(1000000 - photo.size(), 'x'));
    enum class Control { reset, closed, readsTheReplyThenHangsUp };
    const struct
    {
        const char *name;
        Control control;
        bool wholeData;
        bool stored;
    } rows[] = {
        {"cut1.JPG", Control::reset, false, false},
        {"cut2.JPG", Control::reset, true, false},
        {"cut3.JPG", Control::closed, false, false},
        {"cut4.JPG", Control::closed, true, false},
        {"whole.JPG", Control::readsTheReplyThenHangsUp, true, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        FtpWriterLink control;
        FtpWriterLink data;
        ASSERT_TRUE(control.ok() && data.ok());
        auto writer = std::make_shared<FtpStoreWriter>(VirtualFileOperations({save}));
        ASSERT_TRUE(writer->files.changeDirectory(QStringLiteral("/FTP")).isEmpty());
        writer->argument = QString::fromLatin1(row.name);
        writer->timeoutMs = 10000;
        writer->graceMs = FtpLimits().storeGraceMs;
        writer->wake = ::eventfd(0, EFD_CLOEXEC);
        writer->control = ::fcntl(control.receiver, F_DUPFD_CLOEXEC, 0);
        writer->socket = ::fcntl(data.receiver, F_DUPFD_CLOEXEC, 0);
        writer->started = true;
        writer->handedOver.release();
        FtpStoreWriter::Outcome outcome = FtpStoreWriter::Outcome::Running;
        std::thread thread([&] { outcome = writer->run(); });

        data.send(photo.left(photo.size() / 2));
        if (row.control == Control::readsTheReplyThenHangsUp) {
            data.send(photo.mid(photo.size() / 2));
            ::shutdown(data.client, SHUT_WR);
            EXPECT_TRUE(control.await("226 Transfer complete\r\n"));
            ::shutdown(control.client, SHUT_WR);
        } else {
            control.send("NOOP\r\n");
            if (row.control == Control::reset)
                control.reset();
            else
                ::shutdown(control.client, SHUT_WR);
            if (row.wholeData)
                data.send(photo.mid(photo.size() / 2));
            ::shutdown(data.client, SHUT_WR);
        }
        thread.join();
        EXPECT_EQ(outcome == FtpStoreWriter::Outcome::Stored, row.stored) << int(outcome);
        EXPECT_EQ(writer->answered.load(), row.stored) << "a 226 for a photo that was not kept";
        const QStringList left = QDir(save).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, row.stored ? QStringList{row.name} : QStringList()) << left.join('|').toStdString();
        if (row.control == Control::closed) {
            // What the receiver said on the half-closed connection: no "226".
            ::shutdown(control.client, SHUT_RD);
            char chunk[256];
            const auto n = ::recv(control.client, chunk, sizeof chunk, MSG_DONTWAIT);
            EXPECT_FALSE(n > 0 && QByteArray(chunk, int(n)).contains("226"));
        }
        QFile::remove(QDir(save).filePath(QString::fromLatin1(row.name)));
    }
}

} // namespace vantrel::test
