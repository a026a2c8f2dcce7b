// The live link of the home page: frames, reconnects, and what each message
// of the backend does.
#include "home_controller_fixture.h"

#include "controller/home/ws_message_util.h"
#include "platform/overlay_host.h"
#include "service/api_session.h"
#include "platform/events.h"
#include "service/photo_draft_service.h"
#include "widget/info_bar.h"
#include "support/shown_bars.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QWidget>
#include <QtGlobal>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::standin;
using Json = nlohmann::ordered_json;

namespace {

// A Qt message handler is a plain function pointer without room for captured state, so the caught
// lines go to a global list.
QStringList g_debugLines;

// While installed this replaces the earlier handler and does not pass messages on, so output in
// that span lands only in the list.
void captureDebugLine(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_debugLines.append(text);
}

class LiveLinkTest : public HomeControllerFixture
{
protected:
    // Looks only at the home page. A page that is gone, or one without an overlay host, counts as
    // having no bars, so callers can poll this before the first bar exists.
    QList<InfoBar *> bars() const
    {
        OverlayHost *host = page ? OverlayHost::of(page) : nullptr;
        return host ? test::seenInfoBars(host->infoBarLayer()) : QList<InfoBar *>();
    }

    // A project of the demo studio made by the session; answers its id.
    qint64 createProject(const DemoSession &session, const QString &title)
    {
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. A failed
        // answer therefore marks the test as failed and goes on, with id 0 when the answer has
        // none.
        const HttpAnswer answer = postJson(QStringLiteral("/project/create"), Json{{"title", title.toStdString()}},
                                           &session);
        EXPECT_EQ(answer.code(), QStringLiteral("0000"));
        return answer.json()["data"].value("id", qint64(0));
    }
};

// Both accounts run through one test body, so each row has to leave neither a controller nor a
// link behind for the next one.
TEST_F(LiveLinkTest, SendsConnectThenPingsWithTheAccountsSession)
{
    struct Row
    {
        const char *name;
        bool staff;
    };
    for (const Row &row : {Row{"main account", false}, Row{"staff member", true}}) {
        SCOPED_TRACE(row.name);
        const DemoSession &session = row.staff ? staffSession() : mainSession();
        signIn(session);
        // Without this, the staff row would find the main account's connect as the first frame and
        // compare the wrong session.
        standIn().live().clearFrames();
        HomeController *home = openHome();
        ASSERT_TRUE(waitForLink(home));
        // Two pings show that the ping repeats. With the connect before them there are at least
        // three frames to check.
        ASSERT_TRUE(waitFor([&] { return framesReceived(QStringLiteral("ping")) >= 2; }));
        const auto frames = standIn().live().framesReceived();
        EXPECT_EQ(frames.first().text, QStringLiteral("connect"));
        for (qsizetype i = 1; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].text, QStringLiteral("ping"));
        // The link was opened with the account's gid, token and, for staff, sid.
        EXPECT_EQ(frames.first().session.gid, session.gid);
        EXPECT_EQ(frames.first().session.sid, session.sid);
        // Removing the controller has to close its link. Waiting for zero links also keeps a late
        // ping of this row out of the frames of the next.
        Registry::shared().remove<HomeController>();
        ASSERT_TRUE(waitFor([&] { return standIn().live().linkCount() == 0; }));
    }
}

TEST_F(LiveLinkTest, OpensAgainAfterTheLinkDrops)
{
    signInAsMain();
    HomeController *home = openHome();
    ASSERT_TRUE(waitForLink(home));
    // The second round shows that a link which was itself a reconnect is also replaced when it
    // drops.
    for (int drop = 1; drop <= 2; ++drop) {
        standIn().live().dropAll();
        // The count includes the very first link's connect: after drop 1 there must be two connect
        // frames, after drop 2 three.
        ASSERT_TRUE(waitFor([&] { return framesReceived(QStringLiteral("connect")) == drop + 1; }));
        ASSERT_TRUE(waitForLink(home));
    }
    // Three links were opened in all, but the dropped ones are gone and the retries have not left
    // a second one beside the current link.
    EXPECT_EQ(standIn().live().linkCount(), 1);
}

// Each way of ending is tried at the moment a retry is already scheduled, which is when a
// forgotten timer would open a link for an account that has left.
TEST_F(LiveLinkTest, NoNewLinkOnceTheSignInEnded)
{
    struct Row
    {
        const char *name;
        // Receives the controller of the current row. The account removal ignores it and acts
        // through the fixture, so the controller has to notice the change itself.
        std::function<void(HomeController *)> end;
    };
    const QList<Row> rows = {
        {"sign-out while a retry waits", [](HomeController *home) { home->logout(); }},
        {"account removed while a retry waits", [this](HomeController *) { signOut(); }},
        {"closed by hand", [](HomeController *home) { home->closeWebSocket(); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        signInAsMain();
        HomeController *home = openHome();
        ASSERT_TRUE(waitForLink(home));
        // A retry is waiting; then the sign-in ends.
        standIn().live().dropAll();
        // Ending the sign-in before the retry is scheduled would exercise an ordinary close
        // instead of the cancelling of a waiting retry.
        ASSERT_TRUE(waitFor([&] { return home && home->isReconnectPending(); }));
        // Frames are not cleared between rows, so the later check compares with this count and not
        // with a fixed number.
        const int connects = framesReceived(QStringLiteral("connect"));
        // Ending the sign-in may destroy the controller, so home must not be used after row.end.
        // The guard turns null in that case, and the pending check is made only if the controller
        // is still there.
        QPointer<HomeController> guard(home);
        row.end(home);
        // A retry that was not cancelled needs time to fire. Checking at once would pass even with
        // the timer still running.
        settle();
        EXPECT_EQ(standIn().live().linkCount(), 0);
        EXPECT_EQ(framesReceived(QStringLiteral("connect")), connects);
        if (guard) {
            EXPECT_FALSE(guard->isReconnectPending());
        }
        Registry::shared().remove<HomeController>();
    }
}

// A malformed frame must neither raise an event nor cost the link, whichever part of it is wrong.
TEST_F(LiveLinkTest, DropsMalformedFrames)
{
    signInAsMain();
    HomeController *home = openHome();
    ASSERT_TRUE(waitForLink(home));
    EventRecorder recorder({Events::projectUpdated, Events::refreshProject, Events::photogUpdated, Events::storageUpdated});
    // In order: an array, a bare string, a missing action, a missing type, a type given as text, a
    // fractional action, and a targetId given as a number where text is expected.
    for (const Json &frame : {Json::array({1, 2}), Json("text"), Json{{"type", 4}}, Json{{"action", 1}},
                              Json{{"type", "4"}, {"action", 1}}, Json{{"type", 4}, {"action", 1.5}},
                              Json{{"type", 1}, {"action", 1}, {"targetId", 42}}})
        standIn().live().push(frame);
    // push takes a Json value and so cannot carry text that does not parse. These two inputs,
    // broken text and an empty string, go straight to the handler.
    home->onWsMessage(QStringLiteral("not json {"));
    home->onWsMessage(QString());
    // A sound message after them still arrives.
    standIn().live().push(Json{{"type", 4}, {"action", 1}});
    ASSERT_TRUE(waitFor([&] { return !recorder.events.isEmpty(); }));
    settle(100);
    // One entry exactly: if the type "4" had been read as the number 4, or the action 1.5 cut to
    // 1, photogUpdated would appear more than once.
    EXPECT_EQ(recorder.events, QStringList({"photogUpdated"}));
    EXPECT_TRUE(home->isWebSocketOpen());
}

// Compares the whole ordered list of events for each message, so an extra, missing or swapped
// event fails as well as a wrong one.
TEST_F(LiveLinkTest, EachMessageKindHasItsEffect)
{
    struct Row
    {
        Json message;
        // Written as the recorder prints them, the event name followed by "=" and its value if it
        // has one. An empty list means the message must be ignored.
        QStringList events;
    };
    // The ignored rows cover a project message without targetId, one whose targetId "4x" is not a
    // number, an unknown action 9, an action that type 5 does not act on, and an unknown type 99.
    const QList<Row> rows = {
        {{{"type", 1}, {"action", 3}, {"targetId", "42"}}, {"projectUpdated=value:42", "refreshProject=42"}},
        {{{"type", 1}, {"action", 1}}, {}},
        {{{"type", 1}, {"action", 1}, {"targetId", "4x"}}, {}},
        {{{"type", 1}, {"action", 9}, {"targetId", "42"}}, {}},
        {{{"type", 3}, {"action", 1}}, {"photogUpdated", "reservationCreated"}},
        {{{"type", 3}, {"action", 2}, {"title", "t"}, {"content", "c"}}, {"photogUpdated", "reservationHandled"}},
        {{{"type", 4}, {"action", 1}}, {"photogUpdated"}},
        {{{"type", 5}, {"action", 2}}, {"storageUpdated", "storagePackUpdated"}},
        {{{"type", 5}, {"action", 1}}, {}},
        {{{"type", 6}, {"action", 1}}, {"staffRoleUpdated"}},
        {{{"type", 7}, {"action", 1}}, {"authUpdated", "photogUpdated"}},
        {{{"type", 99}, {"action", 1}}, {}},
    };
    signInAsMain();
    HomeController *home = openHome();
    ASSERT_TRUE(waitForLink(home));
    // The recorder notes only the events listed here. An event that a message might raise by
    // mistake has to be in the list to be noticed.
    EventRecorder recorder({Events::projectUpdated, Events::refreshProject, Events::photogUpdated, Events::reservationCreated,
                            Events::reservationHandled, Events::storageUpdated, Events::storagePackUpdated, Events::staffRoleUpdated,
                            Events::authUpdated});
    // Frames arrive in order: a marker after each message closes its events.
    const Json marker = {{"type", 1}, {"action", 3}, {"targetId", "999"}};
    // The marker uses id 999 because the first row itself raises refreshProject=42; with the same
    // id the wait could end on that row's own events.
    const QStringList markerEvents = {"projectUpdated=value:999", "refreshProject=999"};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message.dump());
        recorder.events.clear();
        standIn().live().push(row.message);
        standIn().live().push(marker);
        // The marker's last event means the message before it is fully handled. This lets rows
        // without events finish without a fixed delay.
        ASSERT_TRUE(waitFor([&] { return recorder.events.endsWith(markerEvents.last()); }));
        // For type 4 the list is photogUpdated, projectUpdated=value:999, refreshProject=999. For
        // an ignored message only the two marker events remain.
        EXPECT_EQ(recorder.events, row.events + markerEvents);
    }
}

TEST_F(LiveLinkTest, RoleChangeReadsThePermissionsAgain)
{
    signInAsStaff();
    HomeController *home = openHome();
    ASSERT_TRUE(waitForLink(home));
    // Moves away from entry 0 first, otherwise the later wait for index 0 would be met before the
    // message had any effect.
    home->changeIndex(2);
    // Drops the requests made while the page opened, so the reads found below were caused by the
    // message.
    requestLog().clear();
    standIn().live().push(Json{{"type", 6}, {"action", 1}});
    ASSERT_TRUE(waitFor([&] { return !requestLog().forPath(QStringLiteral("/login/permissions")).isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return home->index() == 0; }));
    EXPECT_FALSE(requestLog().forPath(QStringLiteral("/photog/info")).isEmpty());
}

// The message carries only a project id. The controller has to read the project to learn its title
// and whether this account is in charge.
TEST_F(LiveLinkTest, ProjectNoticeGoesToThePersonInCharge)
{
    signInAsMain();
    const qint64 own = createProject(mainSession(), QStringLiteral("婚纱照"));
    const qint64 staffs = createProject(mainSession(), QStringLiteral("亲子照"));
    // The main account created both projects, so the second is handed to the staff member directly
    // in the database, before any message about it.
    standIn().database().exec(QStringLiteral("UPDATE projects SET staff_id = ? WHERE id = ?"),
                              {DemoData::staffId, staffs});
    HomeController *home = openHome();
    ASSERT_TRUE(waitForLink(home));

    struct Row
    {
        const char *name;
        qint64 project;
        int action;
        QString title;   // empty: no notice
        QString content;
    };
    // Action 1 and action 2 differ in title, and the lock notice adds its reason to the content.
    // The last two rows expect silence, for someone else's project and for an id that does not
    // exist.
    const QList<Row> rows = {
        {"pick submitted", own, 1, QStringLiteral("客户已提交选片"), QStringLiteral("项目：婚纱照")},
        {"locked", own, 2, QStringLiteral("项目被锁定"), QStringLiteral("项目：婚纱照，因客户多次截图被锁定")},
        {"a staff member's project", staffs, 1, {}, {}},
        {"no such project", 987654, 1, {}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A bar stays for ten seconds, longer than a row takes, so one left over would be mistaken
        // for the notice of the next row.
        for (InfoBar *bar : bars())
            delete bar;
        requestLog().clear();
        standIn().live().push(
            Json{{"type", 1}, {"action", row.action}, {"targetId", QString::number(row.project).toStdString()}});
        // The project is read even when no notice follows, so this wait holds for all rows and
        // shows that the message was handled.
        ASSERT_TRUE(waitFor([&] { return !requestLog().forPath(QStringLiteral("/project/info")).isEmpty(); }));
        if (row.title.isEmpty()) {
            // The request is logged before its answer has been dealt with. The pause gives a wrong
            // notice time to appear.
            settle(150);
            EXPECT_TRUE(bars().isEmpty());
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return !bars().isEmpty(); }));
        InfoBar *bar = bars().first();
        EXPECT_EQ(bar->title(), row.title);
        EXPECT_EQ(bar->content(), row.content);
        EXPECT_EQ(bar->severity(), InfoBarSeverity::success);
        EXPECT_EQ(bar->duration(), 10000);
        EXPECT_EQ(bar->alignment(), QPointF(1, 1));
    }
}

// Runs the whole path: the studio uploads three photos and allows two picks, the customer picks
// and submits on the web page, and the studio gets the notice and reads the picks back.
TEST_F(LiveLinkTest, ACustomerWhoSubmitsOnTheWebPageIsAnnouncedAndThePicksAreRead)
{
    signInAsMain();
    const qint64 pid = createProject(mainSession(), QStringLiteral("春日写真"));
    // Creates IMG_3000.JPG to IMG_3002.JPG, one more than the two picks allowed by the code below,
    // so that the limit can be reached.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(postForm(QStringLiteral("/photo/draft/create"),
                           {{"pid", QString::number(pid)},
                            {"key", QStringLiteral("draft/%1/web%2-160x107-.jpg").arg(pid).arg(i)},
                            {"name", QStringLiteral("IMG_%1.JPG").arg(3000 + i)},
                            {"size", "1024"}},
                           &mainSession())
                      .code(),
                  QStringLiteral("0000"));
    ASSERT_EQ(postJson(QStringLiteral("/project/setting/save"), Json{{"id", pid}, {"tagsCheck", 0}}, &mainSession()).code(),
              QStringLiteral("0000"));
    HomeController *home = openHome();
    ASSERT_TRUE(waitForLink(home));

    // The customer follows the web link of the project's code.
    const Json code = postForm(QStringLiteral("/project/qr/code/v2"),
                               {{"id", QString::number(pid)}, {"width", "720"}, {"basicServiceNum", "2"}}, &mainSession())
                          .json()["data"];
    // A missing link becomes an empty string and fails on the path check. Only the path and query
    // are used for the request, not the host.
    const QUrl link(QString::fromStdString(code.value("mp", std::string())));
    ASSERT_EQ(link.path(), QStringLiteral("/mp/pick"));
    // This local hides the fixture's page inside the test body; bars() still looks at the
    // fixture's one.
    const QString page = QString::fromUtf8(get(link.path() + QLatin1Char('?') + link.query()).body);
    // The page's ticket identifies the customer in the calls below, which carry no session.
    // Without a match the capture is empty and the next assertion stops the test.
    const QString ticket = QRegularExpression(QStringLiteral("data-ticket=\"([0-9a-f]+)\"")).match(page).captured(1);
    ASSERT_FALSE(ticket.isEmpty()) << page.toStdString();
    QStringList ids;
    auto tiles = QRegularExpression(QStringLiteral("<figure class=\"tile\" data-id=\"(\\d+)\"")).globalMatch(page);
    while (tiles.hasNext())
        ids << tiles.next().captured(1);
    ASSERT_EQ(ids.size(), 3);
    // Picking the first and third photo, not the first two, shows that the result follows the
    // chosen ids and not the position.
    for (const QString &id : {ids[0], ids[2]})
        ASSERT_EQ(postForm(QStringLiteral("/mp/api/check"), {{"ticket", ticket}, {"id", id}, {"status", "1"}}).code(),
                  QStringLiteral("0000"));
    // Two picks are already taken of the two allowed, so the third is refused with 1001. It must
    // not turn up in the list read at the end.
    EXPECT_EQ(postForm(QStringLiteral("/mp/api/check"), {{"ticket", ticket}, {"id", ids[1]}, {"status", "1"}}).code(),
              QStringLiteral("1001"));
    for (InfoBar *bar : bars())
        delete bar;
    // Subscribed only after the picks, so the single refreshProject expected below belongs to the
    // submit.
    EventRecorder events({Events::refreshProject});
    ASSERT_EQ(postForm(QStringLiteral("/mp/api/submit"), {{"ticket", ticket}}).code(), QStringLiteral("0000"));

    // The studio is told, and the picks tab's read finds the two picks.
    ASSERT_TRUE(waitFor([&] { return !bars().isEmpty(); }));
    EXPECT_EQ(bars().first()->title(), QStringLiteral("客户已提交选片"));
    EXPECT_EQ(bars().first()->content(), QStringLiteral("项目：春日写真"));
    EXPECT_EQ(events.events, QStringList{QStringLiteral("refreshProject=%1").arg(pid)});
    auto picks = call<QList<PhotoDraft>>([pid](QObject *c, auto done) {
        PhotoDraftService().getListBySelect(pid, 0, 9999, std::nullopt, c, done);
    });
    ASSERT_TRUE(picks.status.ok()) << picks.status.message.toStdString();
    ASSERT_EQ(picks.value->size(), 2);
    // The picks come back in the order of the tiles. Ids are compared as text because they were
    // cut out of the page.
    EXPECT_EQ(QString::number((*picks.value)[0].id), ids[0]);
    EXPECT_EQ(QString::number((*picks.value)[1].id), ids[2]);
}

// The person in charge who has a project open over the home page is told on
// that page: the home page's bars stand hidden under it.
TEST_F(LiveLinkTest, ProjectNoticeShowsOnThePageTheUserSees)
{
    signInAsMain();
    const qint64 pid = createProject(mainSession(), QStringLiteral("婚纱照"));
    router->addRoute(QStringLiteral("over"), QStringLiteral("/over"), [](const QVariantMap &) { return new QWidget; });
    HomeController *home = openHome();
    ASSERT_TRUE(waitForLink(home));
    ASSERT_TRUE(router->push(QStringLiteral("over")));
    QWidget *over = router->currentPage();
    ASSERT_NE(over, page.data());
    // bars() looks only at the home page, so this one takes the page as an argument. A page
    // without an overlay host counts as empty.
    const auto barsOn = [](QWidget *widget) {
        OverlayHost *host = OverlayHost::of(widget);
        return host ? host->infoBarLayer()->findChildren<InfoBar *>() : QList<InfoBar *>();
    };

    standIn().live().push(Json{{"type", 1}, {"action", 1}, {"targetId", QString::number(pid).toStdString()}});
    // isVisibleTo asks whether the bar would show if the window did, so the check does not depend
    // on the test window being on screen.
    ASSERT_TRUE(waitFor([&] { return !barsOn(over).isEmpty() && barsOn(over).first()->isVisibleTo(over->window()); }));
    InfoBar *bar = barsOn(over).first();
    EXPECT_EQ(bar->title(), QStringLiteral("客户已提交选片"));
    EXPECT_EQ(bar->content(), QStringLiteral("项目：婚纱照"));
    EXPECT_TRUE(barsOn(page).isEmpty());
}

TEST_F(LiveLinkTest, StaffSeesTheNoticeOfOwnProjectsOnly)
{
    signInAsStaff();
    loadPermissions();
    const qint64 own = createProject(staffSession(), QStringLiteral("写真"));
    const qint64 studios = createProject(mainSession(), QStringLiteral("全家福"));
    HomeController *home = openHome();
    ASSERT_TRUE(waitForLink(home));
    // The other account's project comes first and bars are not removed in between, so a wrong
    // notice would still be there and make the count two.
    for (const qint64 project : {studios, own}) {
        requestLog().clear();
        standIn().live().push(
            Json{{"type", 1}, {"action", 1}, {"targetId", QString::number(project).toStdString()}});
        ASSERT_TRUE(waitFor([&] { return !requestLog().forPath(QStringLiteral("/project/info")).isEmpty(); }));
        settle(150);
    }
    ASSERT_EQ(bars().size(), 1);
    EXPECT_EQ(bars().first()->content(), QStringLiteral("项目：写真"));
}

TEST_F(LiveLinkTest, VersionMessageOpensTheDialogAndSignOutMessageEndsTheSignIn)
{
    signInAsMain();
    HomeController::Timing timing = shortTiming();
    // Ten minutes is far beyond the length of the test, so a timed version read cannot slip into
    // the request log.
    timing.versionReloadMs = 600000;
    HomeController *home = openHome(timing);
    ASSERT_TRUE(waitForLink(home));
    // The first version read has to be over before the log is cleared, or its request could be
    // taken for one caused by the message.
    ASSERT_TRUE(waitFor([&] { return home->version().has_value(); }));
    QSignalSpy announced(home, &HomeController::newVersionAvailable);
    requestLog().clear();
    standIn().live().push(Json{{"type", 97}, {"action", 0}});
    ASSERT_TRUE(waitFor([&] { return announced.count() == 1; }));
    // The message itself reads nothing.
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/version/last")).isEmpty());

    // This message destroys the controller. From here home is dangling, and the checks go through
    // find(), the session and the router.
    standIn().live().push(Json{{"type", 98}, {"action", 0}});
    ASSERT_TRUE(waitFor([] { return HomeController::find() == nullptr; }));
    EXPECT_EQ(ApiSession::shared().account(), nullptr);
    EXPECT_EQ(router->currentName(), QStringLiteral("login"));
    // The login page is the only one left on the stack, so there is no way back to the signed-in
    // pages.
    EXPECT_EQ(router->depth(), 1);
    settle(150);
    EXPECT_EQ(standIn().live().linkCount(), 0);
}

TEST_F(LiveLinkTest, TokenNeverReachesTheDebugOutput)
{
    signInAsStaff();
    g_debugLines.clear();
    // Installed before the page opens, so the lines of the first connection are caught too.
    const QtMessageHandler previous = qInstallMessageHandler(captureDebugLine);
    HomeController *home = openHome();
    // Kept in a variable and asserted once the old handler is back, since a failing ASSERT would
    // leave the test at this point with the handler still installed.
    const bool linked = waitForLink(home);
    standIn().live().dropAll();
    const bool relinked = waitFor([&] { return framesReceived(QStringLiteral("connect")) == 2; }) && waitForLink(home);
    standIn().live().push(Json{{"type", 4}, {"action", 1}});
    settle(100);
    home->logout();
    ASSERT_TRUE(waitFor([] { return HomeController::find() == nullptr; }));
    qInstallMessageHandler(previous);
    ASSERT_TRUE(linked);
    ASSERT_TRUE(relinked);
    // The link's own lines were written, none of them with the address.
    EXPECT_TRUE(g_debugLines.contains(QStringLiteral("###########WS连接成功")));
    // Finding the known lines proves that the handler caught the link's output; with an empty list
    // the loop below would pass without checking anything.
    EXPECT_TRUE(g_debugLines.contains(QStringLiteral("###########WS连接已被手动关闭")));
    for (const QString &line : std::as_const(g_debugLines)) {
        EXPECT_FALSE(line.contains(staffSession().token)) << line.toStdString();
        // The parameter name is searched for as well, which finds a logged address even if the
        // token in it is written differently from the session's.
        EXPECT_FALSE(line.contains(QStringLiteral("token="))) << line.toStdString();
    }
}

} // namespace
