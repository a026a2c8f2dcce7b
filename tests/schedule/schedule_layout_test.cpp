// The schedule's dialogs as a person sees them in the smallest window and
// in full HD: within the window, their last rows reachable, slot rows one
// under the other, texts whole, the booked package's cover.
#include "schedule/schedule_screen_fixture.h"
#include "support/layout_checks.h"

#include "controller/schedule/schedule_rules.h"
#include "page/home/home_page.h"
#include "page/schedule/plan_dialogs.h"
#include "page/schedule/plan_list_dialogs.h"
#include "page/schedule/schedule_setting_dialogs.h"
#include "page/schedule/reservation_views.h"
#include "platform/overlay_host.h"
#include "service/reservation_service.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/common_dialog.h"
#include "widget/dialog_panel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

using test::outside;
using test::overlapping;
using test::rectIn;
using test::textCut;

// The width alone names a size in the failure traces and in the screenshot's file name, so sizes
// added here need distinct widths.
const QSize kScheduleWindows[] = {{1318, 720}, {1920, 1080}};

// Adds waiting, scrolling and pane set-up to the screen fixture. The geometry checks used with it
// (outside, overlapping, textCut) return text that is empty when all is well, so comparing with ""
// prints the trouble found.
class ScheduleLayoutTest : public ScheduleScreenTest
{
protected:
    // The topmost dialog's frame once it is placed.
    CommonDialog *placedFrame(const char *name)
    {
        CommonDialog *frame = nullptr;
        // The top dialog is looked up afresh on every poll, as it may not be up yet at the first.
        // A frame that exists but isn't placed in time gives null, which the callers assert on;
        // its geometry would mean nothing.
        const bool placed = waitFor([&] {
            frame = qobject_cast<CommonDialog *>(top());
            return frame && frame->isPlaced();
        });
        if (!placed)
            return nullptr;
        // Not fatal: an ASSERT can't stand in a function that returns a value.
        EXPECT_EQ(frame->objectName(), QString::fromLatin1(name));
        return frame;
    }

    // Scrolled to its very end (a list that builds or loads more at its end
    // grows until it has no more), the lowest of the items lies wholly in
    // the list's view.
    std::string lastInSight(QScrollArea *scroll, const std::function<QList<QWidget *>()> &items)
    {
        QScrollBar *bar = scroll->verticalScrollBar();
        int last = -1;
        // Ends when a round leaves the maximum as it was. With a maximum of 400 that grows to 900,
        // round one records 400, round two records 900, and the loop stops if it is still 900.
        // Starting from -1 gives even a list that needs no scrolling one round, and 60 caps a list
        // that keeps growing.
        for (int round = 0; round < 60 && bar->maximum() != last; ++round) {
            last = bar->maximum();
            bar->setValue(bar->maximum());
            settleRequests(150);
            test::handlePosted();
        }
        // The last round may have stretched the range after its own setValue, so the bar goes to
        // the end once more.
        bar->setValue(bar->maximum());
        test::handlePosted();
        // Collected after the scrolling, so that rows built on the way are included and no pointer
        // from before it is used.
        const QList<QWidget *> now = items();
        if (now.isEmpty())
            return "no items";
        QWidget *lowest = now.first();
        // Compares bottom edges in the content's coordinates, which don't shift with the scroll
        // position, instead of trusting the order in which the items were found.
        for (QWidget *item : now)
            if (rectIn(item, scroll->widget()).bottom() > rectIn(lowest, scroll->widget()).bottom())
                lowest = item;
        return outside(lowest, scroll->viewport());
    }

    // "预约管理" in `room` of a window of the size, its first page read.
    ReservationListView *shownReservations(const QSize &window, const QSize &room)
    {
        page->resize(window);
        // A second call replaces the pane of the previous window size. The page is its parent, but
        // the unique_ptr is what deletes it; Qt then takes the pane off the page's list of
        // children.
        pane = std::make_unique<ReservationPane>(page.get());
        pane->resize(room);
        pane->show();
        auto *view = pane->findChild<ReservationListView *>();
        EXPECT_NE(view, nullptr);
        // Null stands for a missing view as well as for one still loading at the timeout; the
        // callers assert on it.
        if (!view || !waitFor([view] { return !view->isLoading(); }))
            return nullptr;
        return view;
    }

    void TearDown() override
    {
        // The pane goes before the base class tears down. Were the page deleted first, it would
        // delete the pane as its child, and the unique_ptr would then delete it a second time.
        pane.reset();
        ScheduleScreenTest::TearDown();
    }

    std::unique_ptr<ReservationPane> pane;
};

// A slot of one hour from the full hour, so layoutSlot(8, 1) runs from 8:00 to 9:00 with a plan
// limit of 1.
OpenTime layoutSlot(int hour, int limit)
{
    OpenTime slot;
    slot.startTime = ScheduleRules::timeOfDay(hour, 0);
    slot.endTime = ScheduleRules::timeOfDay(hour + 1, 0);
    slot.planLimit = limit;
    return slot;
}

// Six slots: the rows stand one under the other with their buttons apart,
// "+ 添加自定义场次" under the last, "保存" reachable, the dialog in the window.
TEST_F(ScheduleLayoutTest, SixSlotsStandApartAndTheAddButtonIsFree)
{
    for (const QSize size : kScheduleWindows) {
        SCOPED_TRACE(size.width());
        page->resize(size);
        ScheduleSettingDialog::open(page.get());
        CommonDialog *frame = placedFrame("scheduleSettingDialog");
        ASSERT_NE(frame, nullptr);
        auto *dialog = frame->findChild<ScheduleSettingDialog *>();
        // The setting arrives after the dialog opens and is empty until then; the open type and
        // the slots below are changed on the loaded one.
        ASSERT_TRUE(waitFor([&] { return dialog->setting().has_value(); }));
        dialog->setOpenType(2);
        ASSERT_NE(dialog->slotEditor(), nullptr);
        // Clears the slots that came with the setting, so that exactly the six added below are
        // counted. The loop relies on removeSlot showing at once in setting().
        while (dialog->setting()->openTimes && !dialog->setting()->openTimes->isEmpty())
            dialog->slotEditor()->removeSlot(0);
        // Starts two hours apart, 8:00 to 18:00, leave an hour free between slots, so none
        // overlaps another. The limits run from 1 to 6.
        for (int i = 0; i < 6; ++i)
            dialog->slotEditor()->addSlot(layoutSlot(8 + 2 * i, i + 1));
        ASSERT_EQ(dialog->setting()->openTimes->size(), 6);
        // Qt posts its layout requests, so the new rows have their final geometry only after these
        // are handled.
        test::handlePosted();
        EXPECT_EQ(outside(frame->panel(), page.get()), "");
        // Takes all six rows and then the add button, so that one check covers rows against each
        // other and the button against the rows.
        QList<const QWidget *> parts;
        QList<QWidget *> rows = dialog->findChildren<QWidget *>(QStringLiteral("openTimeRow"));
        ASSERT_EQ(rows.size(), 6);
        for (QWidget *row : rows) {
            parts << row;
            QList<const QWidget *> buttons;
            for (QPushButton *button : row->findChildren<QPushButton *>()) {
                buttons << button;
                EXPECT_EQ(outside(button, row), "");
                EXPECT_EQ(textCut(button), "");
            }
            EXPECT_EQ(overlapping(buttons, row), "");
        }
        auto *add = dialog->findChild<QPushButton *>(QStringLiteral("addOpenTime"));
        ASSERT_NE(add, nullptr);
        parts << add;
        EXPECT_EQ(overlapping(parts, dialog), "");
        QPushButton *save = nullptr;
        // Found by its text among the dialog's buttons.
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("保存"))
                save = button;
        ASSERT_NE(save, nullptr);
        auto *scroll = frame->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(lastInSight(scroll, [save] { return QList<QWidget *>{save}; }), "") << "保存 reachable";
        // Closed before the next size, so that the topmost dialog found there is the new one.
        closeDialogs();
    }
}

// The plan lists fit the window and their last cards scroll into sight.
TEST_F(ScheduleLayoutTest, PlanListsFitTheWindowAndReachTheirLastRows)
{
    for (const QSize size : kScheduleWindows) {
        SCOPED_TRACE(size.width());
        page->resize(size);
        StatusPlanListDialog::open(page.get(), 0, QStringLiteral("待拍摄"));
        CommonDialog *frame = placedFrame("statusPlanListDialog");
        ASSERT_NE(frame, nullptr);
        auto *list = frame->findChild<StatusPlanListDialog *>();
        ASSERT_TRUE(waitFor([list] { return !list->isLoading(); }));
        // An empty list would have no last row to reach and would say nothing about the layout.
        ASSERT_FALSE(list->plans().isEmpty()) << "the seed has plans at that stage";
        test::handlePosted();
        EXPECT_EQ(outside(frame->panel(), page.get()), "");
        // lastInSight measures against the viewport alone. A scroll area reaching past the panel
        // could hold the last row and still not show it, so its own place is checked first.
        EXPECT_EQ(outside(list->scrollArea(), frame->panel()), "");
        EXPECT_EQ(lastInSight(list->scrollArea(), [list] {
                      return list->scrollArea()->widget()->findChildren<QWidget *>(QStringLiteral("scheduleRow"));
                  }), "");
        closeDialogs();
    }
}

// "预约订单" fits the window and its last row scrolls into sight.
TEST_F(ScheduleLayoutTest, ReservationListReachesItsLastRow)
{
    grant({PermissionKeys::viewReservation});
    for (const QSize size : kScheduleWindows) {
        SCOPED_TRACE(size.width());
        page->resize(size);
        ReservationListDialog::open(page.get(), std::nullopt);
        CommonDialog *frame = placedFrame("reservationListDialog");
        ASSERT_NE(frame, nullptr);
        auto *view = frame->findChild<ReservationListView *>();
        ASSERT_TRUE(waitFor([view] { return !view->isLoading(); }));
        // The row check below needs at least one booking loaded.
        ASSERT_FALSE(view->reservations().isEmpty());
        test::handlePosted();
        EXPECT_EQ(outside(frame->panel(), page.get()), "");
        auto *scroll = view->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(outside(scroll, frame->panel()), "");
        EXPECT_EQ(lastInSight(scroll, [scroll] {
                      return scroll->widget()->findChildren<QWidget *>(QStringLiteral("scheduleRow"));
                  }), "");
        closeDialogs();
    }
}

// The "预约管理" pane gives its list all the room below its tools: no empty
// band under the rows where the empty-list line would stand.
TEST_F(ScheduleLayoutTest, ReservationPaneListFillsTheRoomBelowItsTools)
{
    grant({PermissionKeys::viewReservation});
    for (const QSize size : kScheduleWindows) {
        SCOPED_TRACE(size.width());
        ReservationListView *view = shownReservations(size, size);
        ASSERT_NE(view, nullptr);
        ASSERT_FALSE(view->reservations().isEmpty());
        test::handlePosted();
        auto *scroll = view->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        // A hidden widget keeps its geometry, so the position below would prove nothing without
        // this.
        ASSERT_TRUE(scroll->isVisible());
        // Maps the edge just below the list into the pane. With a pane 720 high, a list that
        // starts at 100 must be 620 high to give 720; room kept free under it would give less.
        EXPECT_EQ(scroll->mapTo(pane.get(), QPoint(0, scroll->height())).y(), pane->height());
    }
}

// "预约管理" as a table: a booking by
// slot shows its day and its slot on one line, both whole, and every cell
// of every row starts where its column's title does.
TEST_F(ScheduleLayoutTest, ReservationRowsKeepTheirSlotOnTheDaysLineAndTheirColumns)
{
    grant({PermissionKeys::viewReservation});
    for (const QSize size : kScheduleWindows) {
        SCOPED_TRACE(size.width());
        // In the room the home page gives it.
        ReservationListView *view =
            shownReservations(size, QSize(size.width() - 235 - HomePage::kTaskTabRoom, size.height() - 76));
        ASSERT_NE(view, nullptr);
        // The header and the eight cells a row looked up below belong to this mode.
        ASSERT_EQ(view->viewMode(), 2) << "the table";
        test::handlePosted();
        auto *scroll = view->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        QWidget *content = scroll->widget();
        auto *header = content->findChild<QFrame *>(QStringLiteral("reservationHeader"));
        ASSERT_NE(header, nullptr);
        // Title i is compared with cell i, so this relies on findChildren returning the labels in
        // column order.
        const QList<QLabel *> titles = header->findChildren<QLabel *>();
        ASSERT_EQ(titles.size(), 8);
        int bySlot = 0;
        const QList<QWidget *> rows = content->findChildren<QWidget *>(QStringLiteral("scheduleRow"));
        ASSERT_FALSE(rows.isEmpty());
        for (QWidget *row : rows) {
            // Eight items, each a widget and none a spacer, make the layout index the column
            // number. itemAt gives null past the end, hence the fatal count check.
            auto *cells = qobject_cast<QHBoxLayout *>(row->layout());
            ASSERT_NE(cells, nullptr);
            ASSERT_EQ(cells->count(), 8);
            for (int i = 0; i < 8; ++i) {
                ASSERT_NE(cells->itemAt(i)->widget(), nullptr) << i;
                // Both left edges are taken in the content's coordinates, as header and row are
                // different parents.
                EXPECT_EQ(rectIn(cells->itemAt(i)->widget(), content).left(), rectIn(titles.at(i), content).left())
                    << titles.at(i)->text().toStdString();
            }
            // Rows without a slot label have passed the column check and skip the rest. bySlot
            // counts the others, so the test can't pass without having compared a single slot.
            auto *slot = row->findChild<QLabel *>(QStringLiteral("resvSlot"));
            if (!slot)
                continue;
            ++bySlot;
            auto *day = row->findChild<QLabel *>(QStringLiteral("resvDay"));
            ASSERT_NE(day, nullptr);
            // Centres are compared because labels of different heights can share a line without
            // sharing a top edge.
            EXPECT_EQ(rectIn(slot, row).center().y(), rectIn(day, row).center().y()) << "on the day's line";
            EXPECT_EQ(textCut(day), "");
            EXPECT_EQ(textCut(slot), "");
            EXPECT_EQ(outside(slot, cells->itemAt(2)->widget()), "") << "within its column";
        }
        EXPECT_GT(bySlot, 0) << "the seed books some days by slot";
        saveShot(pane.get(), shot(QStringLiteral("reservation_rows_%1.png").arg(size.width())));
    }
}

// "创建计划": "搜索" shows both its characters and "备注" stands at its box.
TEST_F(ScheduleLayoutTest, CreatePlanShowsTheSearchButtonAndTheRemarkLabelByItsBox)
{
    for (const QSize size : kScheduleWindows) {
        SCOPED_TRACE(size.width());
        page->resize(size);
        PlanEditDialog::open(page.get(), PlanEditDialog::Opening{});
        ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("planEditDialog"); }));
        auto *dialog = top()->findChild<PlanEditDialog *>();
        ASSERT_NE(dialog, nullptr);
        test::handlePosted();
        auto *search = dialog->findChild<QPushButton *>(QStringLiteral("customerSearchButton"));
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->text(), QStringLiteral("搜索"));
        // text() returns the whole string even when the button is too narrow to paint it, so the
        // width needs its own check.
        EXPECT_EQ(textCut(search), "");
        QPlainTextEdit *remark = dialog->remarkBox();
        QLabel *label = nullptr;
        for (QLabel *l : dialog->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("备注"))
                label = l;
        ASSERT_NE(label, nullptr);
        // Label and box are brought into the dialog's coordinates, since they may have different
        // parents.
        const QRect box = rectIn(remark, dialog);
        const QRect text = rectIn(label, dialog);
        EXPECT_EQ(textCut(label), "");
        // Allows 8 pixels for the box's frame and margin: a box at 300 accepts a label from 292 to
        // 308, while one centred on a tall box falls outside.
        EXPECT_LE(std::abs(text.top() - box.top()), 8) << "the label stands at the box's first line";
        EXPECT_LE(text.right(), box.left());
        closeDialogs();
    }
}

// The booked package shows its cover, 80 by 80, beside its title.
TEST_F(ScheduleLayoutTest, ReservationDetailShowsThePackageCover)
{
    grant({PermissionKeys::viewReservation});
    // Runs the asynchronous service call to its end and hands back the result, whose value may be
    // absent.
    auto list = call<QList<Reservation>>([](QObject *c, auto done) {
        ReservationService().getList(99, 0, 50, c, done);
    });
    std::optional<Reservation> booked;
    // A failed call counts as an empty list, so booked stays unset and the assertion below reports
    // it. With several matches the last one is taken.
    for (const Reservation &r : list.value.value_or(QList<Reservation>()))
        if (r.combo && !r.combo->cover.isEmpty())
            booked = r;
    ASSERT_TRUE(booked) << "the seed books packages with covers";
    ReservationDetailDialog::open(page.get(), *booked);
    ASSERT_EQ(topName(), QStringLiteral("reservationDetailDialog"));
    auto *detail = top()->findChild<ReservationDetailDialog *>();
    // The dialog asks for the booking's details itself; the pause after that request gives the
    // answer time to be applied before the cover is looked for.
    ASSERT_TRUE(waitFor([&] { return requests("/reservation/info") >= 1; }));
    settleRequests(100);
    CustomCachedNetworkImage *cover = nullptr;
    // Looks the cover up again on each poll, so a widget replaced meanwhile isn't held. A failed
    // load ends the wait too, and the next check then prints its error instead of a bare timeout.
    ASSERT_TRUE(waitFor([&] {
        cover = detail->findChild<CustomCachedNetworkImage *>(QStringLiteral("reservationComboCover"));
        return cover && (cover->isLoaded() || cover->hasFailed());
    }));
    EXPECT_TRUE(cover->isLoaded()) << cover->error().toStdString();
    EXPECT_EQ(cover->size(), QSize(80, 80));
    EXPECT_EQ(outside(cover, top()), "");
    closeDialogs();
}

} // namespace
} // namespace vantrel::standin
