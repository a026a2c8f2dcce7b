/*
 * Builds the account record tests sign in with and swaps the shared stores for fresh ones around a
 * test. The order is install, leave, then waitReady, with uninstall at the end.
 */
#include "local_account.h"

#include "service/api_session.h"

#include <QTest>
#include <gtest/gtest.h>

namespace vantrel::test_support {

using Json = nlohmann::ordered_json;

Json storedAccount(qint64 id, std::optional<qint64> staffId)
{
    // The account's createTime is text while the staff member's is a number, so readers of this
    // record meet both forms.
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

void CountingCredentialStore::read(const QString &key, QObject *context, ReadCallback callback)
{
    ++reads;
    MemoryCredentialStore::read(key, context, std::move(callback));
}

void LocalAccount::install()
{
    store = std::make_unique<KeyValueStore>(dir.filePath("store.json"));
    store->setValue(StoredKeys::version, 17);
    store->setValue(StoredKeys::platform, "mac");
    credentials = std::make_unique<CountingCredentialStore>();
    // Only raw pointers are shared; the unique_ptrs here keep ownership, so this object must
    // outlive their use.
    KeyValueStore::setShared(store.get());
    CredentialStore::setShared(credentials.get());
}

void LocalAccount::uninstall()
{
    // The account is removed and the event loop runs for 10 ms while both stores are still
    // installed; only then are the pointers cleared.
    ApiSession::shared().removeAccount(nullptr, nullptr);
    QTest::qWait(10);
    KeyValueStore::setShared(nullptr);
    CredentialStore::setShared(nullptr);
}

void LocalAccount::leave(const Json &account, const QString &token)
{
    credentials->write(ApiSession::tokenKey(), token, &owner, [](bool) {});
    store->setValue(StoredKeys::photog, account);
}

void LocalAccount::waitReady()
{
    bool ready = false;
    QObject context;
    ApiSession::shared().whenReady(&context, [&] { ready = true; });
    // Runs the event loop while waiting, and fails the test after two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(ready, 2000);
}

} // namespace vantrel::test_support
