/*
 * Runs puts through a whole storage against loopback servers and compares what the caller sees
 * (statuses, progress, outcome) with what the hosts received. The hosts' scripts supply busy
 * answers, silence, dropped connections and malformed bodies. The list of statuses is the main
 * evidence, as it shows how often a put was retried and how it ended. Further tests cover
 * cancellation, the end of the context or the storage during a put, the thread that feeds a large
 * body, and the size from which a put goes by parts.
 */
#include "support/wait.h"
#include "cloud_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::CloudFixture;
using test::FakeCloudServer;
using S = StorageStatus;

// Builds the statuses expected of a put that is retried: each retry adds a Retry and a Request
// before the last status. retriesThen(1, Success) is Init, Request, Retry, Request, Success, so n
// retries stand for n + 1 attempts.
std::vector<StorageStatus> retriesThen(int retries, StorageStatus last)
{
    std::vector<StorageStatus> statuses{S::Init, S::Request};
    for (int i = 0; i < retries; ++i) {
        statuses.push_back(S::Retry);
        statuses.push_back(S::Request);
    }
    statuses.push_back(last);
    return statuses;
}

TEST(SinglePutTest, BytesWithAKeyGoAsOneFormToTheFirstHost)
{
    CloudFixture cloud(2);
    auto storage = cloud.makeStorage();
    // The length is given because the data holds a zero byte, at which a measured string would end
    // after 12 bytes. The 16 includes the literal's closing zero.
    const QByteArray bytes("photo bytes \0\x01\xff", 16);
    const test::PutRun run =
        test::putBytes(*storage, bytes, test::uploadToken(), test::options("photo/draft/1/x-10x20.jpg", true, nullptr));
    ASSERT_TRUE(run.outcome);
    ASSERT_TRUE(run.outcome->ok()) << run.outcome->error()->toString().toStdString();
    EXPECT_EQ(run.outcome->value().key, QString("photo/draft/1/x-10x20.jpg"));
    EXPECT_EQ(run.statuses, (std::vector<StorageStatus>{S::Init, S::Request, S::Success}));
    ASSERT_FALSE(run.progress.empty());
    EXPECT_DOUBLE_EQ(run.progress.front(), 0.001);
    EXPECT_DOUBLE_EQ(run.progress.back(), 1.0);
    for (double p : std::vector<double>(run.progress.begin(), run.progress.end() - 1))
        EXPECT_LT(p, 1.0); // below 1 until the answer is there

    ASSERT_EQ(cloud.host(0).requests().size(), 1);
    // The second host is there to show that a put which succeeds at once does not touch it.
    EXPECT_TRUE(cloud.host(1).requests().isEmpty());
    const test::RecordedRequest &request = cloud.host(0).requests().first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QByteArray("/"));
    EXPECT_EQ(request.headers.value("user-agent"), QByteArray("VantrelUploader"));
    EXPECT_TRUE(request.headers.value("content-type").startsWith("multipart/form-data"));
    const auto parts = request.formParts();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name, QByteArray("file"));
    // Bytes have no file name, so the part carries "?" in its place.
    EXPECT_EQ(parts[0].fileName, QByteArray("?"));
    EXPECT_EQ(parts[0].body, bytes);
    EXPECT_EQ(parts[1].name, QByteArray("token"));
    EXPECT_EQ(parts[1].body, test::uploadToken().toUtf8());
    EXPECT_EQ(parts[2].name, QByteArray("key"));
    EXPECT_EQ(parts[2].body, QByteArray("photo/draft/1/x-10x20.jpg"));
    // The region query named key and bucket of the token.
    ASSERT_EQ(cloud.region().requests().size(), 1);
    EXPECT_EQ(cloud.region().requests().first().query, QByteArray("ak=ak-test&bucket=photos"));
}

// The network layer feeds a body to its connection in pieces of 16 KB
// through the thread that owns the reply; a photo's put must cost the
// window none of those calls, and its answer must still come back there.
TEST(SinglePutTest, ALargeBodyIsFedOffTheSendersThread)
{
    class ReplyEvents : public QObject
    {
    public:
        // A filter on the application object sees only events for objects of the main thread, so a
        // reply living on another thread is not counted. MetaCall is the event by which Qt
        // delivers queued calls.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (qobject_cast<QNetworkReply *>(watched) && event->type() == QEvent::MetaCall)
                ++count;
            // Returning false passes the event on; true would swallow it and the reply would never
            // get its call.
            return false;
        }
        int count = 0;
    };
    CloudFixture cloud;
    auto storage = cloud.makeStorage();
    ReplyEvents events;
    QCoreApplication::instance()->installEventFilter(&events);
    const QByteArray bytes(3 * 1024 * 1024, 'p');
    const test::PutRun run = test::putBytes(*storage, bytes, test::uploadToken(), test::options("big", true, nullptr));
    // Taken out right after the put, so that later events do not count.
    QCoreApplication::instance()->removeEventFilter(&events);
    ASSERT_TRUE(run.outcome);
    ASSERT_TRUE(run.outcome->ok()) << run.outcome->error()->toString().toStdString();
    ASSERT_EQ(cloud.host(0).requests().size(), 1);
    // A put that sent nothing would also count no events, so the body's full arrival is checked
    // first.
    EXPECT_EQ(cloud.host(0).requests().first().formParts()[0].body.size(), bytes.size());
    EXPECT_EQ(events.count, 0) << "calls into a reply on the sender's thread";
}

TEST(SinglePutTest, FileCarriesItsNameAndAPutWithoutKeySendsNoKey)
{
    CloudFixture cloud;
    auto storage = cloud.makeStorage();
    QTemporaryDir dir;
    const QString path = dir.filePath("婚纱 001.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100000, 'j'));
    file.close();
    const test::PutRun run = test::putFile(*storage, path, test::uploadToken(), test::options(std::nullopt, true, nullptr));
    ASSERT_TRUE(run.outcome && run.outcome->ok());
    EXPECT_FALSE(run.outcome->value().key);
    const auto parts = cloud.host(0).requests().first().formParts();
    // Without a key the field is left out altogether, not sent empty.
    ASSERT_EQ(parts.size(), 2u);
    // The name arrives without its directory, as plain UTF-8, with the space and the Chinese
    // characters intact.
    EXPECT_EQ(parts[0].fileName, QString("婚纱 001.jpg").toUtf8());
    EXPECT_EQ(parts[0].body, QByteArray(100000, 'j'));
    EXPECT_EQ(parts[1].name, QByteArray("token"));
}

TEST(SinglePutTest, BusyHostsAreFrozenInTurnAndTheBodyIsSentAgainWhole)
{
    CloudFixture cloud(4);
    // Three of the four hosts are busy once. Each 503 freezes its host, so the three retries move
    // on until host 3 takes the body.
    for (int i = 0; i < 3; ++i)
        cloud.host(i).script({FakeCloudServer::Reply::json(503, "busy")});
    auto storage = cloud.makeStorage();
    const QByteArray bytes(300000, 'b');
    const test::PutRun run = test::putBytes(*storage, bytes, test::uploadToken(), test::options("k", true, nullptr));
    ASSERT_TRUE(run.outcome && run.outcome->ok());
    EXPECT_EQ(run.statuses, retriesThen(3, S::Success));
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(cloud.host(i).requests().size(), 1) << i;
        // Every attempt must send the body from its start; one that went on from where the last
        // had stopped reading would arrive short.
        EXPECT_EQ(cloud.host(i).requests().first().formValue("file"), bytes) << i;
    }
    // Retries choose from the domains already known, so the region service is asked once for all
    // four attempts.
    EXPECT_EQ(cloud.region().requests().size(), 1);
    EXPECT_EQ(storage->config().defaultHostProvider()->frozenEntryCount(), 3);
}

TEST(SinglePutTest, FailuresAndTheirEnds)
{
    struct Case
    {
        const char *name;
        int hosts;
        QList<FakeCloudServer::Reply> perHost; // the same script on every host
        std::vector<StorageStatus> statuses;
        StorageErrorType type;
        std::optional<int> code;
        // A null text means that the message is not checked.
        QString message;
        int requests; // upload requests that arrived in all; negative: at least that many
    };
    // Four answers are enough for the first attempt and its three retries, even if all of them
    // reach the same host.
    const QList<FakeCloudServer::Reply> busy4(4, FakeCloudServer::Reply::json(503, "busy"));
    // The rows show three kinds of failure. A 503 freezes the host and the put moves to another; a
    // 400 or an unusable 200 ends the put at once; a 612 or a dropped connection is retried on the
    // same host, which works with a single host only because it is not frozen.
    const Case cases[] = {
        // The second retry finds both hosts frozen and sends nothing.
        {"every host busy: the retry finds none", 2, busy4,
         {S::Init, S::Request, S::Retry, S::Request, S::Retry, S::Error},
         StorageErrorType::NO_AVAILABLE_HOST, std::nullopt, "没有可用的上传域名", 2},
        {"busy four times", 4, busy4, retriesThen(3, S::Error), StorageErrorType::RESPONSE, 503, "busy", 4},
        {"a refused answer is final", 4, {FakeCloudServer::Reply::json(400, R"({"error":"bad"})")},
         retriesThen(0, S::Error), StorageErrorType::RESPONSE, 400, R"({"error":"bad"})", 1},
        {"unknown upload retried on the same hosts", 1, QList<FakeCloudServer::Reply>(4, FakeCloudServer::Reply::json(612, "gone")),
         retriesThen(3, S::Error), StorageErrorType::RESPONSE, 612, "gone", 4},
        // The transport itself may resend once on a dropped connection: at least four arrive.
        {"dropped connections retried without freezing", 1, QList<FakeCloudServer::Reply>(20, FakeCloudServer::Reply::close()),
         retriesThen(3, S::Error), StorageErrorType::UNKNOWN, std::nullopt, QString(), -4},
        {"answer without a body", 1, {FakeCloudServer::Reply::json(200, "")}, retriesThen(0, S::Error),
         StorageErrorType::UNKNOWN, std::nullopt, "put answer has no body", 1},
        {"answer with a key of the wrong type", 1, {FakeCloudServer::Reply::json(200, R"({"key":5})")},
         retriesThen(0, S::Error), StorageErrorType::UNKNOWN, std::nullopt, "put answer's key is not a text", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CloudFixture cloud(c.hosts);
        for (int i = 0; i < c.hosts; ++i)
            cloud.host(i).script(c.perHost);
        auto storage = cloud.makeStorage();
        const test::PutRun run = test::putBytes(*storage, "x", test::uploadToken(), test::options("k", true, nullptr));
        ASSERT_TRUE(run.outcome);
        EXPECT_EQ(run.statuses, c.statuses);
        const StorageError *error = run.storageError();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->type(), c.type);
        EXPECT_EQ(error->code(), c.code);
        // isNull and not isEmpty, so that an expected empty message would still be compared.
        if (!c.message.isNull()) {
            EXPECT_EQ(error->message(), c.message);
        }
        // A negative count is a lower bound: -4 asks for at least 4 requests.
        if (c.requests < 0)
            EXPECT_GE(cloud.uploadRequestCount(), -c.requests);
        else {
            EXPECT_EQ(cloud.uploadRequestCount(), c.requests);
        }
    }
}

TEST(SinglePutTest, RefusedConnectionsAreTriedFourTimesWithoutFreezing)
{
    // Set up by hand and not with CloudFixture, because the one domain that the region names must
    // lead to a port where nothing listens.
    FakeCloudServer region;
    const QString dead = QStringLiteral("127.0.0.1:%1").arg(test::refusingPort());
    region.setHandler([&](const test::RecordedRequest &) { return FakeCloudServer::Reply::json(200, test::regionAnswer({dead})); });
    QnStorage storage;
    storage.config().defaultHostProvider()->setRegionQueryEndpoint(region.baseUrl());
    const test::PutRun run = test::putBytes(storage, "x", test::uploadToken(), test::options("k", true, nullptr));
    EXPECT_EQ(run.statuses, retriesThen(3, S::Error));
    ASSERT_TRUE(run.storageError());
    EXPECT_EQ(run.storageError()->type(), StorageErrorType::UNKNOWN);
    // With its only host frozen, the put would have ended after one attempt with
    // NO_AVAILABLE_HOST; three retries are possible only because a refused connection freezes
    // nothing.
    EXPECT_EQ(storage.config().defaultHostProvider()->frozenEntryCount(), 0);
}

TEST(SinglePutTest, SilentHostTimesOutAndIsRetried)
{
    CloudFixture cloud;
    // The script holds one entry, so the first attempt times out after 300 ms and the retry gets a
    // normal answer.
    cloud.host(0).script({FakeCloudServer::Reply::silence()});
    auto storage = cloud.makeStorage(300);
    const test::PutRun run = test::putBytes(*storage, "x", test::uploadToken(), test::options("k", true, nullptr));
    ASSERT_TRUE(run.outcome && run.outcome->ok());
    EXPECT_EQ(run.statuses, retriesThen(1, S::Success));

    // Four silent answers use up the first attempt and all three retries, so this time the put
    // fails.
    cloud.host(0).script(QList<FakeCloudServer::Reply>(4, FakeCloudServer::Reply::silence()));
    auto second = cloud.makeStorage(300);
    const test::PutRun silent = test::putBytes(*second, "x", test::uploadToken(), test::options("k", true, nullptr));
    ASSERT_TRUE(silent.storageError());
    // A time-out keeps a type of its own, whereas a dropped or refused connection ends as UNKNOWN.
    EXPECT_EQ(silent.storageError()->type(), StorageErrorType::RECEIVE_TIMEOUT);
    EXPECT_EQ(silent.statuses.back(), S::Error);
}

TEST(SinglePutTest, FailingRegionQueryFollowsTheRetryRules)
{
    CloudFixture cloud;
    cloud.region().script({FakeCloudServer::Reply::json(502, "bad gateway")});
    auto storage = cloud.makeStorage();
    const test::PutRun run = test::putBytes(*storage, "x", test::uploadToken(), test::options("k", true, nullptr));
    ASSERT_TRUE(run.outcome && run.outcome->ok());
    // The query failed before any upload request: Init and Request, then the retry.
    EXPECT_EQ(run.statuses, (std::vector<StorageStatus>{S::Init, S::Retry, S::Request, S::Success}));
    // The failed query left no domains behind, so the retry has to ask the region service again.
    EXPECT_EQ(cloud.region().requests().size(), 2);
}

TEST(SinglePutTest, UnreadableTokenFailsBeforeAnyRequest)
{
    // In turn: no token, only two fields, an empty third field, and no colon at all.
    for (const QString &token : {QString(), QString("ak:sig"), QString("ak:sig:"), QString("nocolon")}) {
        SCOPED_TRACE(token.toStdString());
        CloudFixture cloud;
        auto storage = cloud.makeStorage();
        const test::PutRun run = test::putBytes(*storage, "x", token, test::options("k", true, nullptr));
        // The token is read before the put starts, so not even Init is reported.
        EXPECT_EQ(run.statuses, (std::vector<StorageStatus>{S::Error}));
        ASSERT_TRUE(run.storageError());
        EXPECT_EQ(run.storageError()->type(), StorageErrorType::UNKNOWN);
        EXPECT_TRUE(run.storageError()->message().contains("invalid token")
                    || run.storageError()->message().contains("invalid up token"));
        EXPECT_TRUE(cloud.region().requests().isEmpty());
        EXPECT_EQ(cloud.uploadRequestCount(), 0);
    }
}

TEST(SinglePutTest, CancelledBeforeTheStartSendsNothing)
{
    CloudFixture cloud;
    auto storage = cloud.makeStorage();
    auto controller = std::make_shared<QnPutController>();
    // Cancelled before the put is given the controller, so there is no running request to abort;
    // the put has to look at the controller's state itself.
    controller->cancel();
    const test::PutRun run = test::putBytes(*storage, "x", test::uploadToken(), test::options("k", true, controller));
    EXPECT_EQ(run.statuses, (std::vector<StorageStatus>{S::Cancel}));
    ASSERT_TRUE(run.storageError());
    EXPECT_EQ(run.storageError()->type(), StorageErrorType::CANCEL);
    EXPECT_TRUE(cloud.region().requests().isEmpty());
}

TEST(SinglePutTest, CancelledDuringTheRequestIsNotRetried)
{
    CloudFixture cloud;
    cloud.host(0).script({FakeCloudServer::Reply::silence()});
    // The time-out is far longer than the test needs, so the cancellation is what ends the silent
    // request.
    auto storage = cloud.makeStorage(60000);
    auto controller = std::make_shared<QnPutController>();
    // The controller stores the listener. A shared pointer captured there would make the
    // controller own itself, and it would never be freed.
    std::weak_ptr<QnPutController> weak = controller;
    controller->addStatusListener([weak](StorageStatus status) {
        // The delay gives the request time to reach the host before it is cancelled; the count of
        // one request at the end relies on that.
        if (status == S::Request)
            QTimer::singleShot(200, [weak] {
                if (auto c = weak.lock())
                    c->cancel();
            });
    });
    const test::PutRun run = test::putBytes(*storage, "x", test::uploadToken(), test::options("k", true, controller));
    EXPECT_EQ(run.statuses, (std::vector<StorageStatus>{S::Init, S::Request, S::Cancel}));
    ASSERT_TRUE(run.storageError());
    EXPECT_EQ(run.storageError()->type(), StorageErrorType::CANCEL);
    EXPECT_EQ(cloud.host(0).requests().size(), 1);
}

TEST(SinglePutTest, NoAnswerOnceTheContextIsGoneAndNoCrashWhenTheStorageGoes)
{
    CloudFixture cloud;
    cloud.host(0).script({FakeCloudServer::Reply::silence()});
    auto storage = cloud.makeStorage(500);
    bool answered = false;
    auto *context = new QObject;
    auto controller = std::make_shared<QnPutController>();
    storage->putBytes("x", test::uploadToken(), test::options("k", true, controller), context,
                      [&](const Outcome<PutResponse> &) { answered = true; });
    delete context;
    // The wait must be longer than the 500 ms time-out, or the retry would not have run and the
    // missing answer would prove nothing.
    test::letTimersPass(1500); // the retry after the time-out succeeds; nobody is told
    EXPECT_FALSE(answered);

    cloud.host(0).script({FakeCloudServer::Reply::silence()});
    auto doomed = cloud.makeStorage(60000);
    // This context outlives the storage, so a missing answer can be put down to the end of the
    // storage alone.
    QObject alive;
    doomed->putBytes("x", test::uploadToken(), test::options("k", true, nullptr), &alive,
                     [&](const Outcome<PutResponse> &) { answered = true; });
    // The first put accounts for two requests, the one that timed out and its retry. The third
    // belongs to the doomed storage and is now waiting in silence.
    ASSERT_TRUE(test::cloudWaitUntil([&] { return cloud.host(0).requests().size() >= 3; })) << "the retries never came";
    doomed.reset();
    test::letTimersPass(100);
    EXPECT_FALSE(answered);
}

TEST(SinglePutTest, ChoiceOfMethodBySize)
{
    struct Case
    {
        qsizetype size;
        bool force;
        bool multipart;
    };
    // The limit is 4 MiB, or 4 * 1024 * 1024 = 4,194,304 bytes. One byte less goes as a form, the
    // exact size goes by parts, and the force flag keeps even 30 MiB in one form.
    const Case cases[] = {
        {4'194'303, false, false},
        {4'194'304, false, true},
        {30 * 1024 * 1024, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        CloudFixture cloud;
        // The outcome does not matter here: the path of the first request shows which method was
        // chosen, so every upload request is simply refused.
        cloud.setUploadHandler([](const test::RecordedRequest &) { return FakeCloudServer::Reply::json(599, "no"); });
        auto storage = cloud.makeStorage();
        const test::PutRun run =
            test::putBytes(*storage, QByteArray(c.size, 'z'), test::uploadToken(), test::options("k", c.force, nullptr));
        ASSERT_TRUE(run.outcome);
        ASSERT_FALSE(cloud.host(0).requests().isEmpty());
        const test::RecordedRequest &first = cloud.host(0).requests().first();
        EXPECT_EQ(first.path.startsWith("/buckets/photos/objects/"), c.multipart);
        if (!c.multipart) {
            EXPECT_EQ(first.formValue("file")->size(), c.size);
        }
    }
}

TEST(SinglePutTest, PutWithoutAControllerStillRuns)
{
    CloudFixture cloud;
    auto storage = cloud.makeStorage();
    std::optional<Outcome<PutResponse>> answer;
    QObject context;
    // Called directly, so that the moment between the return of the call and its answer can be
    // looked at.
    storage->putBytes("x", test::uploadToken(), test::options("k", true, nullptr), &context,
                      [&](const Outcome<PutResponse> &outcome) { answer = outcome; });
    EXPECT_FALSE(answer); // never before the call returns
    ASSERT_TRUE(test::cloudWaitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->ok());
    EXPECT_EQ(answer->value().key, QString("k"));
}

TEST(SinglePutTest, FileThatCannotBeMeasuredFailsAtOnceWithoutStatus)
{
    CloudFixture cloud;
    auto storage = cloud.makeStorage();
    const test::PutRun run = test::putFile(*storage, "/nonexistent/photo.jpg", test::uploadToken(),
                                           test::options("k", true, nullptr));
    ASSERT_TRUE(run.outcome);
    ASSERT_FALSE(run.outcome->ok());
    // The error is of kind Io and not a StorageError, so the outcome is looked at directly.
    EXPECT_EQ(run.outcome->error()->kind(), QiniuError::Kind::Io);
    // Not even Error is reported, unlike with an unreadable token: the listeners hear nothing and
    // only the callback tells of the failure.
    EXPECT_TRUE(run.statuses.empty());
}

} // namespace
} // namespace vantrel
