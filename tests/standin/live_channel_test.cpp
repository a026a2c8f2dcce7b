// The backend's WebSocket: who may open a link, the keep-alive frames, and
// the test hooks that push messages and drop links.
#include "support/standin_fixture.h"

#include "demo_data.h"

#include <QUrlQuery>
#include <QWebSocket>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

using Json = nlohmann::ordered_json;

// A client link that records what it receives.
class Client
{
public:
    // The socket is also the context object of the three connections, so they end with it. The
    // lambdas write into this object through "this", which holds because a QWebSocket member makes
    // a Client impossible to copy or move.
    Client()
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket,
                         [this](const QString &text) { received << text; });
        QObject::connect(&socket, &QWebSocket::disconnected, &socket, [this] { closed = true; });
        // QWebSocket::error names both a getter and a signal, so QOverload has to pick the one
        // that takes a SocketError. The handler drops the value: the tests need to know that an
        // opening failed, not why.
        QObject::connect(&socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), &socket,
                         [this] { failed = true; });
    }

    QWebSocket socket;
    QStringList received;
    // Nothing sets closed or failed back to false, so a Client stands for one opening. A test that
    // connects again takes a fresh one.
    bool closed = false;
    bool failed = false;
};

class LiveChannelTest : public StandInFixture
{
protected:
    // The address the application builds: "?gid=…&token=…&platform=…&version=…"
    // and "&sid=…" for staff.
    QUrl linkUrl(const DemoSession &session, const QString &path = "/ws") const
    {
        // The base address carries no session data. The "no query" case below uses it as it is.
        QUrl url = webSocketUrl();
        url.setPath(path);
        QUrlQuery query;
        query.addQueryItem("gid", QString::number(session.gid));
        query.addQueryItem("token", session.token);
        query.addQueryItem("platform", "mac");
        query.addQueryItem("version", "1");
        // A sid of 0 marks the main account and leaves the key out altogether. The "staff without
        // sid" case relies on this: it pairs a staff token with sid 0 to build an address that
        // lacks the key.
        if (session.sid)
            query.addQueryItem("sid", QString::number(session.sid));
        url.setQuery(query);
        return url;
    }

    // Opens a link and waits until the stand-in has taken or refused it.
    void open(Client &client, const QUrl &url)
    {
        // Read before the opening, because other links may be up already: the third link of a test
        // starts from 2 and waits for 3.
        const int before = standIn().live().linkCount();
        client.socket.open(url);
        ASSERT_TRUE(waitFor([&] {
            return client.closed || client.failed
                   || (client.socket.state() == QAbstractSocket::ConnectedState
                       && standIn().live().linkCount() > before);
        }));
    }
};

TEST_F(LiveChannelTest, AnswersConnectAndPingAndRecordsTheFrames)
{
    Client client;
    open(client, linkUrl(mainSession()));
    ASSERT_FALSE(client.closed);
    client.socket.sendTextMessage("connect");
    client.socket.sendTextMessage("ping");
    client.socket.sendTextMessage("something else");
    ASSERT_TRUE(waitFor([&] { return standIn().live().framesReceived().size() == 3; }));
    ASSERT_TRUE(waitFor([&] { return client.received.size() == 2; }));
    EXPECT_EQ(client.received, (QStringList{"connected", "pong"}));
    EXPECT_EQ(standIn().live().framesReceived()[0].text, "connect");
    EXPECT_EQ(standIn().live().framesReceived()[0].session.gid, DemoData::studioId);

    // The opening handshake lands in the same log as plain HTTP requests, with its query, and one
    // link leaves one entry.
    const QList<LoggedRequest> openings = requestLog().forPath("/ws");
    ASSERT_EQ(openings.size(), 1);
    EXPECT_EQ(FormCodec::find(openings[0].queryItems(), "token"), mainSession().token);
}

TEST_F(LiveChannelTest, RefusesLinksWithoutAMatchingSession)
{
    // The size check after the loop counts the refused openings alone, so earlier entries have to
    // go first.
    requestLog().clear();
    const DemoSession main = mainSession();
    const DemoSession staff = staffSession();
    struct Case
    {
        const char *name;
        QUrl url;
    };
    // The braces give gid, sid and token in that order. Apart from the bare address, a case spoils
    // one part of a link that would otherwise be accepted, so a refusal points at that part.
    const Case cases[] = {
        {"no query", webSocketUrl()},
        {"wrong token", linkUrl({main.gid, 0, "forged"})},
        {"another studio", linkUrl({main.gid + 1, 0, main.token})},
        {"staff without sid", linkUrl({staff.gid, 0, staff.token})},
        {"other path", linkUrl(main, "/socket")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Client client;
        open(client, c.url);
        EXPECT_TRUE(client.failed || client.closed);
        EXPECT_NE(client.socket.state(), QAbstractSocket::ConnectedState);
        EXPECT_TRUE(client.received.isEmpty());
    }
    EXPECT_EQ(standIn().live().linkCount(), 0);
    // A refused opening is still logged, even the one for another path: five cases, five entries.
    EXPECT_EQ(requestLog().size(), qsizetype(std::size(cases)));

    // This is the counterpart to "staff without sid": the same gid and token open a link once the
    // sid is there, so the missing key was what got that case refused.
    Client member;
    open(member, linkUrl(staff));
    EXPECT_FALSE(member.closed || member.failed);
    EXPECT_EQ(standIn().live().linkCount(), 1);

    // A session that ends closes no link, but a new opening is refused.
    standIn().accounts().closeSession(staff.token);
    Client late;
    open(late, linkUrl(staff));
    EXPECT_NE(late.socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(LiveChannelTest, ScriptedFaultsRefuseTheOpening)
{
    // The fault has no repeat count and is used up by the first opening. The second, with the same
    // address, gets through.
    faults().add("/ws", Fault::httpStatus(503));
    Client refused;
    open(refused, linkUrl(mainSession()));
    EXPECT_NE(refused.socket.state(), QAbstractSocket::ConnectedState);
    Client next;
    open(next, linkUrl(mainSession()));
    EXPECT_EQ(next.socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(LiveChannelTest, PushesMessagesToEveryLinkOrToOneStudio)
{
    // With a second studio there are links the studio filter must skip. The mobile number has to
    // differ from the demo studio's.
    const auto other = standIn().accounts().createStudio("86", "13800000009", "另一家影楼");
    ASSERT_TRUE(other);
    Client demo, demoStaff, stranger;
    open(demo, linkUrl(mainSession()));
    open(demoStaff, linkUrl(staffSession()));
    open(stranger, linkUrl(openSession(*other)));
    ASSERT_EQ(standIn().live().linkCount(), 3);

    const Json message{{"type", 1}, {"action", 1}, {"targetId", "42"}, {"title", "客户已提交选片"}, {"content", ""}};
    // push() answers how many links it wrote to. The demo studio has two, its main account and its
    // staff member; without a studio id the message goes to all three.
    EXPECT_EQ(standIn().live().push(message, DemoData::studioId), 2);
    EXPECT_EQ(standIn().live().push({{"type", 98}, {"action", 0}}), 3);
    ASSERT_TRUE(waitFor([&] { return demo.received.size() == 2 && stranger.received.size() == 1; }));
    // Comparing text works because ordered_json keeps the keys in the order they were written and
    // dump() adds no spaces.
    EXPECT_EQ(demo.received[0], QString::fromStdString(message.dump()));
    EXPECT_EQ(demoStaff.received.size(), 2);
    EXPECT_EQ(stranger.received, QStringList{R"({"type":98,"action":0})"});
}

TEST_F(LiveChannelTest, DropsEveryLinkAndAcceptsNewOnes)
{
    Client first, second;
    open(first, linkUrl(mainSession()));
    open(second, linkUrl(staffSession()));
    standIn().live().dropAll();
    ASSERT_TRUE(waitFor([&] { return first.closed && second.closed; }));
    // open() waits for the count to rise above its starting value, so the old links must be gone
    // first. Started at 2, it would see the count fall to 0 and rise to 1, and time out.
    ASSERT_TRUE(waitFor([&] { return standIn().live().linkCount() == 0; }));

    Client again;
    open(again, linkUrl(mainSession()));
    again.socket.sendTextMessage("connect");
    ASSERT_TRUE(waitFor([&] { return again.received == QStringList{"connected"}; }));
}

} // namespace
} // namespace vantrel::standin
