// A stand-in with a data folder keeps its accounts, sessions and objects
// from one run to the next, and seeds the demo data only once.
#include "support/standin_fixture.h"

#include "demo_data.h"

#include <QDir>
#include <QDirIterator>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QRegularExpression>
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
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath("standin");
    QString token;
    {
        StandInServer first;
        QString error;
        ASSERT_TRUE(first.start(inFolder(folder), &error)) << error.toStdString();
        token = first.accounts().openSession({DemoData::studioId, 0});
        ASSERT_TRUE(first.objects().put("../../escape.jpg", "bytes", &error));
    }
    StandInServer second;
    QString error;
    ASSERT_TRUE(second.start(inFolder(folder), &error)) << error.toStdString();
    const auto studios = second.database().scalar("SELECT COUNT(*) FROM studios");
    ASSERT_TRUE(studios);
    EXPECT_EQ(studios->toInt(), 1);
    EXPECT_EQ(second.database().scalar("SELECT COUNT(*) FROM staff")->toInt(), 1);
    const auto session = second.accounts().findSession(QByteArray::number(DemoData::studioId), "", token.toUtf8());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->gid, DemoData::studioId);
    EXPECT_EQ(second.objects().get("../../escape.jpg"), QByteArray("bytes"));
    // The token itself is not in the store, only its digest.
    QFile file(QDir(folder).filePath("standin.sqlite"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(token.toLatin1()));
}

class UploadedKeysTest : public StandInFixture
{
};

TEST_F(UploadedKeysTest, EscapingKeysSentOverHttpStayInsideTheObjectFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QString error;
    ASSERT_TRUE(standIn().objects().useFolder(root.filePath("objects"), &error));
    const QString token = standIn().uploadTokens().issue(standIn().cloud().bucket,
                                                         standIn().clock().nowSeconds() + 60);
    const QStringList keys = {"../../escape.jpg", "..%2F..%2Fencoded", "/etc/hosts", "a\\..\\..\\b"};
    for (const QString &key : keys) {
        SCOPED_TRACE(key.toStdString());
        QNetworkRequest req = request("/up");
        const QByteArray boundary = "b0undary";
        req.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
        const QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"?\"\r\n\r\n"
                                + key.toUtf8() + "\r\n--" + boundary
                                + "\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\n" + token.toUtf8()
                                + "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\n"
                                + key.toUtf8() + "\r\n--" + boundary + "--\r\n";
        const HttpAnswer stored = send("POST", req, body);
        ASSERT_EQ(stored.status, 200) << stored.body.toStdString();
        EXPECT_EQ(stored.json()["key"], key.toStdString());
        // Every byte of the key percent-encoded, "/" and "." included.
        const HttpAnswer served = get("/cdn/" + QString::fromLatin1(key.toUtf8().toPercentEncoding("", "./")));
        EXPECT_EQ(served.body, key.toUtf8());
    }
    QStringList written;
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << QDir(root.path()).relativeFilePath(it.next());
    EXPECT_EQ(written.size(), keys.size());
    for (const QString &file : written)
        EXPECT_TRUE(QRegularExpression("^objects/[0-9a-f]{64}$").match(file).hasMatch()) << file.toStdString();
}

} // namespace
} // namespace vantrel::standin
