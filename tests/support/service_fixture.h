#pragma once

// A fixture for service tests: the stand-in in-process (StandInFixture),
// the HTTP base pointed at it, a fresh key-value store and credential store,
// and the error bars the rules show captured instead of shown.
//
//   TEST_F(ServiceFixture, Something)
//   {
//       signInAsMain();
//       auto answer = call<QList<Staff>>([](QObject *c, auto done) { StaffService().getList(c, done); });
//       EXPECT_TRUE(answer.status.ok());
//       EXPECT_EQ(wire(lastRequest("/staff/list")), "");
//   }

#include "support/standin_fixture.h"

#include "platform/key_value_store.h"
#include "support/memory_credential_store.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QWidget;

#include <functional>
#include <memory>
#include <optional>

namespace vantrel::standin {

class ServiceFixture : public StandInFixture
{
protected:
    struct Bar
    {
        QString title;
        QString content;
        bool operator==(const Bar &) const = default;
    };

    template <class V> struct Answered
    {
        bool arrived = false;
        std::optional<V> value;
        CallStatus status;
    };

    void SetUp() override;
    void TearDown() override;

    // The application's palette and style sheet, installed once for the
    // whole test program (screens render as the user sees them).
    static void useApplicationLook();

    // Stores the session's account as the sign-in would (record and token).
    void signIn(const DemoSession &session);
    void signInAsMain() { signIn(mainSession()); }
    void signInAsStaff() { signIn(staffSession()); }
    void signOut();

    // Starts one service call with a context of the fixture and waits for
    // its `Done`.
    template <class V, class Start> Answered<V> call(Start start, int timeoutMs = 10000)
    {
        Answered<V> out;
        start(_context.get(), Done<V>([&out](V value, const CallStatus &status) {
                  out.value = std::move(value);
                  out.status = status;
                  out.arrived = true;
              }));
        EXPECT_TRUE(waitFor([&out] { return out.arrived; }, timeoutMs)) << "the call was never answered";
        return out;
    }

    // Starts one declared write with a context of the fixture and waits for
    // its ending.
    template <class V = NoData, class Start> Written<V> written(Start start, int timeoutMs = 10000)
    {
        std::optional<Written<V>> out;
        start(_context.get(), WriteDone<V>([&out](const Written<V> &w) { out = w; }));
        EXPECT_TRUE(waitFor([&out] { return out.has_value(); }, timeoutMs)) << "the write never ended";
        return out.value_or(Written<V>{});
    }

    // One row of a contract table: a call of one service method and what
    // must reach the stand-in. `start` reports whether the call succeeded.
    struct ContractRow
    {
        const char *method;
        std::function<void(QObject *context, std::function<void(bool ok)> report)> start;
        const char *verb;
        const char *path;
        QByteArray wire; // the exact query (GET, DELETE) or body (POST)
        bool succeeds = true;
    };
    // A `Done` for a contract row: reports the status of the call.
    template <class V> static Done<V> reportStatus(std::function<void(bool)> report)
    {
        return [report = std::move(report)](V, const CallStatus &status) { report(status.ok()); };
    }
    // A `WriteDone` for a contract row: reports whether the write was done.
    template <class V = NoData> static WriteDone<V> reportWritten(std::function<void(bool)> report)
    {
        return [report = std::move(report)](const Written<V> &written) { report(written.ending == WriteEnding::Done); };
    }
    // Starts one declared write with a context of the fixture and waits for
    // its ending.
    template <class V, class Start> Written<V> awaitWrite(Start start, int timeoutMs = 10000)
    {
        std::optional<Written<V>> out;
        start(_context.get(), WriteDone<V>([&out](const Written<V> &w) { out = w; }));
        EXPECT_TRUE(waitFor([&out] { return out.has_value(); }, timeoutMs)) << "the write never ended";
        return out.value_or(Written<V>{});
    }
    // Runs the rows in order, each after the one before has answered.
    void runContract(const QList<ContractRow> &rows);

    // The last request to the path (an empty one when none came).
    LoggedRequest lastRequest(const QString &path);
    // What a request carried: the query for GET and DELETE, the body for POST.
    static QByteArray wire(const LoggedRequest &request);

    // Info bars shown under `root` since the last call, as "title|content",
    // with those that were painted and have run out since.
    static QStringList takeInfoBars(QWidget *root);
    // Renders the widget on the page background to `path` (folders made).
    static void saveShot(QWidget *widget, const QString &path);
    // Waits until the stand-in has been quiet for `quietMs` and no worker of
    // the global pool is busy: pictures that arrived are decoded and handed
    // to their views (before a shot, in place of a fixed pause).
    void settlePictures(int quietMs = 200, int timeoutMs = 5000);

    // Error bars shown since the test began, oldest first.
    QList<Bar> bars;
    // Warning bars shown since the test began, oldest first.
    QStringList warnings;

    QObject *context() const { return _context.get(); }
    KeyValueStore &store() { return *_store; }

private:
    QTemporaryDir _dir;
    std::unique_ptr<KeyValueStore> _store;
    std::unique_ptr<MemoryCredentialStore> _credentials;
    std::unique_ptr<QObject> _context;
};

} // namespace vantrel::standin
