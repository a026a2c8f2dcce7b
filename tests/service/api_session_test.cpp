#include "service/api_session.h"
#include "service/base_service.h"
#include "utils/common_util.h"

#include "model/photog.h"
#include "platform/key_value_store.h"
#include "platform/memory_credential_store.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace vantrel;
using Json = nlohmann::ordered_json;

namespace {

Json storedAccount(qint64 id, std::optional<qint64> staffId = std::nullopt)
{
    Json account = {
        {"id", id},
        {"mobileNum", "13800000000"},
        {"avatar", "https://cdn.example/a.png"},
        {"nickname", "光影工作室"},
        {"infoCover", "https://cdn.example/c.png"},
        {"platform", "mac"},
        {"storage", 1048576},
        {"storageUsed", 1024},
        {"lastUpdateTime", 1700000000000LL},
        {"createTime", "1690000000000"},
        {"wallet", {{"photogId", id}, {"income", 0}, {"withdraw", 0}, {"balance", 0}, {"balanceFroze", 0}}},
    };
    if (staffId) {
        account["staff"] = {{"id", *staffId}, {"gid", id}, {"mobileNum", "13900000000"},
                            {"avatar", "https://cdn.example/s.png"}, {"nickname", "小王"},
                            {"lastUpdateTime", 1700000000000LL}, {"createTime", 1690000000000LL}};
    }
    return account;
}

// A credential store that counts its reads.
class CountingCredentialStore : public MemoryCredentialStore
{
public:
    int reads = 0;
    void read(const QString &key, QObject *context, ReadCallback callback) override
    {
        ++reads;
        MemoryCredentialStore::read(key, context, std::move(callback));
    }
};

QByteArray header(const BaseService::Headers &headers, const char *name)
{
    for (const auto &[key, value] : headers)
        if (key == name)
            return value;
    return "<missing>";
}

} // namespace

// A fresh key-value store and credential store for every test.
struct SessionFixture : ::testing::Test
{
    QTemporaryDir dir;
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<CountingCredentialStore> credentials;
    QObject owner;

    void SetUp() override
    {
        store = std::make_unique<KeyValueStore>(dir.filePath("store.json"));
        store->setValue("version", 17);
        store->setValue("platform", "mac");
        credentials = std::make_unique<CountingCredentialStore>();
        KeyValueStore::setShared(store.get());
        CredentialStore::setShared(credentials.get());
    }

    void TearDown() override
    {
        ApiSession::shared().removeAccount(nullptr, nullptr);
        QTest::qWait(10);
        KeyValueStore::setShared(nullptr);
        CredentialStore::setShared(nullptr);
    }

    // Stores an account as a previous run left it: the record and the token.
    void leaveStoredAccount(const Json &account, const QString &token)
    {
        credentials->write(ApiSession::tokenKey(), token, &owner, [](bool) {});
        store->setValue("photog", account);
    }

    void waitReady()
    {
        bool ready = false;
        QObject context;
        ApiSession::shared().whenReady(&context, [&] { ready = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ready, 2000);
    }
};

TEST_F(SessionFixture, HeadersForNobodyTheMainAccountAndStaff)
{
    const struct
    {
        const char *name;
        std::optional<Json> account;
        const char *gid;
        const char *sid;
        const char *token;
    } cases[] = {
        {"nobody", std::nullopt, "", "", ""},
        {"main account", storedAccount(501), "501", "", "tok-main"},
        {"staff member", storedAccount(501, 77), "501", "77", "tok-staff"},
    };
    for (const auto &c : cases) {
        store->remove("photog");
        if (c.account)
            leaveStoredAccount(*c.account, c.token);
        waitReady();
        const BaseService::Headers headers = BaseService::getHeaders();
        ASSERT_EQ(headers.size(), 5) << c.name;
        EXPECT_EQ(headers[0].first, "version");
        EXPECT_EQ(header(headers, "version"), "17") << c.name;
        EXPECT_EQ(header(headers, "platform"), "mac") << c.name;
        EXPECT_EQ(header(headers, "gid"), c.gid) << c.name;
        EXPECT_EQ(header(headers, "sid"), c.sid) << c.name;
        EXPECT_EQ(header(headers, "sessiontoken"), c.token) << c.name;
    }
}

TEST_F(SessionFixture, TokenIsReadOnceNotPerRequest)
{
    leaveStoredAccount(storedAccount(9), "tok-9");
    waitReady();
    const int readsAfterLoad = credentials->reads;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(header(BaseService::getHeaders(), "sessiontoken"), "tok-9");
    EXPECT_EQ(credentials->reads, readsAfterLoad);
    ASSERT_TRUE(CommonUtil::getLocalPhotog());
    EXPECT_EQ(CommonUtil::getLocalPhotog()->sessionToken, QString("tok-9"));
}

TEST_F(SessionFixture, UnreadableStoredAccountIsRemoved)
{
    const struct
    {
        const char *name;
        Json stored;
    } cases[] = {
        {"not an object", "garbage"},
        {"missing required key", [] { Json a = storedAccount(3); a.erase("wallet"); return a; }()},
        {"wrong kind", [] { Json a = storedAccount(3); a["id"] = 3.0; return a; }()},
    };
    for (const auto &c : cases) {
        leaveStoredAccount(c.stored, "tok-bad");
        waitReady();
        EXPECT_FALSE(CommonUtil::getLocalPhotog()) << c.name;
        EXPECT_FALSE(store->contains("photog")) << c.name;
        QTRY_VERIFY_WITH_TIMEOUT(!credentials->values().contains(ApiSession::tokenKey()), 1000);
        EXPECT_EQ(header(BaseService::getHeaders(), "gid"), "") << c.name;
    }
}

TEST_F(SessionFixture, SignInStoresTheTokenOnlyInTheCredentialStore)
{
    Json answer = storedAccount(42);
    answer["sessionToken"] = "secret-token-42";
    answer["password"] = "hunter2";
    auto account = std::make_shared<Photog>(Photog::fromJson(answer));

    QSignalSpy changed(&ApiSession::shared(), &ApiSession::accountChanged);
    std::optional<bool> stored;
    QObject context;
    ApiSession::shared().storeAccount(account, &context, [&](bool ok) { stored = ok; });
    QTRY_VERIFY_WITH_TIMEOUT(stored.has_value(), 2000);
    EXPECT_TRUE(*stored);
    EXPECT_EQ(changed.count(), 1);

    const Json kept = store->value("photog");
    EXPECT_EQ(kept["id"], 42);
    EXPECT_FALSE(kept.contains("sessionToken"));
    EXPECT_FALSE(kept.contains("password"));
    QFile file(store->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    EXPECT_FALSE(onDisk.contains("secret-token-42"));
    EXPECT_FALSE(onDisk.contains("hunter2"));
    EXPECT_EQ(credentials->values().value(ApiSession::tokenKey()), "secret-token-42");
    EXPECT_EQ(header(BaseService::getHeaders(), "sessiontoken"), "secret-token-42");
    EXPECT_EQ(CommonUtil::getLocalPhotog(), account) << "the record kept in memory is answered";

    std::optional<bool> removed;
    ApiSession::shared().removeAccount(&context, [&](bool ok) { removed = ok; });
    QTRY_VERIFY_WITH_TIMEOUT(removed.has_value(), 2000);
    EXPECT_TRUE(*removed);
    EXPECT_FALSE(store->contains("photog"));
    EXPECT_FALSE(credentials->values().contains(ApiSession::tokenKey()));
    EXPECT_EQ(header(BaseService::getHeaders(), "gid"), "");
    EXPECT_EQ(header(BaseService::getHeaders(), "sessiontoken"), "");
}

TEST_F(SessionFixture, FollowsTheStoreWhenTheAccountChangesThere)
{
    leaveStoredAccount(storedAccount(1), "tok-1");
    waitReady();
    EXPECT_EQ(header(BaseService::getHeaders(), "gid"), "1");

    credentials->write(ApiSession::tokenKey(), "tok-2", &owner, [](bool) {});
    store->setValue("photog", storedAccount(2, 5));
    waitReady();
    EXPECT_EQ(header(BaseService::getHeaders(), "gid"), "2");
    EXPECT_EQ(header(BaseService::getHeaders(), "sid"), "5");
    EXPECT_EQ(header(BaseService::getHeaders(), "sessiontoken"), "tok-2");

    store->setValue("version", "18");
    EXPECT_EQ(header(BaseService::getHeaders(), "version"), "18");

    // Another store installed: its account, not the old one.
    KeyValueStore other(dir.filePath("other.json"));
    KeyValueStore::setShared(&other);
    EXPECT_EQ(header(BaseService::getHeaders(), "gid"), "");
    EXPECT_EQ(header(BaseService::getHeaders(), "version"), "");
    KeyValueStore::setShared(store.get());
}
