// A stand-in with a data folder keeps its accounts, sessions and objects
// from one run to the next, and seeds the demo data only once.
#include "support/standin_fixture.h"

#include "demo_data.h"

#include <QDir>
#include <QDirIterator>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

StandInOptions inFolder(const QString &folder)
{
    StandInOptions options;
    options.inMemory = false;
    options.dataDir = folder;
    return options;
}

TEST(DataFolderTest, KeepsSessionsAndObjectsAndSeedsOnce)
{
    // Declared before the servers and so destroyed after them, when it removes the folder. The
    // subfolder does not exist yet, which leaves its creation to the first start.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath("standin");
    QString token;
    int staff = 0;
    {
        // The block ends the first server before the second one starts; only the token and the
        // staff count are carried out of it.
        StandInServer first;
        QString error;
        ASSERT_TRUE(first.start(inFolder(folder), &error)) << error.toStdString();
        token = first.accounts().openSession({DemoData::studioId, 0});
        staff = first.database().scalar("SELECT COUNT(*) FROM staff")->toInt();
        // The key looks like a path leading out of the folder, yet it has to work as an ordinary
        // name: the second run must find the bytes under the same text.
        ASSERT_TRUE(first.objects().put("../../escape.jpg", "bytes", &error));
    }
    StandInServer second;
    QString error;
    ASSERT_TRUE(second.start(inFolder(folder), &error)) << error.toStdString();
    const auto studios = second.database().scalar("SELECT COUNT(*) FROM studios");
    ASSERT_TRUE(studios);
    EXPECT_EQ(studios->toInt(), 1);
    // Compared with the first run's count and not a fixed number, so the seed may grow. Seeding
    // again would raise it or the count of studios.
    EXPECT_EQ(second.database().scalar("SELECT COUNT(*) FROM staff")->toInt(), staff);
    const auto session = second.accounts().findSession(QByteArray::number(DemoData::studioId), "", token.toUtf8());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->gid, DemoData::studioId);
    EXPECT_EQ(second.objects().get("../../escape.jpg"), QByteArray("bytes"));
    // The token itself is not in the store, only its digest.
    QFile file(QDir(folder).filePath("standin.sqlite"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Searches the raw bytes of the database file, so a token in clear would be found whatever
    // table held it.
    EXPECT_FALSE(file.readAll().contains(token.toLatin1()));
}

// In-memory stand-ins of one process start from one seeded copy: every
// table's rows, the seeded pictures, the next ids, and none of what an
// earlier stand-in wrote after its start.
TEST(DataFolderTest, InMemoryStandInsStartFromTheSameSeedAndShareNoWrites)
{
    // Takes the table names from the schema of a probe, so a table added later is covered without
    // a change here. The probe is destroyed when the lambda returns.
    const QStringList tables = [] {
        StandInServer probe;
        QString error;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a lambda that returns one.
        EXPECT_TRUE(probe.start(StandInOptions{}, &error)) << error.toStdString();
        QStringList names;
        QSqlQuery q = probe.database().exec("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (q.next())
            names << q.value(0).toString();
        return names;
    }();
    ASSERT_GT(tables.size(), 10);
    // Gives one text for each table, such as "staff=4", so a mismatch names the table it comes
    // from.
    const auto counts = [&](StandInServer &server) {
        QStringList out;
        for (const QString &table : tables)
            out << table + '=' + server.database().scalar("SELECT COUNT(*) FROM \"" + table + "\"")->toString();
        return out;
    };
    StandInServer first;
    QString error;
    ASSERT_TRUE(first.start(StandInOptions{}, &error)) << error.toStdString();
    // Has to be taken before the writes below, since it stands for the seed alone.
    const QStringList seeded = counts(first);
    const auto nextStaff = first.accounts().addStaff(DemoData::studioId, "86", "13700000001", "临时", {});
    ASSERT_TRUE(nextStaff);
    ASSERT_TRUE(first.objects().put("written/after/start.jpg", "bytes", &error));

    // Starts while the first is still running with its extra member and object, so storage shared
    // by the two would be noticed.
    StandInServer second;
    ASSERT_TRUE(second.start(StandInOptions{}, &error)) << error.toStdString();
    EXPECT_EQ(counts(second), seeded);
    EXPECT_FALSE(second.accounts().findStaff(DemoData::studioId, "86", "13700000001"));
    EXPECT_FALSE(second.objects().get("written/after/start.jpg"));
    const auto staff = second.accounts().addStaff(DemoData::studioId, "86", "13700000002", "临时", {});
    EXPECT_EQ(staff, nextStaff) << "ids go on from the seed's";
    // The seeded pictures are there to be served.
    const auto key = second.database().scalar("SELECT object_key FROM project_photos WHERE object_key LIKE '%/demo%' ORDER BY id LIMIT 1");
    ASSERT_TRUE(key);
    EXPECT_TRUE(second.objects().get(key->toString()));
}

class UploadedKeysTest : public StandInFixture
{
};

TEST_F(UploadedKeysTest, EscapingKeysSentOverHttpStayInsideTheObjectFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QString error;
    // The object folder lies one level below the temporary root. A key that climbs out of it
    // either leaves a file where the walk below finds it or makes the number of files too small.
    ASSERT_TRUE(standIn().objects().useFolder(root.filePath("objects"), &error));
    const QString token = standIn().uploadTokens().issue(standIn().cloud().bucket,
                                                         standIn().clock().nowSeconds() + 60);
    // Steps to the parent folder, slashes that appear only if the key is decoded once more, an
    // absolute path, and backslashes as separators.
    const QStringList keys = {"../../escape.jpg", "..%2F..%2Fencoded", "/etc/hosts", "a\\..\\..\\b"};
    for (const QString &key : keys) {
        SCOPED_TRACE(key.toStdString());
        QNetworkRequest req = request("/up");
        const QByteArray boundary = "b0undary";
        req.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
        // Written by hand so that the key reaches the server byte for byte. Each part opens with
        // the boundary and has an empty line before its content, and the closing boundary ends in
        // two more dashes. The key doubles as the file's content, so the read below proves that
        // each key has its own object.
        const QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"?\"\r\n\r\n"
                                + key.toUtf8() + "\r\n--" + boundary
                                + "\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\n" + token.toUtf8()
                                + "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\n"
                                + key.toUtf8() + "\r\n--" + boundary + "--\r\n";
        const HttpAnswer stored = send("POST", req, body);
        ASSERT_EQ(stored.status, 200) << stored.body.toStdString();
        // The key must come back unchanged; one that was shortened or cleaned would be a different
        // name to the client.
        EXPECT_EQ(stored.json()["key"], key.toStdString());
        // Every byte of the key percent-encoded, "/" and "." included.
        const HttpAnswer served = get("/cdn/" + QString::fromLatin1(key.toUtf8().toPercentEncoding("", "./")));
        EXPECT_EQ(served.body, key.toUtf8());
    }
    QStringList written;
    // Hidden files are included because a name starting with a dot would otherwise escape the
    // count.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << QDir(root.path()).relativeFilePath(it.next());
    EXPECT_EQ(written.size(), keys.size());
    // The name on disk is 64 hex digits directly under "objects", which leaves no room for a
    // separator or a dot from the key.
    for (const QString &file : written)
        EXPECT_TRUE(QRegularExpression("^objects/[0-9a-f]{64}$").match(file).hasMatch()) << file.toStdString();
}

} // namespace
} // namespace vantrel::standin
