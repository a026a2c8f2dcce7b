// Scripted failures: each kind as a client meets it, how long a script
// lasts, and that faulted requests are still logged.
#include "support/standin_fixture.h"

#include "api_code.h"

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

using Json = nlohmann::ordered_json;

// Queues faults for a path, sends requests to it and checks what the client gets. Each request
// uses up one fault of its path, oldest first, and when none is left the route answers as usual,
// which is why many checks are followed by a plain request to the same path. Faults are added
// singly in code or as lines of text through addScript; pending tells how many are left, and clear
// drops them all. The request log shows that a faulted request did arrive.
class FaultScriptTest : public StandInFixture
{
};

TEST_F(FaultScriptTest, EachFaultKindReachesTheClientAsScripted)
{
    // One fault beside three views of its effect: the HTTP status, the error Qt reports and the
    // code in the answer's body.
    struct Case
    {
        const char *name;
        Fault fault;
        int status;
        QNetworkReply::NetworkError error;
        const char *code;
    };
    // Qt has an error of its own for 503 but none for 612, which falls under the unknown server
    // errors. The faults in the body arrive with status 200 and no network error, so only the
    // content gives them away.
    const Case cases[] = {
        {"503", Fault::httpStatus(503), 503, QNetworkReply::ServiceUnavailableError, ""},
        {"612", Fault::httpStatus(612), 612, QNetworkReply::UnknownServerError, ""},
        {"400", Fault::httpStatus(400), 400, QNetworkReply::ProtocolInvalidOperationError, ""},
        {"signed out", Fault::bodyCode(ApiCode::signedOut), 200, QNetworkReply::NoError, ApiCode::signedOut},
        {"permissions changed", Fault::bodyCode(ApiCode::noPermission), 200, QNetworkReply::NoError,
         ApiCode::noPermission},
        {"not JSON", Fault::notJson(), 200, QNetworkReply::NoError, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        faults().add("/photog/info", c.fault);
        const HttpAnswer answer = get("/photog/info", &mainSession());
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.error, c.error);
        EXPECT_EQ(answer.code(), c.code);
        // A message must be there although the script gave only a code.
        if (c.fault.kind == Fault::Kind::BodyCode) {
            EXPECT_TRUE(answer.json()["message"].is_string());
        }
        if (c.fault.kind == Fault::Kind::NotJson) {
            EXPECT_TRUE(answer.json().is_discarded());
        }
        // The fault was for one call only.
        EXPECT_EQ(get("/photog/info", &mainSession()).code(), "0000");
    }
}

TEST_F(FaultScriptTest, DroppedConnectionsFailTheRequest)
{
    // Qt's client may send a request again when the connection drops before
    // any answer; every attempt that reaches the stand-in meets a drop.
    requestLog().clear();
    // Five drops are a reserve for the attempts Qt may make, since a single one could be used up
    // and the repeat answered normally.
    faults().add("/photog/info", Fault::closeConnection(), 5);
    const HttpAnswer answer = get("/photog/info", &mainSession());
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.error, QNetworkReply::RemoteHostClosedError);
    // The number of attempts is not fixed, so it is worked out from what remains: with 2 drops
    // pending, 3 were used and the log must hold 3 requests.
    EXPECT_EQ(requestLog().forPath("/photog/info").size(), 5 - faults().pending("/photog/info"));
    // Removes the unused drops, which the next request would otherwise meet.
    faults().clear();
    EXPECT_EQ(get("/photog/info", &mainSession()).code(), "0000");
}

TEST_F(FaultScriptTest, SilenceLeavesTheClientWaitingUntilItGivesUp)
{
    faults().add("/login/prefix/list", Fault::silence());
    QNetworkRequest req = request("/login/prefix/list");
    // Nothing from the server ends this request, so it is sent with a short limit of 300. The
    // cancelled error shows that the client's side ended it.
    const HttpAnswer answer = send("GET", req, {}, 300);
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.error, QNetworkReply::OperationCanceledError);
    EXPECT_EQ(get("/login/prefix/list").code(), "0000");
}

TEST_F(FaultScriptTest, LostAnswerCarriesTheRequestOutWithoutAnswering)
{
    const Json recent = get("/project/list/recent", &mainSession()).json();
    ASSERT_FALSE(recent["data"].empty());
    const QString id = QString::number(recent["data"][0]["id"].get<qint64>());
    faults().add("/project/rename", Fault::lostAnswer());
    QNetworkRequest req = request("/project/rename");
    setSessionHeaders(req, &mainSession());
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    const HttpAnswer answer = send("POST", req, "id=" + id.toUtf8() + "&title=lost", 300);
    // To the client this looks the same as silence; the difference shows only in the read below,
    // where the project already has its new title.
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.error, QNetworkReply::OperationCanceledError);
    EXPECT_EQ(get("/project/info?id=" + id, &mainSession()).json()["data"]["title"], "lost");
}

TEST_F(FaultScriptTest, ScriptsLastTheirCountInOrderAndAreLogged)
{
    requestLog().clear();
    faults().add("/login/code/get", Fault::httpStatus(504), 2);
    faults().add("/login/code/get", Fault::bodyCode("1234", "忙"));
    // Adding to a path appends to what is queued: two of the first fault and one of the second
    // make 3.
    EXPECT_EQ(faults().pending("/login/code/get"), 3);

    const FormItems form{{"mobileNum", "13800000000"}};
    EXPECT_EQ(postForm("/login/code/get", form).status, 504);
    EXPECT_EQ(postForm("/login/code/get", form).status, 504);
    EXPECT_EQ(postForm("/login/code/get", form).json(), Json({{"code", "1234"}, {"message", "忙"}}));
    EXPECT_EQ(postForm("/login/code/get", form).code(), "0000");
    EXPECT_EQ(faults().pending("/login/code/get"), 0);

    const QList<LoggedRequest> logged = requestLog().forPath("/login/code/get");
    // Three faulted requests and one answered normally, all logged with their bodies.
    ASSERT_EQ(logged.size(), 4);
    EXPECT_EQ(logged[0].body, "mobileNum=13800000000");
    // The scripted answers sent no code.
    EXPECT_EQ(standIn().lastSignInCode("13800000000").size(), 6);
}

TEST_F(FaultScriptTest, FaultsApplyToCloudRoutesAndToPathsWithoutRoutes)
{
    faults().add("/up", Fault::httpStatus(503));
    faults().add("/project/list", Fault::bodyCode(ApiCode::noPermission));
    QNetworkRequest upload = request("/up");
    upload.setRawHeader("Content-Type", "multipart/form-data; boundary=b");
    EXPECT_EQ(send("POST", upload, "--b--").status, 503);
    // The fault is used up, so the upload route itself now judges the body, which holds a closing
    // boundary and no parts, and refuses it.
    EXPECT_EQ(send("POST", upload, "--b--").status, 400);
    EXPECT_EQ(get("/project/list", &mainSession()).code(), ApiCode::noPermission);
    // No route exists for this path, so the 404 is its normal answer. The request before it got
    // the scripted code, which means that faults are looked up before routes.
    EXPECT_EQ(get("/project/list", &mainSession()).status, 404);

    faults().add("/photog/info", Fault::httpStatus(500));
    faults().clear();
    EXPECT_EQ(get("/photog/info", &mainSession()).code(), "0000");
}

TEST_F(FaultScriptTest, AWrittenScriptNamesPathsFaultsAndCounts)
{
    // Each line gives a path, a kind of fault and its arguments. Text after "#" and empty lines
    // are skipped, a message may contain a blank, and "times" sets how many requests are hit; the
    // status line without it lasts for one.
    const QString script = QStringLiteral(
        "# tried by hand\n"
        "/photog/info   status 503        # the first read fails\n"
        "\n"
        "/login/code/get code 9999 系统 繁忙 times=2\n"
        "/project/info  delay 150 at=2\n"
        "/login/prefix/list data [1, 2]  times=always\n");
    QString error;
    ASSERT_TRUE(faults().addScript(script, &error)) << error.toStdString();
    EXPECT_EQ(get("/photog/info", &mainSession()).status, 503);
    EXPECT_EQ(get("/photog/info", &mainSession()).code(), "0000");
    const FormItems form{{"mobileNum", "13800000000"}};
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(postForm("/login/code/get", form).json(), Json({{"code", "9999"}, {"message", "系统 繁忙"}}));
    EXPECT_EQ(postForm("/login/code/get", form).code(), "0000");
    // No request goes to this path, so the line is checked only for having been queued.
    EXPECT_EQ(faults().pending("/project/info"), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(get("/login/prefix/list").json()["data"], Json::array({1, 2}));
    // After three answers a large number is still pending, which is how "always" differs from a
    // count.
    EXPECT_GT(faults().pending("/login/prefix/list"), 1000);
}

TEST_F(FaultScriptTest, AScriptLineThatCannotBeReadAddsNothing)
{
    // The mentions field is a piece of text the error must contain, so that it points to the part
    // of the line that is wrong.
    struct Case
    {
        const char *line;
        const char *mentions;
    };
    const Case cases[] = {
        {"photog/info status 503", "path"},
        {"/photog/info", "path"},
        {"/photog/info status", "status"},
        {"/photog/info status 5000", "100 to 999"},
        {"/photog/info explode", "unknown fault"},
        {"/photog/info silence 3", "no argument"},
        {"/photog/info code", "answer code"},
        {"/photog/info data {", "JSON"},
        {"/photog/info close times=0", "times"},
        {"/photog/info close at=x", "at"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        QString error;
        EXPECT_FALSE(faults().addScript(QStringLiteral("/login/prefix/list close\n") + QString::fromUtf8(c.line), &error));
        EXPECT_TRUE(error.startsWith("line 2: ")) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.mentions))) << error.toStdString();
        EXPECT_EQ(faults().pending("/login/prefix/list"), 0);
        EXPECT_EQ(faults().pending("/photog/info"), 0);
    }
}

} // namespace
} // namespace vantrel::standin
