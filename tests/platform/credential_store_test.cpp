#include "platform/keychain_credential_store.h"
#include "support/memory_credential_store.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

using vantrel::CredentialStore;
using vantrel::KeychainCredentialStore;
using vantrel::MemoryCredentialStore;

namespace {

constexpr int kWaitMs = 20000;
const char kSecret[] = "tok-7f3a9c-never-printed";

// Synchronous wrappers for the assertions; each waits for its answer.
std::optional<QString> readNow(CredentialStore &store, const QString &key)
{
    QObject context;
    bool done = false;
    std::optional<QString> value;
    store.read(key, &context, [&](std::optional<QString> v) {
        // The service may be spoken to elsewhere; its answers come on the UI thread.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        value = std::move(v);
        done = true;
    });
    EXPECT_TRUE(vantrel::test::waitUntil([&] { return done; }, kWaitMs)) << "no answer to read";
    return value;
}

bool writeNow(CredentialStore &store, const QString &key, const QString &value)
{
    QObject context;
    std::optional<bool> ok;
    store.write(key, value, &context, [&](bool v) { ok = v; });
    EXPECT_TRUE(vantrel::test::waitUntil([&] { return ok.has_value(); }, kWaitMs)) << "no answer to write";
    return ok.value_or(false);
}

bool removeNow(CredentialStore &store, const QString &key)
{
    QObject context;
    std::optional<bool> ok;
    store.remove(key, &context, [&](bool v) { ok = v; });
    EXPECT_TRUE(vantrel::test::waitUntil([&] { return ok.has_value(); }, kWaitMs)) << "no answer to remove";
    return ok.value_or(false);
}

// Write, overwrite, read, remove: what the session token goes through.
void roundTrip(CredentialStore &store)
{
    const QString key = QStringLiteral("sessionToken");
    ASSERT_TRUE(writeNow(store, key, QStringLiteral("first")));
    ASSERT_TRUE(writeNow(store, key, QString::fromLatin1(kSecret)));
    EXPECT_EQ(readNow(store, key), QString::fromLatin1(kSecret));
    EXPECT_EQ(readNow(store, QStringLiteral("neverWritten")), std::nullopt);
    EXPECT_TRUE(removeNow(store, key));
    EXPECT_EQ(readNow(store, key), std::nullopt);
    EXPECT_TRUE(removeNow(store, key)); // removing what is not there succeeds
}

// Each run uses its own service name: test processes run side by side.
QString uniqueService()
{
    return QStringLiteral("VantrelTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(MemoryCredentialStore, RoundTrip)
{
    MemoryCredentialStore store;
    roundTrip(store);
    EXPECT_FALSE(store.isPersistent());
}

TEST(MemoryCredentialStore, NoAnswerOnceTheContextIsGone)
{
    MemoryCredentialStore store;
    bool called = false;
    auto *context = new QObject;
    store.write(QStringLiteral("k"), QStringLiteral("v"), context, [&](bool) { called = true; });
    store.read(QStringLiteral("k"), context, [&](std::optional<QString>) { called = true; });
    delete context;
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST(KeychainCredentialStore, RoundTripWithTheSystemService)
{
    KeychainCredentialStore store(uniqueService());
    ASSERT_TRUE(writeNow(store, QStringLiteral("probe"), QStringLiteral("x")));
    if (!store.isPersistent())
        GTEST_SKIP() << "no secret service answers here (scripts/test provides one)";
    removeNow(store, QStringLiteral("probe"));
    roundTrip(store);
    EXPECT_TRUE(store.isPersistent());
}

TEST(KeychainCredentialStore, NoAnswerOnceTheContextIsGone)
{
    KeychainCredentialStore store(uniqueService());
    bool called = false;
    auto *context = new QObject;
    store.write(QStringLiteral("k"), QStringLiteral("v"), context, [&](bool) { called = true; });
    delete context;
    // Jobs run in order: once this read answers, the write has finished too.
    readNow(store, QStringLiteral("k"));
    EXPECT_FALSE(called);
    removeNow(store, QStringLiteral("k"));
}

// A call whose store goes before its answer still answers its caller.
TEST(KeychainCredentialStore, AStoreThatGoesStillAnswersItsCalls)
{
    const QString service = uniqueService();
    auto *store = new KeychainCredentialStore(service);
    QObject context;
    std::optional<bool> written;
    store->write(QStringLiteral("k"), QStringLiteral("v"), &context, [&](bool ok) { written = ok; });
    delete store;
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return written.has_value(); }, kWaitMs)) << "no answer to write";
    // Without a service the value had only the store's memory to go to.
    KeychainCredentialStore again(service);
    const std::optional<QString> read = readNow(again, QStringLiteral("k"));
    if (!again.isPersistent())
        GTEST_SKIP() << "no secret service answers here (scripts/test provides one)";
    EXPECT_TRUE(*written);
    EXPECT_EQ(read, QStringLiteral("v"));
    removeNow(again, QStringLiteral("k"));
}

// Run in a child process whose session bus can't be reached (see below).
TEST(KeychainCredentialStoreChild, DISABLED_WithoutServiceKeepsValuesInMemory)
{
    KeychainCredentialStore store(uniqueService());
    roundTrip(store);
    EXPECT_FALSE(store.isPersistent());
    EXPECT_TRUE(writeNow(store, QStringLiteral("again"), QString::fromLatin1(kSecret)));
    EXPECT_EQ(readNow(store, QStringLiteral("again")), QString::fromLatin1(kSecret));
}

TEST(KeychainCredentialStore, WithoutServiceFallsBackToMemoryAndSaysSoOnce)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/vantrel-bus"));
    env.remove(QStringLiteral("DISPLAY"));
    // The child runs its one case whatever shard of the cases this is.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=KeychainCredentialStoreChild.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
    EXPECT_EQ(out.count(QStringLiteral("no credential service answers")), 1) << out.toStdString();
    EXPECT_FALSE(out.contains(QString::fromLatin1(kSecret)));
}

} // namespace
