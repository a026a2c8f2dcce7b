// The HTTP frame of the stand-in: the envelope, the session check of signed
// routes, permission keys, unknown paths and the raw-request log.
#include "support/standin_fixture.h"

#include "api_code.h"
#include "demo_data.h"

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

using Json = nlohmann::ordered_json;

class ServerTest : public StandInFixture
{
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        // Routes as a later subsystem would add them: one without a key,
        // one that needs a key the demo staff member holds, one it lacks.
        standIn().routes().addSigned(RouteVerb::Get, "/test/whoami", StaffKey::signedIn, [](const RouteRequest &request) {
            return RouteReply::success({{"gid", request.session->gid}, {"sid", request.session->sid}});
        });
        standIn().routes().addSigned(RouteVerb::Get, "/test/projects", StaffKey::viewProjects,
                                     [](const RouteRequest &) { return RouteReply::success(); });
        standIn().routes().addSigned(RouteVerb::PostWrite, "/test/wallet", StaffKey::manageWallet,
                                     [](const RouteRequest &) { return RouteReply::success(); });
        // Returns both readings of a body, so a form post can show that its json is null.
        standIn().routes().addSigned(RouteVerb::PostWrite, "/test/echo", StaffKey::signedIn, [](const RouteRequest &request) {
            return RouteReply::success({{"json", request.json}, {"title", request.text("title").toStdString()}});
        });
    }
};

TEST_F(ServerTest, AnswersTheEnvelopeWithSuccessCodeAndData)
{
    const HttpAnswer answer = get("/login/prefix/list");
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.contentType.startsWith("application/json"));
    const Json body = answer.json();
    // The ASSERT checks stop the test before a body of another shape is indexed.
    ASSERT_TRUE(body.is_object());
    EXPECT_EQ(body["code"], "0000");
    EXPECT_TRUE(body["message"].is_string());
    ASSERT_TRUE(body["data"].is_array());
    EXPECT_EQ(body["data"][0], Json({{"prefix", "86"}, {"name", "中国大陆"}}));
}

TEST_F(ServerTest, SignedRoutesAnswerSignedOutUnlessTheHeadersMatchASession)
{
    const DemoSession main = mainSession();
    const DemoSession staff = staffSession();
    struct Case
    {
        const char *name;
        std::optional<DemoSession> session;
        const char *code;
    };
    // Studio id, staff id and token must all fit one session; a staff id of 0 means the main
    // account. A valid token with one wrong id is refused just like an unknown token.
    const Case cases[] = {
        {"nobody signed in", std::nullopt, ApiCode::signedOut},
        {"main account", main, ApiCode::success},
        {"staff member", staff, ApiCode::success},
        {"unknown token", DemoSession{main.gid, 0, "not-a-token"}, ApiCode::signedOut},
        {"empty token", DemoSession{main.gid, 0, ""}, ApiCode::signedOut},
        {"main token with a staff id", DemoSession{main.gid, DemoData::staffId, main.token}, ApiCode::signedOut},
        {"staff token without its id", DemoSession{staff.gid, 0, staff.token}, ApiCode::signedOut},
        {"token of another studio", DemoSession{main.gid + 1, 0, main.token}, ApiCode::signedOut},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A row without a session passes a null pointer.
        const HttpAnswer answer = get("/test/whoami", c.session ? &*c.session : nullptr);
        // Being signed out is told by the code in the envelope, so the HTTP status is 200 in each
        // row.
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.code(), c.code);
    }
    const Json who = get("/test/whoami", &staff).json()["data"];
    EXPECT_EQ(who, Json({{"gid", DemoData::studioId}, {"sid", DemoData::staffId}}));
}

TEST_F(ServerTest, ClosedSessionsAndRemovedStaffAreSignedOut)
{
    const DemoSession main = mainSession();
    const DemoSession staff = staffSession();
    standIn().accounts().closeSession(main.token);
    EXPECT_EQ(get("/test/whoami", &main).code(), ApiCode::signedOut);

    // Only the staff row is deleted and closeSession is not called for this token, yet the next
    // request has to be refused.
    standIn().database().exec("DELETE FROM staff WHERE id = ?", {staff.sid});
    EXPECT_EQ(get("/test/whoami", &staff).code(), ApiCode::signedOut);
}

TEST_F(ServerTest, StaffNeedTheRoutesPermissionKeyAndTheMainAccountHoldsAll)
{
    const DemoSession main = mainSession();
    const DemoSession staff = staffSession();
    EXPECT_EQ(get("/test/projects", &staff).code(), ApiCode::success);
    // The staff member has just passed the projects route with this same session, so the refusal
    // comes from the missing key and not from the session.
    const HttpAnswer refused = postForm("/test/wallet", {}, &staff);
    EXPECT_EQ(refused.code(), ApiCode::noPermission);
    EXPECT_FALSE(refused.json()["message"].get<std::string>().empty());
    EXPECT_EQ(postForm("/test/wallet", {}, &main).code(), ApiCode::success);
    // The session is checked before the key: a stranger is signed out.
    EXPECT_EQ(postForm("/test/wallet", {}).code(), ApiCode::signedOut);
}

TEST_F(ServerTest, UnknownPathsAndVerbsAreNotFoundAndNotAllowed)
{
    // The request is signed in, so the 404 cannot be due to a missing session. Unlike a refused
    // session or key, an unknown path shows in the HTTP status.
    EXPECT_EQ(get("/no/such/path", &mainSession()).status, 404);
    // The path exists for GET, as the envelope test shows, so POST gets 405 and not 404.
    EXPECT_EQ(postForm("/login/prefix/list", {}).status, 405);
}

TEST_F(ServerTest, ReadsFormAndJsonBodies)
{
    // A plus sign stands for a space in form encoding, so this title, with both a space and a real
    // plus, comes back intact only if the two are encoded differently.
    const Json form = postForm("/test/echo", {{"title", "春季 写真+1"}}, &mainSession()).json()["data"];
    EXPECT_EQ(form["title"], "春季 写真+1");
    EXPECT_TRUE(form["json"].is_null());

    const Json body{{"ids", {12, 15}}, {"open", true}};
    EXPECT_EQ(postJson("/test/echo", body, &mainSession()).json()["data"]["json"], body);

    // Built by hand because postJson takes a Json value and cannot send malformed text. The
    // session headers are set so that the body is the only thing wrong with the request.
    QNetworkRequest broken = request("/test/echo");
    setSessionHeaders(broken, &mainSession());
    broken.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json; charset=utf-8"));
    EXPECT_EQ(send("POST", broken, "{not json").status, 400);
}

TEST_F(ServerTest, LogsEveryRequestRawAndClearsOnDemand)
{
    // Emptied first, so that the size and the positions checked below count only the three
    // requests that follow.
    requestLog().clear();
    postForm("/test/echo", {{"title", "a b"}, {"pid", "7"}}, &staffSession());
    get("/test/whoami?offset=0&keyword=%E5%86%99+%E7%9C%9F", &mainSession());
    get("/no/such/path");

    // The request that ended in 404 is logged as well. ASSERT stops the test here if entries are
    // missing, before they are read by position.
    ASSERT_EQ(requestLog().size(), 3);
    const LoggedRequest &post = requestLog().all()[0];
    EXPECT_EQ(post.verb, "POST");
    EXPECT_EQ(post.path, "/test/echo");
    // The body is kept as it was sent, with the space still written as a plus; formItems() decodes
    // it on reading.
    EXPECT_EQ(post.body, "title=a+b&pid=7");
    EXPECT_EQ(post.formItems(), (FormItems{{"title", "a b"}, {"pid", "7"}}));
    EXPECT_EQ(post.header("GID"), QByteArray::number(DemoData::studioId));
    EXPECT_EQ(post.header("sid"), QByteArray::number(DemoData::staffId));
    EXPECT_EQ(post.header("sessiontoken"), staffSession().token.toUtf8());
    EXPECT_EQ(post.header("version"), "1");
    EXPECT_EQ(post.header("platform"), "mac");

    const LoggedRequest &read = requestLog().all()[1];
    EXPECT_EQ(read.verb, "GET");
    // The path is logged without its query, which queryItems() decodes separately.
    EXPECT_EQ(read.path, "/test/whoami");
    EXPECT_EQ(read.queryItems(), (FormItems{{"offset", "0"}, {"keyword", "写 真"}}));
    // A main-account request has no staff id to send: the header reads as empty, not as "0".
    EXPECT_EQ(read.header("sid"), "");
    EXPECT_TRUE(read.hasHeader("sessiontoken"));

    EXPECT_EQ(requestLog().forPath("/no/such/path").size(), 1);
    requestLog().clear();
    EXPECT_EQ(requestLog().size(), 0);
}

TEST(FormCodecTest, DecodesAndEncodesAsTheApplicationWritesForms)
{
    struct Case
    {
        const char *encoded;
        FormItems items;
    };
    // An escaped plus, comma or equals sign belongs to the value. A name without "=" decodes like
    // one with an empty value, and an empty input gives no items, not one empty item.
    const Case cases[] = {
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"name=%E5%86%99+%E7%9C%9F", {{"name", "写 真"}}},
        {"plus=1%2B1&empty=&bare", {{"plus", "1+1"}, {"empty", ""}, {"bare", ""}}},
        {"ids=12%2C15&eq=a%3Db", {{"ids", "12,15"}, {"eq", "a=b"}}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(FormCodec::decode(c.encoded), c.items);
        if (!QByteArray(c.encoded).contains("bare")) {
            EXPECT_EQ(FormCodec::decode(FormCodec::encode(c.items)), c.items);
        }
    }
    // The space becomes "+", not "%20", and "&" is escaped because it would otherwise end the
    // item.
    EXPECT_EQ(FormCodec::encode({{"k", "a b&c"}}), "k=a+b%26c");
}

} // namespace
} // namespace vantrel::standin
