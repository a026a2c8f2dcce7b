/*
 * Runs multipart puts through a whole storage against a fake cloud that plays the server side of
 * the protocol over loopback HTTP. The fake hands out upload ids, keeps parts by number and, on
 * completion, checks the etags and joins the parts, so a test can compare the finished object with
 * the bytes it sent. Requests are recorded by kind before a test's fault hook may answer in place
 * of the protocol, so refused ones are in the records too. The storage's cache size shows whether
 * a put left something to resume.
 */
#include "cloud_support.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace vantrel {
namespace {

using test::CloudFixture;
using test::FakeCloudServer;
using test::RecordedRequest;
using S = StorageStatus;

constexpr qsizetype kMiB = 1024 * 1024;

// Bytes in which every 4 KiB block differs, so a part sent from the wrong
// position is caught.
QByteArray pattern(qsizetype size)
{
    QByteArray block(4096, Qt::Uninitialized);
    // The cast keeps the low byte of i * 7. As 7 is odd, the values repeat only after 256 bytes,
    // so a small shift inside a block shows as well.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 7);
    QByteArray bytes;
    bytes.reserve(size);
    // Each block is its number in 4 bytes and then 4092 fixed bytes. Block 1024, for example,
    // begins exactly at 4 MiB.
    for (qint32 n = 0; bytes.size() < size; ++n) {
        bytes.append(reinterpret_cast<const char *>(&n), sizeof n);
        bytes.append(block.constData(), block.size() - qsizetype(sizeof n));
    }
    // The loop adds whole blocks and may overshoot: 9 MiB + 5 takes 2305 blocks, of which the last
    // is cut to 5 bytes.
    bytes.truncate(size);
    return bytes;
}

// The storage side of the multipart protocol on the fixture's hosts: opens
// uploads, keeps parts, assembles the object on completion. A fault hook
// may answer a request instead.
class MultipartCloud
{
public:
    // The handler keeps this pointer, so the object must stay in place for as long as requests can
    // arrive.
    explicit MultipartCloud(CloudFixture &cloud)
    {
        cloud.setUploadHandler([this](const RecordedRequest &request) { return _handle(request); });
    }

    // Asked for each request once it is recorded. An answer replaces the protocol's own, so a part
    // refused here is not stored; nullopt lets the request through.
    std::function<std::optional<FakeCloudServer::Reply>(const RecordedRequest &)> fault;
    QMap<QString, QByteArray> objects; // by encoded key
    // In order of arrival, with repeats: a part sent twice stands here twice.
    QList<RecordedRequest> opens, parts, completes;
    int uploadCount = 0;

private:
    FakeCloudServer::Reply _handle(const RecordedRequest &request)
    {
        // The leading slash yields an empty first piece, so opening an upload has 6 pieces,
        // completing it 7 and sending a part 8. Method and count together tell the three apart.
        const QList<QByteArray> path = request.path.split('/'); // "", buckets, b, objects, key, uploads, [id, [n]]
        if (request.method == "POST" && path.size() == 6)
            opens.append(request);
        else if (request.method == "PUT" && path.size() == 8)
            parts.append(request);
        else if (request.method == "POST" && path.size() == 7)
            completes.append(request);
        if (fault) {
            if (std::optional<FakeCloudServer::Reply> reply = fault(request))
                return *reply;
        }
        if (path.size() < 6 || path[1] != "buckets" || path[5] != "uploads")
            return FakeCloudServer::Reply::json(404, "{}");
        const QString key = QString::fromLatin1(path[4]);
        if (request.method == "POST" && path.size() == 6) {
            const QString id = QStringLiteral("up-%1").arg(++uploadCount);
            _uploads.insert(id, {});
            return FakeCloudServer::Reply::json(200, R"({"uploadId":")" + id.toLatin1() + R"(","expireAt":1893456000})");
        }
        const QString id = QString::fromLatin1(path[6]);
        // A completed upload is removed below, so completing it a second time ends here too.
        if (!_uploads.contains(id))
            return FakeCloudServer::Reply::json(612, "no such upload");
        if (request.method == "PUT" && path.size() == 8) {
            const QByteArray md5 = QCryptographicHash::hash(request.body, QCryptographicHash::Md5).toHex();
            // A part sent again replaces the bytes held under its number.
            _uploads[id].insert(path[7].toInt(), request.body);
            return FakeCloudServer::Reply::json(200, R"({"md5":")" + md5 + R"(","etag":"etag-)" + md5 + R"("})");
        }
        const auto body = nlohmann::json::parse(request.body.toStdString());
        QByteArray object;
        // The parts are joined in the order in which the client lists them, not by number, so a
        // wrong order in the list gives a wrong object.
        for (const auto &part : body["parts"]) {
            const QByteArray bytes = _uploads[id].value(part["partNumber"].get<int>());
            const QByteArray md5 = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
            // The etag was made from the bytes when the part came in. A number that was never
            // stored reads as empty bytes, whose hash does not match the etag of a real part.
            if (part["etag"].get<std::string>() != ("etag-" + md5).toStdString())
                return FakeCloudServer::Reply::json(400, "etag mismatch");
            object += bytes;
        }
        objects.insert(key, object);
        _uploads.remove(id);
        // The key in the path is URL-safe base64, and "~" means a put without a key. In that case
        // the answer has no key field, so the client must cope with its absence.
        const QByteArray decoded = key == "~" ? QByteArray() : QByteArray::fromBase64(key.toLatin1(), QByteArray::Base64UrlEncoding);
        return FakeCloudServer::Reply::json(200, key == "~" ? R"({"hash":"h"})" : R"({"key":")" + decoded + R"(","hash":"h"})");
    }

    QMap<QString, QMap<int, QByteArray>> _uploads;
};

// In /buckets/b/objects/key/uploads/id/3 the number is piece 7. A shorter path gives an empty
// piece and so 0, which is no valid part number in these tests.
int partNumberOf(const RecordedRequest &request) { return request.path.split('/').value(7).toInt(); }

// Parts are in flight side by side and their order of arrival is not fixed, so tests compare
// sorted numbers. Repeats are kept, which is how a part sent twice shows.
QList<int> sortedPartNumbers(const QList<RecordedRequest> &requests)
{
    QList<int> numbers;
    for (const RecordedRequest &r : requests)
        numbers << partNumberOf(r);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// partSize counts MiB, so 4 means parts of 4 MiB. The false leaves the single form unforced; the
// puts here carry at least 4 MiB, because smaller data would go as one form.
PutOptions multipartOptions(std::optional<QString> key, int partSize = 4)
{
    PutOptions o = test::options(std::move(key), false, nullptr);
    o.partSize = partSize;
    return o;
}

TEST(MultipartPutTest, PartsOfThePartSizeCompletedInAscendingOrder)
{
    struct Case
    {
        qsizetype size;
        bool fromFile;
        QList<qsizetype> partSizes;
    };
    // 8 MiB is an exact multiple and must not lead to an empty third part. 9 MiB + 5 leaves a last
    // part of 1 MiB + 5 bytes.
    const Case cases[] = {
        {10 * kMiB, false, {4 * kMiB, 4 * kMiB, 2 * kMiB}},
        {8 * kMiB, false, {4 * kMiB, 4 * kMiB}},
        {9 * kMiB + 5, true, {4 * kMiB, 4 * kMiB, kMiB + 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        CloudFixture cloud;
        MultipartCloud store(cloud);
        auto storage = cloud.makeStorage();
        const QByteArray bytes = pattern(c.size);
        test::PutRun run;
        QTemporaryDir dir;
        if (c.fromFile) {
            QFile file(dir.filePath("big.jpg"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            // Closing writes out what is still buffered, so the put finds the file at its full
            // size.
            file.close();
            run = test::putFile(*storage, file.fileName(), test::uploadToken(), multipartOptions("a/b.jpg"));
        } else {
            run = test::putBytes(*storage, bytes, test::uploadToken(), multipartOptions("a/b.jpg"));
        }
        ASSERT_TRUE(run.outcome);
        ASSERT_TRUE(run.outcome->ok()) << run.outcome->error()->toString().toStdString();
        EXPECT_EQ(run.outcome->value().key, QString("a/b.jpg"));
        EXPECT_EQ(run.statuses, (std::vector<StorageStatus>{S::Init, S::Request, S::Success}));
        EXPECT_NE(std::find(run.progress.begin(), run.progress.end(), 0.002), run.progress.end());
        EXPECT_DOUBLE_EQ(run.progress.back(), 1.0);
        EXPECT_DOUBLE_EQ(run.sendProgress.back(), 1.0);

        const QByteArray encodedKey = QByteArray("a/b.jpg").toBase64(QByteArray::Base64UrlEncoding);
        ASSERT_EQ(store.opens.size(), 1);
        EXPECT_EQ(store.opens.first().path, "/buckets/photos/objects/" + encodedKey + "/uploads");
        EXPECT_EQ(store.opens.first().body, QByteArray("{}"));
        EXPECT_EQ(store.opens.first().headers.value("authorization"), "UpToken " + test::uploadToken().toUtf8());
        ASSERT_EQ(store.parts.size(), c.partSizes.size());
        // The records are in order of arrival, so each part is checked by its own number: part 3
        // must hold the bytes from 8 MiB on.
        for (const RecordedRequest &part : store.parts) {
            const int n = partNumberOf(part);
            EXPECT_EQ(part.body.size(), c.partSizes.value(n - 1)) << n;
            EXPECT_EQ(part.body, bytes.mid((n - 1) * 4 * kMiB, c.partSizes.value(n - 1))) << n;
            EXPECT_EQ(part.headers.value("content-type"), QByteArray("application/octet-stream"));
            EXPECT_EQ(part.headers.value("content-length").toLongLong(), part.body.size());
        }
        ASSERT_EQ(store.completes.size(), 1);
        const auto listed = nlohmann::json::parse(store.completes.first().body.toStdString())["parts"];
        ASSERT_EQ(listed.size(), size_t(c.partSizes.size()));
        // The list must run 1, 2, 3 even when the parts were answered in another order.
        for (size_t i = 0; i < listed.size(); ++i)
            EXPECT_EQ(listed[i]["partNumber"].get<int>(), int(i) + 1);
        EXPECT_EQ(store.objects.value(QString::fromLatin1(encodedKey)), bytes);
        EXPECT_EQ(storage->config().defaultCacheProvider()->size(), 0); // nothing left to resume
    }
}

TEST(MultipartPutTest, SecondPutThroughTheSameStorageResumesWhereTheFirstFailed)
{
    CloudFixture cloud;
    MultipartCloud store(cloud);
    store.fault = [](const RecordedRequest &request) -> std::optional<FakeCloudServer::Reply> {
        if (request.method == "PUT" && partNumberOf(request) >= 3)
            return FakeCloudServer::Reply::json(500, "disk full");
        return std::nullopt;
    };
    auto storage = cloud.makeStorage();
    const QByteArray bytes = pattern(5 * kMiB);
    const test::PutRun failed = test::putBytes(*storage, bytes, test::uploadToken(), multipartOptions("k", 1));
    ASSERT_TRUE(failed.storageError());
    EXPECT_EQ(failed.storageError()->type(), StorageErrorType::RESPONSE);
    EXPECT_EQ(failed.storageError()->code(), 500);
    EXPECT_EQ(failed.statuses.back(), S::Error);
    // Each number occurs once: a part answered 500 is not sent again within this put, and all five
    // parts still go out.
    EXPECT_EQ(sortedPartNumbers(store.parts), (QList<int>{1, 2, 3, 4, 5}));
    // What stays in the cache lets the next put through this storage go on; it is gone once that
    // put has succeeded.
    EXPECT_EQ(storage->config().defaultCacheProvider()->size(), 2);

    store.fault = nullptr;
    // Emptied so that the lists show the second put alone.
    store.opens.clear();
    store.parts.clear();
    const test::PutRun resumed = test::putBytes(*storage, bytes, test::uploadToken(), multipartOptions("k", 1));
    ASSERT_TRUE(resumed.outcome && resumed.outcome->ok());
    // No new upload is opened: parts 1 and 2 are still held under the first id, and only the three
    // refused ones are sent. The complete object below proves that the old parts were used.
    EXPECT_TRUE(store.opens.isEmpty());
    EXPECT_EQ(sortedPartNumbers(store.parts), (QList<int>{3, 4, 5}));
    for (const RecordedRequest &part : store.parts)
        EXPECT_EQ(part.body, bytes.mid((partNumberOf(part) - 1) * kMiB, kMiB));
    EXPECT_EQ(store.objects.value(QString::fromLatin1(QByteArray("k").toBase64(QByteArray::Base64UrlEncoding))), bytes);
    EXPECT_EQ(storage->config().defaultCacheProvider()->size(), 0);
}

TEST(MultipartPutTest, UnknownUploadAtCompletionStartsOverWithANewUpload)
{
    CloudFixture cloud;
    MultipartCloud store(cloud);
    int completes = 0;
    // The increment stands last, so it counts matching requests only, and as its result is never 0
    // it does not change the condition. Part requests end in their number and do not match.
    store.fault = [&](const RecordedRequest &request) -> std::optional<FakeCloudServer::Reply> {
        // The first upload expires: its completion is answered 612, retries included.
        if (request.method == "POST" && request.path.endsWith("/up-1") && ++completes)
            return FakeCloudServer::Reply::json(612, "no such upload");
        return std::nullopt;
    };
    auto storage = cloud.makeStorage();
    const QByteArray bytes = pattern(4 * kMiB);
    const test::PutRun run = test::putBytes(*storage, bytes, test::uploadToken(), multipartOptions(std::nullopt, 2));
    ASSERT_TRUE(run.outcome);
    ASSERT_TRUE(run.outcome->ok()) << run.outcome->error()->toString().toStdString();
    EXPECT_FALSE(run.outcome->value().key);
    // The Retry belongs to the put as a whole; the repeats inside the complete step are not
    // reported as statuses.
    EXPECT_EQ(run.statuses, (std::vector<StorageStatus>{S::Init, S::Request, S::Retry, S::Request, S::Success}));
    EXPECT_EQ(completes, 4); // the complete step's own retries
    EXPECT_EQ(store.opens.size(), 2);
    // 4 MiB in parts of 2 MiB makes two parts, and both go out once for each upload, since nothing
    // sent to the lost one can be used again.
    EXPECT_EQ(sortedPartNumbers(store.parts), (QList<int>{1, 1, 2, 2}));
    for (const RecordedRequest &r : store.opens)
        EXPECT_TRUE(r.path.contains("/objects/~/uploads")); // no key: "~"
    EXPECT_EQ(store.objects.value("~"), bytes);
}

TEST(MultipartPutTest, RefusedPartEndsThePutAndForgetsTheUpload)
{
    CloudFixture cloud;
    MultipartCloud store(cloud);
    store.fault = [](const RecordedRequest &request) -> std::optional<FakeCloudServer::Reply> {
        if (request.method == "PUT" && partNumberOf(request) == 2)
            return FakeCloudServer::Reply::json(400, "bad part");
        return std::nullopt;
    };
    auto storage = cloud.makeStorage();
    const test::PutRun run = test::putBytes(*storage, pattern(5 * kMiB), test::uploadToken(), multipartOptions("k", 1));
    ASSERT_TRUE(run.storageError());
    EXPECT_EQ(run.storageError()->code(), 400);
    EXPECT_EQ(run.storageError()->message(), QString("bad part"));
    EXPECT_EQ(run.statuses, (std::vector<StorageStatus>{S::Init, S::Request, S::Error}));
    // Unlike the 500 in the resume test, a 400 clears the cache, so a later put has no old upload
    // to go on with.
    EXPECT_EQ(storage->config().defaultCacheProvider()->size(), 0);
}

TEST(MultipartPutTest, SameDataAlreadyUploadingInTheSameStorage)
{
    CloudFixture cloud;
    MultipartCloud store(cloud);
    auto storage = cloud.makeStorage();
    const QByteArray bytes = pattern(5 * kMiB);
    QObject context;
    bool firstDone = false;
    // Returns while the put is still under way, so the second put of the same bytes meets it.
    storage->putBytes(bytes, test::uploadToken(), multipartOptions("k", 1), &context,
                      [&](const Outcome<PutResponse> &) { firstDone = true; });
    const test::PutRun second = test::putBytes(*storage, bytes, test::uploadToken(), multipartOptions("k", 1));
    // There is no Request: the second put is turned away before it sends anything.
    EXPECT_EQ(second.statuses, (std::vector<StorageStatus>{S::Init, S::Error}));
    ASSERT_TRUE(second.storageError());
    EXPECT_EQ(second.storageError()->type(), StorageErrorType::IN_PROGRESS);
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    // The data is named by the MD5 of its content.
    EXPECT_EQ(second.storageError()->message(), "bytes@" + md5 + " 已在上传队列中");
    // The callback writes to firstDone in this frame, so the test waits for it before the variable
    // goes away.
    EXPECT_TRUE(test::cloudWaitUntil([&] { return firstDone; }));
}

TEST(MultipartPutTest, CancelledWhilePartsAreInFlight)
{
    CloudFixture cloud;
    MultipartCloud store(cloud);
    store.fault = [](const RecordedRequest &request) -> std::optional<FakeCloudServer::Reply> {
        if (request.method == "PUT" && partNumberOf(request) == 2)
            return FakeCloudServer::Reply::silence();
        return std::nullopt;
    };
    // The time-out is far longer than the test needs, so the cancellation is what ends the put and
    // not the silent part.
    auto storage = cloud.makeStorage(60000);
    auto controller = std::make_shared<QnPutController>();
    // The timer's lambda holds a weak pointer and so does not keep the controller alive.
    std::weak_ptr<QnPutController> weak = controller;
    const QList<RecordedRequest> *parts = &store.parts;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Part 2 is never answered, so the put cannot complete before three parts have arrived and
        // the cancel is made.
        if (parts->size() >= 3)
            if (auto c = weak.lock())
                c->cancel();
    });
    poll.start(5);
    PutOptions o = multipartOptions("k", 1);
    o.controller = controller;
    const test::PutRun run = test::putBytes(*storage, pattern(5 * kMiB), test::uploadToken(), o);
    ASSERT_TRUE(run.storageError());
    EXPECT_EQ(run.storageError()->type(), StorageErrorType::CANCEL) << run.storageError()->toString().toStdString();
    EXPECT_EQ(run.statuses.back(), S::Cancel);
    EXPECT_TRUE(store.completes.isEmpty());
}

} // namespace
} // namespace vantrel
