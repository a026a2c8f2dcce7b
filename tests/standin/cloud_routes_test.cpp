// The cloud storage: upload tokens, the region query, the form upload, the
// CDN, and object keys that try to leave the storage folder.
#include "support/standin_fixture.h"

#include "api_code.h"
#include "multipart_form.h"
#include "routes/cloud_routes.h"

#include <QDir>
#include <QDirIterator>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

using Json = nlohmann::ordered_json;

// One part of a form. The same list can feed multipartBody() or Qt's own writer, and isFile
// decides only whether the part names a file.
struct Field
{
    QByteArray name;
    QByteArray value;
    bool isFile = false;
};

// Stands both in the Content-Type header and in the body's delimiters, so the two must come from
// this one value. Field values are not searched for it: one that held it at the start of a line
// would be cut there.
const QByteArray boundary = "boundary_.oOo._X1";

// A form body as the upload client sends it: "file" (with a file name),
// "token", "key".
QByteArray multipartBody(const QList<Field> &fields)
{
    QByteArray body;
    for (const Field &field : fields) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + field.name + '"';
        if (field.isFile)
            body += "; filename=\"?\"\r\nContent-Type: application/octet-stream";
        // The empty line ends the part's headers. The line break after the value belongs to the
        // next delimiter and not to the value, so binary data arrives without extra bytes.
        body += "\r\n\r\n" + field.value + "\r\n";
    }
    return body + "--" + boundary + "--\r\n";
}

class CloudRoutesTest : public StandInFixture
{
protected:
    QString issuedToken()
    {
        return standIn().uploadTokens().issue(standIn().cloud().bucket,
                                              standIn().clock().nowSeconds() + 3600);
    }

    // No key and an empty key are different requests: std::nullopt leaves the "key" part out,
    // while an empty string sends the part with nothing in it, which the server refuses.
    HttpAnswer upload(const QByteArray &bytes, const QString &token, const std::optional<QString> &key)
    {
        QList<Field> fields{{"file", bytes, true}, {"token", token.toUtf8()}};
        if (key)
            fields.append({"key", key->toUtf8()});
        QNetworkRequest req = request("/up");
        req.setRawHeader("Content-Type", "multipart/form-data; boundary=\"" + boundary + '"');
        return send("POST", req, multipartBody(fields));
    }

    HttpAnswer fetch(const QString &key, const QString &suffix = {})
    {
        // "/" stays unescaped so that the folders of a key remain path segments. The suffix is
        // added after the encoding, or its "?" would become part of the key.
        return get("/cdn/" + QString::fromLatin1(QUrl::toPercentEncoding(key, "/")) + suffix);
    }

    // Starts like a JPEG but cannot be decoded. The length is given because the data holds a zero
    // byte, where a plain C string would end: 4 leading bytes, 19 of text and the 2 escapes make
    // 25, and the 26th is the literal's own terminator.
    const QByteArray photo = QByteArray("\xFF\xD8\xFF\xE0 not really a JPEG \x00\x01", 26);
};

TEST_F(CloudRoutesTest, BackendTokenUploadsAndTheCdnServesTheObject)
{
    const Json answer = get("/qiniu/token", &staffSession()).json();
    ASSERT_EQ(answer["code"], "0000");
    const QString token = QString::fromStdString(answer["data"].get<std::string>());
    // A token is three parts joined by ":": the access key, the sign and the policy. The policy is
    // URL-safe Base64 of a JSON text, so it can be read here without the secret.
    const QStringList parts = token.split(':');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0], standIn().cloud().accessKey);
    const Json policy = Json::parse(QByteArray::fromBase64(parts[2].toLatin1(), QByteArray::Base64UrlEncoding)
                                        .toStdString());
    EXPECT_EQ(policy["scope"], standIn().cloud().bucket.toStdString());
    // Some seconds may pass between the issue of the token and this reading of the clock, hence a
    // tolerance instead of equality.
    EXPECT_NEAR(policy["deadline"].get<double>(), double(standIn().clock().nowSeconds() + 3600), 5);

    // Sent as the upload client sends it, with Qt's multipart writer.
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const QList<Field> fields{{"file", photo, true}, {"token", token.toUtf8()},
                              {"key", "photo/draft/1024_0123abcd-2048x1365-.JPG"}};
    for (const Field &field : fields) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=\"" + field.name + '"';
        if (field.isFile)
            disposition += "; filename=\"?\"";
        part.setRawHeader("Content-Disposition", disposition);
        part.setBody(field.value);
        form->append(part);
    }
    QNetworkReply *reply = network().post(request("/up"), form);
    // Qt reads the form while it sends and does not take ownership of it, so it must live as long
    // as the reply. As the reply's child it is deleted together with it.
    form->setParent(reply);
    const HttpAnswer stored = await(reply);
    ASSERT_EQ(stored.status, 200) << stored.body.toStdString();
    const QByteArray hash = CloudRoutes::contentHash(photo);
    EXPECT_EQ(stored.json(), Json({{"key", "photo/draft/1024_0123abcd-2048x1365-.JPG"}, {"hash", hash.toStdString()}}));
    // 28 characters of 6 bits are 168 bits, exactly 21 bytes, so the hash needs no "=" padding and
    // can itself serve as a key in an address.
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9_-]{28}$").match(QString::fromLatin1(hash)).hasMatch());

    // The stored bytes are no picture that could be scaled, so the view request must give them
    // back unchanged instead of failing.
    const HttpAnswer served = fetch("photo/draft/1024_0123abcd-2048x1365-.JPG", "?imageView2/2/w/400");
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, photo);
    EXPECT_EQ(served.contentType, "image/jpeg");
    EXPECT_EQ(fetch("photo/draft/missing.jpg").status, 404);
}

TEST_F(CloudRoutesTest, RegionQueryNamesThisStandInAsTheUploadDomain)
{
    const QString query = "?ak=" + standIn().cloud().accessKey + "&bucket=" + standIn().cloud().bucket;
    const HttpAnswer answer = get("/qiniu-uc/v4/query" + query);
    ASSERT_EQ(answer.status, 200);
    const Json hosts = answer.json()["hosts"];
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_TRUE(hosts[0]["region"].is_string());
    EXPECT_TRUE(hosts[0]["ttl"].is_number_integer());
    // The port is taken from the running server, and the entry includes the "/up" path that the
    // uploads of these tests are posted to.
    EXPECT_EQ(hosts[0]["up"]["domains"], Json::array({"127.0.0.1:" + std::to_string(standIn().port()) + "/up"}));

    // Configured domains replace the default entry and are not added to it: two are set and two
    // come back, not three.
    standIn().cloud().uploadDomains = {"a.example:1/up", "b.example:2/up"};
    EXPECT_EQ(get("/qiniu-uc/v4/query" + query).json()["hosts"][0]["up"]["domains"].size(), 2u);
    EXPECT_EQ(get("/qiniu-uc/v4/query?ak=other&bucket=" + standIn().cloud().bucket).status, 631);
}

TEST_F(CloudRoutesTest, UploadChecksTheTokenItsDeadlineBucketAndScope)
{
    // The clock is set before any token is issued, because every deadline below is counted from it
    // and the two closest cases lie only one second apart.
    standIn().clock().setNow(1'700'000'000'000);
    const qint64 now = standIn().clock().nowSeconds();
    const UploadTokens &tokens = standIn().uploadTokens();
    const QString bucket = standIn().cloud().bucket;
    const QString good = issuedToken();
    const QStringList goodParts = good.split(':');
    // The policy changed after signing: another bucket under the old sign.
    const QString forged = goodParts[0] + ':' + goodParts[1] + ':'
                           + QString::fromLatin1(QByteArray(R"({"scope":"other","deadline":9999999999})")
                                                     .toBase64(QByteArray::Base64UrlEncoding));
    // It shares the access key and differs only in the secret, so a refusal can come from the sign
    // alone.
    const UploadTokens stranger(standIn().cloud().accessKey, "another secret");

    struct Case
    {
        const char *name;
        QString token;
        std::optional<QString> key;
        int status;
    };
    // 401 stands for a token that cannot be verified or is past its deadline, 631 for a foreign
    // bucket, 403 for a scope that names another key and 400 for a bad key under a good token. The
    // deadline second still counts: now - 1 is refused, now is accepted. A scope is either
    // "bucket" or "bucket:key", and the second form must match the uploaded key.
    const Case cases[] = {
        {"issued token", good, "a/b.jpg", 200},
        {"forged policy", forged, "a/b.jpg", 401},
        {"signed with another secret", stranger.issue(bucket, now + 3600), "a/b.jpg", 401},
        {"deadline passed", tokens.issue(bucket, now - 1), "a/b.jpg", 401},
        {"deadline now", tokens.issue(bucket, now), "a/b.jpg", 200},
        {"another bucket", tokens.issue("other-bucket", now + 3600), "a/b.jpg", 631},
        {"scope of this key", tokens.issue(bucket + ":a/b.jpg", now + 3600), "a/b.jpg", 200},
        {"scope of another key", tokens.issue(bucket + ":a/c.jpg", now + 3600), "a/b.jpg", 403},
        {"not a token", "abc", "a/b.jpg", 401},
        {"empty token", "", "a/b.jpg", 401},
        {"two parts", goodParts[0] + ':' + goodParts[1], "a/b.jpg", 401},
        {"empty key", good, "", 400},
        {"key too long", good, QString(751, 'k'), 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer answer = upload(photo, c.token, c.key);
        EXPECT_EQ(answer.status, c.status) << answer.body.toStdString();
        if (c.status != 200) {
            EXPECT_TRUE(answer.json()["error"].is_string());
        }
    }
}

TEST_F(CloudRoutesTest, UploadWithoutKeyTakesTheScopeKeyOrTheHash)
{
    const QString hash = QString::fromLatin1(CloudRoutes::contentHash(photo));
    EXPECT_EQ(upload(photo, issuedToken(), std::nullopt).json()["key"], hash.toStdString());
    // A key named in the scope goes before the content hash, which is used only when neither the
    // form nor the scope gives a key.
    const QString scoped = standIn().uploadTokens().issue(standIn().cloud().bucket + ":avatar/10001.png",
                                                          standIn().clock().nowSeconds() + 60);
    EXPECT_EQ(upload(photo, scoped, std::nullopt).json()["key"], "avatar/10001.png");
    EXPECT_EQ(fetch(hash).body, photo);
}

TEST_F(CloudRoutesTest, MalformedFormsAreRefused)
{
    QNetworkRequest req = request("/up");
    req.setRawHeader("Content-Type", "multipart/form-data; boundary=\"" + boundary + '"');
    // The token is valid here, so the 400 comes from the missing file and not from the sign-in
    // check.
    EXPECT_EQ(send("POST", req, multipartBody({{"token", issuedToken().toUtf8()}})).status, 400);  // no file
    EXPECT_EQ(send("POST", req, multipartBody({{"file", photo, true}})).status, 401);              // no token
    EXPECT_EQ(send("POST", req, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\n"
                                    "cut off")
                  .status,
              400);
    req.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    EXPECT_EQ(send("POST", req, "file=x&token=y").status, 400);
}

TEST(CloudStorageFolderTest, KeysNeverNameAPathOutsideTheObjectFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The store lies two levels below the scanned root, so a key that climbed out would still
    // leave its file where the scan finds it: "../../escape.jpg" would end as escape.jpg in the
    // root itself.
    const QString data = root.filePath("data");
    ObjectStore store;
    ASSERT_TRUE(store.useFolder(data + "/objects", nullptr));

    const QStringList keys = {
        "../../escape.jpg", "../standin.sqlite", "/etc/passwd-copy", "..\\..\\windows.jpg",
        "a/../../../b.jpg", "photo/draft/1024_x-1x1-.jpg", QString::fromLatin1("nul\0byte", 8), "~/.profile",
    };
    for (const QString &key : keys) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(store.put(key, key.toUtf8(), nullptr));
        EXPECT_EQ(store.get(key), key.toUtf8());
    }

    QStringList written;
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << QDir(root.path()).relativeFilePath(it.next());
    // Equal counts show that no two keys shared a file and that none was written beyond the root,
    // as "/etc/passwd-copy" would be if taken as a path.
    ASSERT_EQ(written.size(), keys.size());
    // A file name is 64 hex digits and holds no piece of its key, so separators, dots and zero
    // bytes in a key cannot steer the path.
    for (const QString &file : written)
        EXPECT_TRUE(QRegularExpression("^data/objects/[0-9a-f]{64}$").match(file).hasMatch()) << file.toStdString();
}

TEST(MultipartFormTest, TakesFormsApartAndRefusesBrokenOnes)
{
    // The file's data begins and ends with a line break and holds "--XyZ" in mid-line. Only a
    // delimiter at the start of a line ends a part, and only the one line break before it is
    // dropped. The second part has a lower-case header name and an unquoted field name, which must
    // be read just the same.
    const QByteArray body = "--XyZ\r\n"
                            "Content-Disposition: form-data; name=\"file\"; filename=\"a;b \\\"c\\\".jpg\"\r\n"
                            "Content-Type: image/jpeg\r\n\r\n"
                            "\r\nx--XyZ is data\r\n"
                            "\r\n--XyZ\r\n"
                            "content-disposition: form-data; name=token\r\n\r\n"
                            "t0k\r\n"
                            "--XyZ--\r\n";
    const auto form = MultipartForm::parse("multipart/form-data; boundary=XyZ", body);
    ASSERT_TRUE(form);
    ASSERT_EQ(form->parts().size(), 2);
    EXPECT_EQ(form->part("file")->fileName, QByteArray("a;b \"c\".jpg"));
    EXPECT_EQ(form->part("file")->contentType, "image/jpeg");
    EXPECT_EQ(form->part("file")->data, "\r\nx--XyZ is data\r\n");
    EXPECT_EQ(form->part("token")->data, "t0k");
    // An ordinary field has no file name at all, which is how it is told from a file. A name that
    // is not in the form gives a null pointer, so callers must check before they read the part.
    EXPECT_FALSE(form->part("token")->fileName);
    EXPECT_EQ(form->part("key"), nullptr);

    struct Case
    {
        const char *name;
        QByteArray contentType;
        QByteArray body;
    };
    const Case broken[] = {
        {"not multipart", "text/plain; boundary=XyZ", body},
        {"no boundary", "multipart/form-data", body},
        {"other boundary", "multipart/form-data; boundary=Abc", body},
        {"no closing delimiter", "multipart/form-data; boundary=XyZ", body.left(body.indexOf("--XyZ--"))},
        {"part without a name", "multipart/form-data; boundary=XyZ",
         "--XyZ\r\nContent-Disposition: form-data\r\n\r\nx\r\n--XyZ--"},
        {"headers never end", "multipart/form-data; boundary=XyZ", "--XyZ\r\nContent-Disposition: form-data"},
        {"empty", "multipart/form-data; boundary=XyZ", ""},
    };
    for (const Case &c : broken) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(MultipartForm::parse(c.contentType, c.body));
    }
}

} // namespace
} // namespace vantrel::standin
