#pragma once

// The stores a signed-in account lives in, fresh for each test: a key-value
// store in a temporary folder and an in-memory credential store that counts
// its reads.

#include "platform/key_value_store.h"
#include "support/memory_credential_store.h"

#include <QObject>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace vantrel::test_support {

// A stored "photog" object with every required key; with a staff member when given.
nlohmann::ordered_json storedAccount(qint64 id, std::optional<qint64> staffId = std::nullopt);

class CountingCredentialStore : public MemoryCredentialStore
{
public:
    int reads = 0;
    void read(const QString &key, QObject *context, ReadCallback callback) override;
};

struct LocalAccount
{
    QTemporaryDir dir;
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<CountingCredentialStore> credentials;
    QObject owner;

    // Installs both as the shared stores, with "version" 17 and "platform" "mac".
    void install();
    // Signs out and uninstalls them.
    void uninstall();
    // The account as a previous run left it: the record and its token.
    void leave(const nlohmann::ordered_json &account, const QString &token);
    // Waits until the session has read the account and its token.
    static void waitReady();
};

} // namespace vantrel::test_support
