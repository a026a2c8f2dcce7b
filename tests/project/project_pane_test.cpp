/*
 * Shows the project panes, the recycle bin and their dialogs on one page, against a studio whose
 * projects the tests insert themselves. Set-up signs in, reads the user's rights into the main
 * controller and empties the projects table. A test then adds rows, builds a pane, waits on its
 * controller or content, and looks at widgets, info bars and logged requests. Answers arrive
 * through the event loop, so checks on them follow a wait. The log, the bars and the faults
 * outlast a single step, so they are cleared or taken before a step that is to be measured.
 */
#include "support/service_fixture.h"
#include "support/tag_bar_reads.h"
#include "support/top_dialog.h"

#include "cdn/cdn_pictures.h"
#include "demo_data.h"
#include "controller/fast_project/fast_project_controller.h"
#include "controller/main/main_controller.h"
#include "controller/project/project_controller.h"
#include "controller/project_group/group_tag_controller.h"
#include "controller/project/project_list_controller.h"
#include "controller/project/recycle_controller.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/fast_project/fast_project_pane.h"
#include "page/project/group_tag_dialog.h"
#include "page/project/project_cover_cache.h"
#include "page/project/project_grid_view.h"
#include "page/project/project_list_dialog.h"
#include "page/project/project_month_model.h"
#include "page/project/project_create_dialog.h"
#include "page/project/project_pane.h"
#include "page/project/recycle_pane.h"
#include "platform/overlay_host.h"
#include "platform/key_value_store.h"
#include "platform/registry.h"
#include "widget/common_dialog.h"
#include "service/write_runner.h"
#include "widget/info_bar.h"
#include "widget/loading_dialog.h"
#include "widget/message_dialog.h"
#include "widget/progress_ring.h"
#include "widget/project_group_tag_item.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "support/shown_bars.h"
#include "support/stop_waiting.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

// A signed-in studio whose projects the test lays down, and a page with an
// overlay that the panes and dialogs open on.
class ProjectPaneTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // asked for here before anything is built on the session.
        if (HasFatalFailure())
            return;
        useApplicationLook();
        page = std::make_unique<QWidget>();
        page->resize(1318, 720);
        page->setObjectName(QStringLiteral("paneTestPage"));
        // The dialogs of these tests open on this page's overlay, and topDialog() and the overlay
        // counts look there.
        OverlayHost::install(page.get());
        page->show();
        ViewUtil::setGlobalContext(page.get());
        // The rights, as the application's main controller holds them.
        _ownsMain = !Registry::shared().contains<MainController>();
        // emplace runs either way. The flag set just before it remembers whether the controller
        // was already registered, and decides whether TearDown removes it.
        main = Registry::shared().emplace<MainController>();
        signInWithRights(mainSession());
        gid = mainSession().gid;
        // Removes the demo projects, so that the numbers a test expects come from its own rows
        // alone.
        standIn().database().exec("DELETE FROM projects");
        // Drops the requests of signing in and reading the rights, so the log starts with what the
        // test causes.
        requestLog().clear();
    }

    void signInWithRights(const DemoSession &session)
    {
        // Called by set-up for the main user, and again by a test that changes to a member with
        // fewer rights. The same main controller is filled each time.
        signIn(session);
        bool read = false;
        main->setPermissions(context(), [&] { read = true; });
        // Waits until the rights have been read. A pane built earlier would be judged by rights
        // that are not there yet.
        ASSERT_TRUE(waitFor([&] { return read; }));
    }

    void TearDown() override
    {
        if (_ownsMain)
            Registry::shared().remove<MainController>();
        // The global context points at the page, so it is cleared before the page is destroyed.
        ViewUtil::setGlobalContext(nullptr);
        // Destroys the panes and dialogs that are still children of the page. Events they have
        // left behind are processed before the base class takes its services down.
        page.reset();
        QApplication::processEvents();
        ServiceFixture::TearDown();
    }

    // `count` projects created in the local month, newest first by id, with
    // covers of the stand-in's CDN.
    void addProjects(int count, QDate month, qint64 removed = 0, const QString &title = QStringLiteral("项目"),
                     qint64 type = 1)
    {
        // Noon leaves room for the rows that follow, each one second older than the last: 12 rows
        // reach back 11 seconds. From midnight on the 1st, the second row would already fall into
        // the month before.
        const qint64 at = QDateTime(month, QTime(12, 0)).toMSecsSinceEpoch();
        for (int i = 0; i < count; ++i) {
            const QString cover = QStringLiteral("cover/pane%1-1200x900-.jpg").arg(i % 6);
            CdnPictures::declare(standIn().database(), cover, PictureSpec(PictureKind::Cover, QSize(1200, 900), cover));
            // Titles count from 1. The status runs from 1 to 6 and starts over, so the number of
            // hits for one status follows from the count: of 8 rows, the second and the eighth
            // have status 2.
            standIn().database().insert(
                "INSERT INTO projects (gid, type, title, status, status_removed, settings, create_time,"
                " last_update_time, cover) VALUES (?, ?, ?, ?, ?, '{}', ?, ?, ?)",
                {gid, type, QStringLiteral("%1%2").arg(title).arg(i + 1), 1 + i % 6, removed, at - i * 1000, at - i * 1000,
                 cover});
        }
    }

    // Bars shown and not yet taken.
    int untakenBars()
    {
        // Only counts and marks nothing, so it can be asked repeatedly inside a wait before
        // takeBars() collects the bars.
        int count = 0;
        for (InfoBar *bar : test::seenInfoBars(page.get()))
            count += bar->property("taken").toBool() ? 0 : 1;
        return count;
    }

    QStringList takeBars()
    {
        // A bar stays on screen after it has been read, so it is marked with a property and
        // reported once. Each entry is the title, "|" and the content.
        QStringList out;
        for (InfoBar *bar : test::seenInfoBars(page.get())) {
            if (bar->property("taken").toBool())
                continue;
            out.append(bar->title() + QLatin1Char('|') + bar->content());
            bar->setProperty("taken", true);
        }
        return out;
    }

    // The requests to the path since the log was cleared.
    QList<LoggedRequest> requestsTo(const QString &path)
    {
        // Copies the matches in the order of the log, so first() is the oldest and last() the
        // newest.
        QList<LoggedRequest> out;
        for (const LoggedRequest &request : requestLog().all())
            if (request.path == path)
                out.append(request);
        return out;
    }

    QWidget *topDialog()
    {
        return test::topDialog(page.get());
    }

    // The creation dialog on top, with the kind it was opened for; none: 0.
    int creationDialogType()
    {
        // Both an empty overlay and a different dialog on top give 0. The tests compare with 1 for
        // a standard project and 3 for a fast one.
        QWidget *top = topDialog();
        auto *dialog = top ? top->findChild<ProjectCreateDialog *>() : nullptr;
        return dialog ? dialog->type() : 0;
    }

    template <class Pane> Pane *showPane()
    {
        auto *pane = new Pane(page.get());
        // No layout holds the pane, so it gets its size by hand. A test that resizes the page has
        // to resize the pane as well.
        pane->resize(page->size());
        pane->show();
        return pane;
    }

    // Paints once so the covers in view are asked for, waits for them, then saves.
    static void savePng(QWidget *widget, const QString &name)
    {
        // This grab is thrown away: its use is the paint that starts the loading of the covers.
        // The picture that is saved comes from the render further down.
        widget->grab();
        ASSERT_TRUE(waitFor([] { return ProjectCoverCache::shared().pendingCount() == 0; }));
        QApplication::processEvents();
        const QString dir = QStringLiteral(VANTREL_SOURCE_DIR "/build/shots");
        QDir().mkpath(dir);
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        // Filled first, because render leaves the pixels a widget does not paint as they are.
        image.fill(Theme::pageBackground());
        widget->render(&image);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Parent of the panes that showPane() makes; those a test does not delete go with it.
    std::unique_ptr<QWidget> page;
    // The studio that inserted projects are filed under, taken from the main session.
    qint64 gid = 0;
    // Held by the registry; this pointer only refers to it.
    MainController *main = nullptr;
    // True when set-up was the one to bring the MainController into the registry.
    bool _ownsMain = false;
};

TEST_F(ProjectPaneTest, EmptyStatesFollowTheConditions)
{
    struct Case
    {
        const char *name;
        // 0 stands for no condition, in which case the filter is not touched.
        int status;
        ProjectPane::Content content;
        QString conditions;
    };
    const QList<Case> cases = {
        {"no condition", 0, ProjectPane::Content::createFirst, {}},
        {"a status", 3, ProjectPane::Content::notFound, QStringLiteral("“ 已选片 ”")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *pane = showPane<ProjectPane>();
        ASSERT_TRUE(waitFor([&] { return !pane->controller()->isLoading(); }));
        if (c.status) {
            pane->controller()->changeStatus(c.status);
            // The pane's own first read counts as one and the filtered read as the second. Content
            // is waited for separately, because a logged request has not necessarily been
            // answered.
            ASSERT_TRUE(waitFor([&] { return requestsTo("/project/list/search").size() >= 2; }));
            ASSERT_TRUE(waitFor([&] { return pane->content() == c.content; }));
        }
        EXPECT_EQ(pane->content(), c.content);
        if (!c.conditions.isEmpty()) {
            auto *text = pane->findChild<QLabel *>(QStringLiteral("projectNotFoundConditions"));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text(), c.conditions);
            // Under a condition that finds nothing, the tile for creating a project must not be
            // offered.
            EXPECT_EQ(pane->findChild<QPushButton *>(QStringLiteral("projectCreateTile"))->isVisible(), false);
        }
        savePng(pane, c.status ? QStringLiteral("project_pane_not_found") : QStringLiteral("project_pane_empty"));
        // Takes the pane off the page before the next case builds its own. Clearing the log makes
        // the count of two searches start from zero again.
        delete pane;
        requestLog().clear();
    }
}

TEST_F(ProjectPaneTest, TypingDoesNotSearchAndClearingReloads)
{
    addProjects(3, QDate(2025, 3, 1));
    auto *pane = showPane<ProjectPane>();
    ASSERT_TRUE(waitFor([&] { return pane->content() == ProjectPane::Content::grid; }));
    // The names for the suggestions are waited for as well as the grid, so that the first reads
    // are over before the log is cleared.
    ASSERT_TRUE(waitFor([&] { return !pane->controller()->projectNames().isEmpty(); }));
    requestLog().clear();
    QTest::keyClicks(pane->searchBox(), QStringLiteral("xyz"));
    // Leaves time for a search started with a delay after typing, so that the empty log below
    // proves something.
    test::letTimersPass(200);
    EXPECT_TRUE(requestsTo("/project/list/search").isEmpty());
    EXPECT_EQ(pane->controller()->keyword(), QString());
    EXPECT_EQ(pane->controller()->projects().size(), 3);

    pane->chooseSuggestion(QStringLiteral("项目2"));
    ASSERT_TRUE(waitFor([&] { return requestsTo("/project/list/search").size() == 1; }));
    // The keyword travels as percent-encoded UTF-8: %E9%A1%B9 is "项", %E7%9B%AE is "目", and the
    // digit stays as it is.
    EXPECT_TRUE(wire(requestsTo("/project/list/search").last()).contains("keyword=%E9%A1%B9%E7%9B%AE2"));
    ASSERT_TRUE(waitFor([&] { return pane->controller()->projects().size() == 1; }));

    pane->searchBox()->selectAll();
    // One key press removes the whole selection, so the box becomes empty in a single step and one
    // more search is expected, not one per character.
    QTest::keyClick(pane->searchBox(), Qt::Key_Backspace);
    ASSERT_TRUE(waitFor([&] { return requestsTo("/project/list/search").size() == 2; }));
    // %E9 begins the encoding of "项", so its absence shows that the old keyword has not been sent
    // again.
    EXPECT_FALSE(wire(requestsTo("/project/list/search").last()).contains("keyword=%E9"));
    ASSERT_TRUE(waitFor([&] { return pane->controller()->projects().size() == 3; }));
    // Return in the box just emptied: the clearing has searched already.
    QTest::keyClick(pane->searchBox(), Qt::Key_Return);
    settleRequests();
    // Still the two searches from before: the suggestion and the clearing.
    EXPECT_EQ(requestsTo("/project/list/search").size(), 2);

    // Return in the box, or a click on its search symbol, searches with the typed text.
    struct Confirm
    {
        const char *name;
        std::function<void()> confirm;
    };
    // The two ways of confirming are held as calls, so that both pass through the same checks.
    // They refer to the local pane pointer and run inside its scope.
    const QList<Confirm> confirms = {
        {"Return", [&] { QTest::keyClick(pane->searchBox(), Qt::Key_Return); }},
        {"search symbol", [&] { pane->searchBox()->actions().first()->trigger(); }},
    };
    for (const Confirm &c : confirms) {
        SCOPED_TRACE(c.name);
        // Typing replaces whatever the previous round left in the box.
        pane->searchBox()->selectAll();
        QTest::keyClicks(pane->searchBox(), QStringLiteral("3"));
        // Counted after the typing and just before the confirmation, so that the one extra request
        // belongs to the confirmation.
        const qsizetype before = requestsTo("/project/list/search").size();
        c.confirm();
        ASSERT_TRUE(waitFor([&] { return requestsTo("/project/list/search").size() == before + 1; }));
        // The "&" closes the value, so this is "3" exactly and not a longer keyword beginning with
        // 3.
        EXPECT_TRUE(wire(requestsTo("/project/list/search").last()).contains("keyword=3&"));
        ASSERT_TRUE(waitFor([&] { return pane->controller()->projects().size() == 1; }));
        EXPECT_EQ(pane->controller()->keyword(), QStringLiteral("3"));
        // Brings all three projects back, so that a list of one in the next round is again the
        // result of its own search.
        pane->controller()->applyKeyword(QString());
        ASSERT_TRUE(waitFor([&] { return pane->controller()->projects().size() == 3; }));
    }
}

TEST_F(ProjectPaneTest, ControlNWithEitherControlKeyOpensCreation)
{
    // Marks the welcome to fast projects as already seen, so that its dialog does not come up over
    // the creation dialog.
    store().setValue(StoredKeys::hasShowFastTips, true);
    for (const int type : {1, 3}) {
        SCOPED_TRACE(type);
        ProjectPane *pane = type == 3 ? showPane<FastProjectPane>() : showPane<ProjectPane>();
        struct Case
        {
            const char *name;
            quint32 scanCode; // X11 key codes of the left and the right Control key
        };
        for (const Case &c : QList<Case>{{"left", 37}, {"right", 105}}) {
            SCOPED_TRACE(c.name);
            // The event is built by hand because a native scan code has to go with it; that code
            // is what tells the left Control key from the right one.
            QKeyEvent control(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, c.scanCode, 0, 0);
            QApplication::sendEvent(pane, &control);
            // Sent to the search box and not to the pane, since the shortcut has to work from a
            // child widget. "\x0e" is the control character that Ctrl+N produces as text.
            QKeyEvent n(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier, 57, 0, 0, QStringLiteral("\x0e"));
            QApplication::sendEvent(pane->searchBox(), &n);
            // Has to hold before going on, because the next line closes the topmost entry of the
            // overlay.
            ASSERT_EQ(creationDialogType(), type);
            OverlayHost::of(page.get())->close(OverlayHost::of(page.get())->topmost());
        }
        // N without Control opens nothing. No release of Control was sent above, so a pane that
        // remembered the key as held would open the dialog here.
        QTest::keyClick(pane, Qt::Key_N);
        EXPECT_EQ(creationDialogType(), 0);
        delete pane;
    }
}

// Ctrl+N reaches the pane wherever the focus is inside it: also on the
// status filter that was just used, which takes printable keys for its own
// search.
TEST_F(ProjectPaneTest, ControlNOpensCreationRightAfterTheStatusFilter)
{
    store().setValue(StoredKeys::hasShowFastTips, true);
    for (const int type : {1, 3}) {
        SCOPED_TRACE(type);
        ProjectPane *pane = type == 3 ? showPane<FastProjectPane>() : showPane<ProjectPane>();
        // A widget has the keyboard focus only in the active window, and the wait for hasFocus()
        // below depends on that.
        QApplication::setActiveWindow(page.get());
        auto *status = pane->findChild<QComboBox *>(QStringLiteral("projectStatusBox"));
        ASSERT_TRUE(status);
        status->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitFor([&] { return status->hasFocus(); }));
        // Moves the filter from its first entry to the second, as a user at the keyboard would.
        // The read this starts is waited for before the shortcut is tried.
        QTest::keyClick(status, Qt::Key_Down);
        ASSERT_EQ(status->currentIndex(), 1) << "the filter was used from the keyboard";
        ASSERT_TRUE(waitFor([&] { return !pane->controller()->isLoading(); }));
        QTest::keyClick(status, Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(creationDialogType(), type);
        // The check above lets the test continue when it fails, so there may be nothing to close
        // here.
        if (OverlayHost *host = OverlayHost::of(page.get()); host && host->count() > 0)
            host->closeAll();
        delete pane;
    }
}

// A new project whose answer is lost after the backend made it ("close
// applied"): the dialog closes once the fresh read has found it, the list
// shows it once, and no failure is told. Under "lost" and 停止等待 the dialog
// stays with the name typed; the list shows the project once the write has
// ended, and a second 确定 looks before it sends: no twin.
TEST_F(ProjectPaneTest, ANewProjectWhoseAnswerIsLostShowsOnceAndASecondConfirmMakesNoTwin)
{
    using namespace std::chrono_literals;
    ProjectPane *pane = showPane<ProjectPane>();
    ASSERT_TRUE(waitFor([&] { return !pane->controller()->isLoading(); }));
    const auto made = [&](const QString &title) {
        return standIn().database().scalar(QStringLiteral("SELECT COUNT(*) FROM projects WHERE title = ?"), {title})
            ->toLongLong();
    };
    const auto listed = [&](const QString &title) {
        const QList<Project> &shown = pane->controller()->projects();
        return std::count_if(shown.cbegin(), shown.cend(), [&](const Project &p) { return p.title == title; });
    };
    // Looked up afresh at each use, since the dialog goes away in the middle of the test and a
    // kept pointer would outlive it.
    const auto dialog = [&] {
        QWidget *top = topDialog();
        return top ? top->findChild<ProjectCreateDialog *>() : nullptr;
    };
    const auto typeAndConfirm = [&](const QString &title) {
        ProjectCreateDialog *open = dialog();
        ASSERT_TRUE(open);
        open->nameBox()->setText(title);
        open->confirm();
    };

    // The project is stored first and the connection closed afterwards, so the client sees a
    // failure for a write that has taken effect.
    faults().add(QStringLiteral("/project/create"), Fault::afterApplying(Fault::closeConnection()));
    pane->startCreation();
    // The dialog being there is not enough: its presets have to be loaded before the form is
    // confirmed.
    ASSERT_TRUE(waitFor([&] { return dialog() && !dialog()->presets().isEmpty(); }));
    typeAndConfirm(QStringLiteral("新建项目甲"));
    ASSERT_TRUE(waitFor([&] { return dialog() == nullptr; })) << "the dialog closes on what the backend holds";
    ASSERT_TRUE(waitFor([&] { return listed(QStringLiteral("新建项目甲")) == 1; })) << "the list shows it";
    EXPECT_EQ(made(QStringLiteral("新建项目甲")), 1);
    // The loss is told as settled among the warnings, and no info bar appears.
    EXPECT_TRUE(warnings.contains(WriteRunner::settledMessage())) << warnings.join(' ').toStdString();
    EXPECT_TRUE(bars.isEmpty());
    settleRequests();
    // Checked again once the requests are quiet, because a later read of the list could have added
    // the same project a second time.
    EXPECT_EQ(listed(QStringLiteral("新建项目甲")), 1);

    // Lost, and the user stops waiting.
    BaseService::setRequestTimeout(1500ms);
    // The offer to stop comes after 50 ms, long before the request gives up at 1500 ms, so the
    // button can be pressed while the create is still waiting.
    LoadingDialog::setStopOfferMs(50);
    faults().clear();
    // Cleared together with the first fault, so that the count of create requests at the end
    // covers this second project only.
    requestLog().clear();
    // Stored again, but this time no answer comes at all, so the request stays open until its
    // timeout.
    faults().add(QStringLiteral("/project/create"), Fault::afterApplying(Fault::silence()));
    pane->startCreation();
    ASSERT_TRUE(waitFor([&] { return dialog() && !dialog()->presets().isEmpty(); }));
    typeAndConfirm(QStringLiteral("新建项目乙"));
    ASSERT_TRUE(test::pressStopWaiting(page.get())) << "the create waits behind the loading dialog";
    EXPECT_TRUE(warnings.contains(CallStatus::stoppedUnknownMessage()));
    // An enabled confirm button shows that the form can be used again after the wait was given up.
    ASSERT_TRUE(waitFor([&] { return dialog() && dialog()->findChild<QPushButton *>("projectCreateConfirm")->isEnabled(); }));
    EXPECT_EQ(dialog()->nameBox()->text(), QStringLiteral("新建项目乙")) << "the dialog keeps what was typed";
    // Giving up the wait does not end the write: it goes on in the background until its outcome is
    // settled. The longer limit leaves room for the 1.5 s timeout and what follows it.
    ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 10000));
    ASSERT_TRUE(waitFor([&] { return listed(QStringLiteral("新建项目乙")) == 1; })) << "read again once it ended";

    // The same title again. The project exists by now, so the dialog must close on what it finds
    // and send no second create.
    typeAndConfirm(QStringLiteral("新建项目乙"));
    ASSERT_TRUE(waitFor([&] { return dialog() == nullptr; }));
    settleRequests();
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/project/create")).size(), 1) << "the second 确定 sent nothing";
    EXPECT_EQ(made(QStringLiteral("新建项目乙")), 1);
    EXPECT_EQ(listed(QStringLiteral("新建项目乙")), 1);
    EXPECT_TRUE(bars.isEmpty());
}

// A member who may only look at projects is told so at the start, before a
// title is typed into a form that could not be saved.
TEST_F(ProjectPaneTest, AMemberWithoutTheRightIsRefusedBeforeTheForm)
{
    store().setValue(StoredKeys::hasShowFastTips, true);
    // Replaces the rights read in set-up with those of a member of the demo studio who may only
    // look.
    signInWithRights(openSession(DemoData::studioId, DemoData::viewerId));
    for (const int type : {1, 3}) {
        SCOPED_TRACE(type);
        ProjectPane *pane = type == 3 ? showPane<FastProjectPane>() : showPane<ProjectPane>();
        // Takes the bars shown so far, so that the one awaited below can only come from the
        // attempt to create.
        takeBars();
        pane->startCreation();
        EXPECT_EQ(creationDialogType(), 0) << "no form to fill in";
        ASSERT_TRUE(waitFor([&] { return untakenBars() > 0; }));
        EXPECT_TRUE(takeBars().join(QLatin1Char('\n')).contains(QStringLiteral("抱歉：")));
        delete pane;
    }
}

TEST_F(ProjectPaneTest, TheFirstMonthLeadsWithTheCreationTileAndPagesAppend)
{
    // 26 projects in two months against pages of 20: the first page holds all 12 of March and 8 of
    // January, the second the other 6.
    addProjects(12, QDate(2025, 3, 1));
    addProjects(14, QDate(2025, 1, 1));
    auto *pane = showPane<ProjectPane>();
    ASSERT_TRUE(waitFor([&] { return pane->content() == ProjectPane::Content::grid; }));
    ProjectMonthModel *model = pane->grid()->monthModel();
    EXPECT_EQ(model->columns(), 4); // a window 1318 wide
    // Row 0 is the header of the newest month, so the first cell that can hold a card is in row 1.
    EXPECT_TRUE(model->cell(1, 0).creationTile);
    EXPECT_EQ(model->rowAt(0).key, QStringLiteral("03-2025"));
    savePng(pane, QStringLiteral("project_pane_1318"));

    // Attached after the first page is shown, so both spies see only what the next page does to
    // the model.
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    const int rowsBefore = model->rowCount();
    requestLog().clear();
    QScrollBar *bar = pane->grid()->verticalScrollBar();
    // Reaching the end of the list is what asks for the next page.
    bar->setValue(bar->maximum());
    ASSERT_TRUE(waitFor([&] { return pane->controller()->projects().size() == 26; }));
    ASSERT_EQ(requestsTo("/project/list/search").size(), 1);
    EXPECT_TRUE(wire(requestsTo("/project/list/search").first()).contains("offset=20"));
    // The page must be added by inserting rows. A reset would make the view start over and lose
    // its place.
    EXPECT_EQ(reset.count(), 0);
    // At four columns January grows from 8 cards in 2 rows to 14 cards in 4, so new rows are
    // needed.
    EXPECT_GE(inserted.count(), 1);
    EXPECT_GT(model->rowCount(), rowsBefore);
    // January's header stays where it was; the tile is still the first month's only.
    int tiles = 0;
    for (int r = 0; r < model->rowCount(); ++r)
        for (int col = 0; col < model->rowAt(r).cellCount; ++col)
            tiles += model->cell(r, col).creationTile ? 1 : 0;
    EXPECT_EQ(tiles, 1);
    ASSERT_TRUE(waitFor([&] { return !model->hasMore() || pane->controller()->isLoadingMore() == false; }));

    page->resize(1920, 1080);
    pane->resize(page->size());
    EXPECT_EQ(model->columns(), 6);
    // Back to the top, so that the picture shows the creation tile and the first month.
    bar->setValue(0);
    QApplication::processEvents();
    savePng(pane, QStringLiteral("project_pane_1920"));
}

TEST_F(ProjectPaneTest, ACoverThatArrivesRepaintsItsCard)
{
    addProjects(3, QDate(2025, 3, 1));
    auto *pane = showPane<ProjectPane>();
    ASSERT_TRUE(waitFor([&] { return pane->content() == ProjectPane::Content::grid; }));
    QWidget *viewport = pane->grid()->viewport();
    // The first paint asks for the covers and shows their dark frames.
    const QImage framesOnly = viewport->grab().toImage();
    // Proves that the first picture was taken before the covers were there. With covers already in
    // the cache the two pictures could be alike, and the comparison below would say nothing.
    ASSERT_GT(ProjectCoverCache::shared().pendingCount(), 0);
    ASSERT_TRUE(waitFor([] { return ProjectCoverCache::shared().pendingCount() == 0; }, 5000));
    // Lets the views handle the arrival of the covers before they are painted again.
    QApplication::processEvents();
    const QImage withCovers = viewport->grab().toImage();
    EXPECT_NE(withCovers, framesOnly);
    // Painted again, the covers stay.
    EXPECT_EQ(viewport->grab().toImage(), withCovers);
}

TEST_F(ProjectPaneTest, ARefreshThatFailsSaysSoAndKeepsTheList)
{
    // The 1 marks the rows as removed, which puts them into the bin.
    addProjects(3, QDate(2025, 2, 1), 1);
    auto *pane = showPane<RecyclePane>();
    ASSERT_TRUE(waitFor([&] { return !pane->showsEmptyView(); }));
    // Takes bars left from the opening, so that those read later belong to the refresh.
    takeBars();
    faults().add(QStringLiteral("/project/list/removed"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("服务繁忙")));
    pane->refresh();
    ASSERT_TRUE(waitFor([&] { return untakenBars() > 0; }));
    EXPECT_EQ(takeBars(), QStringList{QStringLiteral("失败：|服务繁忙")});
    // A failed read must not pass for an empty bin: the three projects stay listed.
    EXPECT_FALSE(pane->showsEmptyView());
    EXPECT_EQ(pane->controller()->projects().size(), 3);
    // Nothing may be left on the overlay after the failure, a loading dialog included.
    EXPECT_EQ(OverlayHost::of(page.get())->count(), 0);

    // The fault was used up by the first refresh, so this one gets a proper answer.
    pane->refresh();
    ASSERT_TRUE(waitFor([&] { return untakenBars() > 0; }));
    EXPECT_EQ(takeBars(), QStringList{QStringLiteral("已刷新|")});
}

TEST_F(ProjectPaneTest, EmptyingTheBinNeedsManageProjectAndAsksFirst)
{
    addProjects(2, QDate(2025, 2, 1), 1);
    addProjects(1, QDate(2024, 12, 1), 1);
    auto *pane = showPane<RecyclePane>();
    ASSERT_TRUE(waitFor([&] { return !pane->showsEmptyView(); }));
    EXPECT_EQ(pane->grid()->monthModel()->rowAt(0).key, QStringLiteral("02-2025"));
    savePng(pane, QStringLiteral("recycle_pane_1318"));
    takeBars();

    // A view-only member: refused before anything is asked or sent.
    pane->setPermissionTest([](PermissionKey key) { return key != PermissionKeys::manageProject; });
    // Cleared right before the attempt, so that any entry in the log afterwards would come from
    // it.
    requestLog().clear();
    pane->emptyBin();
    EXPECT_EQ(takeBars(), QStringList{QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")});
    EXPECT_EQ(OverlayHost::of(page.get())->count(), 0);
    test::letTimersPass(100);
    EXPECT_TRUE(requestLog().all().isEmpty());

    // Allowed: "再想想" sends nothing, "确定" empties, reloads and tells the account.
    pane->setPermissionTest([](PermissionKey) { return true; });
    int photogUpdates = 0;
    // The handler counts into a local variable and is taken off by this id before the test ends.
    const auto id = bus().on(Events::photogUpdated, [&photogUpdates](const QVariant &) { ++photogUpdates; });
    const auto press = [&](const QString &label) {
        // Finds the button by its text among the visible ones, so that a dialog already answered
        // but not yet deleted is passed over. The comma clicks first and then returns true.
        for (MessageDialog *dialog : page->findChildren<MessageDialog *>())
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == label && button->isVisible())
                    return button->click(), true;
        return false;
    };
    pane->emptyBin();
    ASSERT_TRUE(press(QStringLiteral("再想想")));
    // Gives a request sent with a delay the time to show up before the log is found empty.
    test::letTimersPass(100);
    EXPECT_TRUE(requestsTo("/project/remove/all/forever").isEmpty());
    pane->emptyBin();
    ASSERT_TRUE(press(QStringLiteral("确定")));
    ASSERT_TRUE(waitFor([&] { return pane->showsEmptyView(); }));
    EXPECT_EQ(requestsTo("/project/remove/all/forever").size(), 1);
    EXPECT_EQ(photogUpdates, 1);
    EXPECT_EQ(takeBars(), QStringList{QStringLiteral("已清空|")});
    // Asks the database itself: an empty view alone would not prove that the rows are gone.
    EXPECT_EQ(standIn().database().scalar("SELECT COUNT(*) FROM projects WHERE status_removed = 1")->toInt(), 0);
    bus().off(id);
    savePng(pane, QStringLiteral("recycle_pane_empty"));
}

TEST_F(ProjectPaneTest, TheStatusDialogListsOneStatusAndLetsItsControllerGo)
{
    addProjects(8, QDate(2025, 3, 1));
    for (const QSize screen : {QSize(1318, 720), QSize(1920, 1080)}) {
        SCOPED_TRACE(screen.width());
        page->resize(screen);
        // Cleared for each screen size, as exactly one request is expected per dialog.
        requestLog().clear();
        auto *dialog = new ProjectListDialog(2, screen);
        CommonDialogOptions options;
        options.title = QStringLiteral("项目列表");
        options.maxWidth = ProjectListDialog::dialogSize(screen).width();
        options.maxHeight = ProjectListDialog::dialogSize(screen).height();
        options.expandBody = true;
        const DialogHandle handle = ViewUtil::showMyDialog(page.get(), new CommonDialog(dialog, options));
        // The controller is registered for as long as the dialog is open. That it goes again is
        // waited for after the closing, since the removal need not happen within close().
        ASSERT_TRUE(Registry::shared().contains<ProjectListController>());
        ASSERT_TRUE(waitFor([&] { return !dialog->controller()->isLoading(); }));
        ASSERT_EQ(requestsTo("/project/list/ignore").size(), 1);
        EXPECT_TRUE(wire(requestsTo("/project/list/ignore").first()).contains("status=2"));
        ASSERT_EQ(dialog->controller()->projects().size(), 2); // statuses 1 to 6, then 1 and 2 again
        for (const Project &p : dialog->controller()->projects())
            EXPECT_EQ(p.status, 2);
        EXPECT_EQ(dialog->statusBox()->currentText(), QStringLiteral("待选片"));
        // By the dialog's width, the screen's less 100: 1218 and 1820.
        EXPECT_EQ(dialog->grid()->monthModel()->columns(), screen.width() == 1318 ? 4 : 6);
        // Two hits fit on one page, so the model must not promise more.
        EXPECT_FALSE(dialog->grid()->monthModel()->hasMore());
        QApplication::processEvents();
        savePng(page.get(), QStringLiteral("project_list_dialog_%1").arg(screen.width()));
        handle.close();
        ASSERT_TRUE(waitFor([&] { return !Registry::shared().contains<ProjectListController>(); }));
    }
}

// ---- the fast projects pane ---------------------------------------------------

TEST_F(ProjectPaneTest, TheFastPaneOffersItsStatusesColumnsAndEmptyStates)
{
    // Without this mark the welcome dialog would open on the first visit and show in the test.
    store().setValue(StoredKeys::hasShowFastTips, true);
    auto *pane = showPane<FastProjectPane>();
    ASSERT_TRUE(waitFor([&] { return !pane->controller()->isLoading(); }));
    EXPECT_EQ(pane->objectName(), QStringLiteral("fastProjectPane"));
    EXPECT_EQ(Registry::shared().find<FastProjectController>(), pane->fastController());
    EXPECT_EQ(pane->content(), ProjectPane::Content::createFirst);
    // A fast pane asks only for projects of type 3, and does so from its first read.
    EXPECT_TRUE(wire(requestsTo("/project/list/search").first()).contains("type=3"));
    savePng(pane, QStringLiteral("fast_pane_empty"));

    auto *status = pane->findChild<QComboBox *>(QStringLiteral("projectStatusBox"));
    ASSERT_NE(status, nullptr);
    QStringList texts;
    QList<int> values;
    for (int i = 0; i < status->count(); ++i) {
        texts << status->itemText(i);
        values << status->itemData(i).toInt();
    }
    EXPECT_EQ(texts, (QStringList{"全部项目", "待发送", "待选片", "已交片"}));
    // The value behind an entry is the status and not its row: the last of the four is row 3 but
    // status 6.
    EXPECT_EQ(values, (QList<int>{0, 1, 2, 6}));
    EXPECT_EQ(pane->searchBox()->width(), 300);
    bool createText = false;
    for (QLabel *label : pane->findChildren<QLabel *>())
        createText |= label->text() == QStringLiteral("点击创建极速选片项目");
    EXPECT_TRUE(createText);

    // Choosing "已交片" filters by status 6; nothing found says so.
    requestLog().clear();
    // Emits the signal of a choice made by the user, which setCurrentIndex() would not send. The
    // signal does not move the box by itself, so the text checked below was set by the pane.
    status->activated(3);
    ASSERT_TRUE(waitFor([&] { return !requestsTo("/project/list/search").isEmpty(); }));
    EXPECT_TRUE(wire(requestsTo("/project/list/search").last()).contains("status=6"));
    ASSERT_TRUE(waitFor([&] { return pane->content() == ProjectPane::Content::notFound; }));
    EXPECT_EQ(status->currentText(), QStringLiteral("已交片"));
    EXPECT_EQ(pane->findChild<QLabel *>(QStringLiteral("projectNotFoundConditions"))->text(),
              QStringLiteral("“ 已交片 ”"));

    // "栏目管理" opens the column editor for fast projects.
    for (QPushButton *button : pane->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("栏目管理"))
            button->click();
    // Searched from the page, because the dialog opens on the page's overlay and not inside the
    // pane.
    auto *tags = page->findChild<GroupTagDialog *>();
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->controller()->type(), std::optional<int>(3));
}

TEST_F(ProjectPaneTest, TheFastPaneListsByMonthRefreshesAndWelcomesOnce)
{
    // 21 fast projects, one more than a page of 20, so there is more to load. The four standard
    // ones in February must not appear in this pane.
    addProjects(12, QDate(2025, 3, 1), 0, QStringLiteral("极速选片 大理旅拍"), 3);
    addProjects(9, QDate(2025, 1, 1), 0, QStringLiteral("极速选片 公司年会"), 3);
    addProjects(4, QDate(2025, 2, 1), 0, QStringLiteral("标准"), 1);
    // The mark must not be set yet, or the pane would have no reason to welcome anyone.
    ASSERT_FALSE(store().value(StoredKeys::hasShowFastTips).is_boolean());
    auto *pane = showPane<FastProjectPane>();
    EXPECT_TRUE(store().value(StoredKeys::hasShowFastTips).get<bool>()) << "written at once";
    // The mark is written while the pane is built, but the dialog opens later and has to be waited
    // for.
    ASSERT_TRUE(waitFor([&] { return page->findChild<QWidget *>(QStringLiteral("fastTipsDialog")) != nullptr; }, 2000));
    QApplication::processEvents();
    savePng(page.get(), QStringLiteral("fast_pane_tips"));
    OverlayHost::of(page.get())->close(OverlayHost::of(page.get())->topmost());

    ASSERT_TRUE(waitFor([&] { return pane->content() == ProjectPane::Content::grid; }));
    ProjectMonthModel *model = pane->grid()->monthModel();
    EXPECT_EQ(model->columns(), 4); // a window 1318 wide
    EXPECT_EQ(model->rowAt(0).key, QStringLiteral("03-2025"));
    EXPECT_TRUE(model->cell(1, 0).creationTile);
    EXPECT_TRUE(model->hasMore());
    savePng(pane, QStringLiteral("fast_pane_1318"));

    // A failed refresh says so and keeps the list; a good one says "已刷新".
    takeBars();
    // Serves the next search only, so the first refresh fails and the second succeeds.
    faults().add(QStringLiteral("/project/list/search"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("服务繁忙")));
    pane->refresh();
    ASSERT_TRUE(waitFor([&] { return untakenBars() > 0; }));
    EXPECT_EQ(takeBars(), QStringList{QStringLiteral("失败：|服务繁忙")});
    // One page of the 21 projects: the failed refresh has neither emptied nor extended the list.
    EXPECT_EQ(pane->controller()->projects().size(), 20);
    EXPECT_EQ(pane->content(), ProjectPane::Content::grid);
    pane->refresh();
    ASSERT_TRUE(waitFor([&] { return untakenBars() > 0; }));
    EXPECT_EQ(takeBars(), QStringList{QStringLiteral("已刷新|")});

    page->resize(1920, 1080);
    pane->resize(page->size());
    EXPECT_EQ(model->columns(), 6);
    QApplication::processEvents();
    savePng(pane, QStringLiteral("fast_pane_1920"));
    delete pane;

    // A second visit does not welcome again.
    auto *again = showPane<FastProjectPane>();
    // Long enough for a dialog that opens after a delay, so that finding none means something.
    test::letTimersPass(400);
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("fastTipsDialog")).size(), 0);
    delete again;
}

// A failed read of the columns keeps the chip row, "全部" first, with the
// chips read before, and says the read failed; "重新加载" reads them again.
TEST_F(ProjectPaneTest, AFailedReadOfTheColumnsKeepsTheChipsAndSaysSo)
{
    addProjects(3, QDate(2025, 3, 1));
    // Both helpers take the pane as an argument, because they are defined before it exists.
    const auto chips = [](QWidget *pane) { return test::shownChipTitles(pane, QStringLiteral("projectTagChip")); };
    const auto note = [](QWidget *pane) { return test::shownTagReadNote(pane); };
    // The first read fails: "全部" alone, and the note.
    faults().add(QStringLiteral("/project/group/tag/list"), Fault::notJson());
    // Built after the fault is set, because the pane reads its columns as it opens.
    auto *pane = showPane<ProjectPane>();
    ASSERT_TRUE(waitFor([&] { return note(pane) != nullptr; }));
    EXPECT_EQ(chips(pane), QStringList{QStringLiteral("全部")});
    EXPECT_EQ(note(pane)->text(), QStringLiteral("栏目读取失败：") + CallStatus::malformedMessage());
    auto *again = pane->findChild<QPushButton *>(QStringLiteral("tagBarRetry"));
    ASSERT_TRUE(again && again->isVisible());
    again->click();
    // Waits for both signs of success: the note is gone, and chips other than "全部" have come in.
    ASSERT_TRUE(waitFor([&] { return note(pane) == nullptr && chips(pane).size() > 1; }));
    const QStringList shown = chips(pane);
    EXPECT_EQ(shown.first(), QStringLiteral("全部"));

    // A failed refresh keeps every chip.
    faults().add(QStringLiteral("/project/group/tag/list"), Fault::httpStatus(503));
    // Reads the columns alone, now with chips on show that a failure could wipe out.
    pane->controller()->loadProjectGroupTagList();
    ASSERT_TRUE(waitFor([&] { return note(pane) != nullptr; }));
    // Compared with the whole list from before, so that a chip lost or moved would be noticed.
    EXPECT_EQ(chips(pane), shown);
    EXPECT_EQ(note(pane)->text(), QStringLiteral("栏目读取失败：系统繁忙"));
}

// A first read that takes long shows a ring in the pane, not a blank area.
TEST_F(ProjectPaneTest, ASlowFirstReadShowsThatItIsReading)
{
    addProjects(2, QDate(2025, 3, 1));
    faults().add(QStringLiteral("/project/list/search"), Fault::delay(1500));
    auto *pane = showPane<ProjectPane>();
    const auto ringShown = [pane] {
        // The pane may hold several rings; one that is visible, its parents included, is enough.
        for (ProgressRing *ring : pane->findChildren<ProgressRing *>())
            if (ring->isVisible())
                return true;
        return false;
    };
    // Looked at straight after building, well within the 1.5 s the answer is held back. The pane
    // has no content to show yet, so the ring is the only sign of work.
    ASSERT_EQ(pane->content(), ProjectPane::Content::blank);
    EXPECT_TRUE(ringShown());
    ASSERT_TRUE(waitFor([&] { return pane->content() == ProjectPane::Content::grid; }, 10000));
    // The ring has to go once the grid is there.
    EXPECT_FALSE(ringShown());
}

} // namespace
} // namespace vantrel::standin
