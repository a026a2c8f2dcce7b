/*
 * Checks the scans and the deletion of FileUtil against real files on disk. A fixture gives each
 * test a fresh temporary folder, touch fills it, and the paths a scan returns are made relative
 * and put in a set where order does not matter. Two helpers stand outside the fixture: one judges
 * the order of a scan, the other scans around a locked sub-folder and reports by text, so that it
 * also serves in a forked child. The asynchronous test needs the event loop to turn, which its
 * waits see to.
 */
#include "utils/file_util.h"

#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrel;

namespace {

// A folder of photos and other files, made fresh for each test.
struct PhotoFolder : ::testing::Test
{
    // The folder and what is in it go when the fixture is destroyed, so no test cleans up after
    // itself.
    QTemporaryDir dir;

    QString path(const QString &relative) const { return dir.filePath(relative); }

    // Makes missing parent folders first, as opening a file does not create them. The ASSERT
    // leaves touch alone on failure: the test is marked failed but goes on.
    void touch(const QString &relative)
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // A set drops order and duplicates, so a test that cares about either must look at the list
    // itself.
    QSet<QString> relativeSet(const QStringList &files) const
    {
        QSet<QString> set;
        for (const QString &file : files)
            set.insert(QDir(dir.path()).relativeFilePath(file));
        return set;
    }

    // Seven files, of which a full scan is to find five: b.txt is no photo and .c.jpg is a hidden
    // file. The hidden folder is still entered, and raw counts although it has no extension.
    void makeLibrary()
    {
        touch("a.jpg");
        touch("b.txt");
        touch(".c.jpg");
        touch("sub/d.NEF");
        touch("sub/deeper/e.png");
        touch(".hidden/f.jpeg");
        touch("raw");
    }
};

// Files of one folder stand together, where the folder was met.
bool foldersAreContiguous(const QStringList &files)
{
    QSet<QString> closed;
    QString current;
    for (const QString &file : files) {
        const QString folder = QFileInfo(file).path();
        if (folder == current)
            continue;
        // Coming back to a closed folder is allowed from below it, as a walk does after a
        // sub-folder: a, a/x, a passes, while a, b, a fails. The added slash keeps a folder ab
        // from counting as lying below a.
        if (closed.contains(folder) && !current.startsWith(folder + "/"))
            return false;
        closed.insert(current);
        current = folder;
    }
    return true;
}

TEST_F(PhotoFolder, FindsPhotosAtAnyDepth)
{
    makeLibrary();
    const FileUtil::Scan all = FileUtil::scanAllFiles(dir.path());
    ASSERT_TRUE(all.ok) << all.error.toStdString();
    EXPECT_EQ(relativeSet(all.files),
              (QSet<QString>{"a.jpg", "sub/d.NEF", "sub/deeper/e.png", ".hidden/f.jpeg", "raw"}));
    // The set above would hide a file listed twice; the size of the list does not.
    EXPECT_EQ(all.files.size(), 5);
    EXPECT_TRUE(all.skippedFolders.isEmpty());

    const FileUtil::Scan jpegs = FileUtil::scanJpegFiles(dir.path());
    ASSERT_TRUE(jpegs.ok);
    // The NEF file and raw drop out here, while the png stays in although the method speaks of
    // JPEG.
    EXPECT_EQ(relativeSet(jpegs.files), (QSet<QString>{"a.jpg", "sub/deeper/e.png", ".hidden/f.jpeg"}));
}

TEST_F(PhotoFolder, WalksDepthFirst)
{
    // Folder a has files on both sides of its sub-folder x, and the root has files after its
    // sub-folders, so a scan that mixed levels would show.
    for (const char *name : {"a/1.jpg", "a/2.jpg", "a/x/3.jpg", "a/x/4.jpg", "a/5.jpg", "b/6.jpg",
                             "b/7.jpg", "8.jpg", "9.jpg"})
        touch(name);
    const FileUtil::Scan scan = FileUtil::scanAllFiles(dir.path());
    ASSERT_EQ(scan.files.size(), 9);
    EXPECT_TRUE(foldersAreContiguous(scan.files)) << scan.files.join(", ").toStdString();
}

TEST_F(PhotoFolder, EmptyAndMissingFolders)
{
    const FileUtil::Scan empty = FileUtil::scanAllFiles(dir.path());
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.files.isEmpty());

    // An empty folder is a good answer with no files; a missing one is a failure with a message.
    // Callers tell the two apart by ok, not by the empty list.
    const FileUtil::Scan missing = FileUtil::scanAllFiles(path("not-there"));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_TRUE(missing.files.isEmpty());

    touch("file.jpg");
    EXPECT_FALSE(FileUtil::scanAllFiles(path("file.jpg")).ok) << "a file is no folder";
}

TEST_F(PhotoFolder, DoesNotFollowFolderLinks)
{
    touch("sub/a.jpg");
    ASSERT_TRUE(QFile::link(dir.path(), path("sub/loop")));        // a loop back to the root
    ASSERT_TRUE(QFile::link(path("sub/a.jpg"), path("linked.jpg"))); // a link to a file is a file
    const FileUtil::Scan scan = FileUtil::scanAllFiles(dir.path());
    ASSERT_TRUE(scan.ok);
    // Had the loop been followed, the same photo would show up again under sub/loop.
    EXPECT_EQ(relativeSet(scan.files), (QSet<QString>{"sub/a.jpg", "linked.jpg"}));
}

// Scans a folder with one locked sub-folder; answers what went wrong, or "".
std::string scanWithLockedSubFolder(const QString &root)
{
    // Problems come back as text and not as gtest failures, because a failure recorded in a forked
    // child would stay in the child's memory.
    QDir().mkpath(root + "/locked");
    for (const QString &name : {root + "/a.jpg", root + "/locked/b.jpg"}) {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly))
            return "cannot write the fixture";
    }
    QFile::setPermissions(root + "/locked", QFileDevice::Permissions());
    const FileUtil::Scan scan = FileUtil::scanAllFiles(root);
    // The rights come back before any of the checks can return, as the folder could not be emptied
    // and removed without them.
    QFile::setPermissions(root + "/locked",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!scan.ok)
        return "the walk failed as a whole";
    if (scan.files != QStringList{root + "/a.jpg"})
        return "wrong files: " + scan.files.join(", ").toStdString();
    if (scan.skippedFolders != QStringList{root + "/locked"})
        return "not reported: " + scan.skippedFolders.join(", ").toStdString();
    return "";
}

TEST_F(PhotoFolder, SkipsAndReportsUnreadableSubFolders)
{
    if (geteuid() != 0) {
        EXPECT_EQ(scanWithLockedSubFolder(dir.path()), "");
        return;
    }
    // Permissions do not bind root: run the walk as an unprivileged user in a child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        // The child needs a folder of its own, since the fixture's belongs to root and is closed
        // to others. mkdtemp writes the final name into the array, which therefore cannot be a
        // constant.
        char tmpl[] = "/tmp/vantrel-scan-XXXXXX";
        if (!mkdtemp(tmpl))
            _exit(3);
        const std::string problem = scanWithLockedSubFolder(QString::fromLocal8Bit(tmpl));
        QDir(QString::fromLocal8Bit(tmpl)).removeRecursively();
        if (!problem.empty())
            fprintf(stderr, "%s\n", problem.c_str());
        // _exit ends the child here, without destructors or the rest of the test run. The parent
        // reads the code: 0 is good, 1 a wrong scan, 2 a user that could not be changed, 3 no
        // folder.
        _exit(problem.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this must hold before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(PhotoFolder, AsyncScanAnswersOnTheContextOnly)
{
    makeLibrary();
    QObject context;
    std::optional<FileUtil::Scan> answer;
    FileUtil::getAllJpegFiles(dir.path(), &context, [&](const FileUtil::Scan &scan) { answer = scan; });
    EXPECT_FALSE(answer) << "the scan runs in a worker";
    // The macro turns the event loop while it waits, so the answer can be delivered.
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 5000);
    EXPECT_EQ(answer->files.size(), 3);

    bool called = false;
    auto gone = std::make_unique<QObject>();
    FileUtil::getAllFiles(dir.path(), gone.get(), [&](const FileUtil::Scan &) { called = true; });
    // The context goes before the event loop has turned again, so an answer that arrives later has
    // nobody to go to.
    gone.reset();
    test::letTimersPass(200);
    EXPECT_FALSE(called);
}

TEST_F(PhotoFolder, DeletesInProcess)
{
    touch("a.jpg");
    EXPECT_TRUE(FileUtil::deleteFile(path("a.jpg")));
    EXPECT_FALSE(QFileInfo::exists(path("a.jpg")));

    EXPECT_TRUE(FileUtil::deleteFile(path("missing.jpg"))) << "a missing file is gone";

    // A name that a shell would read as two commands is one file here.
    touch("x; touch pwned");
    EXPECT_TRUE(FileUtil::deleteFile(path("x; touch pwned")));
    EXPECT_FALSE(QFileInfo::exists(path("pwned")));
    EXPECT_FALSE(QFileInfo::exists(path("x; touch pwned")));

    touch("folder/keep.jpg");
    EXPECT_FALSE(FileUtil::deleteFile(path("folder")));
    EXPECT_TRUE(QFileInfo::exists(path("folder/keep.jpg")));

    // A link goes, its target stays.
    ASSERT_TRUE(QFile::link(path("folder/keep.jpg"), path("link.jpg")));
    EXPECT_TRUE(FileUtil::deleteFile(path("link.jpg")));
    // Asks about the link itself, where exists would follow it to its target.
    EXPECT_FALSE(QFileInfo(path("link.jpg")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(path("folder/keep.jpg")));
}

} // namespace
