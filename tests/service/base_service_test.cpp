#include "service/api_session.h"
#include "service/base_service.h"
#include "service/write.h"

#include "platform/app_settings.h"
#include "support/standin_fixture.h"

#include "local_account.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <optional>

using namespace vantrel;
using namespace vantrel::standin;
using namespace vantrel::test_support;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// Debug lines written while it lives.
class DebugCapture
{
public:
    // Qt takes a plain function as message handler, so the handler reaches this object's list
    // through the static s_lines, set before the handler is installed. One capture may live at a
    // time: a second would take over s_lines and clear it when it ends.
    DebugCapture() { s_lines = &_lines; _previous = qInstallMessageHandler(&DebugCapture::handler); }
    ~DebugCapture()
    {
        qInstallMessageHandler(_previous);
        s_lines = nullptr;
    }
    bool contains(const QString &text) const
    {
        for (const QString &line : _lines)
            if (line.contains(text))
                return true;
        return false;
    }

private:
    // Keeps messages of whatever type and does not pass them to the previous handler, so they are
    // missing from the console while a capture lives.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (s_lines)
            s_lines->append(message);
    }
    static inline QStringList *s_lines = nullptr;
    QStringList _lines;
    QtMessageHandler _previous = nullptr;
};

} // namespace

class BaseServiceTest : public StandInFixture
{
protected:
    LocalAccount local;
    BaseService service;

    void SetUp() override
    {
        StandInFixture::SetUp();
        local.install();
        ASSERT_TRUE(AppSettings::shared().setApiBaseUrl(baseUrl().toString()));
        // Short, so that a silent server is given up on quickly: a read that times out twice takes
        // about 800 ms, well inside the ten seconds call() waits.
        BaseService::setRequestTimeout(400ms);
        const auto echo = [](const RouteRequest &request) {
            return RouteReply::success(Json{{"verb", request.raw.verb.toStdString()}});
        };
        for (RouteVerb verb : {RouteVerb::Get, RouteVerb::PostWrite, RouteVerb::DeleteWrite})
            standIn().routes().addPublic(verb, "/t/echo", echo);
        // Valid JSON, but an array where an answer has to be an object.
        standIn().routes().addPublic(RouteVerb::Get, "/t/list", [](const RouteRequest &) {
            return RouteReply::json(200, Json::array({{{"code", "0000"}}}));
        });
        // The first route takes whoever is signed in; the second asks for a key the staff session
        // lacks, so it is refused with "9992".
        standIn().routes().addSigned(RouteVerb::Get, "/t/signed", StaffKey::signedIn, echo);
        standIn().routes().addSigned(RouteVerb::Get, "/t/locked", "aKeyNoRoleHolds", echo);
        requestLog().clear();
    }

    void TearDown() override
    {
        BaseService::setRequestTimeout(60000ms);
        AppSettings::shared().resetToDefaults();
        local.uninstall();
        StandInFixture::TearDown();
    }

    enum class Verb { Get, Post, Delete };

    // One call through the base; waits for its answer.
    Json call(Verb verb, const QString &path, const Json &params = Json::object(),
              const CallOptions &options = {})
    {
        // Filled by the callback while waitFor() below runs. If nothing comes within ten seconds,
        // the check fails and a null Json is returned.
        std::optional<Json> answer;
        QObject context;
        const auto done = [&](const Json &json, const AnswerOrigin &origin) {
            answer = json;
            lastOrigin = origin;
        };
        switch (verb) {
        case Verb::Get:
            service.getData(path, params, &context, done, options);
            break;
        case Verb::Post:
            // A POST that only reads takes the route of reads, with the options passed on. Other
            // POSTs fall through and are sent as writes, like DELETE.
            if (options.readsOnly) {
                service.postRead(path, params, &context, done, options);
                break;
            }
            [[fallthrough]];
        case Verb::Delete: {
            // A write as the runner sends it: once, with the application as
            // its context.
            Write write = verb == Verb::Post ? Write::post(path, {}) : Write::remove(path, {});
            // Of the options, a write takes over the JSON content type alone; isRetry has no
            // effect on this path.
            if (options.contentType == QLatin1String(BaseService::kJsonContentType))
                write = write.jsonBody();
            // A null shared answer is handed on as a null Json, so the tests compare plain values
            // on both paths.
            BaseService::sendWrite(write, params, [&](BaseService::SharedAnswer shared, const AnswerOrigin &origin) {
                done(shared ? *shared : Json(), origin);
            });
            break;
        }
        }
        EXPECT_TRUE(waitFor([&] { return answer.has_value(); }, 10000)) << path.toStdString();
        return answer.value_or(Json());
    }

    // The outcome the last call's answer came with, as its text.
    static const char *outcomeText(const AnswerOrigin &origin)
    {
        // No local mark means the answer came from the backend. A null pointer, not an empty text,
        // stands for that, and the tests check for it.
        if (!origin.local)
            return nullptr;
        switch (*origin.local) {
        case CallOutcome::Failed:
            return "failed";
        case CallOutcome::Unknown:
            return "unknown";
        case CallOutcome::Stopped:
            return "stopped";
        // Not expected from these tests; they end as "other", which fails a comparison with a
        // readable text. With no default case, the compiler can warn when an outcome is added.
        case CallOutcome::Done:
        case CallOutcome::Refused:
            break;
        }
        return "other";
    }
    // Overwritten by the next call(), so check it before making another one.
    AnswerOrigin lastOrigin;

    void signIn(const DemoSession &session)
    {
        // A sid of 0 marks the main account, which is stored without a staff id. Waiting for the
        // session afterwards makes the token ready for the next request.
        local.leave(storedAccount(session.gid, session.sid ? std::optional<qint64>(session.sid)
                                                           : std::nullopt),
                    session.token);
        LocalAccount::waitReady();
    }
};

TEST_F(BaseServiceTest, SendsTheFiveHeadersOfWhoeverIsSignedIn)
{
    const struct
    {
        const char *name;
        const DemoSession *session;
    } cases[] = {{"nobody", nullptr}, {"main account", &mainSession()}, {"staff member", &staffSession()}};
    for (const auto &c : cases) {
        local.store->remove(StoredKeys::photog);
        if (c.session)
            signIn(*c.session);
        // Cleared per row, so that the size of 1 and first() below refer to this row's request.
        requestLog().clear();
        EXPECT_EQ(call(Verb::Get, "/t/signed")["code"], c.session ? "0000" : "0001") << c.name;
        ASSERT_EQ(requestLog().size(), 1) << c.name;
        const LoggedRequest &raw = requestLog().all().first();
        EXPECT_EQ(raw.header("version"), "17") << c.name;
        EXPECT_EQ(raw.header("platform"), "mac") << c.name;
        // Presence is checked apart from the values, because an empty value is a correct one here:
        // nobody signed in still sends all three.
        for (const char *name : {"gid", "sid", "sessiontoken"})
            EXPECT_TRUE(raw.hasHeader(name)) << c.name << " " << name;
        EXPECT_EQ(raw.header("gid"), c.session ? QByteArray::number(c.session->gid) : "") << c.name;
        EXPECT_EQ(raw.header("sid"), c.session && c.session->sid ? QByteArray::number(c.session->sid) : "")
            << c.name;
        EXPECT_EQ(raw.header("sessiontoken"), c.session ? c.session->token.toUtf8() : "") << c.name;
    }
}

TEST_F(BaseServiceTest, FirstRequestWaitsForTheStoredToken)
{
    // As at start-up: the account is in the store, its token still being read.
    local.leave(storedAccount(mainSession().gid), mainSession().token);
    // Called without waitReady(), which signIn() would have run. The request has to be held until
    // the token is read; a single logged request that carries the token shows that none went out
    // early.
    EXPECT_EQ(call(Verb::Get, "/t/signed")["code"], "0000");
    ASSERT_EQ(requestLog().size(), 1);
    EXPECT_EQ(requestLog().all().first().header("sessiontoken"), mainSession().token.toUtf8());
}

TEST_F(BaseServiceTest, FormBodiesAndQueryStringsByte_for_byte)
{
    // ordered_json keeps the order of insertion, and the expected bytes below rely on it.
    Json params = Json::object();
    params["title"] = "a b&c=d+e 中文";
    params["pid"] = 12;
    params["ratio"] = 1.0;
    params["open"] = true;
    params["keyword"] = nullptr;
    params["ids"] = Json::array({3, 4});
    // Worked through: a space becomes "+", a real "+" becomes %2B, and the Chinese text is escaped
    // as its UTF-8 bytes. 1.0 keeps its fraction, null becomes the word "null", and the array is
    // written as "[3, 4]" with a space after the comma, hence "%2C+4".
    const QByteArray expected =
        "title=a+b%26c%3Dd%2Be+%E4%B8%AD%E6%96%87&pid=12&ratio=1.0&open=true&keyword=null"
        "&ids=%5B3%2C+4%5D";

    call(Verb::Post, "/t/echo", params);
    call(Verb::Get, "/t/echo", params);
    call(Verb::Delete, "/t/echo", params);
    ASSERT_EQ(requestLog().size(), 3);
    const LoggedRequest &post = requestLog().all()[0];
    EXPECT_EQ(post.verb, "POST");
    EXPECT_EQ(post.body, expected);
    EXPECT_EQ(post.header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_TRUE(post.query.isEmpty());
    // GET and DELETE carry the same bytes in the query and leave the body empty.
    for (const LoggedRequest &raw : {requestLog().all()[1], requestLog().all()[2]}) {
        EXPECT_EQ(raw.path, "/t/echo") << raw.verb.toStdString();
        EXPECT_EQ(raw.query, expected) << raw.verb.toStdString();
        EXPECT_TRUE(raw.body.isEmpty());
    }
    EXPECT_EQ(requestLog().all()[2].verb, "DELETE");
}

TEST_F(BaseServiceTest, JsonBodiesKeepTheirKinds)
{
    const Json body = Json::parse(R"({"id":7,"price":19.9,"tagsNew":[{"name":"精修"}],"pwd":null,"on":false})");
    call(Verb::Post, "/t/echo", body, {.contentType = BaseService::kJsonContentType});
    ASSERT_EQ(requestLog().size(), 1);
    const LoggedRequest &raw = requestLog().all().first();
    EXPECT_EQ(raw.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(raw.json(), body);
    EXPECT_EQ(raw.body, QByteArray::fromStdString(body.dump()));
}

// The repeat rule: what reaches the backend, and what the caller gets.
TEST_F(BaseServiceTest, RepeatsOnlyWhatIsSafeToRepeat)
{
    // `outcome` is the mark a failure made here carries: a write that went
    // out and got no answer, or a server error after it arrived, may have
    // been carried out ("unknown"); nothing else may have.
    const struct
    {
        const char *name;
        Verb verb;
        // Requests past the end of the list get the route's normal answer: with one silence(), the
        // first GET times out, the second reaches the echo route and the code is "0000".
        std::vector<Fault> faults;  // one per request, in order
        bool isRetry;
        // Counted at the server, so 2 means the first try and one repeat.
        int requests;
        // In these rows "-1" stands for no answer or a status of 408, 504 or 599, and "9999" for
        // the other bad statuses. A GET is repeated after a time-out, 408 or 504, but not after
        // 500, 404 or 201.
        const char *code;
        // Null when the answer is the backend's own, as after a repeat that succeeded.
        const char *outcome;
        bool readsOnly = false;
    } cases[] = {
        {"GET time-out then 200", Verb::Get, {Fault::silence()}, false, 2, "0000", nullptr},
        {"GET two time-outs", Verb::Get, {Fault::silence(), Fault::silence()}, false, 2, "-1", "failed"},
        {"GET 504 then 200", Verb::Get, {Fault::httpStatus(504)}, false, 2, "0000", nullptr},
        {"GET 408 then 599", Verb::Get, {Fault::httpStatus(408), Fault::httpStatus(599)}, false, 2, "-1", "failed"},
        {"GET 500", Verb::Get, {Fault::httpStatus(500)}, false, 1, "9999", "failed"},
        {"GET 404", Verb::Get, {Fault::httpStatus(404)}, false, 1, "9999", "failed"},
        {"GET 201", Verb::Get, {Fault::httpStatus(201)}, false, 1, "9999", "failed"},
        {"GET time-out, repeat forbidden", Verb::Get, {Fault::silence()}, true, 1, "-1", "failed"},
        {"DELETE time-out then 200", Verb::Delete, {Fault::silence()}, false, 2, "0000", nullptr},
        {"POST time-out", Verb::Post, {Fault::silence()}, false, 1, "-1", "unknown"},
        {"POST 504", Verb::Post, {Fault::httpStatus(504)}, false, 1, "-1", "unknown"},
        {"POST 503", Verb::Post, {Fault::httpStatus(503)}, false, 1, "9999", "unknown"},
        {"POST 404", Verb::Post, {Fault::httpStatus(404)}, false, 1, "9999", "failed"},
        {"POST that only reads, 503", Verb::Post, {Fault::httpStatus(503)}, false, 1, "9999", "failed", true},
        {"POST that only reads, time-out", Verb::Post, {Fault::silence()}, false, 1, "-1", "failed", true},
        {"POST carried out, answer lost", Verb::Post, {Fault::lostAnswer()}, false, 1, "-1", "unknown"},
        {"POST read whole, connection closed", Verb::Post, {Fault::closeAfterReading()}, false, 1, "-1", "unknown"},
    };
    for (const auto &c : cases) {
        requestLog().clear();
        // A fault that a row did not use up would otherwise hit the first request of the next row.
        faults().clear();
        for (const Fault &fault : c.faults)
            faults().add("/t/echo", fault);
        // Gives the request a parameter, so the comparison of query and body below has something
        // to compare.
        Json params = Json::object();
        params["pid"] = 5;
        const Json answer = call(c.verb, "/t/echo", params, {.isRetry = c.isRetry, .readsOnly = c.readsOnly});
        EXPECT_EQ(answer["code"], c.code) << c.name;
        ASSERT_EQ(requestLog().size(), c.requests) << c.name;
        // A repeat has to be the same request again: same verb, query and body as the first.
        for (const LoggedRequest &raw : requestLog().all()) {
            EXPECT_EQ(raw.verb, requestLog().all().first().verb) << c.name;
            EXPECT_EQ(raw.query, requestLog().all().first().query) << c.name;
            EXPECT_EQ(raw.body, requestLog().all().first().body) << c.name;
        }
        if (c.outcome)
            EXPECT_STREQ(outcomeText(lastOrigin), c.outcome) << c.name;
        else
            EXPECT_EQ(outcomeText(lastOrigin), nullptr) << c.name;
        // The outcome travels beside the answer, never inside it.
        const Json &shown = answer;
        if (QString(c.code) == "-1") {
            EXPECT_EQ(shown, Json::parse(R"({"code":"-1","message":"网络不佳"})")) << c.name;
        }
        if (QString(c.code) == "9999") {
            EXPECT_EQ(shown, Json::parse(R"({"code":"9999","message":"系统繁忙"})")) << c.name;
        }
    }
}

TEST_F(BaseServiceTest, RepeatsARefusedConnectionOnceForEveryVerb)
{
    // Listening without a port number lets the system pick a free one. Once closed, nothing
    // answers there, so a connection is refused at once and does not run into the time-out.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    ASSERT_TRUE(AppSettings::shared().setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));

    // Count the attempts at the client: a refused request never reaches a server.
    call(Verb::Get, "/warm-up");  // makes the shared client
    call(Verb::Post, "/warm-up"); // and the companion that sends the writes
    QNetworkAccessManager *client = nullptr;
    // The shared client is a direct child of the application and the companion is found beneath
    // it. Both exist only after the two warm-up calls.
    for (QObject *child : QCoreApplication::instance()->children())
        if (auto *manager = qobject_cast<QNetworkAccessManager *>(child))
            client = manager;
    ASSERT_TRUE(client);
    QNetworkAccessManager *writes = client->findChild<QNetworkAccessManager *>();
    ASSERT_TRUE(writes);
    for (const Verb verb : {Verb::Get, Verb::Post, Verb::Delete}) {
        // Reads and writes go through different managers, so both are watched and their counts
        // added.
        QSignalSpy reads(client, &QNetworkAccessManager::finished);
        QSignalSpy sentOnce(writes, &QNetworkAccessManager::finished);
        EXPECT_EQ(call(verb, "/t/echo")["code"], "-1");
        // Two finished replies are the first try and one repeat. Even a POST may be repeated here,
        // because a refused connection means that the backend got nothing of it.
        EXPECT_EQ(reads.count() + sentOnce.count(), 2) << "verb " << int(verb);
    }
}

TEST_F(BaseServiceTest, AnswersThatAreNoEnvelope)
{
    // Unreadable: a read failed; a write may have been done.
    const Json unreadable = Json::parse(R"({"code":"9999","message":"数据读取失败，请重试"})");
    // A fault serves one request, which is why it is added again before the POST below.
    faults().add("/t/echo", Fault::notJson());
    EXPECT_EQ(call(Verb::Get, "/t/echo"), unreadable);
    EXPECT_STREQ(outcomeText(lastOrigin), "failed");
    EXPECT_TRUE(lastOrigin.malformed);
    // The body parses, but as an array, and is treated like text that is no JSON.
    EXPECT_EQ(call(Verb::Get, "/t/list"), unreadable);
    EXPECT_STREQ(outcomeText(lastOrigin), "failed");
    EXPECT_TRUE(lastOrigin.malformed);
    faults().add("/t/echo", Fault::notJson());
    EXPECT_EQ(call(Verb::Post, "/t/echo"), unreadable);
    // The POST did arrive and only its answer could not be read, so the write may have been
    // carried out.
    EXPECT_STREQ(outcomeText(lastOrigin), "unknown");
    EXPECT_TRUE(lastOrigin.malformed);
    // A body the backend sends is handed on unchanged, also with other codes,
    // and keys that look like an outcome are only data: the outcome travels
    // beside the answer.
    faults().add("/t/echo", Fault::bodyCode("1234", "标题重复"));
    EXPECT_EQ(call(Verb::Post, "/t/echo"), Json::parse(R"({"code":"1234","message":"标题重复"})"));
    EXPECT_EQ(outcomeText(lastOrigin), nullptr);
    // The body carries keys named like the origin's marks. Neither may end up in lastOrigin, which
    // a backend answer leaves unmarked.
    standIn().routes().addPublic(RouteVerb::Get, "/t/marked", [](const RouteRequest &) {
        return RouteReply::json(200, nlohmann::ordered_json{{"code", "0000"}, {"_outcome", "unknown"}, {"_malformed", true}});
    });
    call(Verb::Get, "/t/marked");
    EXPECT_EQ(outcomeText(lastOrigin), nullptr);
    EXPECT_FALSE(lastOrigin.malformed);
}

TEST_F(BaseServiceTest, SessionEndOnlySignsOutWhereTheHomePageListens)
{
    // Nobody listening (no home page): the answer alone.
    EXPECT_EQ(call(Verb::Get, "/t/signed")["code"], "0001");

    // The spy takes the place of the home page: from here on, somebody listens to
    // signOutRequested.
    QSignalSpy signOut(&ApiSession::shared(), &ApiSession::signOutRequested);
    QSignalSpy notice(&ApiSession::shared(), &ApiSession::permissionNoticeRequested);
    for (const Verb verb : {Verb::Get, Verb::Post, Verb::Delete}) {
        signOut.clear();
        faults().add("/t/echo", Fault::bodyCode("0001", "登录已失效"));
        const Json answer = call(verb, "/t/echo");
        EXPECT_EQ(answer["code"], "0001");
        EXPECT_EQ(answer["message"], "登录已失效");
        // Polled, as the signal may come after the callback that ended call().
        QTRY_COMPARE(signOut.count(), 1);
        // The login page then says why the user is there.
        EXPECT_EQ(signOut.first().value(0).toString(), QStringLiteral("登录已失效，请重新登录"));
    }
    // Longer than the 300 ms a permission notice is delayed, so a count of 0 shows that none was
    // under way.
    test::letTimersPass(400);
    EXPECT_EQ(notice.count(), 0);
}

TEST_F(BaseServiceTest, ChangedPermissionsSignOutOnReadsOnly)
{
    signIn(staffSession());
    QSignalSpy signOut(&ApiSession::shared(), &ApiSession::signOutRequested);
    QSignalSpy notice(&ApiSession::shared(), &ApiSession::permissionNoticeRequested);
    // The session is the process's own: a notice that an earlier case in
    // this process asked for comes 300 ms after its refusal. Let it pass.
    test::letTimersPass(350);
    signOut.clear();
    notice.clear();

    {
        // Has its own block so that it ends before the second capture below begins.
        DebugCapture debug;
        faults().add("/t/echo", Fault::bodyCode("9992", "权限已变更"));
        EXPECT_EQ(call(Verb::Post, "/t/echo")["code"], "9992");
        faults().add("/t/echo", Fault::bodyCode("9992", "权限已变更"));
        EXPECT_EQ(call(Verb::Delete, "/t/echo")["code"], "9992");
        EXPECT_TRUE(waitFor([&] { return debug.contains("无权限(POST)：/t/echo") && debug.contains("无权限(DELETE)：/t/echo"); }))
            << "the refusals were not logged";
        // 450 ms is past the delay of the notice, so the zeros below are not just counts taken too
        // early.
        test::letTimersPass(450);
    }
    EXPECT_EQ(signOut.count(), 0);
    EXPECT_EQ(notice.count(), 0);

    // The stand-in itself answers "9992" to a staff member without the key.
    QElapsedTimer clock;
    // Started before the request, so the time measured at the end covers the whole delay of the
    // notice and can only be longer than it.
    clock.start();
    DebugCapture debug;
    EXPECT_EQ(call(Verb::Get, "/t/locked")["code"], "9992");
    EXPECT_TRUE(debug.contains("无权限(GET)：/t/locked"));
    QTRY_COMPARE(signOut.count(), 1);
    // The sign-out comes first and the notice follows; checked at once, while the notice is still
    // pending.
    EXPECT_EQ(notice.count(), 0) << "the notice waits 300 ms";
    QTRY_COMPARE_WITH_TIMEOUT(notice.count(), 1, 2000);
    EXPECT_GE(clock.elapsed(), 300);
}

TEST_F(BaseServiceTest, NoCallbackOnceTheContextIsGone)
{
    // Longer than the test waits below, so the request is still open when the context goes, and no
    // time-out or repeat can interfere.
    BaseService::setRequestTimeout(5000ms);
    faults().add("/t/echo", Fault::silence());
    bool called = false;
    auto context = std::make_unique<QObject>();
    service.getData("/t/echo", Json::object(), context.get(), [&](const Json &) { called = true; });
    // Makes sure the request has reached the server, so the context is destroyed while the call is
    // in flight, not before it was sent.
    ASSERT_TRUE(waitFor([&] { return requestLog().size() == 1; }));
    context.reset();
    test::letTimersPass(300);
    EXPECT_FALSE(called);

    // A temporary service object does not take its call with it.
    std::optional<Json> answer;
    QObject owner;
    // The temporary service is gone at the end of this statement, long before the answer. What the
    // call depends on is `owner`. The silence() above was used up by the first request, so this
    // one is answered.
    BaseService().getData("/t/echo", Json::object(), &owner, [&](const Json &json) { answer = json; });
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    EXPECT_EQ((*answer)["code"], "0000");
}

TEST_F(BaseServiceTest, LargeAnswersReadOnAWorkerAnswerAsSmallOnesDo)
{
    // About twice the size read on a worker, counted item by item.
    Json list = Json::array();
    // Adds one byte per item for the comma. Measuring only the new item avoids dumping the whole
    // list again on each round.
    for (size_t bytes = 0; bytes < size_t(BaseService::kParseOnWorkerBytes) * 2;) {
        Json item = {{"id", list.size()}, {"title", "客户项目" + std::to_string(list.size())}};
        bytes += item.dump().size() + 1;
        list.push_back(std::move(item));
    }
    // A megabyte through the sanitized stand-in takes longer than the
    // fixture's short time-out on a loaded machine.
    BaseService::setRequestTimeout(10s);
    // The route keeps its own copy of the list, as it runs later than this statement, when the
    // request comes in.
    standIn().routes().addPublic(RouteVerb::PostWrite, "/t/big", [list](const RouteRequest &) {
        return RouteReply::success(Json{{"list", list}});
    });
    const Json expected = {{"code", "0000"}, {"message", ""}, {"data", {{"list", list}}}};
    const Json plain = call(Verb::Post, "/t/big");
    // Ends the test on an answer without "data" and prints just the first 300 bytes of it, as the
    // whole body may be a megabyte.
    ASSERT_TRUE(plain.is_object() && plain.contains("data")) << plain.dump().substr(0, 300);
    EXPECT_EQ(plain["data"], expected["data"]);

    // The shared form hands over the same answer, to keep without a copy.
    BaseService::SharedAnswer shared;
    QObject context;
    // Keeps the shared pointer itself, so the answer stays alive after the callback returns.
    service.postShared("/t/big", Json::object(), &context, [&](BaseService::SharedAnswer answer, const AnswerOrigin &) { shared = answer; });
    ASSERT_TRUE(waitFor([&] { return shared != nullptr; }, 10000));
    EXPECT_EQ(*shared, plain);

    // A large body that is no object reads as none; none reaches a context
    // that went while it was parsed.
    const QByteArray array = QByteArray::fromStdString(list.dump());
    // An optional around a pointer has three states: not called yet, called with null for "no
    // object", and called with an answer. A bare pointer could not tell the first two apart.
    std::optional<BaseService::SharedAnswer> read;
    BaseService::readAnswer(array, &context, [&](BaseService::SharedAnswer answer) { read = answer; });
    ASSERT_TRUE(waitFor([&] { return read.has_value(); }, 10000));
    EXPECT_EQ(*read, nullptr);
    bool called = false;
    auto gone = std::make_unique<QObject>();
    BaseService::readAnswer(QByteArray::fromStdString(expected.dump()), gone.get(),
                            [&](BaseService::SharedAnswer) { called = true; });
    // Destroyed before the event loop runs again, so the result cannot have been delivered yet.
    gone.reset();
    // The worker's result would come back through the event loop.
    ASSERT_TRUE(waitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    // Once the pool is idle the parsing is over; the extra 100 ms lets a result that was posted
    // back arrive, so that a wrong call would be seen.
    test::letTimersPass(100);
    EXPECT_FALSE(called);
}
