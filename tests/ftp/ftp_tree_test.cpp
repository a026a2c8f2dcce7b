// The receiver's pure pieces: command parsing, the file tree's paths and
// the listing line.
#include "ftp/file_operations/virtual_file_operations.h"
#include "ftp/ftp_command_handler.h"
#include "ftp/logger_handler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vantrel::test {

// Checks how command lines are split and logged, how a client's path becomes a local one, and how
// a file is worded in a listing. There is no connection; the path and listing tests use real files
// in a temporary folder. Many cases are table rows run through one loop, with the input printed on
// failure. In the path test the order counts, since a relative path starts from the directory that
// the earlier steps left.
TEST(FtpTree, CommandLinesSplitIntoVerbAndArgument)
{
    struct Row
    {
        const char *line, *verb, *argument;
    };
    // The first space divides the line and later ones belong to the argument, so "a  b.jpg" keeps
    // both of its spaces. The verb comes out in capitals; a missing argument and an empty line
    // give empty strings.
    const Row rows[] = {
        {"stor IMG 0001.JPG", "STOR", "IMG 0001.JPG"},
        {"STOR a  b.jpg", "STOR", "a  b.jpg"},
        {"LIST", "LIST", ""},
        {"CWD ", "CWD", ""},
        {"", "", ""},
        {"Opts utf8 on", "OPTS", "utf8 on"},
    };
    for (const Row &row : rows) {
        const FTPCommandHandler::Command c = FTPCommandHandler::parse(QString::fromLatin1(row.line));
        EXPECT_EQ(c.verb, row.verb) << row.line;
        EXPECT_EQ(c.argument, row.argument) << row.line;
    }
    QStringList logged;
    LoggerHandler logger([&logged](const QString &line) { logged << line; });
    // The password must stay out of the log however the verb is written; the verb itself is logged
    // as it came.
    logger.logCommand("PASS", "2958");
    logger.logCommand("pass", "2958");
    logger.logCommand("USER", "qd");
    EXPECT_EQ(logged, QStringList({"Command: PASS, Argument: ", "Command: pass, Argument: ",
                                   "Command: USER, Argument: qd"}));
    EXPECT_EQ(serverTypeText(ServerType::readAndWrite), "ServerType.readAndWrite");
}

TEST(FtpTree, ClientPathsResolveInsideTheAllowedFolder)
{
    QTemporaryDir dir;
    const QString save = dir.path() + "/Pictures/FTP";
    QDir().mkpath(save + "/DCIM");
    VirtualFileOperations tree({save});
    EXPECT_EQ(tree.currentDirectory(), "/");
    // An empty string means success and other text is the failure. From here on relative paths
    // start at /FTP.
    EXPECT_EQ(tree.changeDirectory("FTP"), "");
    struct Row
    {
        const char *path;
        const char *local; // relative to the save folder; "!" for a refusal, "/" for the root
    };
    // A path is made absolute first and then judged: "x.jpg" becomes /FTP/x.jpg and lands in the
    // save folder, while "../../x.jpg" stops at the root as /x.jpg, which lies in no allowed
    // folder and is refused. Backslashes and control characters are refused as well.
    const Row rows[] = {
        {"x.jpg", "/x.jpg"},
        {"/FTP/DCIM/x.jpg", "/DCIM/x.jpg"},
        {"./DCIM//x.jpg", "/DCIM/x.jpg"},
        {"", ""},
        {"/FTP", ""},
        {"/", "/"},
        {"..", "/"},
        {"/FTP/../..", "/"},
        {"/DCIM/x.jpg", "!"},
        {"../../x.jpg", "!"},
        {"/FTP/../etc/passwd", "!"},
        {"DCIM\\x.jpg", "!"},
        {"bad\tname.jpg", "!"},
    };
    for (const Row &row : rows) {
        const VirtualFileOperations::Resolved r = tree.resolvePath(QString::fromLatin1(row.path));
        const QString expected = QString::fromLatin1(row.local);
        if (expected == "!") {
            EXPECT_TRUE(r.error.startsWith("Access denied")) << row.path;
            // The client gets to see this text, so it must not give away where the folder lies on
            // this machine.
            EXPECT_FALSE(r.error.contains(dir.path())) << r.error.toStdString();
        } else if (expected == "/") {
            EXPECT_TRUE(r.isRoot) << row.path;
        } else {
            EXPECT_EQ(r.error, "") << row.path;
            EXPECT_EQ(r.local, save + expected) << row.path;
        }
    }
    // A null character cannot stand in the table, because a C string would end at it.
    EXPECT_TRUE(tree.resolvePath(QString("a") + QChar(0) + "b").error.startsWith("Access denied"));

    // The current directory follows CWD and CDUP, never above the root.
    struct Move
    {
        const char *cwd; // nullptr: CDUP
        const char *after;
        bool ok;
    };
    // The rows build on each other, and a failed move leaves the directory as it was. At the root,
    // "/FTP/../.." succeeds and stays there, whereas CDUP is a failure.
    const Move moves[] = {
        {"DCIM", "/FTP/DCIM", true}, {"..", "/FTP", true},      {nullptr, "/", true},
        {nullptr, "/", false},       {"/FTP/DCIM", "/FTP/DCIM", true}, {"/FTP/../..", "/", true},
        {"/DCIM", "/", false},       {"FTP/none", "/", false},
    };
    for (const Move &m : moves) {
        const QString failure = m.cwd ? tree.changeDirectory(QString::fromLatin1(m.cwd)) : tree.changeToParentDirectory();
        EXPECT_EQ(failure.isEmpty(), m.ok) << (m.cwd ? m.cwd : "CDUP") << failure.toStdString();
        EXPECT_EQ(tree.currentDirectory(), m.after) << (m.cwd ? m.cwd : "CDUP");
    }

    // The root lists the allowed folder by its name; folders are made and
    // removed only inside, and only empty ones.
    QFileInfoList entries;
    QStringList names;
    EXPECT_EQ(tree.listDirectory("/", entries, names), "");
    EXPECT_EQ(names, QStringList({"FTP"}));
    // The dash is part of a name here and not an option for the listing.
    EXPECT_EQ(tree.listDirectory("/FTP/-a", entries, names), "Directory not found: /FTP/-a");
    EXPECT_EQ(tree.createDirectory("/FTP/a/b/c"), "");
    EXPECT_TRUE(QFileInfo(save + "/a/b/c").isDir());
    EXPECT_EQ(tree.createDirectory("/"), "Directory Already found: /");
    EXPECT_EQ(tree.deleteDirectory("/FTP/a"), "Directory not empty: /FTP/a");
    EXPECT_EQ(tree.deleteDirectory("/FTP/a/b/c"), "");
    // The folder has content too, but the answer is a denial rather than "not empty": the allowed
    // folder itself can never be removed by a client.
    EXPECT_TRUE(tree.deleteDirectory("/FTP").startsWith("Access denied"));
    EXPECT_TRUE(QFileInfo(save).isDir());
    EXPECT_TRUE(tree.exists("/"));
    EXPECT_FALSE(tree.exists("/FTP/none.jpg"));

    bool ok = true;
    VirtualFileOperations none({}, &ok);
    EXPECT_FALSE(ok);
}

TEST(FtpTree, ListLineHasTheFixedForm)
{
    QTemporaryDir dir;
    QFile file(dir.path() + "/IMG_0001.JPG");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(812, 'x'));
    // The bytes must reach the file before its time is set; written at close, they would move the
    // modification time to now.
    file.flush();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7)), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(FileOperations::listLine(QFileInfo(file.fileName()), "IMG_0001.JPG"),
              "-rw-r--r-- 1 ftp ftp 812 Mar 05 14:07 IMG_0001.JPG\r\n");
    QDir().mkdir(dir.path() + "/sub");
    QFile::setPermissions(dir.path() + "/sub", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                   | QFile::ReadGroup | QFile::ExeGroup | QFile::ExeOther);
    // A directory's size depends on the file system, so the check ends before it.
    EXPECT_TRUE(FileOperations::listLine(QFileInfo(dir.path() + "/sub"), "sub").startsWith("drwxr-x--x 1 ftp ftp "));
}

} // namespace vantrel::test
