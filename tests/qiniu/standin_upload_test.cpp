// The upload client against the stand-in's cloud storage: the region query,
// the token check and the stored object, and the faults it scripts.
#include "cloud_support.h"

#include "support/standin_fixture.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using standin::Fault;
using S = StorageStatus;

class StandInUploadTest : public standin::StandInFixture
{
protected:
    // An answer without "data" gives an empty string, not a failure here, so a caller that depends
    // on the token checks it.
    QString uploadToken()
    {
        const standin::HttpAnswer answer = get("/qiniu/token", &mainSession());
        return QString::fromStdString(answer.json().value("data", std::string()));
    }

    std::unique_ptr<QnStorage> makeStorage(int idleTimeoutMs = 3000)
    {
        auto storage = std::make_unique<QnStorage>();
        storage->config().defaultHostProvider()->setRegionQueryEndpoint(baseUrl().toString() + "/qiniu-uc");
        storage->config().setIdleTimeoutMs(idleTimeoutMs);
        return storage;
    }
};

TEST_F(StandInUploadTest, PhotoIsStoredUnderItsKeyAndServedBack)
{
    const QString token = uploadToken();
    ASSERT_FALSE(token.isEmpty());
    auto storage = makeStorage();
    // 200003 bytes with a distinct tail, so a body cut short or padded with more of the filler
    // differs from what was sent.
    const QByteArray bytes = QByteArray(200000, 'p') + "end";
    const test::PutRun run = test::putBytes(*storage, bytes, token, test::options("photo/draft/7/abc-30x20.jpg", true, nullptr));
    ASSERT_TRUE(run.outcome);
    ASSERT_TRUE(run.outcome->ok()) << run.outcome->error()->toString().toStdString();
    EXPECT_EQ(run.outcome->value().key, QString("photo/draft/7/abc-30x20.jpg"));
    // The whole list is compared, so a repeated or additional status fails as well as a missing
    // one.
    EXPECT_EQ(run.statuses, (std::vector<StorageStatus>{S::Init, S::Request, S::Success}));
    EXPECT_EQ(standIn().objects().get("photo/draft/7/abc-30x20.jpg"), bytes);
    EXPECT_EQ(get("/cdn/photo/draft/7/abc-30x20.jpg").body, bytes);

    const auto queries = requestLog().forPath("/qiniu-uc/v4/query");
    ASSERT_EQ(queries.size(), 1);
    EXPECT_EQ(queries.first().query, QByteArray("ak=") + standIn().cloud().accessKey.toUtf8() + "&bucket="
                                         + standIn().cloud().bucket.toUtf8());
}

TEST_F(StandInUploadTest, ScriptedFaultsOfTheUploadPath)
{
    struct Case
    {
        const char *name;
        Fault fault;
        int times;
        bool stored;
        std::optional<StorageErrorType> type;
        std::optional<int> code;
    };
    const Case cases[] = {
        {"unknown upload, retried on the same host", Fault::httpStatus(612), 2, true, std::nullopt, std::nullopt},
        {"dropped connection, retried", Fault::closeConnection(), 1, true, std::nullopt, std::nullopt},
        {"closed after reading, a new try", Fault::closeAfterReading(), 1, true, std::nullopt, std::nullopt},
        {"silence, retried after the time-out", Fault::silence(), 1, true, std::nullopt, std::nullopt},
        // The stand-in is the only upload host: frozen, nothing is left.
        {"busy", Fault::httpStatus(503), 1, false, StorageErrorType::NO_AVAILABLE_HOST, std::nullopt},
        {"refused", Fault::httpStatus(400), 1, false, StorageErrorType::RESPONSE, 400},
    };
    const QString token = uploadToken();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what an earlier row scripted but did not use up; otherwise it would hit this row's
        // upload.
        faults().clear();
        faults().add("/up", c.fault, c.times);
        // A new client for each row keeps the state of the last one out of this one, and 500 ms
        // instead of 3000 keeps the silence row short.
        auto storage = makeStorage(500);
        // Keys run from f1 to f6. With a shared key, an object stored by an earlier row would make
        // a refused upload look stored.
        const QString key = QStringLiteral("photo/final/1/f%1-10x10.jpg").arg(++n);
        const test::PutRun run = test::putBytes(*storage, "bytes", token, test::options(key, true, nullptr));
        ASSERT_TRUE(run.outcome);
        EXPECT_EQ(run.outcome->ok(), c.stored);
        EXPECT_EQ(standIn().objects().get(key).has_value(), c.stored);
        if (c.type) {
            ASSERT_TRUE(run.storageError());
            EXPECT_EQ(run.storageError()->type(), *c.type);
            // Both sides may be empty: the busy row expects an error that carries no code, the
            // refused row expects 400.
            EXPECT_EQ(run.storageError()->code(), c.code);
            EXPECT_EQ(run.statuses.back(), S::Error);
        }
    }
}

TEST_F(StandInUploadTest, ForgedTokenIsRefusedWithoutRetry)
{
    const QString token = uploadToken();
    // An upload token is access key, signature and encoded policy joined by colons. Only the
    // signature is replaced, so the key and the policy stay as issued.
    QStringList parts = token.split(':');
    ASSERT_EQ(parts.size(), 3);
    parts[1] = "forged";
    auto storage = makeStorage();
    const test::PutRun run = test::putBytes(*storage, "x", parts.join(':'), test::options("k.jpg", true, nullptr));
    ASSERT_TRUE(run.storageError());
    EXPECT_EQ(run.storageError()->type(), StorageErrorType::RESPONSE);
    EXPECT_EQ(run.storageError()->code(), 401);
    // A single logged request shows that the 401 ended the upload without another try.
    EXPECT_EQ(requestLog().forPath("/up").size(), 1);
}

} // namespace
} // namespace vantrel
