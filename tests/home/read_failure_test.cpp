// Every pane that a read fills tells "the read failed" from "there is
// nothing": an answer that fails, or that carries data its record refuses,
// gives the pane's failed state with its error bar, never the empty state;
// "重新加载" reads again; and a failed reload keeps what was shown. Bars and
// states count only when a person can see them: shown, inside the window.
#include "home_fixture.h"

#include "controller/role/role_controller.h"
#include "controller/combo/showcase_list_controller.h"
#include "page/combo/combo_pane.h"
#include "page/combo/combo_share_dialogs.h"
#include "page/combo/showcase_code_dialog.h"
#include "page/customer/customer_dialogs.h"
#include "page/customer/customer_search_pane.h"
#include "platform/overlay_host.h"
#include "page/customer/customer_pane.h"
#include "page/dashboard/dashboard_pane.h"
#include "page/helper/helper_pane.h"
#include "page/schedule/plan_list_dialogs.h"
#include "page/schedule/plan_pickers.h"
#include "page/project/project_plan_dialogs.h"
#include "page/schedule/schedule_setting_dialogs.h"
#include "controller/photog_home/footprint_list.h"
#include "page/photog_home/footprint_dialogs.h"
#include "page/photog_home/home_pickers.h"
#include "controller/photog_home/photog_info_controller.h"
#include "page/photog_home/info_editor_view.h"
#include "page/photog_home/temp_selector_views.h"
#include "page/portfolio/portfolio_pane.h"
#include "page/project/project_pane.h"
#include "page/project/recycle_pane.h"
#include "page/project_group/group_project_search_dialog.h"
#include "page/project_group/project_group_pane.h"
#include "page/schedule/reservation_views.h"
#include "service/call_status.h"
#include "page/role/role_pane.h"
#include "page/role/staff_list_dialog.h"
#include "page/setting/setting_list_dialog.h"
#include "page/wallet/wallet_order_panes.h"
#include "platform/registry.h"
#include "widget/info_bar.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"
#include "support/painted_bars.h"
#include "support/read_failures.h"
#include "support/wait.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace vantrel::test {
namespace {

using standin::Fault;

// Shown on screen: visible, and its middle inside the window.
bool readsOnScreen(const QWidget *widget)
{
    if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
        return false;
    const QWidget *top = widget->window();
    const QPoint middle = widget->mapTo(top, widget->rect().center());
    return top->rect().contains(middle);
}

// The texts of the bars a person has seen under `root` since the last look,
// "title|content", each counted once: those painted there, although a
// loaded machine may look only after their time ran out, and the error bars
// on the screen now.
QStringList readsSeenBars(QWidget *root)
{
    QStringList out = takePaintedBars(root);
    for (InfoBar *bar : root->findChildren<InfoBar *>()) {
        if (bar->property("taken").toBool() || bar->property("readsSeen").toBool() || !readsOnScreen(bar))
            continue;
        bar->setProperty("readsSeen", true);
        markBarTaken(bar);
        if (bar->severity() == InfoBarSeverity::error)
            out << bar->title() + QLatin1Char('|') + bar->content();
    }
    return out;
}

ReadFailedView *readsShownFailure(QWidget *pane)
{
    for (ReadFailedView *view : pane->findChildren<ReadFailedView *>())
        if (readsOnScreen(view))
            return view;
    return nullptr;
}

// A label with this text a person can see.
bool readsShowsText(QWidget *pane, const QString &text)
{
    for (QLabel *label : pane->findChildren<QLabel *>())
        if (readsOnScreen(label) && label->text().contains(text))
            return true;
    return false;
}

struct PaneCase
{
    const char *name;
    // The read that fails.
    QString path;
    // The data of a "0000" answer that its record refuses.
    QByteArray malformed;
    std::function<QWidget *(QWidget *page)> open;
    // The empty state's text, which a failed read must not show.
    QString emptyText;
    // The pane shows content of the seeded studio.
    std::function<bool(QWidget *pane)> hasContent;
    // Reads the same content again (the pane's own refresh).
    std::function<void(QWidget *pane)> reload;
    // Another empty state the same read feeds, when the pane has one.
    QString otherEmptyText = {};
    // The controls that act on what the read gives ("复制" of a code card),
    // which stay disabled while it failed.
    QStringList actions = {};
};

// A dialog's body as it opens on the page (`open` shows it there).
QWidget *readsDialogBody(QWidget *page, const char *name)
{
    QWidget *shown = nullptr;
    for (QWidget *body : page->window()->findChildren<QWidget *>(QString::fromLatin1(name)))
        if (body->isVisible())
            shown = body;
    return shown;
}

// The list code card of packages or portfolios, its list read first.
PaneCase readsListCodeCase(const char *name, ShowcaseListController::Kind kind, const QString &path)
{
    return {name, path, R"({"list": []})",
            [kind](QWidget *page) -> QWidget * {
                if (kind == ShowcaseListController::Kind::combo)
                    Registry::shared().emplace<ComboController>();
                else
                    Registry::shared().emplace<PortfolioController>();
                ComboShareDialogs::openShare(page, 1, kind);
                return readsDialogBody(page, "comboShareDialog");
            },
            QString(),
            [](QWidget *p) {
                auto *save = p->findChild<QPushButton *>(QStringLiteral("comboShareSave"));
                return save && save->isEnabled();
            },
            {}, {}, {QStringLiteral("comboShareCopy"), QStringLiteral("comboShareSave")}};
}

template <class Pane> Pane *readsPane(QWidget *pane)
{
    return static_cast<Pane *>(pane);
}

// A showcase picker whose items (or categories) fail: the items shown are
// its content; a reload reads the category shown again. The categories are
// read once, at opening.
template <class Dialog, class Items>
PaneCase readsPickerCase(const char *name, const QString &path, const QString &emptyText, Items items, bool categories)
{
    return {name, path, R"({"list": []})", [](QWidget *page) { return new Dialog(std::nullopt, page); }, emptyText,
            [items, categories](QWidget *p) {
                auto *dialog = readsPane<Dialog>(p);
                return !dialog->isLoading() && !(dialog->*items)().isEmpty()
                       && (!categories || dialog->categoryBox()->count() > 1);
            },
            categories ? std::function<void(QWidget *)>() : [](QWidget *p) { readsPane<Dialog>(p)->changeCat(0); }};
}

// A day far ahead, with no setting of its own.
DateModel readsSettingDay()
{
    return DateModel::fromDate(QDate::currentDate().addYears(1));
}

QList<PaneCase> paneCases()
{
    const QByteArray notAList = R"({"list": []})";
    return {
        {"standard projects", QStringLiteral("/project/list/search"), notAList,
         [](QWidget *page) { return new ProjectPane(page); }, QStringLiteral("点击创建标准选片项目"),
         [](QWidget *p) { return readsPane<ProjectPane>(p)->content() == ProjectPane::Content::grid; },
         [](QWidget *p) { readsPane<ProjectPane>(p)->refresh(); }},
        {"group projects", QStringLiteral("/project/group/list/search"), R"([{"id": "x"}])",
         [](QWidget *page) { return new ProjectGroupPane(page); }, QStringLiteral("点击创建团体选片"),
         [](QWidget *p) { return readsPane<ProjectGroupPane>(p)->content() == ProjectGroupPane::Content::list; },
         [](QWidget *p) { readsPane<ProjectGroupPane>(p)->refresh(); }},
        {"recycle bin", QStringLiteral("/project/list/removed"), notAList,
         [](QWidget *page) { return new RecyclePane(page); }, QStringLiteral("这里空空如也~~"),
         [](QWidget *p) {
             auto *pane = readsPane<RecyclePane>(p);
             return !pane->showsEmptyView() && !pane->showsFailedView();
         },
         [](QWidget *p) { readsPane<RecyclePane>(p)->refresh(); }},
        {"packages", QStringLiteral("/combo/list"), notAList, [](QWidget *page) { return new ComboPane(page); },
         QStringLiteral("点击创建套系"),
         [](QWidget *p) { return readsPane<ComboPane>(p)->listController()->count() > 0; },
         [](QWidget *p) { readsPane<ComboPane>(p)->listController()->loadList(); }},
        {"portfolios", QStringLiteral("/portfolio/list"), notAList,
         [](QWidget *page) { return new PortfolioPane(page); }, QStringLiteral("点击创建作品"),
         [](QWidget *p) { return readsPane<PortfolioPane>(p)->listController()->count() > 0; },
         [](QWidget *p) { readsPane<PortfolioPane>(p)->listController()->loadList(); }},
        // The share codes: no card or poster goes out without its code.
        readsListCodeCase("package list code", ShowcaseListController::Kind::combo,
                          QStringLiteral("/combo/list/mini/code")),
        readsListCodeCase("portfolio list code", ShowcaseListController::Kind::portfolio,
                          QStringLiteral("/portfolio/list/mini/code")),
        {"package poster code", QStringLiteral("/combo/mini/code"), notAList,
         [](QWidget *page) {
             return new ShowcaseCodeDialog({false, 1, QStringLiteral("浪漫外景婚纱套系"), QString(), QString()}, page);
         },
         QString(), [](QWidget *p) { return readsPane<ShowcaseCodeDialog>(p)->hasCode(); }, {}, {},
         {QStringLiteral("showcaseCodeCopy"), QStringLiteral("showcaseCodeSave")}},
        {"reservations", QStringLiteral("/reservation/list/v2"), notAList,
         [](QWidget *page) { return new ReservationPane(page); }, QStringLiteral("暂无"),
         [](QWidget *p) {
             ReservationListView *view = readsPane<ReservationPane>(p)->view();
             return !view->isLoading() && view->emptyText().isEmpty() && !view->showsFailed();
         },
         [](QWidget *p) { readsPane<ReservationPane>(p)->view()->loadData(); }},
        // The schedule's plan lists: one stage of the status strip, and the
        // plans without a time.
        {"plans of a stage", QStringLiteral("/plan/list/status"), notAList,
         [](QWidget *page) { return new StatusPlanListDialog(0, QStringLiteral("待处理"), page); },
         QStringLiteral("暂无相关计划"),
         [](QWidget *p) {
             auto *list = readsPane<PlanListBody>(p);
             return !list->isLoading() && !list->plans().isEmpty() && !list->showsFailed();
         },
         [](QWidget *p) { readsPane<PlanListBody>(p)->loadData(); }},
        {"pending plans", QStringLiteral("/plan/list/pending"), notAList,
         [](QWidget *page) { return new PendingPlanListDialog(page); }, QStringLiteral("暂无待定的计划"),
         [](QWidget *p) {
             auto *list = readsPane<PlanListBody>(p);
             return !list->isLoading() && !list->plans().isEmpty() && !list->showsFailed();
         },
         [](QWidget *p) { readsPane<PlanListBody>(p)->loadData(); }},
        // The customers a new plan is picked for.
        {"customers to plan for", QStringLiteral("/customer/search"), R"([{"id": "x"}])",
         [](QWidget *page) { return new CustomerSearchDialog(page); }, QStringLiteral("暂无已登记客户~"),
         [](QWidget *p) {
             auto *dialog = readsPane<CustomerSearchDialog>(p);
             return !dialog->isLoading() && !dialog->customers().isEmpty();
         },
         [](QWidget *p) { readsPane<CustomerSearchDialog>(p)->loadData(); }},
        {"roles", QStringLiteral("/role/list"), notAList, [](QWidget *page) { return new RolePane(page); }, QString(),
         [](QWidget *p) {
             auto *pane = readsPane<RolePane>(p);
             return pane->areaState() == RolePane::AreaState::cards && pane->cardCount() > 1;
         },
         [](QWidget *) { RoleController::find()->loadRoleList(); }},
        {"paid picking orders", QStringLiteral("/project/order/list"), R"([])",
         [](QWidget *page) { return new WalletProjectPane(page); }, QStringLiteral("暂无选片订单"),
         [](QWidget *p) { return !readsPane<WalletProjectPane>(p)->orders().isEmpty(); },
         [](QWidget *p) { readsPane<WalletProjectPane>(p)->refreshData(); }},
        // A count that is no whole number fails the figures' read.
        {"dashboard's reservation figures", QStringLiteral("/reservation/count/group"),
         R"([{"status": 0, "total": 0.5, "statusDesc": "待处理"}])",
         [](QWidget *page) { return new DashboardPane(page); }, QStringLiteral("0.5"),
         [](QWidget *p) {
             QWidget *card = p->findChild<QWidget *>(QStringLiteral("reservationCard"));
             return card && !card->findChildren<QWidget *>(QStringLiteral("counter")).isEmpty();
         },
         [](QWidget *) { DashboardController::find()->loadReservation(); }},
        {"dashboard's project figures", QStringLiteral("/project/count/status"),
         R"([{"status": 1, "total": 9223372036854775808}])",
         [](QWidget *page) { return new DashboardPane(page); }, QStringLiteral("-9223372036854775808"),
         [](QWidget *p) {
             QWidget *card = p->findChild<QWidget *>(QStringLiteral("projectCard"));
             return card && !card->findChildren<QWidget *>(QStringLiteral("counter")).isEmpty();
         },
         [](QWidget *) { DashboardController::find()->loadProjectList(); }},
        {"customer summary", QStringLiteral("/customer/summary"), R"([])",
         [](QWidget *page) { return new CustomerPane(page); }, QStringLiteral("0  人"),
         [](QWidget *p) {
             auto *pane = readsPane<CustomerPane>(p);
             return !pane->showsSummaryFailed() && pane->summaryController()->summary().customerCount > 0;
         },
         [](QWidget *p) { readsPane<CustomerPane>(p)->summaryController()->loadSummary(); },
         // The birthday strip is fed by the same summary.
         QStringLiteral("暂无已登记客户的生日记录")},
        {"customers", QStringLiteral("/customer/list"), notAList,
         [](QWidget *page) { return new CustomerPane(page); }, QStringLiteral("没有搜索到符合条件的客户~"),
         [](QWidget *p) { return !readsPane<CustomerPane>(p)->controller()->customers().isEmpty(); },
         [](QWidget *p) { readsPane<CustomerPane>(p)->controller()->reload(); }},
        // "未登记客户": never "暂无" for a failure.
        {"unregistered visitors", QStringLiteral("/customer/source/customer/list"), notAList,
         [](QWidget *page) { return new CustomerSourceCustomerDialog(page); }, QStringLiteral("暂无未登记客户"),
         [](QWidget *p) { return !readsPane<CustomerSourceCustomerDialog>(p)->controller()->sourceCustomers().isEmpty(); },
         [](QWidget *p) { readsPane<CustomerSourceCustomerDialog>(p)->controller()->loadMoreSourceCustomerList(); }},
        // A search that never answered counts nothing.
        {"customer search", QStringLiteral("/customer/search"), R"([{"id": "x"}])",
         [](QWidget *page) {
             auto *pane = new CustomerSearchPane(page);
             pane->search();
             return pane;
         },
         QStringLiteral("搜索到"),
         [](QWidget *p) {
             auto *pane = readsPane<CustomerSearchPane>(p);
             return !pane->controller()->customers().isEmpty() && !pane->totalText().isEmpty();
         },
         [](QWidget *p) { readsPane<CustomerSearchPane>(p)->search(); }, QStringLiteral("没有搜索到符合条件的客户~")},
        {"visitors", QStringLiteral("/footprint/list"), notAList,
         [](QWidget *page) { return new UserFootprintDialog(page); }, QStringLiteral("暂无访客"),
         [](QWidget *p) { return !readsPane<UserFootprintDialog>(p)->list()->prints().isEmpty(); },
         [](QWidget *p) { readsPane<UserFootprintDialog>(p)->list()->loadData(); }},
        // The count line is fed by the same read.
        {"members", QStringLiteral("/staff/list"), notAList,
         [](QWidget *page) { return new StaffListDialog(std::nullopt, page); }, QStringLiteral("暂无成员"),
         [](QWidget *p) { return readsPane<StaffListDialog>(p)->model()->rowCount() > 0; },
         [](QWidget *p) { readsPane<StaffListDialog>(p)->loadStaffList(); }, QStringLiteral("共 0 个成员")},
        {"theme template list", QStringLiteral("/home/temp/list"), notAList,
         [](QWidget *page) { return new TempSelectorView(page); }, QString(),
         [](QWidget *p) { return !readsPane<TempSelectorView>(p)->templates().isEmpty(); },
         [](QWidget *p) {
             auto *pane = readsPane<TempSelectorView>(p);
             pane->changeCat(pane->categoryId());
         }},
        {"theme template categories", QStringLiteral("/home/temp/cat/list"), notAList,
         [](QWidget *page) { return new TempSelectorView(page); }, QString(),
         [](QWidget *p) { return readsPane<TempSelectorView>(p)->categories().size() > 1; }, {}},
        {"package picker", QStringLiteral("/combo/list"), notAList,
         [](QWidget *page) { return new FeaturedPickerDialog(true, {}, page); }, QStringLiteral("暂未创建相关套系"),
         [](QWidget *p) { return !readsPane<FeaturedPickerDialog>(p)->items().isEmpty(); },
         [](QWidget *p) { readsPane<FeaturedPickerDialog>(p)->loadList(); }},
        {"portfolio picker", QStringLiteral("/portfolio/list"), notAList,
         [](QWidget *page) { return new FeaturedPickerDialog(false, {}, page); }, QStringLiteral("暂未创建相关作品"),
         [](QWidget *p) { return !readsPane<FeaturedPickerDialog>(p)->items().isEmpty(); },
         [](QWidget *p) { readsPane<FeaturedPickerDialog>(p)->loadList(); }},
        {"team members", QStringLiteral("/home/member/list"), notAList,
         [](QWidget *page) {
             // The members stand at the foot of the form: it is kept scrolled
             // to its end, as a person looking at them has it.
             auto *view = new InfoEditorView(false, page);
             QScrollBar *bar = view->findChild<QScrollArea *>()->verticalScrollBar();
             QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int max) { bar->setValue(max); });
             return view;
         },
         QStringLiteral("尚未设置成员介绍"),
         [](QWidget *p) { return readsPane<InfoEditorView>(p)->controller()->members().size() > 1; },
         [](QWidget *p) { readsPane<InfoEditorView>(p)->controller()->loadMemberList(); }},
        {"place search", QStringLiteral("/photog/location"), notAList,
         [](QWidget *page) {
             return new PhotogLocationDialog(QStringLiteral("广东省"), QStringLiteral("深圳市"),
                                             QStringLiteral("南山区科技园"), std::nullopt, page);
         },
         QString(), [](QWidget *p) { return !readsPane<PhotogLocationDialog>(p)->results().isEmpty(); }, {}},
        // The plans of a day a project is bound to.
        {"plans of a day", QStringLiteral("/plan/list/day"), notAList,
         [](QWidget *page) { return new PlanSelectDialog(page); }, QStringLiteral("本日暂无计划"),
         [](QWidget *p) {
             auto *dialog = readsPane<PlanSelectDialog>(p);
             return !dialog->isLoading() && !dialog->plans().isEmpty();
         },
         [](QWidget *p) { readsPane<PlanSelectDialog>(p)->setDay(readsPane<PlanSelectDialog>(p)->day()); }},
        // The package and portfolio pickers of a plan and a booking: their
        // items, and the categories read before them.
        readsPickerCase<ComboSelectDialog>("packages to pick", QStringLiteral("/combo/list"), QStringLiteral("暂无套系"),
                                           &ComboSelectDialog::combos, false),
        readsPickerCase<ComboSelectDialog>("package categories to pick", QStringLiteral("/combo/category/list"),
                                           QStringLiteral("暂无套系"), &ComboSelectDialog::combos, true),
        readsPickerCase<PortfolioSelectDialog>("portfolios to pick", QStringLiteral("/portfolio/list"),
                                               QStringLiteral("暂无作品"), &PortfolioSelectDialog::portfolios, false),
        readsPickerCase<PortfolioSelectDialog>("portfolio categories to pick", QStringLiteral("/portfolio/category/list"),
                                               QStringLiteral("暂无作品"), &PortfolioSelectDialog::portfolios, true),
        // The booking settings open for editing only from what the backend holds.
        {"global booking setting", QStringLiteral("/schedule/setting/info"), R"([])",
         [](QWidget *page) { return new ScheduleSettingDialog(page); }, QStringLiteral("开放日期"),
         [](QWidget *p) { return readsPane<ScheduleSettingDialog>(p)->setting().has_value(); }, {}},
        {"a day's own booking setting", QStringLiteral("/schedule/day/info"), R"([])",
         [](QWidget *page) { return new ScheduleDaySettingDialog(readsSettingDay(), page); },
         QStringLiteral("本日档期开放"),
         [](QWidget *p) { return readsPane<ScheduleDaySettingDialog>(p)->setting().has_value(); }, {}},
        {"the global setting a day starts from", QStringLiteral("/schedule/setting/info"), R"([])",
         [](QWidget *page) { return new ScheduleDaySettingDialog(readsSettingDay(), page); },
         QStringLiteral("本日档期开放"),
         [](QWidget *p) { return readsPane<ScheduleDaySettingDialog>(p)->setting().has_value(); }, {}},
        {"picking presets", QStringLiteral("/project/settings"), notAList,
         [](QWidget *page) { return new SettingListDialog(page); }, QString(),
         [](QWidget *p) {
             auto *dialog = readsPane<SettingListDialog>(p);
             return !dialog->isLoading() && !dialog->cards().isEmpty() && readsOnScreen(dialog->cards().first());
         },
         [](QWidget *p) { readsPane<SettingListDialog>(p)->reload(); }},
        {"group project search", QStringLiteral("/project/group/list/search"), R"([{"id": "x"}])",
         [](QWidget *page) {
             auto *dialog = new GroupProjectSearchDialog(page);
             dialog->field()->setText(QStringLiteral("幼儿园"));
             dialog->loadData();
             return dialog;
         },
         QStringLiteral("没有找到对应的项目"),
         [](QWidget *p) { return !readsPane<GroupProjectSearchDialog>(p)->projectGroupList().isEmpty(); },
         [](QWidget *p) { readsPane<GroupProjectSearchDialog>(p)->loadData(); }},
        {"tutorial videos", QStringLiteral("/teaching/video/list"), notAList,
         [](QWidget *page) { return new HelperPane(page); }, QString(),
         [](QWidget *p) {
             return !Registry::shared().find<HelperController>()->groups().isEmpty()
                    && readsOnScreen(readsPane<HelperPane>(p)->groupsBox());
         },
         [](QWidget *) { Registry::shared().find<HelperController>()->loadVideoList(); }},
        // The theme tab waits for the home record with a ring.
        {"theme templates", QStringLiteral("/photog/home/info"), R"([])",
         [](QWidget *page) { return new TempSelectorView(page); }, QString(),
         [](QWidget *p) { return readsPane<TempSelectorView>(p)->home().has_value(); }, {}},
    };
}

void PrintTo(const PaneCase &c, std::ostream *out)
{
    *out << c.name;
}

class ReadFailureTest : public HomeFixture, public testing::WithParamInterface<PaneCase>
{
protected:
    void SetUp() override
    {
        HomeFixture::SetUp();
        if (HasFatalFailure())
            return;
        signInAsMain();
        loadPermissions();
        page = new QWidget(window);
        page->setObjectName(QStringLiteral("readsPage"));
        window->setCentralWidget(page);
        new QVBoxLayout(page);
        page->layout()->setContentsMargins(0, 0, 0, 0);
        ViewUtil::setGlobalContext(page);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    QWidget *openPane(const PaneCase &c)
    {
        QWidget *pane = c.open(page);
        // A dialog's body stays in its dialog.
        if (pane->parentWidget() == page)
            page->layout()->addWidget(pane);
        pane->show();
        return pane;
    }

    void closePane(QWidget *pane)
    {
        // A dialog's body closes with its dialog.
        OverlayHost *overlay = OverlayHost::of(pane);
        if (!overlay || !overlay->closeDialog(pane, QVariant()))
            delete pane;
        Registry::shared().removeAll();
        Registry::shared().emplace<MainController>();
        loadPermissions();
        settleRequests();
        readsSeenBars(window);
    }

    QWidget *page = nullptr;
};

TEST_P(ReadFailureTest, AFailedOrMalformedReadShowsTheFailureNotTheEmptyState)
{
    const PaneCase &c = GetParam();
    // A busy backend and an answer the client cannot read are told apart.
    for (const ReadFailure &f : readFailures(c.malformed)) {
        SCOPED_TRACE(f.how);
        this->faults().add(c.path, f.fault);
        QWidget *pane = openPane(c);
        ASSERT_TRUE(vantrel::test::waitUntil([&] { return readsShownFailure(pane) != nullptr; }))
            << "no failed state on screen";
        QStringList bars;
        EXPECT_TRUE(vantrel::test::waitUntil([&] {
            bars << readsSeenBars(window);
            return bars.contains(QStringLiteral("失败：|") + f.reason);
        })) << bars.join(QLatin1Char(' ')).toStdString();
        settleRequests();
        for (const QString &empty : {c.emptyText, c.otherEmptyText}) {
            if (!empty.isEmpty()) {
                EXPECT_FALSE(readsShowsText(pane, empty)) << empty.toStdString();
            }
        }
        // The failed state outlasts the reads that follow (a pane may rebuild it).
        ASSERT_TRUE(vantrel::test::waitUntil([&] { return readsShownFailure(pane) != nullptr; }));
        EXPECT_EQ(readsShownFailure(pane)->reason(), f.reason);
        for (const QString &action : c.actions) {
            auto *control = pane->findChild<QWidget *>(action);
            ASSERT_TRUE(control) << action.toStdString();
            EXPECT_FALSE(control->isEnabled()) << action.toStdString() << " acts on what was not read";
        }
        saveShot(window, QStringLiteral("read-failed-%1-%2").arg(QString::fromUtf8(c.name).replace(' ', '-'), f.how));

        // "重新加载" reads again and the content takes the failure's place.
        // A click leaves the focus where it was: the button that hides once
        // the read answers would pass it on to the content (a table's first
        // cell shown as chosen).
        auto *again = readsShownFailure(pane)->findChild<QPushButton *>(QStringLiteral("readFailedRetry"));
        ASSERT_TRUE(readsOnScreen(again));
        QTest::mouseClick(again, Qt::LeftButton);
        EXPECT_NE(again->window()->focusWidget(), again);
        ASSERT_TRUE(vantrel::test::waitUntil([&] { return c.hasContent(pane) && !readsShownFailure(pane); }))
            << "no content after 重新加载";
        for (const QString &action : c.actions)
            EXPECT_TRUE(pane->findChild<QWidget *>(action)->isEnabled()) << action.toStdString();
        closePane(pane);
    }
}

class ReadFailureReloadTest : public ReadFailureTest
{
};

TEST_P(ReadFailureReloadTest, AFailedReloadKeepsWhatWasShown)
{
    const PaneCase &c = GetParam();
    QWidget *pane = openPane(c);
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return c.hasContent(pane); })) << "the seeded studio shows nothing";
    settleRequests();
    readsSeenBars(window);

    faults().add(c.path, Fault::httpStatus(503));
    c.reload(pane);
    QStringList bars;
    EXPECT_TRUE(vantrel::test::waitUntil([&] {
        bars << readsSeenBars(window);
        return bars.contains(QStringLiteral("失败：|系统繁忙"));
    })) << bars.join(QLatin1Char(' ')).toStdString();
    settleRequests();
    EXPECT_TRUE(c.hasContent(pane));
    EXPECT_EQ(readsShownFailure(pane), nullptr);
    closePane(pane);
}

std::string readsCaseName(const testing::TestParamInfo<PaneCase> &info)
{
    QString name = QString::fromUtf8(info.param.name);
    name.remove(QLatin1Char('\'')).replace(QLatin1Char(' '), QLatin1Char('_'));
    return name.toStdString();
}

// The panes that read their content again.
QList<PaneCase> reloadingCases()
{
    QList<PaneCase> out;
    for (const PaneCase &c : paneCases())
        if (c.reload)
            out << c;
    return out;
}

INSTANTIATE_TEST_SUITE_P(Panes, ReadFailureTest, testing::ValuesIn(paneCases()), readsCaseName);
INSTANTIATE_TEST_SUITE_P(Panes, ReadFailureReloadTest, testing::ValuesIn(reloadingCases()), readsCaseName);

} // namespace
} // namespace vantrel::test
