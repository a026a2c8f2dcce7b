/*
 * Checks which account a request speaks for and where that account is kept. A test leaves an
 * account record and its token through the fixture, lets the session get ready, then looks at what
 * BaseService::getHeaders() answers. The record lives in the key-value store and the token in the
 * credential store, and the tests watch both sides when the account is stored, replaced or
 * removed. ApiSession::shared() outlives a single test, so the stores are installed before it and
 * uninstalled after it.
 */
#include "service/api_session.h"
#include "service/base_service.h"

#include "model/photog.h"
#include "platform/key_value_store.h"
#include "support/memory_credential_store.h"

#include "local_account.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace vantrel;
using namespace vantrel::test_support;
using Json = nlohmann::ordered_json;

namespace {

// The marker tells a header that is absent from one sent empty: nobody signed in still means a
// "gid" of "", and a missing "gid" would fail that comparison.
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
    LocalAccount local;
    // Both pointers are borrowed from the smart pointers in `local`, so tests must not delete
    // them.
    KeyValueStore *store = nullptr;
    CountingCredentialStore *credentials = nullptr;

    void SetUp() override
    {
        local.install();
        store = local.store.get();
        credentials = local.credentials.get();
    }
    void TearDown() override { local.uninstall(); }
    void leaveStoredAccount(const Json &account, const QString &token) { local.leave(account, token); }
    static void waitReady() { LocalAccount::waitReady(); }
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
        // Clears the account of the row before, so a row does not depend on its place in the
        // table.
        store->remove(StoredKeys::photog);
        if (c.account)
            leaveStoredAccount(*c.account, c.token);
        waitReady();
        const BaseService::Headers headers = BaseService::getHeaders();
        // Stops the test here on a wrong count, since headers[0] is read next. The count is five
        // for nobody too: the account headers are then empty, not left out.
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
    // Taken after the load, so the loop below measures header building alone. One read per call
    // would leave the counter 20 higher.
    const int readsAfterLoad = credentials->reads;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(header(BaseService::getHeaders(), "sessiontoken"), "tok-9");
    EXPECT_EQ(credentials->reads, readsAfterLoad);
    ASSERT_TRUE(ApiSession::shared().account());
    EXPECT_EQ(ApiSession::shared().account()->sessionToken, QString("tok-9"));
}

TEST_F(SessionFixture, UnreadableStoredAccountIsRemoved)
{
    const struct
    {
        const char *name;
        // Three ways to be unreadable: a string in place of an object, an object without "wallet",
        // and an id of 3.0, which equals 3 in value but is a floating-point number in JSON.
        Json stored;
    } cases[] = {
        {"not an object", "garbage"},
        {"missing required key", [] { Json a = storedAccount(3); a.erase("wallet"); return a; }()},
        {"wrong kind", [] { Json a = storedAccount(3); a["id"] = 3.0; return a; }()},
    };
    for (const auto &c : cases) {
        leaveStoredAccount(c.stored, "tok-bad");
        waitReady();
        EXPECT_FALSE(ApiSession::shared().account()) << c.name;
        EXPECT_FALSE(store->contains(StoredKeys::photog)) << c.name;
        // Polled for up to a second, as the token may leave the credential store later than the
        // record leaves the key-value store.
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
    // Empty until the callback runs, which keeps "not answered yet" apart from "answered with
    // false".
    std::optional<bool> stored;
    QObject context;
    ApiSession::shared().storeAccount(account, &context, [&](bool ok) { stored = ok; });
    QTRY_VERIFY_WITH_TIMEOUT(stored.has_value(), 2000);
    EXPECT_TRUE(*stored);
    EXPECT_EQ(changed.count(), 1);

    const Json kept = store->value(StoredKeys::photog);
    EXPECT_EQ(kept["id"], 42);
    EXPECT_FALSE(kept.contains("sessionToken"));
    EXPECT_FALSE(kept.contains("password"));
    // Reads the raw file, so a secret written under some other key would be found as well.
    QFile file(store->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    EXPECT_FALSE(onDisk.contains("secret-token-42"));
    EXPECT_FALSE(onDisk.contains("hunter2"));
    EXPECT_EQ(credentials->values().value(ApiSession::tokenKey()), "secret-token-42");
    EXPECT_EQ(header(BaseService::getHeaders(), "sessiontoken"), "secret-token-42");
    // Compares the shared pointers, so an equal copy would not pass.
    EXPECT_EQ(ApiSession::shared().account(), account) << "the record kept in memory is answered";

    std::optional<bool> removed;
    ApiSession::shared().removeAccount(&context, [&](bool ok) { removed = ok; });
    QTRY_VERIFY_WITH_TIMEOUT(removed.has_value(), 2000);
    EXPECT_TRUE(*removed);
    EXPECT_FALSE(store->contains(StoredKeys::photog));
    EXPECT_FALSE(credentials->values().contains(ApiSession::tokenKey()));
    EXPECT_EQ(header(BaseService::getHeaders(), "gid"), "");
    EXPECT_EQ(header(BaseService::getHeaders(), "sessiontoken"), "");
}

TEST_F(SessionFixture, FollowsTheStoreWhenTheAccountChangesThere)
{
    leaveStoredAccount(storedAccount(1), "tok-1");
    waitReady();
    EXPECT_EQ(header(BaseService::getHeaders(), "gid"), "1");

    // The token goes first: the session follows the account's change in the store, and the new
    // token has to be there by then.
    credentials->write(ApiSession::tokenKey(), "tok-2", &local.owner, [](bool) {});
    store->setValue(StoredKeys::photog, storedAccount(2, 5));
    waitReady();
    EXPECT_EQ(header(BaseService::getHeaders(), "gid"), "2");
    EXPECT_EQ(header(BaseService::getHeaders(), "sid"), "5");
    EXPECT_EQ(header(BaseService::getHeaders(), "sessiontoken"), "tok-2");

    store->setValue(StoredKeys::version, "18");
    EXPECT_EQ(header(BaseService::getHeaders(), "version"), "18");

    // Another store installed: its account, not the old one.
    KeyValueStore other(local.dir.filePath("other.json"));
    KeyValueStore::setShared(&other);
    EXPECT_EQ(header(BaseService::getHeaders(), "gid"), "");
    EXPECT_EQ(header(BaseService::getHeaders(), "version"), "");
    // Put back before `other` is destroyed at the end of the test, as the shared pointer would
    // otherwise dangle. The checks above are EXPECT, so a failed one still lets this line run.
    KeyValueStore::setShared(store);
}
