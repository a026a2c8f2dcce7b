#pragma once

// A GoogleTest fixture that runs the stand-in in-process, on a free port of
// 127.0.0.1, with everything in memory. Service and controller tests derive
// from it: point the code under test at baseUrl() / webSocketUrl(), sign in
// with mainSession() or staffSession(), script failures with faults(), and
// assert on requestLog(). The helpers get/postForm/postJson make one
// request and wait for its answer while the event loop runs.

#include "stand_in_server.h"
#include "support/wait.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace vantrel::standin {

// A signed-in account of the demo studio: the values of the "gid", "sid"
// and "sessiontoken" headers (sid 0 for the main account).
struct DemoSession
{
    qint64 gid = 0;
    qint64 sid = 0;
    QString token;
};

// One answer as a client saw it.
struct HttpAnswer
{
    int status = 0;  // 0 when no answer came
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray contentType;
    QByteArray body;

    // The body as JSON; a discarded value when it is not JSON.
    nlohmann::ordered_json json() const;
    // The envelope's "code", or "" when the body has none.
    QString code() const;
};

class StandInFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The time the stand-in starts and seeds its data at; the system clock
    // when unset. A fixture that needs a given hour sets it before SetUp.
    std::optional<qint64> seedTime;

    StandInServer &standIn() { return *_server; }
    QUrl baseUrl() const { return _server->baseUrl(); }
    QUrl webSocketUrl() const { return _server->webSocketUrl(); }
    RequestLog &requestLog() { return _server->requestLog(); }
    FaultScript &faults() { return _server->faults(); }

    // Sessions opened directly in the store, without a sign-in request.
    const DemoSession &mainSession() const { return _main; }
    const DemoSession &staffSession() const { return _staff; }
    DemoSession openSession(qint64 gid, qint64 sid = 0);
    // A picture stored as an upload of the demo studio would store it:
    // "<prefix><studio id>-<ms>.<extension>"; answers the key.
    QString storedPicture(const QString &prefix, const QString &extension = QStringLiteral("jpg"));

    // The five headers the application sends: "version", "platform" and the
    // session's "gid", "sid" and "sessiontoken" (empty without a session).
    static void setSessionHeaders(QNetworkRequest &request, const DemoSession *session);

    // The rows of the stand-in's `table` that `where` ("name = ?") selects.
    qint64 countRows(const QString &table, const QString &where, const QVariantList &values);
    // The two endings of a create whose answer never came: stored, then
    // the connection closed ("close applied"), and closed before it arrived.
    struct LostCreate
    {
        QString name; // the name the case creates
        Fault fault;
        bool applied;
    };
    static QList<LostCreate> lostCreates(const QString &storedName, const QString &missingName);

    HttpAnswer get(const QString &pathAndQuery, const DemoSession *session = nullptr);
    HttpAnswer postForm(const QString &path, const FormItems &form, const DemoSession *session = nullptr);
    HttpAnswer postJson(const QString &path, const nlohmann::ordered_json &body,
                        const DemoSession *session = nullptr);
    // Any request; gives up after `timeoutMs` without an answer.
    HttpAnswer send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body = {},
                    int timeoutMs = 10000);
    QNetworkRequest request(const QString &pathAndQuery) const;
    // Waits for a reply made elsewhere (a multipart upload, say).
    static HttpAnswer await(QNetworkReply *reply, int timeoutMs = 10000);
    QNetworkAccessManager &network() { return *_network; }

    // Runs the event loop until `done` holds or the time is up (support/wait.h).
    [[nodiscard]] static bool waitFor(const std::function<bool()> &done, int timeoutMs = test::kWaitMs);
    // Runs the event loop until no request reached the stand-in and no answer
    // left it while this process waited, idle, for `quietMs` (a load and the
    // reads it starts have answered). A delayed answer due later than that
    // may still be on its way.
    void settleRequests(int quietMs = 400, int timeoutMs = 5000);
    // Waits until every answer the fault script held back (a delay) has gone
    // out, then settles as above: a late answer has arrived and been handled.
    // False when one was still held when the wait ran out.
    [[nodiscard]] bool settleHeldAnswers(int timeoutMs = test::kWaitMs);

private:
    std::unique_ptr<StandInServer> _server;
    std::unique_ptr<QNetworkAccessManager> _network;
    DemoSession _main;
    DemoSession _staff;
};

} // namespace vantrel::standin
