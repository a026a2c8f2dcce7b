// The team's screens on 500 members and 60 roles: the member table opened
// to painted, the assignment's suggestion filter per keystroke (the match
// and the refilled suggestion model), and a flow of 60 role cards rebuilt,
// each against its bare Qt counterpart on the same data: a QTableView over
// a QStandardItemModel, a QCompleter filtering by itself, a FlowLayout of
// plain labels. Last line "staff list vs QTableView: R" (goal R <= 1.5;
// a keystroke under 16 ms).
//
//   scripts/bench
//   build-bench/bench/team_bench
#include "controller/role/team_rules.h"
#include "page/role/staff_list_dialog.h"
#include "widget/flow_layout.h"
#include "widget/theme.h"

#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdio>

using namespace vantrel;

namespace {

constexpr int kMembers = 500;
constexpr int kRoles = 60;
// The table and card runs repeat this often and report the mean; the keystroke runs go through the
// typed list once and divide by its length.
constexpr int kRounds = 20;

// Builds the same members on each run, with no random data, so both sides of a comparison work on
// equal input.
QList<Staff> benchMembers()
{
    QList<Staff> members;
    for (int i = 0; i < kMembers; ++i) {
        Staff s;
        s.id = 20000 + i;
        // Padding to eight digits keeps each number at eleven and distinct: i = 7 gives
        // 13900000007.
        s.mobileNum = QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
        s.nickname = QStringLiteral("成员%1").arg(i);
        s.roles = QStringLiteral("摄影师、修图师");
        // Each member is one hour older than the one before, so times fall as ids rise; the last
        // lies 499 hours before the first.
        s.createTime = 1765843200000LL - i * 3600000LL;
        members << s;
    }
    return members;
}

// Mean milliseconds to build, fill, show and paint the application's table. The window owns
// layout, model and view, and its destruction at the end of each round is timed too, as in
// benchOpenBareTable.
double benchOpenStaffTable(const QList<Staff> &members)
{
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < kRounds; ++r) {
        QWidget window;
        window.resize(900, 650);
        auto *layout = new QVBoxLayout(&window);
        auto *model = new StaffTableModel(&window);
        auto *view = new StaffTableView;
        view->setModel(model);
        view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        // The rows arrive with the view already attached, so the view's response to them is part
        // of the time.
        model->setMembers(members);
        layout->addWidget(view);
        window.show();
        // repaint() asks for painting at once; update() would only queue it, and no event loop
        // runs in this program.
        window.repaint();
    }
    // Nanoseconds to milliseconds, then per round: 400,000,000 ns over 20 rounds gives 20 ms.
    return timer.nsecsElapsed() / 1e6 / kRounds;
}

// The counterpart keeps the window size and the stretched first column of benchOpenStaffTable, so
// the two differ in model and view alone.
double benchOpenBareTable(const QList<Staff> &members)
{
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < kRounds; ++r) {
        QWidget window;
        window.resize(900, 650);
        auto *layout = new QVBoxLayout(&window);
        // Five items per member make 2,500 heap allocations a round, all inside the timing; the
        // model owns them and goes with the window.
        auto *model = new QStandardItemModel(0, 5, &window);
        for (const Staff &s : members)
            model->appendRow({new QStandardItem(s.nickname), new QStandardItem(s.mobileNum),
                              new QStandardItem(s.roles), new QStandardItem(QString::number(s.createTime)),
                              new QStandardItem(QStringLiteral("修改成员 删除成员"))});
        auto *view = new QTableView;
        view->setModel(model);
        view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        layout->addWidget(view);
        window.show();
        window.repaint();
    }
    return timer.nsecsElapsed() / 1e6 / kRounds;
}

// The inputs as they grow key by key, first a masked number, then a nickname; both keystroke runs
// share them, so their means cover the same 14 steps.
const QStringList &benchTyping()
{
    static const QStringList typed = {"1", "13", "139", "139*", "139**", "139***", "139****", "139****0",
                                      "139****00", "139****001", "成", "成员", "成员1", "成员12"};
    return typed;
}

// Each step matches against the full member list, not the previous result, and refills the model
// with what was offered.
double benchSuggestions(const QList<Staff> &members)
{
    QStandardItemModel model;
    QElapsedTimer timer;
    timer.start();
    for (const QString &typed : benchTyping()) {
        const QList<Staff> offered = TeamRules::matchSuggestions(members, typed);
        // Deletes the previous step's items, so the rows never pile up and the cost of dropping
        // them counts towards the keystroke.
        model.clear();
        for (const Staff &s : offered)
            model.appendRow(new QStandardItem(TeamRules::suggestionText(s)));
    }
    return timer.nsecsElapsed() / 1e6 / benchTyping().size();
}

// The texts and the model are ready before the timer starts, so only the filtering is measured.
double benchBareCompleter(const QList<Staff> &members)
{
    QStringList texts;
    for (const Staff &s : members)
        texts << TeamRules::suggestionText(s);
    QStringListModel model(texts);
    QCompleter completer(&model);
    completer.setFilterMode(Qt::MatchContains);
    completer.setCaseSensitivity(Qt::CaseInsensitive);
    QElapsedTimer timer;
    timer.start();
    for (const QString &typed : benchTyping()) {
        // Setting the prefix may leave the search partly done; asking for the count makes the
        // completer look through all rows.
        completer.setCompletionPrefix(typed);
        (void)completer.completionCount();
    }
    return timer.nsecsElapsed() / 1e6 / benchTyping().size();
}

// The cards as the pane builds them (a title, a description, a count line
// and two buttons per card) against one label per card.
double benchCards(bool bare)
{
    // One window serves all rounds here, so a round measures replacing the cards rather than
    // opening a window.
    QWidget window;
    window.resize(1318, 720);
    auto *flow = new FlowLayout(20, &window);
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < kRounds; ++r) {
        // takeAt() hands over the item, which does not own its widget, so both are deleted, the
        // widget first because it is reached through the item. An empty layout, as in the first
        // round, yields null and ends the loop.
        while (QLayoutItem *item = flow->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (int i = 0; i < kRoles; ++i) {
            if (bare) {
                flow->addWidget(new QLabel(QStringLiteral("角色%1").arg(i)));
                continue;
            }
            auto *card = new QWidget;
            card->setFixedSize(260, 228);
            auto *column = new QVBoxLayout(card);
            column->addWidget(new QLabel(QStringLiteral("角色%1").arg(i)));
            column->addWidget(new QLabel(QStringLiteral("拍摄、选片与交片")));
            column->addWidget(new QLabel(QStringLiteral("该角色目前已配置 3 个成员")));
            column->addWidget(new QPushButton(QStringLiteral("添加成员")));
            flow->addWidget(card);
        }
        window.show();
        window.repaint();
    }
    return timer.nsecsElapsed() / 1e6 / kRounds;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Applied before any widget exists, so both sides of each pair are built under the same theme.
    Theme::apply(&app);
    const QList<Staff> members = benchMembers();
    // The result is dropped: the first opening would otherwise charge one-time costs to the staff
    // table alone.
    benchOpenStaffTable(members); // warm the caches
    const double table = benchOpenStaffTable(members);
    const double bareTable = benchOpenBareTable(members);
    const double keystroke = benchSuggestions(members);
    const double bareKeystroke = benchBareCompleter(members);
    const double cards = benchCards(false);
    const double bareCards = benchCards(true);
    std::printf("staff table opened to painted: %.2f ms (bare QTableView %.2f ms)\n", table, bareTable);
    std::printf("suggestion filter per keystroke: %.3f ms (bare QCompleter %.3f ms)\n", keystroke, bareKeystroke);
    std::printf("60 role cards rebuilt: %.2f ms (labels %.2f ms)\n", cards, bareCards);
    // Above 1 the staff table is slower: 30 ms against 20 ms prints 1.50. A zero divisor prints
    // 0.00.
    std::printf("staff list vs QTableView: %.2f\n", bareTable > 0 ? table / bareTable : 0.0);
    return 0;
}
