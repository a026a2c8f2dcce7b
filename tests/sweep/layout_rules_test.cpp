// Rules every dialog frame keeps, checked on the signed-in application in
// the smallest window: one close control, the whole frame inside the
// window; and the member search's grid beside its scroll bar.
#include "sweep_fixture.h"

#include "controller/dashboard/dashboard_controller.h"
#include "demo_data.h"
#include "database.h"
#include "controller/home/home_controller.h"
#include "controller/main/main_controller.h"
#include "page/home/home_navigation.h"
#include "page/home/home_page.h"
#include "page/schedule/plan_list_dialogs.h"
#include "page/schedule/schedule_setting_dialogs.h"
#include "page/project/project_item.h"
#include "page/project/project_list_dialog.h"
#include "page/project/project_log_dialog.h"
#include "page/project/project_orders_dialog.h"
#include "page/project_group/group_project_search_dialog.h"
#include "page/schedule/reservation_views.h"
#include "page/role/staff_info_dialog.h"
#include "page/upload/upload_overlay.h"
#include "platform/overlay_host.h"
#include "widget/view_util.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>

namespace vantrel::test {
namespace {

// Starts the application anew in its three cases through startSignedIn(), opens dialogs or panes
// on the home page and measures them against the window, the task tab or a scroll bar. The two
// helpers return ids found in the demo data, or 0, which the dialog case rejects before it opens
// anything. Positions are compared after settleScreen(), because late answers and posted events
// can still move widgets. A failed EXPECT lets a loop go on to its next dialog or pane, while a
// failed ASSERT ends the case.
class LayoutRules : public SweepFixture
{
protected:
    qint64 firstProjectId()
    {
        // A missing controller and an empty list both give 0. Call it after startSignedIn(), which
        // waits for the dashboard's counts and then settles the screen.
        const DashboardController *dashboard = DashboardController::find();
        return dashboard && !dashboard->recentProjects().isEmpty() ? dashboard->recentProjects().first().id : 0;
    }
    qint64 groupId()
    {
        const auto id = standIn().database().scalar(QStringLiteral("SELECT id FROM project_groups WHERE gid = ? AND title = ?"),
                                                    {standin::DemoData::studioId, QStringLiteral("华章中学 2026届毕业照")});
        return id ? id->toLongLong() : 0;
    }
};

TEST_F(LayoutRules, EveryDialogFrameHasOneCloseControlAndFitsTheWindow)
{
    startSignedIn(Account::owner, QStringLiteral("90rules"));
    // A failed ASSERT inside startSignedIn() returns from that method alone, so the case has to
    // stop itself here or it would go on without a home page.
    ASSERT_FALSE(HasFatalFailure());
    const qint64 project = firstProjectId();
    const qint64 group = groupId();
    ASSERT_GT(project, 0);
    ASSERT_GT(group, 0);
    struct Row
    {
        const char *name;
        std::function<void(QWidget *context)> open;
    };
    // To put another dialog under the rule, add a row: the name heads its failure messages, and an
    // id it needs is captured by value.
    const QList<Row> rows = {
        {"group and member search", [](QWidget *c) { GroupProjectSearchDialog::open(c); }},
        {"project log", [project](QWidget *c) { ProjectLogDialog::open(c, project); }},
        {"project orders", [project](QWidget *c) { ProjectOrderListDialog::open(c, project, QStringLiteral("订单")); }},
        {"group orders", [group](QWidget *c) { GroupOrderListDialog::open(c, group); }},
        {"projects of a status", [](QWidget *c) { ProjectListDialog::open(c, 1); }},
        {"reservations", [](QWidget *c) { ReservationListDialog::open(c); }},
        {"studio card", [](QWidget *c) { StaffInfoDialog::open(c); }},
        {"schedule settings", [](QWidget *c) { ScheduleSettingDialog::open(c); }},
        {"plans to handle", [](QWidget *c) { PendingPlanListDialog::open(c); }},
        {"plan search", [](QWidget *c) { SearchPlanListDialog::open(c); }},
        {"plans of a status", [](QWidget *c) { StatusPlanListDialog::open(c, 0, QStringLiteral("待拍摄")); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        OverlayHost *host = topHost();
        ASSERT_NE(host, nullptr);
        // Taken before the opening, so that the wait sees the rise caused by this row.
        // closeDialogs() at the end of the loop keeps one row's dialog from being measured as the
        // next one's.
        const int before = host->count();
        row.open(home());
        ASSERT_TRUE(waitFor([&] { return host->count() > before; })) << row.name << " did not open";
        settleScreen();
        QWidget *dialog = topDialog();
        ASSERT_NE(dialog, nullptr);
        // Exactly one is demanded, so a frame without a close control fails too; checkDialog()
        // accepts zero.
        EXPECT_EQ(frameCloseControls(dialog), 1) << row.name;
        // Measured in page coordinates, so position counts as well as size: on a page 720 high, a
        // panel 700 high at y 30 would end at 730 and fail. A panel that just touches the edge
        // passes.
        const QRect panel = dialogPanelRect(dialog, topPage());
        EXPECT_TRUE(topPage()->rect().contains(panel))
            << row.name << ": " << panel.width() << 'x' << panel.height() << " at " << panel.x() << ',' << panel.y();
        closeDialogs();
    }
}

// The task centre's tab floats at the window's right edge over every pane:
// no control of a pane (a card, a scroll bar, a column) lies under it. And a
// pane's welcome goes when another pane is chosen.
TEST_F(LayoutRules, PanesStayClearOfTheTaskTabAndWelcomesGoWithTheirPane)
{
    startSignedIn(Account::owner, QStringLiteral("92rules"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return home()->uploadOverlay() != nullptr; })) << "the task tab never came";
    auto *overlay = static_cast<UploadOverlay *>(home()->uploadOverlay());
    const QRect box = overlay->boxRect();
    // QRect::right() is the last column inside the box, so right() + 1 - 40 puts a strip 40 wide
    // flush with the box's right edge. For a box at x 1000 and 318 wide that is 1317 + 1 - 40 =
    // 1278, covering columns 1278 to 1317.
    const QRect tab(overlay->mapTo(window(), QPoint(box.right() + 1 - 40, box.top() + 6)), QSize(40, 100));

    MainController *main = MainController::find();
    ASSERT_NE(main, nullptr);
    const QStringList labels = main->menuLabels();
    ASSERT_TRUE(showPane(QStringLiteral("团体选片")));
    // The welcome has to be up before the pane changes; otherwise its absence afterwards would
    // prove nothing.
    ASSERT_TRUE(waitFor([&] { return topDialog() && topDialog()->objectName() == QStringLiteral("groupTipsDialog"); }))
        << "the group welcome did not open";
    // Chosen another way than through the barrier (the window menu, a key).
    HomeController::find()->changeIndex(int(labels.indexOf(QStringLiteral("标准选片"))));
    EXPECT_TRUE(waitFor([&] { return topDialog() == nullptr; })) << "the welcome stayed over another pane";

    for (const QString &label : labels) {
        // Headers share the list with the panes but are not tested as panes. They still count in a
        // label's index, which showPane() takes from the same list.
        if (HomeNavigation::isGroupHeader(label))
            continue;
        SCOPED_TRACE(label.toStdString());
        ASSERT_TRUE(showPane(label));
        // Choosing a pane can bring up its welcome, as the group pane above does, so it is closed
        // before the pane's own widgets are measured.
        closeDialogs();
        settleScreen();
        QWidget *pane = home()->currentPane();
        ASSERT_NE(pane, nullptr);
        for (QWidget *w : pane->findChildren<QWidget *>()) {
            // Only visible widgets without child widgets are tested. A container may span the pane
            // and reach under the tab without showing anything there, so it would fail for no
            // reason.
            if (!w->isVisible() || !w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())
                continue;
            // Just the part left after clipping by the parents is tested: a card scrolled out of
            // view has an empty region and is skipped, although its full geometry might cross the
            // tab.
            const QRect seen = w->visibleRegion().boundingRect();
            if (seen.isEmpty())
                continue;
            const QRect at(w->mapTo(window(), seen.topLeft()), seen.size());
            EXPECT_FALSE(at.intersects(tab)) << w->metaObject()->className() << " '"
                                             << w->objectName().toStdString() << "' under the task tab";
        }
    }
}

TEST_F(LayoutRules, MemberSearchColumnsStayClearOfTheScrollBar)
{
    startSignedIn(Account::owner, QStringLiteral("91rules"));
    ASSERT_FALSE(HasFatalFailure());
    const DialogHandle handle = GroupProjectSearchDialog::open(home());
    ASSERT_TRUE(handle.isOpen());
    auto *search = handle.dialog()->findChild<GroupProjectSearchDialog *>();
    ASSERT_NE(search, nullptr);
    // A surname every group's first member has: several rows of members.
    search->field()->setText(QStringLiteral("陈"));
    search->changeSearchType(2);
    // The hits arrive later, so this waits for at least seven cards; it also guarantees that the
    // loop below has cards to measure.
    ASSERT_TRUE(waitFor([&] { return search->findChildren<ProjectItem *>().size() > 6; }))
        << "the member hits never came";
    settleScreen();
    shoot(QStringLiteral("member-search"));
    auto *scroll = search->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // Without a visible bar the viewport would have the area's full width, and the comparison
    // below would say nothing about the bar.
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible()) << "enough hits to scroll";
    const int right = scroll->viewport()->width();
    int widest = 0;
    for (ProjectItem *card : search->findChildren<ProjectItem *>()) {
        // The point at x = width() is one past the card's last column, so it compares directly
        // with the viewport's width: a card at x 0 and 800 wide in a viewport 800 wide gives 800
        // and passes, while at x 1 it gives 801 and fails.
        const int edge = card->mapTo(scroll->viewport(), QPoint(card->width(), 0)).x();
        widest = std::max(widest, edge);
    }
    EXPECT_LE(widest, right) << "a card runs under the scroll bar";
}

} // namespace
} // namespace vantrel::test
