// Writes reach the backend at most once: against servers that read a request
// whole and then close without answering, every write arrives once and its
// caller sees a failure; with idle connections closed by the server, writes
// and reads sent later still succeed once.
#include "platform/network_access.h"
#include "service/auth_service.h"
#include "service/base_service.h"
#include "service/customer/customer_service.h"
#include "service/project_order_service.h"
#include "service/project_service.h"
#include "service/reservation_service.h"
#include "service/role_service.h"
#include "service/schedule_service.h"
#include "service/staff_service.h"
#include "support/service_fixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace vantrel;
using namespace vantrel::standin;
using Json = nlohmann::ordered_json;

namespace {

// A tiny HTTP/1.1 server that counts the requests it read whole and the
// connections it accepted. It either closes the connection after reading a
// request, without an answer, or answers {"code":"0000"} and then closes
// the connection only when the request asked for it.
class WriteOnceTinyServer : public QObject
{
public:
    enum class Mode { CloseAfterReading, Answer };

    explicit WriteOnceTinyServer(Mode mode)
        : _mode(mode)
    {
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = _server.nextPendingConnection()) {
                ++connections;
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    _serve(socket, *buffer);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path));
    }

    int requests = 0;
    int connections = 0;

private:
    void _serve(QTcpSocket *socket, QByteArray &buffer)
    {
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end);
            qsizetype length = 0;
            for (const QByteArray &line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (buffer.size() < end + 4 + length)
                return;
            buffer.remove(0, end + 4 + length);
            ++requests;
            if (_mode == Mode::CloseAfterReading) {
                socket->disconnectFromHost();
                return;
            }
            const bool close = head.toLower().contains("\r\nconnection: close");
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 15\r\n");
            socket->write(close ? "Connection: close\r\n\r\n" : "\r\n");
            socket->write("{\"code\":\"0000\"}");
            if (close) {
                socket->disconnectFromHost();
                return;
            }
        }
    }

    Mode _mode;
    QTcpServer _server;
};

} // namespace

class WriteOnceTest : public ServiceFixture
{
protected:
    // Waits for a reply of the network layer and answers its error.
    static QNetworkReply::NetworkError finish(QNetworkReply *reply)
    {
        const std::unique_ptr<QNetworkReply> owned(reply);
        EXPECT_TRUE(waitFor([reply] { return reply->isFinished(); }, 5000));
        return reply->error();
    }

    // One call through the HTTP base (a read, or a POST that reads); its answer.
    Json baseCall(const QByteArray &verb, const QString &path, const CallOptions &options = {})
    {
        std::optional<Json> answer;
        const auto done = [&](const Json &json) { answer = json; };
        BaseService service;
        if (verb == "GET")
            service.getData(path, Json::object(), context(), done, options);
        else
            service.postRead(path, Json{{"amount", 100}}, context(), done, options);
        EXPECT_TRUE(waitFor([&] { return answer.has_value(); }, 10000)) << path.toStdString();
        return answer.value_or(Json());
    }
};

TEST_F(WriteOnceTest, NetworkLayerSendsAWriteOnceWhenTheAnswerIsLost)
{
    WriteOnceTinyServer server(WriteOnceTinyServer::Mode::CloseAfterReading);
    const struct
    {
        const char *verb;
        QByteArray body;
    } cases[] = {
        {"POST", "amount=100&orderId=7"},
        {"POST", {}},
        {"PUT", QByteArray(300000, 'p')},
        {"DELETE", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " of " + std::to_string(c.body.size()) + " bytes");
        server.requests = 0;
        EXPECT_NE(finish(sendOnce(networkAccess(), QNetworkRequest(server.url("/w")), c.verb, c.body)),
                  QNetworkReply::NoError);
        EXPECT_EQ(server.requests, 1);
    }
}

TEST_F(WriteOnceTest, EveryWriteHasAConnectionOfItsOwn)
{
    // A write never rides a connection that an earlier request used, as that
    // one may have gone stale while idle.
    WriteOnceTinyServer server(WriteOnceTinyServer::Mode::Answer);
    const QNetworkRequest request(server.url("/w"));
    EXPECT_EQ(finish(networkAccess()->get(request)), QNetworkReply::NoError);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(finish(sendOnce(networkAccess(), request, "POST", "a=1")), QNetworkReply::NoError);
        EXPECT_EQ(server.connections, 1 + i);
    }
    // Reads keep their kept-alive connection.
    EXPECT_EQ(finish(networkAccess()->get(request)), QNetworkReply::NoError);
    EXPECT_EQ(server.connections, 4);
    EXPECT_EQ(server.requests, 5);
}

const Write &kOnceFormPost = declareWrite(Write::post(QStringLiteral("/t/once"), {}));
const Write &kOnceJsonPost = declareWrite(Write::post(QStringLiteral("/t/once-json"), {}).jsonBody());
const Write &kOnceDelete = declareWrite(Write::remove(QStringLiteral("/t/once"), {}));

TEST_F(WriteOnceTest, HttpBaseEndsALostWriteAsATimeOutOfThatAttempt)
{
    for (const char *path : {"/t/once", "/t/once-json"})
        standIn().routes().addPublic(RouteVerb::PostWrite, path, [](const RouteRequest &) { return RouteReply::success(); });
    standIn().routes().addPublic(RouteVerb::DeleteWrite, "/t/once", [](const RouteRequest &) { return RouteReply::success(); });
    // A declared POST that went out is never sent again by the client; a
    // DELETE has the base's one repeat. Either way its outcome is unknown,
    // and a read tells.
    for (const Write *write : {&kOnceFormPost, &kOnceJsonPost, &kOnceDelete}) {
        SCOPED_TRACE(write->path().toStdString() + (write->verb() == Write::Verb::Delete ? " DELETE" : " POST"));
        requestLog().clear();
        faults().clear();
        faults().add(write->path(), Fault::closeAfterReading(), 2);
        std::optional<Written<NoData>> written;
        BaseService().write(*write, Json{{"amount", 100}}, context(),
                            [&](const Written<NoData> &w) { written = w; });
        ASSERT_TRUE(waitFor([&] { return written.has_value(); }, 10000));
        EXPECT_EQ(written->ending, WriteEnding::StillUnknown) << "the write went out: it may have been carried out";
        EXPECT_EQ(written->status.outcome, CallOutcome::Unknown);
        EXPECT_EQ(requestLog().forPath(write->path()).size(), write->verb() == Write::Verb::Delete ? 2 : 1);
    }
}

// The money, team and merchant writes: tests/service/account_lost_writes_test.cpp.
TEST_F(WriteOnceTest, MoneyAndNewRecordsAreSentOnceWhenTheAnswerIsLost)
{
    signInAsMain();
    using Start = std::function<void(QObject *, std::function<void(bool)>)>;
    const struct
    {
        const char *path;
        Start start;
        int warnings = 1; // the customer editor tells the outcome itself
        // A declared write with a look: the fresh read finds it did not
        // arrive, and says so on the error bar instead of the warning.
        bool looked = false;
    } rows[] = {
        {"/reservation/order/refund",
         [](QObject *c, auto report) {
             ReservationService().refund(3, true, true, c, [report](const Written<NoData> &w) { report(carriedOut(w.ending)); });
         },
         0, true},
        {"/project/create",
         [](QObject *c, auto report) {
             ProjectService().create("婚礼", 1, {}, c,
                                     [report](const Written<Project> &w) { report(carriedOut(w.ending)); });
         },
         0, true},
        {"/project/rename",
         [](QObject *c, auto report) {
             ProjectService().rename(1, "新名字", c, [report](const Written<Project> &w) { report(carriedOut(w.ending)); });
         },
         0, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        requestLog().clear();
        faults().clear();
        bars.clear();
        warnings.clear();
        faults().add(row.path, Fault::closeAfterReading(), 2);
        std::optional<bool> ok;
        row.start(context(), [&ok](bool succeeded) { ok = succeeded; });
        ASSERT_TRUE(waitFor([&ok] { return ok.has_value(); }, 10000));
        EXPECT_FALSE(*ok);
        EXPECT_EQ(requestLog().forPath(row.path).size(), 1);
        EXPECT_EQ(warnings, QStringList(row.warnings, CallStatus::unknownMessage()));
        if (row.looked) {
            EXPECT_EQ(bars, (QList<Bar>{Bar{QStringLiteral("失败："), CallStatus::notArrivedMessage()}}));
            continue;
        }
        // Never told as failed: the write may have been carried out.
        EXPECT_TRUE(bars.isEmpty());
    }
}

TEST_F(WriteOnceTest, IdleConnectionsClosedByTheServerCostNothing)
{
    // The stand-in closes a connection idle for a second; the next write and
    // the next read, two seconds later, each arrive once and succeed.
    standIn().setIdleCloseMs(1000);
    standIn().routes().addPublic(RouteVerb::Get, "/t/idle", [](const RouteRequest &) { return RouteReply::success(); });
    standIn().routes().addPublic(RouteVerb::PostWrite, "/t/idle", [](const RouteRequest &) { return RouteReply::success(); });
    ASSERT_EQ(baseCall("GET", "/t/idle")["code"], "0000");
    for (const QByteArray verb : {"POST", "GET"}) {
        SCOPED_TRACE(verb.toStdString());
        test::letTimersPass(2000);
        requestLog().clear();
        EXPECT_EQ(baseCall(verb, "/t/idle")["code"], "0000");
        EXPECT_EQ(requestLog().forPath("/t/idle").size(), 1);
    }
}

TEST_F(WriteOnceTest, AReadReachesTheBackendAtMostTwiceWhateverTheConnectionDoes)
{
    // The stand-in reads the GET whole and closes the connection without an
    // answer, `drops` times: the network layer sends no attempt again by
    // itself, the HTTP base repeats once.
    standIn().routes().addPublic(RouteVerb::Get, "/t/read", [](const RouteRequest &) { return RouteReply::success(); });
    const struct
    {
        const char *name;
        bool keptAlive; // an earlier read left a kept-alive connection
        int drops;
        const char *code;
    } cases[] = {
        {"kept-alive connection dropped once", true, 1, "0000"},
        {"kept-alive connection dropped every time", true, 5, "-1"},
        {"fresh connection dropped once", false, 1, "0000"},
        {"fresh connection dropped every time", false, 5, "-1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        faults().clear();
        if (c.keptAlive) {
            ASSERT_EQ(baseCall("GET", "/t/read")["code"], "0000");
        }
        requestLog().clear();
        faults().add("/t/read", Fault::closeAfterReading(), c.drops);
        EXPECT_EQ(baseCall("GET", "/t/read")["code"], c.code);
        EXPECT_EQ(requestLog().forPath("/t/read").size(), 2);
        // A read the caller may not repeat goes out once.
        requestLog().clear();
        faults().clear();
        faults().add("/t/read", Fault::closeAfterReading(), 5);
        EXPECT_EQ(baseCall("GET", "/t/read", {.isRetry = true})["code"], "-1");
        EXPECT_EQ(requestLog().forPath("/t/read").size(), 1);
    }
}
