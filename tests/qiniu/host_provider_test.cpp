/*
 * Drives DefaultHostProvider against a loopback server that plays the region query service, and
 * checks which upload host it picks, freezes, remembers or refuses. The fixture's clock is moved
 * by hand, so freeze periods are checked without waiting, and each query is answered from a table
 * looked up by the bucket in the query string. The lookup is asynchronous, so the fixture tests go
 * through a helper that waits until the callback has stored its answer. The last tests need no
 * server: they check the scheme put before a domain and the endpoint taken from the shared
 * settings.
 */
#include "cloud_support.h"

#include "platform/app_settings.h"
#include "qiniu/base/storage/config/default_host_provider.h"
#include "qiniu/base/storage/error/storage_error.h"

#include <QNetworkAccessManager>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::FakeCloudServer;

class HostProviderTest : public ::testing::Test
{
protected:
    HostProviderTest() : provider(&transport, region.baseUrl())
    {
        // The lambda reads now, which is declared after provider; in the constructor body all
        // members are initialised already.
        provider.setClock([this] { return now; });
        region.setHandler([this](const test::RecordedRequest &request) {
            // The bucket travels percent-encoded and is decoded here to match the table's key. A
            // bucket that is not in the table yields an empty domain list.
            const QByteArray bucket = QUrlQuery(QString::fromLatin1(request.query)).queryItemValue("bucket", QUrl::FullyDecoded).toUtf8();
            return FakeCloudServer::Reply::json(200, test::regionAnswer(domainsByBucket.value(bucket)));
        });
    }

    Outcome<QString> upHost(const QString &ak = "ak", const QString &bucket = "b")
    {
        std::optional<Outcome<QString>> answer;
        QObject context;
        provider.getUpHost(ak, bucket, &context, [&](Outcome<QString> host) { answer = host; });
        EXPECT_TRUE(test::cloudWaitUntil([&] { return answer.has_value(); })) << "no host answered";
        // A missing answer has been recorded as a test failure above; the failure returned here
        // carries a null error.
        return answer ? *answer : Outcome<QString>::failure(nullptr);
    }

    int queries() const { return int(region.requestsTo("/v4/query").size()); }

    // The order of declaration matters: provider is built from the address of transport and the
    // URL of region, so both must exist before it and outlive it.
    QNetworkAccessManager transport;
    FakeCloudServer region;
    DefaultHostProvider provider;
    qint64 now = 1'700'000'000'000;
    QMap<QByteArray, QStringList> domainsByBucket{
        {"b", {"127.0.0.2:1001", "127.0.0.3:1002", "127.0.0.4:1003"}},
        {"other", {"127.0.0.9:1009"}},
        {"empty", {}},
    };
};

TEST_F(HostProviderTest, FirstDomainThatIsNotFrozen)
{
    EXPECT_EQ(upHost().value(), QString("http://127.0.0.2:1001"));
    // The path after the port does not count: freezing .../anything rests the whole host.
    provider.freezeHost(QUrl("http://127.0.0.2:1001/anything"));
    now += 60'000;
    EXPECT_EQ(upHost().value(), QString("http://127.0.0.3:1002"));
    provider.freezeHost(QUrl("http://127.0.0.3:1002"));
    provider.freezeHost(QUrl("http://127.0.0.4:1003"));
    const Outcome<QString> none = upHost();
    ASSERT_FALSE(none.ok());
    const auto &error = static_cast<const StorageError &>(*none.error());
    EXPECT_EQ(error.type(), StorageErrorType::NO_AVAILABLE_HOST);
    EXPECT_EQ(error.message(), QString("没有可用的上传域名"));
    EXPECT_FALSE(error.code());
    EXPECT_EQ(queries(), 1); // answers are remembered per key and bucket
}

TEST_F(HostProviderTest, FrozenHostRestsExactlyTenMinutes)
{
    upHost();
    provider.freezeHost(QUrl("http://127.0.0.2:1001"));
    // At 599,999 ms the host still rests; one millisecond later it is free again and its entry is
    // gone from the count.
    now += 600'000 - 1;
    EXPECT_EQ(upHost().value(), QString("http://127.0.0.3:1002"));
    EXPECT_EQ(provider.frozenEntryCount(), 1);
    now += 1;
    EXPECT_EQ(upHost().value(), QString("http://127.0.0.2:1001"));
    EXPECT_EQ(provider.frozenEntryCount(), 0);
    // Frozen twice: frozen while either entry is.
    provider.freezeHost(QUrl("http://127.0.0.2:1001"));
    now += 300'000;
    provider.freezeHost(QUrl("http://127.0.0.2:1001"));
    // Now 700,000 ms have passed since the first freeze, which has run out, but only 400,000 since
    // the second, so the host still rests.
    now += 400'000;
    EXPECT_EQ(upHost().value(), QString("http://127.0.0.3:1002"));
}

TEST_F(HostProviderTest, AnotherBucketAsksAgainAndReplacesTheDomains)
{
    upHost("ak", "b");
    upHost("ak", "b");
    EXPECT_EQ(queries(), 1);
    EXPECT_EQ(upHost("ak", "other").value(), QString("http://127.0.0.9:1009"));
    EXPECT_EQ(queries(), 2);
    // The provider holds the domains of the last answer only, so bucket b is no longer remembered.
    EXPECT_EQ(provider.cachedDomains(), QStringList{"127.0.0.9:1009"});
    upHost("ak2", "other");
    EXPECT_EQ(queries(), 3);
}

TEST_F(HostProviderTest, EmptyAnswerGivesNoHostAndIsAskedAgain)
{
    const Outcome<QString> none = upHost("ak", "empty");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(static_cast<const StorageError &>(*none.error()).type(), StorageErrorType::NO_AVAILABLE_HOST);
    // An empty list is not remembered as an answer: the same key and bucket cause a second query.
    upHost("ak", "empty");
    EXPECT_EQ(queries(), 2);
}

TEST_F(HostProviderTest, KeyAndBucketArePercentEncodedInTheQuery)
{
    // Sent raw, & would end the value and # would start a fragment. The é goes out as its two
    // UTF-8 bytes, %C3%A9.
    domainsByBucket.insert("a&b=c #d/é", {"127.0.0.2:1"});
    EXPECT_TRUE(upHost("k+y&x=1", "a&b=c #d/é").ok());
    ASSERT_EQ(queries(), 1);
    const test::RecordedRequest query = region.requests().first();
    EXPECT_EQ(query.method, QByteArray("GET"));
    EXPECT_EQ(query.query, QByteArray("ak=k%2By%26x%3D1&bucket=a%26b%3Dc%20%23d%2F%C3%A9"));
}

TEST_F(HostProviderTest, AnswersOfTheWrongShapeAreProgramErrors)
{
    // In turn: no JSON, an array at the top, no hosts, hosts as an object, a missing ttl, a number
    // as domain and a fractional ttl.
    const QByteArray answers[] = {
        "not json", "[]", "{}", R"({"hosts":{}})", R"({"hosts":[{"region":"z0","up":{"domains":["a"]}}]})",
        R"({"hosts":[{"region":"z0","ttl":1,"up":{"domains":[1]}}]})",
        R"({"hosts":[{"region":"z0","ttl":1.5,"up":{"domains":["a"]}}]})",
    };
    for (const QByteArray &answer : answers) {
        SCOPED_TRACE(answer.toStdString());
        // A script entry serves one request, so each round must send its own query; a remembered
        // answer would leave the entry unused.
        region.script({FakeCloudServer::Reply::json(200, answer)});
        const Outcome<QString> host = upHost("ak", "shape");
        ASSERT_FALSE(host.ok());
        EXPECT_EQ(host.error()->kind(), QiniuError::Kind::Program);
    }
}

TEST_F(HostProviderTest, FailedQueryComesBackAsTheTransportFailure)
{
    region.script({FakeCloudServer::Reply::json(503, "busy")});
    const Outcome<QString> host = upHost();
    ASSERT_FALSE(host.ok());
    ASSERT_EQ(host.error()->kind(), QiniuError::Kind::Transport);
    const auto &failure = static_cast<const TransportError &>(*host.error());
    EXPECT_EQ(failure.status(), 503);
    EXPECT_TRUE(failure.freezesHost());
    EXPECT_EQ(failure.url().host(), QString("127.0.0.1"));
}

TEST(HostSchemeTest, PlainHttpOnlyBetweenLoopbackHosts)
{
    // A real region service (https) that names a loopback domain still gets
    // https; the loopback stand-in gets http for loopback domains only.
    QNetworkAccessManager transport;
    struct Case
    {
        QString endpoint;
        QString domain;
        QString expected;
    };
    // Port and path are kept as given. The last endpoint has no scheme at all and still leads to
    // https.
    const Case cases[] = {
        {"http://127.0.0.1:47800/uc", "127.0.0.5:80", "http://127.0.0.5:80"},
        {"http://localhost:47800", "localhost:9000/up", "http://localhost:9000/up"},
        {"http://127.0.0.1:47800", "upload.example.com", "https://upload.example.com"},
        {"https://uc.example.com", "127.0.0.5:80", "https://127.0.0.5:80"},
        {"uc.example.com", "up.example.com", "https://up.example.com"},
    };
    for (const Case &c : cases) {
        const DefaultHostProvider provider(&transport, c.endpoint);
        EXPECT_EQ(provider.upHostUrl(c.domain), c.expected) << c.endpoint.toStdString() << " " << c.domain.toStdString();
    }
}

TEST(HostSchemeTest, RegionEndpointComesFromTheSettings)
{
    ASSERT_TRUE(AppSettings::shared().setRegionQueryHost("https://uc.example.com"));
    QNetworkAccessManager transport;
    DefaultHostProvider provider(&transport);
    EXPECT_EQ(provider.regionQueryEndpoint(), QString("https://uc.example.com"));
    // The settings are shared by the whole process; without the reset, later tests would see this
    // endpoint.
    AppSettings::shared().resetToDefaults();
}

} // namespace
} // namespace vantrel
