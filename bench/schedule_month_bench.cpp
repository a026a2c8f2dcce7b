// The schedule pane at 1920 x 1080 offscreen with 600 plans in the month
// (Chinese names), fed from memory: the median of 50 frames for a plans
// update to the painted calendar, a hover repaint, and paging to the next
// month and back. In the same run a bare QTableView of 7 x 6 cells of 130
// pixels over a QStandardItemModel holding the same lines is reset and
// painted 50 times. Last line: "schedule month vs QTableView: R" (ours over
// the bare view's update).
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCH=ON
//   ninja -C build-bench schedule_month_bench && build-bench/bench/schedule_month_bench
#include "calendar/calendar_controller.h"
#include "calendar/calendar_view.h"
#include "controller/schedule/schedule_controller.h"
#include "page/schedule/schedule_pane.h"
#include "platform/registry.h"
#include "widget/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <cstdio>

using namespace vantrel;

namespace {

constexpr int kPlans = 600;
constexpr int kRounds = 50;

const char *const kSurnames[] = {"林", "陈", "王", "张", "刘", "赵", "黄", "周", "吴", "徐", "孙", "马"};
const char *const kGiven[] = {"小雨", "思远", "梓涵", "一诺", "嘉怡", "子墨", "诗琪", "沐阳", "欣然", "浩然"};

QList<Plan> benchPlans(const QDate &first, int salt)
{
    QList<Plan> plans;
    const int days = first.daysInMonth();
    for (int i = 0; i < kPlans; ++i) {
        Plan plan;
        plan.id = i + 1;
        plan.name = QString::fromUtf8(kSurnames[(i + salt) % 12]) + QString::fromUtf8(kGiven[i % 10]);
        plan.mobile = QStringLiteral("1390013%1").arg(1000 + i);
        plan.status = i % 3;
        plan.time = QDateTime(first.addDays(i % days), QTime(9 + i % 10, (i * 7) % 60)).toMSecsSinceEpoch();
        plans.append(plan);
    }
    return plans;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double frame(QWidget *painted, const std::function<void()> &change)
{
    QElapsedTimer timer;
    timer.start();
    change();
    QApplication::processEvents();
    painted->repaint();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(&app);
    auto lease = Registry::shared().leaseNew<ScheduleController>();
    ScheduleController *controller = lease.get();
    QElapsedTimer wait;
    wait.start();
    while (controller->isLoading() && wait.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QWidget window;
    window.resize(1920, 1080);
    auto *pane = new SchedulePane(&window);
    pane->resize(window.size());
    window.show();
    const QDate first(controller->currentYear(), controller->currentMonth(), 1);
    const QList<Plan> a = benchPlans(first, 0);
    const QList<Plan> b = benchPlans(first, 1);
    controller->takePlans(a);
    wait.restart();
    while (pane->calendarView()->days().isEmpty() && wait.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    CalendarView *view = pane->calendarView();

    QList<double> updates, hovers, paging;
    for (int i = 0; i < kRounds; ++i)
        updates << frame(view, [&] { controller->takePlans(i % 2 ? a : b); });
    for (int i = 0; i < kRounds; ++i) {
        const QPoint at = view->cellRect(7 + i % 28).center();
        hovers << frame(view, [&] {
            QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view, &move);
        });
    }
    CalendarController *calendar = controller->calendarController();
    for (int i = 0; i < kRounds; ++i) {
        paging << frame(view, [&] { calendar->moveToNextMonth(); }) + frame(view, [&] {
            calendar->moveToPreviousMonth();
            controller->takePlans(a);
        });
    }
    QList<double> full;
    for (int i = 0; i < kRounds; ++i)
        full << frame(view, [] {});

    // The bare view: the same lines in 42 cells.
    QTableView table;
    table.resize(1920, 1080);
    table.horizontalHeader()->setDefaultSectionSize(130);
    table.verticalHeader()->setDefaultSectionSize(130);
    QStandardItemModel model(6, 7);
    table.setModel(&model);
    table.show();
    const auto fill = [&](const QList<Plan> &plans) {
        QList<QStringList> cells(42);
        const int lead = first.dayOfWeek() - 1;
        for (const Plan &plan : plans) {
            const int cell = lead + QDateTime::fromMSecsSinceEpoch(*plan.time).date().day() - 1;
            cells[cell] << plan.name + QStringLiteral("  ") + plan.hourFormat();
        }
        // One reset for the whole grid, as the calendar takes one update.
        model.clear();
        model.setRowCount(6);
        model.setColumnCount(7);
        for (int i = 0; i < 42; ++i)
            model.setItem(i / 7, i % 7, new QStandardItem(cells.at(i).join(QLatin1Char('\n'))));
    };
    QList<double> bare;
    for (int i = 0; i < kRounds; ++i)
        bare << frame(table.viewport(), [&] { fill(i % 2 ? a : b); });

    const double ours = median(updates);
    const double theirs = median(bare);
    std::printf("plans update to painted frame: %.2f ms (median of %d)\n", ours, kRounds);
    std::printf("hover repaint: %.2f ms\n", median(hovers));
    std::printf("paging there and back: %.2f ms\n", median(paging));
    std::printf("full repaint: %.2f ms\n", median(full));
    std::printf("bare QTableView reset to painted frame: %.2f ms\n", theirs);
    std::printf("schedule month vs QTableView: %.2f\n", theirs > 0 ? ours / theirs : 0.0);
    return 0;
}
