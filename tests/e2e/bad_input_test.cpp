// Damaged data met at start: the stand-in refuses a data folder it can't
// use with one line on its console and leaves what is there untouched.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives the raw 32-byte SHA-256 of the file's content, or an empty array if it can't be opened, so
// a missing file never matches a real digest.
QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

TEST(BadInputTest, TheStandInLeavesADataFolderItCannotUseAsItIs)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QTcpServer probe;
    // Port 0 lets the system pick a free port; the probe is closed again so the number can be
    // passed on, and each case reuses it.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(probe.serverPort());
    probe.close();

    struct Case
    {
        const char *name;
        // Null and "" differ: "" still creates a file, with zero bytes.
        const char *storeBytes;  // written as standin.sqlite; null: a folder there
        const char *objectsFile; // a plain file where the objects folder goes
        const char *mentions;
    };
    const Case cases[] = {
        {"store file that is no database", "{\"photog\": not sqlite at all, but someone's notes", nullptr,
         "standin.sqlite"},
        {"store name taken by a folder", nullptr, nullptr, "standin.sqlite"},
        {"objects folder taken by a file", "", "kept", "data folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The name doubles as the folder name, "store name taken by a folder" giving
        // store_name_taken_by_a_folder, so names must stay unique to keep cases apart.
        const QString folder = root.filePath(QString::fromLatin1(c.name).replace(' ', '_'));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString store = QDir(folder).filePath("standin.sqlite");
        if (c.storeBytes) {
            // The inner scope closes the file, which flushes its bytes before they are hashed or
            // the process starts.
            QFile file(store);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.storeBytes);
        } else {
            ASSERT_TRUE(QDir().mkpath(store));
        }
        if (c.objectsFile) {
            QFile file(QDir(folder).filePath("objects"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.objectsFile);
        }
        // Only the first case gets a digest here; with a folder or an empty store this stays empty
        // and the later comparison is skipped.
        const QByteArray before = c.storeBytes && *c.storeBytes ? digestOf(store) : QByteArray();

        QProcess process;
        process.start(QStringLiteral(VANTREL_STANDIN_PATH), {"--data", folder, "--port", port});
        // The refusal has to end the process by itself; one that keeps running fails here after 15
        // seconds.
        ASSERT_TRUE(process.waitForFinished(15000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(errors.startsWith("vantrel-standin: ")) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QLatin1String(c.mentions))) << errors.toStdString();
        // One newline means exactly one finished line, so extra output fails too.
        EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
        if (!before.isEmpty()) {
            EXPECT_EQ(digestOf(store), before);
        }
        // The expected digest comes from the literal, "kept", so a changed or deleted file shows
        // up.
        if (c.objectsFile) {
            EXPECT_EQ(digestOf(QDir(folder).filePath("objects")),
                      QCryptographicHash::hash(c.objectsFile, QCryptographicHash::Sha256));
        }
    }
}

} // namespace
