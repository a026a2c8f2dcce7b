/*
 * Exercises the dashboard pane and its cards against an in-process backend, from pure text and
 * width functions up to whole panes that load, refresh, fail and open dialogs. The pane tests
 * share one sequence: put a DashboardController into the Registry, build the pane on the page,
 * show it, let the reads settle, then inspect child widgets by object name. Outcomes are judged by
 * the requests the backend saw, the bus events raised, the info bars drained and the titles of
 * pages pushed on a recording Router. Since taking info bars empties them, earlier bars must be
 * drained before a later step is judged.
 */
#include "dashboard_fixture.h"

#include "controller/dashboard/dashboard_controller.h"
#include "platform/event_bus.h"
#include "service/write_runner.h"
#include "widget/theme.h"
#include "platform/events.h"
#include "model/project_group_tag_event_type.h"
#include "page/dashboard/dashboard_pane.h"
#include "page/dashboard/day_column.h"
#include "page/dashboard/footprint_card.h"
#include "page/dashboard/locked_project_card.h"
#include "page/dashboard/notice_card.h"
#include "page/dashboard/overview_card.h"
#include "page/dashboard/dashboard_plan_item.h"
#include "widget/pressable_card.h"
#include "page/dashboard/recent_project_tile.h"
#include "page/dashboard/scale_box.h"
#include "page/project/project_create_dialog.h"
#include "page/tools/compress_tool_dialog.h"
#include "page/project/project_list_dialog.h"
#include "controller/project/project_list_controller.h"
#include "platform/app_settings.h"
#include "platform/overlay_host.h"
#include "page/project/project_page.h"
#include "page/project_group/project_group_page.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "widget/message_dialog.h"
#include "support/layout_checks.h"
#include "support/wait.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

// The expected widths agree with a day column of the window less 1256, but no narrower than 280:
// 1536 gives 280, 1800 gives 544 and 1920 gives 664. The main part therefore stops growing on wide
// windows and the day column takes the rest.
TEST(DashboardLayout, ColumnWidthsFollowTheWindow)
{
    struct Case
    {
        int window;
        int dayColumn;
        int recentColumns;
    };
    // 1400 and 1401 sit on both sides of the step from three recent columns to four, so moving
    // that limit by a single pixel fails a row here.
    const QList<Case> cases = {
        {1318, 280, 3}, {1400, 280, 3}, {1401, 280, 4}, {1536, 280, 4}, {1800, 544, 4}, {1920, 664, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_EQ(DashboardPane::dayColumnWidth(c.window), c.dayColumn);
        EXPECT_EQ(DashboardPane::recentColumns(c.window), c.recentColumns);
    }
}

// Checks the day header's texts without building a column; the functions are static and depend on
// the date or count passed in, not on today's date.
TEST(DashboardLayout, DayHeaderTexts)
{
    struct Case
    {
        QDate date;
        const char *lunar;
    };
    // The expected text is 农历, the month, then the calendar's short label for the day: 2024-09-17
    // gives 八月 and 十五. On the first of a month that label is the month's name or a festival, which
    // is why some rows seem to repeat themselves.
    const QList<Case> cases = {
        {QDate(2024, 9, 17), "农历八月十五"},
        {QDate(2024, 2, 10), "农历正月春节"},  // first day of the first month
        {QDate(2024, 4, 9), "农历三月三月"},   // first day of a month: its name
        {QDate(2023, 3, 22), "农历二月二月"},  // leap second month, no leap mark
        {QDate(2024, 2, 9), "农历腊月三十"},
        {QDate(2024, 1, 11), "农历腊月腊月"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(DayColumn::lunarText(DateModel::fromDate(c.date)), QString::fromUtf8(c.lunar));
    }
    // Month and day are written without leading zeros, so May 6 is 5月6日 and not 05月06日.
    EXPECT_EQ(DayColumn::dateText(DateModel::fromDate(QDate(2024, 5, 6))), QStringLiteral("2024年5月6日"));
    // Zero has its own sentence; a count of 3 is appended to the caption instead.
    EXPECT_EQ(DayColumn::countText(0), QStringLiteral("本日暂无计划"));
    EXPECT_EQ(DayColumn::countText(3), QStringLiteral("本日计划 3"));
}

// Covers the card texts that are pure functions of a status, a plan or a setting, including the
// inputs where part of the data is absent.
TEST(DashboardLayout, CardTexts)
{
    EXPECT_EQ(OverviewCard::projectStatusName(1), QStringLiteral("待发送"));
    EXPECT_EQ(OverviewCard::projectStatusName(6), QStringLiteral("已交片"));
    // A status past the named ones yields an empty text, so an unknown value from the backend is
    // not shown under a wrong name.
    EXPECT_EQ(OverviewCard::projectStatusName(7), QString());

    Plan plan;
    // The line is put together from what the plan has: neither combo nor price gives the
    // placeholder, one of them stands alone, and both are joined by the bar sign. The steps below
    // walk through the four combinations on one plan object.
    EXPECT_EQ(DashboardPlanItem::comboLine(plan), QStringLiteral("未选择套系"));
    // Prices are held in hundredths of a yuan, so 150000 is shown as ￥1500.
    plan.price = 150000;
    EXPECT_EQ(DashboardPlanItem::comboLine(plan), QStringLiteral("￥1500"));
    plan.combo = ComboSimple();
    plan.combo->title = QStringLiteral("婚纱套系");
    EXPECT_EQ(DashboardPlanItem::comboLine(plan), QStringLiteral("婚纱套系｜￥1500"));
    plan.price.reset();
    EXPECT_EQ(DashboardPlanItem::comboLine(plan), QStringLiteral("婚纱套系"));

    // The same address must come out whether or not the configured base ends in a slash; plain
    // concatenation would double the slash or lose it in one of the two rounds.
    for (const char *base : {"http://127.0.0.1:47800/cdn/", "http://127.0.0.1:47800/cdn"}) {
        ASSERT_TRUE(AppSettings::shared().setCdnBaseUrl(QString::fromLatin1(base)));
        EXPECT_EQ(FootprintCard::defaultAvatarUrl(3),
                  "http://127.0.0.1:47800/cdn/image/u/dafault_avatars/u-default-avatar-3.jpg")
            << base;
    }
    // AppSettings is shared by the whole process, so the base address set above would otherwise
    // carry over into tests that run later.
    AppSettings::shared().resetToDefaults();
}

// A notice's address comes from data, so its scheme decides whether the card may be pressed at
// all: http and https open, while file, javascript, an empty address and an absent one do not.
TEST(DashboardLayout, NoticeAddressesOpenOnlyOnTheWeb)
{
    struct Case
    {
        std::optional<QString> url;
        bool opens;
    };
    const QList<Case> cases = {
        {QStringLiteral("https://example.com/notice"), true},
        {QStringLiteral("http://example.com/notice"), true},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral(""), false},
        {std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.value_or("none").toStdString());
        Notice notice;
        notice.url = c.url;
        EXPECT_EQ(NoticeCard::opensUrl(notice), c.opens);
        NoticeCard card(notice, {});
        // The pointing hand must agree with opensUrl, otherwise a card would invite a press that
        // does nothing or hide one that works.
        EXPECT_EQ(card.card()->cursor().shape() == Qt::PointingHandCursor, c.opens);
    }
}

// The notice's text folds at four lines with "展开" only when it is longer
// than that at the width the card is shown at, also after the window is
// resized; the card is built inside its column, as the day column does.
TEST(NoticeCardFold, TheToggleShowsOnlyForATextLongerThanFourLinesAtTheShownWidth)
{
    const QString line = QStringLiteral("一次拍摄、多人选片：按人分片后，每位客户单独选片。");
    // A card in a column of the width, shown: its "展开" / "收起" label.
    const auto shownToggle = [](QWidget &host, const QString &content, int width) -> QLabel * {
        // The column, and through it the card, belongs to the host, so the returned label lives no
        // longer than the host. A host takes one call, because a QWidget accepts only one layout.
        auto *column = new QVBoxLayout(&host);
        Notice notice;
        notice.title = QStringLiteral("团体选片上线");
        notice.content = content;
        auto *card = new NoticeCard(notice, {}, &host);
        column->addWidget(card);
        column->addStretch();
        host.resize(width, 700);
        host.show();
        // The fold depends on the width the text is really laid out in, which is settled once the
        // window is shown. A window that is not exposed in time returns nullptr, and the callers'
        // ASSERT_NE reports it.
        if (!QTest::qWaitForWindowExposed(&host))
            return nullptr;
        test::handlePosted();
        return card->findChild<QLabel *>(QStringLiteral("noticeToggle"));
    };
    struct Case
    {
        const char *name;
        int repeat;
        int width;
        bool folds;
    };
    // The second and third rows use the same six repeats at 280 and 1200 pixels, so the result can
    // only come from measuring wrapped lines, not from counting characters.
    const QList<Case> cases = {
        {"two lines in the smallest column", 1, 280, false},
        {"many lines in the smallest column", 6, 280, true},
        {"the same text in a wide column", 6, 1200, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        QLabel *toggle = shownToggle(host, line.repeated(c.repeat), c.width);
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->isVisible(), c.folds);
        if (c.folds) {
            EXPECT_TRUE(toggle->text().contains(QStringLiteral("展开"))) << toggle->text().toStdString();
        }
    }
    // A window made wider unfolds a text that fits there.
    QWidget host;
    QLabel *toggle = shownToggle(host, line.repeated(6), 280);
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(toggle->isVisible());
    // The text stays the same and only the width changes, so the card has to measure again on a
    // resize. The wait allows for that happening in a later event.
    host.resize(1200, 700);
    EXPECT_TRUE(test::waitUntil([&] { return !toggle->isVisible(); })) << "the toggle stayed after the window widened";
}

// The menus offer the values a plan could change to. Payment leaves out the current value in the
// three rows, while the plan's state keeps 2 in its list even when the plan is already at 2.
TEST(PlanMenu, ListsTheStatesThePlanIsNotIn)
{
    struct Case
    {
        qint64 status;
        qint64 payStatus;
        QList<int> states;
        QList<int> payments;
    };
    const QList<Case> cases = {
        {0, 0, {1, 2}, {1, 2}},
        {1, 1, {0, 2}, {0, 2}},
        {2, 2, {0, 1, 2}, {0, 1}}, // an ended plan still lists "已结束"
    };
    for (const Case &c : cases) {
        Plan plan;
        plan.status = c.status;
        plan.payStatus = c.payStatus;
        EXPECT_EQ(DashboardPlanItem::statusChoices(plan), c.states);
        EXPECT_EQ(DashboardPlanItem::payStatusChoices(plan), c.payments);
    }
}

// Adds what pane tests need to the base fixture: a shared Router that records pushed pages instead
// of building them, and two ways to supply a controller. registerController puts one in the
// Registry for a pane to look up, so it is called before the pane is constructed; cardController
// hands one straight to a single card. The remaining helpers find dialogs on the page and build
// plans.
class DashboardPaneTest : public DashboardFixture
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        // Project pages are pushed on the root navigator: this one notes
        // which project each push was for.
        _stack = std::make_unique<QStackedWidget>();
        // The router works on the stack through a raw pointer, so the stack has to outlive it;
        // TearDown resets them in that order.
        _router = std::make_unique<Router>(_stack.get());
        _router->addRoute(ProjectPage::routeName(), QStringLiteral("/project"), [this](const QVariantMap &arguments) {
            // The title is taken from the argument the card passed, so a push under a wrong
            // argument name is recorded as an empty title and fails the comparison. A blank widget
            // is enough for the router to push.
            openedProjects << arguments.value(ProjectPage::projectArgument()).value<Project>().title;
            return new QWidget;
        });
        // Groups and projects write to the same list, so a test can wait for the list to grow
        // without knowing which kind of page will open.
        _router->addRoute(ProjectGroupPage::routeName(), QStringLiteral("/project/group"),
                          [this](const QVariantMap &arguments) {
                              openedProjects << arguments.value(ProjectGroupPage::groupArgument()).value<ProjectGroup>().title;
                              return new QWidget;
                          });
        Router::setShared(_router.get());
    }

    void TearDown() override
    {
        // The lease is given up first, while the router and the in-process backend are still there
        // for whatever the controller does as it goes.
        _registered.release();
        // The shared pointer is cleared before the router is destroyed, so nothing can reach a
        // dead router through it.
        Router::setShared(nullptr);
        _router.reset();
        _stack.reset();
        DashboardFixture::TearDown();
    }

    std::unique_ptr<QStackedWidget> _stack;
    std::unique_ptr<Router> _router;
    // The titles of the projects whose pages were pushed, in order.
    QStringList openedProjects;

    // Registers the controller the pane will find, granted these keys, as
    // the home page does.
    DashboardController *registerController(const Granted &granted = allPermissions())
    {
        // The fixture keeps the lease and the caller gets a borrowed pointer, which must not be
        // used after TearDown.
        _registered = Registry::shared().lease(makeController(granted));
        return _registered.get();
    }
    Lease<DashboardController> _registered;

    // A pane over the whole page, the page shown at the smallest window; the
    // pane itself is shown by the caller.
    DashboardPane *paneInShownPage()
    {
        // 1318 is the smallest width in the layout table above, so the day column gets 280 pixels
        // and the recent projects three columns.
        page->resize(1318, 720);
        page->show();
        auto *pane = new DashboardPane(page.get());
        // The pane is sized by hand because nothing here lays it out in the page; resizing the
        // page afterwards would not resize the pane.
        pane->resize(page->size());
        return pane;
    }

    // A controller for cards alone: not started, so it reads nothing.
    DashboardController *cardController(const Granted &granted = allPermissions())
    {
        // The fixture owns this controller, and a second call destroys the earlier one, so cards
        // built on that one have to be gone by then.
        _cards = makeController(granted);
        return _cards.get();
    }
    std::unique_ptr<DashboardController> _cards;

    // Builds a plan in memory with a chosen state. Giving a project status also binds the plan to
    // a project, which is what separates the bound rules from the unbound ones in the tests below.
    Plan planOf(qint64 status, std::optional<qint64> projectStatus = std::nullopt)
    {
        Plan plan;
        // The id is a real row's, so requests sent for this plan name something the backend holds.
        // The other fields are not read from that row and may differ from it. The database must
        // contain at least one plan.
        plan.id = standIn().database().scalar("SELECT id FROM plans ORDER BY id LIMIT 1")->toLongLong();
        plan.name = QStringLiteral("小美");
        plan.status = status;
        if (projectStatus) {
            ProjectSimple project;
            project.id = 1;
            project.status = *projectStatus;
            plan.project = project;
        }
        return plan;
    }

    // The shown message dialog's button with the text.
    QPushButton *dialogButton(const QString &label)
    {
        // Matches the button's whole text and returns the first hit, or nullptr when no message
        // dialog carries it, so callers assert on the result before clicking.
        for (MessageDialog *dialog : page->findChildren<MessageDialog *>()) {
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->text() == label)
                    return button;
            }
        }
        return nullptr;
    }

    ProjectCreateDialog *creationDialog()
    {
        // There may be no host while nothing has been opened on the page, hence the null check
        // before asking for its topmost dialog.
        OverlayHost *host = OverlayHost::of(page.get());
        QWidget *top = host ? host->dialog(host->topmost()) : nullptr;
        // Only the topmost overlay counts: a creation dialog covered by another one reads as not
        // open, and so does a topmost dialog of a different kind.
        return top && top->objectName() == QStringLiteral("projectCreateDialog")
                   ? top->findChild<ProjectCreateDialog *>()
                   : nullptr;
    }
    bool creationDialogOpen() { return creationDialog() != nullptr; }

    static void savePng(QWidget *widget, const QString &name)
    {
        saveShot(widget, QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/dashboard/") + name + QStringLiteral(".png"));
    }
};

// With viewing rights alone, each action must be refused at its entry, before a dialog opens or a
// request leaves. Otherwise the user would confirm something that is then turned down.
TEST_F(DashboardPaneTest, PlanChangesNeedManagePlan)
{
    DashboardController *controller = cardController({PermissionKeys::viewSchedule});
    // States 1 and 2 are both tried because they take different routes once allowed: on an unbound
    // plan, 1 first asks in a dialog whether to create a project.
    for (const auto &act : QList<std::function<void(DashboardPlanItem &)>>{
             [](DashboardPlanItem &i) { i.edit(); },
             [](DashboardPlanItem &i) { i.chooseStatus(2); },
             [](DashboardPlanItem &i) { i.chooseStatus(1); },
             [](DashboardPlanItem &i) { i.choosePayStatus(2); },
             [](DashboardPlanItem &i) { i.deletePlan(); },
         }) {
        // A new item per action keeps one refusal from affecting the next. It lives on the stack
        // and leaves the page's children when the round ends.
        DashboardPlanItem item(planOf(0), controller, page.get());
        act(item);
        EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")});
        EXPECT_EQ(OverlayHost::of(page.get())->count(), 0);
    }
    // Requests go out asynchronously, so an unwanted one is given time to reach the log before the
    // log is called empty.
    settleLoads(50);
    EXPECT_TRUE(requestedPaths().isEmpty());
}

// Once a plan is bound, its project's status limits which states may be picked by hand. Three rows
// are refused with their own reason and without a request, and one is accepted.
TEST_F(DashboardPaneTest, BoundPlansRefuseStatesTheProjectDecides)
{
    DashboardController *controller = cardController();
    struct Case
    {
        qint64 projectStatus;
        int target;
        QString refusal; // empty: accepted
    };
    // Ending a plan shows the limit: with the project at status 4, target 2 is refused because
    // retouching is unfinished, while at 5 the same target is sent.
    const QList<Case> cases = {
        {4, 2, QStringLiteral("变更失败，该计划已绑定的项目尚未精修完成")},
        {3, 0, QStringLiteral("变更失败，该计划已绑定选片项目")},
        {6, 1, QStringLiteral("变更失败，计划绑定项目后，状态与项目同步")},
        {5, 2, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.projectStatus);
        // The log gathers across rows, so it is emptied here to let the last checks speak for this
        // row alone.
        requestLog().clear();
        DashboardPlanItem item(planOf(1, c.projectStatus), controller, page.get());
        int updates = 0;
        // The listener captures a local counter by reference, so it has to be removed before this
        // round ends; otherwise a later event would write to a variable that is gone.
        const auto id = bus().on(Events::planUpdated, [&](const QVariant &) { ++updates; });
        item.chooseStatus(c.target);
        if (c.refusal.isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return updates > 0; }));
            EXPECT_EQ(wire(lastRequest("/plan/status/change")), "id=" + QByteArray::number(item.plan().id) + "&status=2");
            EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("变更成功|")});
        } else {
            // A rule's refusal has no title, so the bar's text begins with the separator; a
            // missing permission is told under the title 抱歉：.
            EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("|") + c.refusal});
            settleLoads(50);
            EXPECT_TRUE(requestedPaths().isEmpty());
        }
        bus().off(id);
        // The accepted change may still be closing its loading dialog when planUpdated arrives, so
        // the overlay count is read after a short settle.
        settleLoads(20);
        EXPECT_EQ(OverlayHost::of(page.get())->count(), 0) << "the loading dialog closed";
    }
}

// An unbound plan has no project to delete with it: the request carries action=2 and only
// planUpdated may be heard. Listening for projectDeleted as well is what makes an unwanted
// announcement visible.
TEST_F(DashboardPaneTest, DeletingAnUnboundPlanSendsActionTwoWithoutProjectDeleted)
{
    DashboardController *controller = cardController();
    DashboardPlanItem item(planOf(0), controller, page.get());
    QStringList events;
    QList<EventBus::ListenerId> ids;
    for (EventName name : {Events::planUpdated, Events::projectDeleted})
        ids << bus().on(name, [&events, name](const QVariant &) { events << name.toString(); });
    // This only opens the confirmation; the request leaves after 确定 is clicked, and both buttons
    // must be there first.
    item.deletePlan();
    QPushButton *confirm = dialogButton(QStringLiteral("确定"));
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(dialogButton(QStringLiteral("取消")), nullptr);
    confirm->click();
    ASSERT_TRUE(waitFor([&] { return !events.isEmpty(); }));
    EXPECT_EQ(wire(lastRequest("/plan/delete")), "id=" + QByteArray::number(item.plan().id) + "&action=2");
    EXPECT_EQ(events, QStringList{"planUpdated"});
    EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("已删除|")});
    for (auto id : ids)
        bus().off(id);
}

// The controller may change plans but not create projects. The combined choice has to check the
// second right before it sends the state change, or the plan would be marked as shot with no
// project to go with it.
TEST_F(DashboardPaneTest, ShotWithProjectNeedsManageProjectBeforeTheStateMoves)
{
    DashboardController *controller = cardController({PermissionKeys::viewSchedule, PermissionKeys::managePlan});
    DashboardPlanItem item(planOf(0), controller, page.get());
    item.chooseStatus(1);
    QPushButton *create = dialogButton(QStringLiteral("确定，并创建项目"));
    ASSERT_NE(create, nullptr);
    create->click();
    EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("|您没有该操作的权限，请联系管理员")});
    settleLoads(50);
    // An empty log shows that the state change was held back too, not just the creation.
    EXPECT_TRUE(requestedPaths().isEmpty());
}

// Follows the combined action through its two stages: the state change with its own planUpdated,
// then the creation dialog whose result creates a project or a group. Screens listen to these
// events, so their order is compared as well as their presence.
TEST_F(DashboardPaneTest, ShotWithProjectAnnouncesWhatItCreatedInTheCardsOrder)
{
    DashboardController *controller = cardController();
    // The create needs a settings id the backend knows, so one is fetched through the signed-in
    // session instead of being made up.
    const qint64 setting = get("/project/settings", &mainSession()).json()["data"][0]["id"].get<qint64>();
    struct Case
    {
        const char *name;
        qint64 type;
        QVariant tagIds;
        QStringList events; // after the state change's own "planUpdated"
    };
    // The type picks the route: 1 and 3 announce projectCreated, 2 announces projectGroupCreated.
    // For a project, mapUpdated appears with tags 7 and 8 and is absent without tags; for a group
    // it comes in both rows.
    const QList<Case> cases = {
        // The card's own news first, then what the create touched.
        {"project with tags", 1, QVariantList{7, 8}, {"mapUpdated", "projectCreated", "planUpdated"}},
        {"fast project without tags", 3, QVariant(), {"projectCreated", "planUpdated"}},
        // A declared create announces all it may touch: the groups, the plans
        // and the tags' filings.
        {"group with tags", 2, QVariantList{7}, {"projectGroupCreated", "planUpdated", "mapUpdated"}},
        {"group without tags", 2, QVariantList{}, {"projectGroupCreated", "planUpdated", "mapUpdated"}},
    };
    QStringList events;
    QList<EventBus::ListenerId> ids;
    for (EventName name : {Events::planUpdated, Events::projectCreated, Events::projectGroupCreated})
        ids << bus().on(name, [&events, name](const QVariant &) { events << name.toString(); });
    // Two different events are written down under the same word, so the expected lists say that
    // tag filings were announced but not by which of the two events.
    ids << bus().on(ProjectGroupTagEventType::mapUpdated, [&events](const QVariant &) { events << "mapUpdated"; });
    ids << bus().on(Events::projectTagMapUpdated, [&events](const QVariant &) { events << "mapUpdated"; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        DashboardPlanItem item(planOf(0), controller, page.get());
        item.chooseStatus(1);
        QPushButton *create = dialogButton(QStringLiteral("确定，并创建项目"));
        ASSERT_NE(create, nullptr);
        create->click();
        ASSERT_TRUE(waitFor([&] { return creationDialogOpen(); }));
        // Opened for the plan: its kind left to choose, its name from the plan.
        EXPECT_EQ(creationDialog()->nameBox()->text(), item.plan().name);
        EXPECT_FALSE(creationDialog()->kindChoices().isEmpty());
        // At this point the state change alone may have been announced. The list and the bars are
        // then emptied so that what follows belongs to the creation.
        ASSERT_EQ(events, QStringList{"planUpdated"});
        events.clear();
        takeInfoBars();
        OverlayHost *host = OverlayHost::of(page.get());
        const QString title = QStringLiteral("计划项目%1").arg(c.type);
        const qsizetype opened = openedProjects.size();
        // Closing the topmost dialog with a result map takes the place of filling in the form and
        // confirming it; the card goes on from that map as the dialog's answer.
        host->close(host->topmost(), QVariantMap{{"title", title}, {"setting", setting}, {"planId", item.plan().id},
                                                 {"type", c.type}, {"tagIds", c.tagIds}});
        // The new project's or group's page opens.
        ASSERT_TRUE(waitFor([&] { return openedProjects.size() > opened; }));
        EXPECT_EQ(openedProjects.last(), title);
        EXPECT_EQ(events, c.events);
        // The new screen opens without a success bar of the card's own.
        EXPECT_EQ(takeInfoBars(), QStringList());
        host->close(host->topmost());
        settleLoads(20);
    }
    for (auto id : ids)
        bus().off(id);
}

// Without permissions the pane is still built, but each closed part says so, and pressing its
// links answers with a bar instead of a dialog.
TEST_F(DashboardPaneTest, CardsWithoutRightsSayWhy)
{
    // The empty braces pass an empty key list; leaving the argument out would grant every
    // permission instead.
    registerController({});
    auto *pane = new DashboardPane(page.get());
    pane->resize(page->size());
    pane->show();
    settleLoads();
    QApplication::processEvents();

    EXPECT_FALSE(pane->findChild<QLabel *>("addPlan") == nullptr);
    QStringList dimmed;
    for (QLabel *label : pane->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("无查看权限") || label->text() == QStringLiteral("无查看档期权限"))
            dimmed << label->text();
    }
    // Counting the dimmed texts catches both a card that forgot its notice and one that shows it
    // twice.
    EXPECT_EQ(dimmed.count(QStringLiteral("无查看权限")), 3);
    EXPECT_EQ(dimmed.count(QStringLiteral("无查看档期权限")), 1);
    // The day column claims no "本日暂无计划" for plans it may not read.
    for (QLabel *label : pane->findChildren<QLabel *>())
        EXPECT_FALSE(label->isVisibleTo(pane) && label->text().contains(QStringLiteral("本日暂无计划")));

    pane->startCreation();
    EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")});
    // Emitting linkActivated does what a click on the link would do, without having to hit the
    // link's place inside the label.
    const auto more = [&](const char *card) {
        QLabel *link = pane->findChild<QWidget *>(card)->findChild<QLabel *>("more");
        emit link->linkActivated("#");
    };
    more("reservationCard");
    more("projectCard");
    EXPECT_EQ(takeInfoBars(), (QStringList{QStringLiteral("抱歉：|您没有查看预约的权限，请联系管理员"),
                                           QStringLiteral("抱歉：|您没有查看项目的权限，请联系管理员")}));
    EXPECT_EQ(OverlayHost::of(page.get())->count(), 0);
}

// Pressing a counter must open the project list filtered to that counter's status, while the
// card's own link opens it unfiltered. The two openings run one after the other, so the first
// dialog has to be completely gone before the second.
TEST_F(DashboardPaneTest, ProjectCountersOpenTheListOfTheirStatus)
{
    registerController();
    auto *pane = new DashboardPane(page.get());
    pane->resize(page->size());
    pane->show();
    settleLoads();
    QApplication::processEvents();
    QWidget *card = pane->findChild<QWidget *>("projectCard");
    ASSERT_NE(card, nullptr);
    const QList<PressableCard *> counters = card->findChildren<PressableCard *>("counter");
    ASSERT_FALSE(counters.isEmpty());
    OverlayHost *host = OverlayHost::of(page.get());
    // Gives an empty text until a project list is the topmost dialog, so a non-empty result serves
    // both as the sign that it opened and as its chosen filter.
    const auto shownStatus = [&] {
        QWidget *top = host->dialog(host->topmost());
        auto *list = top ? top->findChild<ProjectListDialog *>() : nullptr;
        return list ? list->statusBox()->currentText() : QString();
    };
    // The first counter is the first status the backend counts; the card's link shows them all.
    QTest::mouseClick(counters.first(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !shownStatus().isEmpty(); }));
    // The last label in a counter is its caption, which must be the same word the dialog's status
    // box shows.
    const QString first = counters.first()->findChildren<QLabel *>().last()->text();
    EXPECT_EQ(shownStatus(), first);
    EXPECT_TRUE(Registry::shared().contains<ProjectListController>());
    host->close(host->topmost());
    // The list's controller is registered while its dialog is open. Waiting for it to leave the
    // Registry keeps the second opening from meeting the first one's controller.
    ASSERT_TRUE(waitFor([&] { return !Registry::shared().contains<ProjectListController>(); }));
    // The card may have been built anew by a reload meanwhile: found again.
    settleLoads();
    card = pane->findChild<QWidget *>("projectCard");
    ASSERT_NE(card, nullptr);
    auto *more = card->findChild<QLabel *>("more");
    ASSERT_NE(more, nullptr);
    emit more->linkActivated("#");
    ASSERT_TRUE(waitFor([&] { return !shownStatus().isEmpty(); }));
    EXPECT_EQ(shownStatus(), QStringLiteral("全部项目"));
    host->close(host->topmost());
    settleLoads(50);
}

// New project figures set the counters' texts in place: the card and its
// counters stay, and they show what the backend counts.
TEST_F(DashboardPaneTest, NewProjectFiguresKeepTheCardsCounters)
{
    DashboardController *controller = registerController();
    auto *pane = new DashboardPane(page.get());
    pane->resize(page->size());
    pane->show();
    settleLoads();
    QApplication::processEvents();
    // A QPointer turns null when its widget is deleted, so it can tell a card that stayed from one
    // rebuilt in its place; looking it up by name again would find either.
    QPointer<QWidget> card = pane->findChild<QWidget *>("projectCard");
    ASSERT_FALSE(card.isNull());
    QList<QPointer<PressableCard>> counters;
    for (PressableCard *counter : card->findChildren<PressableCard *>("counter"))
        counters << counter;
    ASSERT_FALSE(counters.isEmpty());
    // The project is picked from the signed-in studio's own rows, since changing another studio's
    // project would leave these counters as they were. A missing row becomes 0 and stops the test
    // at the assertion.
    const qint64 projectId = standIn()
                                 .database()
                                 .scalar(QStringLiteral("SELECT id FROM projects WHERE gid = ? ORDER BY id LIMIT 1"),
                                         {mainSession().gid})
                                 .value_or(0)
                                 .toLongLong();
    ASSERT_GT(projectId, 0);
    const qint64 status = standIn()
                              .database()
                              .scalar(QStringLiteral("SELECT status FROM projects WHERE id = ?"), {projectId})
                              .value_or(0)
                              .toLongLong();
    // The new status is sure to differ from the old one: 1 becomes 2, and anything else, such as
    // 3, becomes 1. The change is written behind the controller's back, so it can only show after
    // a new read.
    standIn().database().exec(QStringLiteral("UPDATE projects SET status = ? WHERE id = ?"),
                              {status == 1 ? 2 : 1, projectId});
    // The revision is noted before the load starts; noted afterwards, a quick answer could be
    // missed and the wait would never end well.
    const quint64 was = controller->revisions().projects;
    controller->loadProjectList();
    ASSERT_TRUE(waitFor([&] { return controller->revisions().projects != was; }));
    settleLoads();
    test::handlePosted();
    ASSERT_FALSE(card.isNull()) << "the card stays";
    ASSERT_EQ(card->findChildren<PressableCard *>("counter").size(), counters.size());
    QStringList shown, counted;
    for (const QPointer<PressableCard> &counter : counters) {
        ASSERT_FALSE(counter.isNull()) << "its counters stay";
        shown << counter->findChild<QLabel *>("total")->text();
    }
    for (const StatusCount &entry : controller->projectCounts())
        counted << QString::number(entry.total);
    // Both lists are in display order, so this also fails when the right totals stand on the wrong
    // counters.
    EXPECT_EQ(shown, counted);
}

// Walks the whole creation as a user would: scene chooser, dialog, request, new project's page.
// The scene has already fixed the kind, so the dialog opens as type 3 with no kinds to choose,
// unlike the one opened for a plan.
TEST_F(DashboardPaneTest, CreationRunsFromTheSceneToTheNewProject)
{
    DashboardController *controller = registerController();
    auto *pane = new DashboardPane(page.get());
    pane->resize(page->size());
    pane->show();
    settleLoads();

    pane->startCreation();
    // The scene boxes share one object name, so the wanted one is told apart by its sceneTitle
    // property.
    auto *fast = [&]() -> PressableCard * {
        for (PressableCard *box : page->findChildren<PressableCard *>("sceneBox"))
            if (box->property("sceneTitle").toString() == QStringLiteral("极速选片"))
                return box;
        return nullptr;
    }();
    ASSERT_NE(fast, nullptr);
    QTest::mouseClick(fast, Qt::LeftButton);
    settleLoads(50);
    ASSERT_TRUE(creationDialogOpen());
    EXPECT_EQ(creationDialog()->type(), 3);
    EXPECT_TRUE(creationDialog()->kindChoices().isEmpty());
    creationDialog()->nameBox()->setText(QStringLiteral("旅拍小王"));
    creationDialog()->confirm();
    ASSERT_TRUE(waitFor([&] { return openedProjects == QStringList{QStringLiteral("旅拍小王")}; }));
    EXPECT_FALSE(creationDialogOpen()) << "the dialog closes on the new project";
    // The body is parsed as JSON and checked field by field, so the order of its keys does not
    // matter. With no tag chosen, tagIds must be empty.
    const auto body = Json::parse(lastRequest("/project/create").body.toStdString());
    EXPECT_EQ(body["type"], 3);
    EXPECT_EQ(body["title"], "旅拍小王");
    EXPECT_TRUE(body["tagIds"].empty());
    Q_UNUSED(controller)
}

// 创建选片 whose answer is lost after the backend made the project ("close
// applied"): the dialog closes once the fresh read has found it, the 待发送
// counter on the screen counts it once, and nothing is told as failed.
TEST_F(DashboardPaneTest, ANewProjectWhoseAnswerIsLostIsCountedOnce)
{
    registerController();
    auto *pane = new DashboardPane(page.get());
    pane->resize(page->size());
    pane->show();
    settleLoads();
    // Reads the figure of the visible 待发送 counter, found by its caption. It gives an empty text
    // when there is none, which fails to convert to a number and so cannot pass for a count of 0.
    const auto waitingShown = [&]() -> QString {
        QWidget *card = pane->findChild<QWidget *>("projectCard");
        for (PressableCard *counter : card ? card->findChildren<PressableCard *>("counter") : QList<PressableCard *>()) {
            bool waiting = false;
            for (QLabel *label : counter->findChildren<QLabel *>())
                waiting = waiting || label->text() == QStringLiteral("待发送");
            if (waiting && counter->isVisibleTo(pane))
                return counter->findChild<QLabel *>("total")->text();
        }
        return {};
    };
    const QString title = QStringLiteral("新建项目甲");
    const auto made = [&] {
        return standIn().database().scalar(QStringLiteral("SELECT COUNT(*) FROM projects WHERE title = ?"), {title})
            ->toLongLong();
    };
    bool shown = false;
    const qint64 before = waitingShown().toLongLong(&shown);
    ASSERT_TRUE(shown) << "the 待发送 counter shows a figure";

    // The backend carries out the create and then drops the connection, so the row exists while
    // the client has no answer to go by.
    faults().add(QStringLiteral("/project/create"), Fault::afterApplying(Fault::closeConnection()));
    pane->showCreateDialog(1);
    // The dialog is confirmed only once its presets have arrived, because the form is not complete
    // before that.
    ASSERT_TRUE(waitFor([&] { return creationDialogOpen() && !creationDialog()->presets().isEmpty(); }));
    creationDialog()->nameBox()->setText(title);
    creationDialog()->confirm();
    ASSERT_TRUE(waitFor([&] { return !creationDialogOpen(); })) << "the dialog closes on what the backend holds";
    // The counter has to move by exactly one: from 4 it must reach 5, and counting the project
    // both locally and from the read would give 6.
    ASSERT_TRUE(waitFor([&] { return waitingShown() == QString::number(before + 1); })) << waitingShown().toStdString();
    settleLoads();
    // One row with this title shows that the lost answer did not lead to a second create.
    EXPECT_EQ(made(), 1);
    EXPECT_EQ(waitingShown(), QString::number(before + 1));
    // The user is told through a warning that the outcome was settled by reading again; the empty
    // list of bars confirms that no failure was reported beside it.
    EXPECT_TRUE(warnings.contains(WriteRunner::settledMessage())) << warnings.join(' ').toStdString();
    EXPECT_TRUE(bars.isEmpty());
}

// Looks at the pane each time the window is about to be drawn: the
// headings the user reads must never lie over one another.
class DashboardPaintProbe : public QObject
{
public:
    DashboardPaintProbe(QWidget *pane, QStringList texts) : _pane(pane), _texts(std::move(texts)) {}

    // Counts the frames that were really inspected, so a test can tell no overlap from never
    // having looked.
    int frames = 0;
    // Keeps the first overlapping pair found and ignores later ones, so the message points at the
    // earliest bad frame.
    QString overlap;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt sends UpdateRequest to a window just before it repaints, so the geometry seen here is
        // what the user is about to see. Frames during which the pane has switched its updates off
        // are passed over, since the pane is not drawn in them. Returning false lets the repaint
        // go ahead.
        if (event->type() == QEvent::UpdateRequest && _pane->updatesEnabled() && _pane->isVisible())
            look();
        return false;
    }

private:
    void look()
    {
        ++frames;
        QList<QPair<QString, QRect>> shown;
        for (QLabel *label : _pane->findChildren<QLabel *>()) {
            // Labels sit in different parents, so their positions are mapped to the pane before
            // they are compared.
            if (label->isVisible() && _texts.contains(label->text()))
                shown.append({label->text(), QRect(label->mapTo(_pane, QPoint(0, 0)), label->size())});
        }
        // Takes each pair once. Rectangles that merely touch do not intersect: rows 0 to 9 and 10
        // to 19 share no pixel.
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j)
                if (overlap.isEmpty() && shown[i].second.intersects(shown[j].second))
                    overlap = shown[i].first + QStringLiteral(" over ") + shown[j].first;
    }

    QWidget *_pane;
    QStringList _texts;
};

// Parts are filled in as separate reads answer, and a half-arranged column could be painted in
// between. The probe watches the headings through the first load and again through a refresh.
TEST_F(DashboardPaneTest, PartsAreNeverDrawnOverEachOtherWhileTheyLoad)
{
    DashboardController *controller = registerController();
    DashboardPane *pane = paneInShownPage();
    DashboardPaintProbe probe(pane, {QStringLiteral("本地小工具"), QStringLiteral("项目概览"), QStringLiteral("最近项目"),
                                     QStringLiteral("今天"), DayColumn::dateText(controller->currentDay()),
                                     DayColumn::lunarText(controller->currentDay())});
    // The filter goes on the page, which receives the update requests, and before the pane is
    // shown, so that the first frames are inspected too.
    page->installEventFilter(&probe);
    pane->show();
    settleLoads();
    ASSERT_TRUE(waitFor([pane] { return pane->findChild<RecentProjectTile *>() != nullptr; }));
    // A refresh rebuilds every part again as its reads answer.
    bool refreshed = false;
    controller->refreshData([&](bool) { refreshed = true; });
    ASSERT_TRUE(waitFor([&] { return refreshed; }));
    settleLoads();
    page->removeEventFilter(&probe);
    // Without this, a run in which the probe saw no frame would pass on an empty overlap.
    EXPECT_GT(probe.frames, 0);
    EXPECT_TRUE(probe.overlap.isEmpty()) << probe.overlap.toStdString();
}

// The start's answers put the locked card and the recent tiles into the
// column that is on the screen: the parts shown before stay, and everything
// stands where a pane built over the answered reads puts it.
TEST_F(DashboardPaneTest, TheStartsAnswersFillTheColumnInPlace)
{
    registerController();
    DashboardPane *pane = paneInShownPage();
    pane->show();
    // These are taken right after show, before the event loop has delivered an answer, so they
    // point at the widgets of the very first build.
    QPointer<QWidget> toolTile = pane->findChild<QWidget *>(QStringLiteral("toolTile"));
    QPointer<QWidget> projectCard = pane->findChild<QWidget *>(QStringLiteral("projectCard"));
    ASSERT_FALSE(toolTile.isNull());
    ASSERT_FALSE(projectCard.isNull());
    ASSERT_EQ(pane->findChild<QWidget *>(QStringLiteral("lockedBox")), nullptr) << "nothing read yet";
    settleLoads();
    ASSERT_TRUE(waitFor([pane] {
        return pane->findChild<QWidget *>(QStringLiteral("lockedBox")) && pane->findChild<RecentProjectTile *>();
    }));
    test::handlePosted();
    EXPECT_FALSE(toolTile.isNull()) << "the tools were built again";
    EXPECT_FALSE(projectCard.isNull()) << "the project card was built again";

    // A second pane over the same controller finds the reads already answered, which makes its
    // positions the reference for a pane that was filled step by step.
    auto *rebuilt = new DashboardPane(page.get());
    rebuilt->resize(pane->size());
    rebuilt->show();
    test::handlePosted();
    // Measures from the content widget, so scrolling does not enter into it, and gives -1 for a
    // part that is missing or hidden. The check for at least 0 below keeps two missing parts from
    // comparing as equal.
    const auto topIn = [](DashboardPane *in, const char *name) {
        QWidget *part = in->findChild<QWidget *>(QString::fromLatin1(name));
        QWidget *content = in->findChild<QWidget *>(QStringLiteral("dashboardContent"));
        return part && content && part->isVisible() ? part->mapTo(content, QPoint(0, 0)).y() : -1;
    };
    for (const char *name : {"projectCard", "lockedBox", "recentGrid"}) {
        SCOPED_TRACE(name);
        EXPECT_GE(topIn(pane, name), 0);
        EXPECT_EQ(topIn(pane, name), topIn(rebuilt, name));
    }
}

// The day column takes what its reads bring into the widgets on screen: a
// notice that comes and plans read again leave the header and the cards in
// place, a plan renamed is shown on its own card, and every part stands
// where a column built over the same reads puts it.
TEST_F(DashboardPaneTest, TheDayColumnTakesNewReadsInPlace)
{
    // The demo notices are removed first, so the column starts without a notice box and has to fit
    // one in later.
    standIn().database().exec("DELETE FROM notices");
    DashboardController *controller = registerController();
    DashboardPane *pane = paneInShownPage();
    pane->show();
    settleLoads();
    test::handlePosted();
    auto *column = pane->findChild<DayColumn *>();
    ASSERT_NE(column, nullptr);
    ASSERT_EQ(column->noticeBox(), nullptr);
    const QList<DashboardPlanItem *> cards = column->findChildren<DashboardPlanItem *>();
    ASSERT_FALSE(cards.isEmpty()) << "the demo studio has plans today";
    QList<QPointer<DashboardPlanItem>> kept(cards.begin(), cards.end());
    QPointer<QLabel> today;
    for (QLabel *label : column->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("今天"))
            today = label;
    }
    ASSERT_FALSE(today.isNull());

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    standIn().database().exec("INSERT INTO notices (title, content, url, status, pub_time, create_time)"
                              " VALUES ('新公告', '内容', NULL, 1, ?, ?)",
                              {now, now});
    const qint64 renamedId = cards.first()->plan().id;
    standIn().database().exec("UPDATE plans SET name = '改名的客人' WHERE id = ?", {renamedId});
    bool read = false;
    // The second read starts when the first has finished, so the flag means that both have
    // answered and the notice came before the plans.
    controller->loadNotice([&] {
        controller->loadPlans([&] { read = true; });
    });
    ASSERT_TRUE(waitFor([&] { return read; }));
    test::handlePosted();

    ASSERT_NE(column->noticeBox(), nullptr);
    EXPECT_TRUE(column->noticeBox()->isVisible());
    EXPECT_FALSE(today.isNull()) << "the day's header was built again";
    for (const QPointer<DashboardPlanItem> &card : kept)
        EXPECT_FALSE(card.isNull()) << "a plan card was built again";
    // Gathers the tool tips of the visible labels instead of their texts, and the new name is
    // looked for among them.
    const auto nameOn = [](DashboardPlanItem *card) {
        QStringList texts;
        for (QLabel *label : card->findChildren<QLabel *>()) {
            if (label->isVisibleTo(card))
                texts << label->toolTip();
        }
        return texts;
    };
    DashboardPlanItem *renamed = nullptr;
    // The renamed plan's card is found by id, because its place in the list says nothing about
    // whether the right card took the new name.
    for (DashboardPlanItem *card : column->findChildren<DashboardPlanItem *>()) {
        if (card->plan().id == renamedId)
            renamed = card;
    }
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->plan().name, QStringLiteral("改名的客人"));
    EXPECT_TRUE(nameOn(renamed).contains(QStringLiteral("改名的客人"))) << nameOn(renamed).join('|').toStdString();

    auto *rebuilt = new DashboardPane(page.get());
    rebuilt->resize(pane->size());
    rebuilt->show();
    test::handlePosted();
    const auto topOf = [](DashboardPane *in, QWidget *part) {
        QWidget *content = in->findChild<QWidget *>(QStringLiteral("dashboardContent"));
        return part && content && part->isVisible() ? part->mapTo(content, QPoint(0, 0)).y() : -1;
    };
    DayColumn *fresh = rebuilt->findChild<DayColumn *>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(topOf(pane, column->noticeBox()), topOf(rebuilt, fresh->noticeBox()));
    EXPECT_EQ(topOf(pane, column->findChild<QLabel *>(QStringLiteral("dayPlanCount"))),
              topOf(rebuilt, fresh->findChild<QLabel *>(QStringLiteral("dayPlanCount"))));
    const QList<DashboardPlanItem *> freshCards = fresh->findChildren<DashboardPlanItem *>();
    ASSERT_EQ(freshCards.size(), kept.size());
    // The last card's position adds up the heights of the parts above it, so a gap or a missing
    // row anywhere in the column shows up here.
    EXPECT_EQ(topOf(pane, kept.last()), topOf(rebuilt, freshCards.last()));
}

// "刷新" says "已刷新" only when every read answered; a read that fails
// shows its error bar once, and every card stays as it was shown.
TEST_F(DashboardPaneTest, ARefreshThatFailsKeepsTheCardsAndIsNotCalledRefreshed)
{
    // Adds a plan for today at ten, so the day column has a card to keep. Times are stored as
    // milliseconds since the epoch.
    standIn().database().exec(
        "INSERT INTO plans (gid, name, mobile, time, price, address, status, pay_status, pay_amount, remark,"
        " create_time, combo_id, customer_id) VALUES (?, '王小美', '13812345678', ?, 299900, NULL, 0, 0, NULL, NULL, ?,"
        " NULL, NULL)",
        {mainSession().gid, QDateTime(QDate::currentDate(), QTime(10, 0)).toMSecsSinceEpoch(),
         QDateTime::currentMSecsSinceEpoch()});
    DashboardController *controller = registerController();
    auto *pane = new DashboardPane(page.get());
    pane->resize(page->size());
    pane->show();
    settleLoads();
    // Sums up the visible cards of four kinds in one line of text, so one comparison covers them
    // all and a mismatch says which kind changed.
    const auto shownCards = [pane] {
        int plans = 0, tiles = 0, notices = 0, visitors = 0;
        for (QWidget *w : pane->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(pane))
                continue;
            plans += qobject_cast<DashboardPlanItem *>(w) != nullptr;
            tiles += qobject_cast<RecentProjectTile *>(w) != nullptr;
            notices += qobject_cast<NoticeCard *>(w) != nullptr;
            visitors += qobject_cast<FootprintCard *>(w) != nullptr;
        }
        return QStringLiteral("plans %1, recent %2, notice %3, visitors %4").arg(plans).arg(tiles).arg(notices).arg(visitors);
    };
    ASSERT_TRUE(waitFor([&] {
        return !pane->findChildren<DashboardPlanItem *>().isEmpty() && pane->findChild<NoticeCard *>() &&
               pane->findChild<RecentProjectTile *>();
    }));
    settleLoads();
    const QString before = shownCards();
    const qsizetype planCount = controller->planList().size();
    // Bars from the first load are thrown away, since the cases below count failure bars exactly.
    takeInfoBars();

    const struct
    {
        const char *name;
        const char *failing; // nullptr: every read answers
        // How many answers the fault spoils. It has to match the number of reads in one refresh:
        // too few would let a later read succeed, and one left over would spoil the next case.
        int times;
    } cases[] = {
        // The day's plans are read twice in a refresh.
        {"the day's plans", "/plan/list/day", 2},
        {"the recent projects", "/project/list/recent", 1},
        {"the locked project", "/project/locked/last", 1},
        {"the notice", "/notice/last", 1},
        {"the booking rules", "/schedule/setting/info", 1},
        {"the latest visitors", "/footprint/users/last", 1},
        // The figures' read shows its own bar: no second one.
        {"the project figures", "/project/count/status", 1},
        {"every read answers", nullptr, 0},
    };
    const QString failed = QStringLiteral("失败：|读取失败");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failing)
            faults().add(QString::fromLatin1(c.failing), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("读取失败")),
                         c.times);
        QStringList shown;
        pane->refresh();
        ASSERT_TRUE(waitFor([&] {
            // Taking the bars empties them, so each round of the wait adds to the list; checking
            // only the latest batch could lose the one that ended the wait.
            shown += takeInfoBars();
            return shown.contains(failed) || shown.contains(QStringLiteral("已刷新|"));
        })) << shown.join(u',').toStdString();
        // A second bar for the same failure could arrive after the first, so the reads settle and
        // the bars are taken again before they are counted.
        settleLoads();
        shown += takeInfoBars();
        EXPECT_EQ(shown.count(failed), c.failing ? 1 : 0) << shown.join(u',').toStdString();
        EXPECT_EQ(shown.contains(QStringLiteral("已刷新|")), !c.failing) << shown.join(u',').toStdString();
        EXPECT_EQ(shownCards(), before);
        EXPECT_EQ(controller->planList().size(), planCount);
    }
}

// A press and its release can fall on both sides of a refresh. If the tile were rebuilt in
// between, the release would reach a different widget and the click would be lost.
TEST_F(DashboardPaneTest, AToolPressedWhileTheDashboardRefreshesStillOpens)
{
    DashboardController *controller = registerController();
    DashboardPane *pane = paneInShownPage();
    pane->show();
    settleLoads();
    // The tiles share one object name, so the tool is found by its toolLabel property, among the
    // visible ones.
    const auto tile = [pane]() -> PressableCard * {
        for (auto *card : pane->findChildren<PressableCard *>(QStringLiteral("toolTile")))
            if (card->property("toolLabel").toString() == QStringLiteral("批量压缩") && card->isVisible())
                return card;
        return nullptr;
    };
    QPointer<PressableCard> pressed = tile();
    ASSERT_NE(pressed, nullptr);
    QTest::mousePress(pressed, Qt::LeftButton, {}, QPoint(44, 44));
    // The answers of a refresh rebuild the column under the pointer.
    bool refreshed = false;
    controller->refreshData([&](bool) { refreshed = true; });
    ASSERT_TRUE(waitFor([&] { return refreshed; }));
    settleLoads();
    ASSERT_NE(pressed, nullptr) << "the tile under the pointer went with the rebuild";
    // Being alive is not enough: the old tile must also be the one on the screen, not a leftover
    // beside a new copy.
    EXPECT_EQ(tile(), pressed.data());
    QTest::mouseRelease(pressed, Qt::LeftButton, {}, QPoint(44, 44));
    EXPECT_TRUE(waitFor([&] { return page->findChild<CompressToolDialog *>() != nullptr; }));
}

// Pressing a recent project goes straight to its page on the Router, with no dialog in between;
// the first tile must stand for the controller's first recent project.
TEST_F(DashboardPaneTest, RecentProjectTileOpensItsPage)
{
    DashboardController *controller = registerController();
    auto *pane = new DashboardPane(page.get());
    pane->resize(page->size());
    pane->show();
    settleLoads();
    ASSERT_FALSE(controller->recentProjects().isEmpty());
    ASSERT_TRUE(waitFor([&] { return pane->findChild<RecentProjectTile *>() != nullptr; }));
    // The tile wraps a PressableCard that takes the click, so the mouse event is sent to that
    // child and not to the tile.
    auto *card = pane->findChild<RecentProjectTile *>()->findChild<PressableCard *>();
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(openedProjects, QStringList{controller->recentProjects().first().title});
    OverlayHost *host = OverlayHost::of(page.get());
    EXPECT_TRUE(!host || host->count() == 0);
}

// Every text the demo studio's dashboard shows is drawn in glyphs, the
// locked project's padlock included.
TEST_F(DashboardPaneTest, EveryShownTextOfTheDemoDashboardHasItsGlyphs)
{
    registerController();
    DashboardPane *pane = paneInShownPage();
    pane->show();
    // The locked project, the recent projects and the plans come from separate reads, so the three
    // are awaited together before the texts are gathered.
    ASSERT_TRUE(waitFor([pane] {
        return pane->findChild<LockedProjectCard *>() && pane->findChild<RecentProjectTile *>()
               && !pane->findChildren<DashboardPlanItem *>().isEmpty();
    }));
    settleLoads();
    QStringList boxes;
    int texts = 0;
    for (QWidget *w : pane->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(pane))
            continue;
        const auto *label = qobject_cast<QLabel *>(w);
        const auto *button = qobject_cast<QAbstractButton *>(w);
        // Labels and buttons without text, such as those showing a picture, have no glyphs to
        // check and are skipped.
        if ((label ? label->text() : button ? button->text() : QString()).isEmpty())
            continue;
        ++texts;
        // The helper returns an empty string when the text is drawn properly and otherwise a
        // reason, which goes into the failure message.
        if (const std::string why = test::textInBoxes(w); !why.empty())
            boxes << QString::fromStdString(why);
    }
    // A lower bound keeps the check from passing on a pane that is nearly empty.
    EXPECT_GT(texts, 20);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u',').toStdString();
    auto *padlock = pane->findChild<LockedProjectCard *>()->findChild<QLabel *>(QStringLiteral("lockedCoverPadlock"));
    ASSERT_NE(padlock, nullptr);
    EXPECT_TRUE(padlock->isVisibleTo(pane));
    // The padlock is a pixmap and not a character, so the loop over texts does not cover it.
    EXPECT_FALSE(padlock->pixmap().isNull());
}

// Builds the whole dashboard at three window sizes over known plans, checks the gaps and widths by
// arithmetic, and saves a picture of each size.
TEST_F(DashboardPaneTest, RendersTheDemoStudiosDay)
{
    // Today's plans: two at 10:00, one at 14:30 and one not fixed yet.
    const QDate today = QDate::currentDate();
    struct Row
    {
        const char *name;
        std::optional<QTime> at;
        qint64 status;
    };
    for (const Row &row : QList<Row>{{"王小美", QTime(10, 0), 0}, {"李雷 韩梅梅 婚纱照", QTime(10, 0), 1},
                                     {"赵家 全家福", QTime(14, 30), 2}, {"陈先生", std::nullopt, 0}}) {
        // A plan without a fixed time binds a null of integer type, which stores NULL in the time
        // column; binding 0 would instead mean a moment in 1970.
        standIn().database().exec(
            "INSERT INTO plans (gid, name, mobile, time, price, address, status, pay_status, pay_amount, remark,"
            " create_time, combo_id, customer_id) VALUES (?, ?, '13812345678', ?, 299900, NULL, ?, 0, NULL, NULL, ?,"
            " NULL, NULL)",
            {mainSession().gid, QString::fromUtf8(row.name),
             row.at ? QVariant(QDateTime(today, *row.at).toMSecsSinceEpoch()) : QVariant(QMetaType(QMetaType::LongLong)),
             row.status, QDateTime::currentMSecsSinceEpoch()});
    }
    registerController();
    // The tallest window is taller than all the parts.
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080), QSize(1920, 1800)}) {
        SCOPED_TRACE(size.width());
        page->resize(size);
        auto *pane = new DashboardPane(page.get());
        pane->resize(size);
        pane->show();
        settleLoads();
        // The day's plans and the notice come in their own answers; a busy
        // machine may still be reading them.
        ASSERT_TRUE(waitFor([pane] {
            return !pane->findChildren<DashboardPlanItem *>().isEmpty() && pane->findChild<NoticeCard *>();
        }));
        // Let the layouts settle after the last rebuild.
        test::letTimersPass(300);
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        // By the layout table this is 280 at 1318 and 664 at 1920; the real widget is measured
        // here, where the earlier test looked only at the function.
        EXPECT_EQ(pane->dayColumn()->width(), DashboardPane::dayColumnWidth(size.width()));
        EXPECT_FALSE(pane->findChildren<DashboardPlanItem *>().isEmpty());
        EXPECT_NE(pane->findChild<NoticeCard *>(), nullptr);
        // The reservation counters carry the captions the backend gives them.
        QStringList captions;
        if (auto *card = pane->findChild<QWidget *>(QStringLiteral("reservationCard")))
            for (const QLabel *label : card->findChildren<QLabel *>())
                captions << label->text();
        EXPECT_TRUE(captions.contains(QStringLiteral("待处理"))) << captions.join(u'|').toStdString();
        // A window taller than the parts leaves the room below them: the
        // parts keep their fixed gaps, not spread over the height.
        QWidget *tools = nullptr;
        for (QLabel *label : pane->findChildren<QLabel *>())
            if (label->text() == QStringLiteral("本地小工具"))
                tools = label->parentWidget();
        QWidget *card = pane->findChild<QWidget *>(QStringLiteral("reservationCard"));
        ASSERT_TRUE(tools && card);
        // QRect's bottom is the last row inside the rectangle, hence the extra 1: with tools at
        // top 100 and height 50, bottom is 149, and a card row at 180 gives 180 - 149 - 1 = 30.
        EXPECT_EQ(card->parentWidget()->geometry().top() - tools->geometry().bottom() - 1, 30);
        // A height equal to the size hint shows that the spare room of a tall window was not
        // shared out among the parts.
        EXPECT_EQ(tools->height(), tools->sizeHint().height());
        EXPECT_EQ(card->parentWidget()->height(), card->parentWidget()->sizeHint().height());
        // The recent projects' tiles share the main column's width, a row of
        // them across it, however the pane's parts were built on the way.
        QWidget *grid = pane->findChild<QWidget *>(QStringLiteral("recentGrid"));
        ASSERT_NE(grid, nullptr);
        const QList<RecentProjectTile *> tiles = grid->findChildren<RecentProjectTile *>();
        ASSERT_FALSE(tiles.isEmpty());
        const int columns = DashboardPane::recentColumns(size.width());
        // Tiles and the 20 pixel gaps between them should fill the grid. Whole pixels can leave
        // less than one per column: 1001 wide with four columns gives (1001 - 60) / 4 = 235 each,
        // one pixel short, hence the tolerance.
        EXPECT_NEAR(tiles.first()->width() * columns + 20 * (columns - 1), grid->width(), columns);
        savePng(page.get(), QStringLiteral("dashboard-%1x%2").arg(size.width()).arg(size.height()));
        // Removed before the next size, so its parts cannot be found or drawn beside the next
        // pane's.
        delete pane;
    }
}

// Visitors and the day's plans whose read failed are told as failed, never
// as "暂无访客" or "本日暂无计划"; "重新加载" reads them again.
TEST_F(DashboardPaneTest, VisitorsAndPlansThatCouldNotBeReadSaySo)
{
    faults().add(QStringLiteral("/footprint/users/last"), Fault::notJson());
    // The fault covers two answers, so a second read of the day's plans during the load cannot
    // quietly repair the first.
    faults().add(QStringLiteral("/plan/list/day"), Fault::httpStatus(503), 2);
    registerController();
    DashboardPane *pane = paneInShownPage();
    pane->show();
    settleLoads();
    QApplication::processEvents();
    // The widgets for both outcomes may exist at once, so only a visible label counts as shown;
    // nullptr means that nothing by that name can be seen.
    const auto shown = [pane](const char *name) -> QLabel * {
        QLabel *found = nullptr;
        for (QLabel *label : pane->findChildren<QLabel *>(QString::fromLatin1(name)))
            if (label->isVisible())
                found = label;
        return found;
    };
    ASSERT_TRUE(waitFor([&] { return shown("visitorsFailed") != nullptr; }));
    // The reason follows the caption: a body that is not JSON is told as a malformed answer, not
    // as an empty list of visitors.
    EXPECT_EQ(shown("visitorsFailed")->text(), QStringLiteral("访客读取失败：") + CallStatus::malformedMessage());
    EXPECT_EQ(shown("visitorsText"), nullptr) << "a failed read reads as 暂无访客";
    ASSERT_TRUE(shown("dayPlanCount"));
    EXPECT_TRUE(shown("dayPlanCount")->text().startsWith(QStringLiteral("本日计划读取失败"))) << shown("dayPlanCount")->text().toStdString();

    // Both retries are links inside labels, and the plans' retry sits in the very label that
    // reports the failure. The faults are used up by now, so the new reads can succeed.
    emit shown("visitorsRetry")->linkActivated(QStringLiteral("#reload"));
    emit shown("dayPlanCount")->linkActivated(QStringLiteral("#"));
    // The failure text has to go as well as the normal one come back, since showing both would
    // contradict itself.
    ASSERT_TRUE(waitFor([&] { return shown("visitorsText") != nullptr && shown("visitorsFailed") == nullptr; }));
    ASSERT_TRUE(waitFor([&] { return !shown("dayPlanCount")->text().contains(QStringLiteral("读取失败")); }));
}

} // namespace
} // namespace vantrel::standin
