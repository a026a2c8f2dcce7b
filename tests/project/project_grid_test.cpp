#include "page/project/project_cover_cache.h"
#include "page/project/project_grid_delegate.h"
#include "page/project/project_grid_columns.h"
#include "page/project/project_grid_view.h"
#include "page/project/project_month_model.h"
#include "support/wait.h"
#include "widget/theme.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(ProjectGridColumns, FollowTheWidth)
{
    struct Case
    {
        int width;
        int pane;   // by the window's width
        int dialog; // by the dialog's width
    };
    const QList<Case> cases = {
        {800, 3, 4},   {1246, 3, 4},  {1247, 4, 5},  {1493, 4, 5},  {1494, 5, 5},  {1740, 5, 5},
        {1741, 6, 6},  {1987, 6, 6},  {1988, 7, 7},  {2234, 7, 7},  {2235, 8, 8},  {3840, 8, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(ProjectGridColumns::forWindow(c.width), c.pane);
        EXPECT_EQ(ProjectGridColumns::forDialog(c.width), c.dialog);
    }
}

Project gridProject(qint64 id)
{
    Project p;
    p.id = id;
    p.title = QStringLiteral("项目%1").arg(id);
    return p;
}

// Months of these sizes, projects numbered from 1 in order.
QList<ProjectMonthGroup> gridGroups(const QList<int> &sizes)
{
    QList<ProjectMonthGroup> groups;
    qint64 id = 1;
    int month = 12;
    for (int size : sizes) {
        ProjectMonthGroup group;
        group.key = QStringLiteral("%1-2024").arg(month--, 2, 10, QLatin1Char('0'));
        for (int i = 0; i < size; ++i)
            group.projects.append(gridProject(id++));
        groups.append(group);
    }
    return groups;
}

// "H12" for a header, "[0 1 2]" for a card row (0: the creation tile), "F" for the footer.
QStringList gridRows(const ProjectMonthModel &model)
{
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        const ProjectMonthModel::Row &row = model.rowAt(r);
        if (row.kind == ProjectMonthModel::Kind::header) {
            rows << QStringLiteral("H") + row.key.left(2);
        } else if (row.kind == ProjectMonthModel::Kind::footer) {
            rows << QStringLiteral("F");
        } else {
            QStringList cells;
            for (int c = 0; c < row.cellCount; ++c) {
                const ProjectMonthModel::Cell cell = model.cell(r, c);
                cells << (cell.creationTile ? QStringLiteral("0") : QString::number(cell.project->id));
            }
            rows << QLatin1Char('[') + cells.join(QLatin1Char(' ')) + QLatin1Char(']');
        }
    }
    return rows;
}

TEST(ProjectMonthModel, RowsPerMonthWithTheCreationTileInTheFirstOnly)
{
    struct Case
    {
        const char *name;
        QList<int> sizes;
        bool tile;
        int columns;
        QStringList rows;
    };
    const QList<Case> cases = {
        {"nothing", {}, true, 3, {}},
        {"five with the tile", {5, 2}, true, 3,
         {"H12", "[0 1 2]", "[3 4 5]", "H11", "[6 7]", "F"}},
        {"five without", {5, 2}, false, 3, {"H12", "[1 2 3]", "[4 5]", "H11", "[6 7]", "F"}},
        {"full rows", {2, 4}, true, 3, {"H12", "[0 1 2]", "H11", "[3 4 5]", "[6]", "F"}},
        {"four columns", {5}, true, 4, {"H12", "[0 1 2 3]", "[4 5]", "F"}},
        {"empty first month keeps the tile", {0, 1}, true, 3, {"H12", "[0]", "H11", "[1]", "F"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectMonthModel model;
        model.setColumns(c.columns);
        model.setCreationTile(c.tile);
        model.setGroups(gridGroups(c.sizes));
        EXPECT_EQ(gridRows(model), c.rows);
    }
}

TEST(ProjectMonthModel, AnAppendedPageInsertsRowsAndKeepsTheEarlierOnes)
{
    ProjectMonthModel model;
    model.setColumns(3);
    model.setCreationTile(true);
    model.setGroups(gridGroups({5, 4}));
    const QStringList before = gridRows(model); // H12 [0 1 2] [3 4 5] H11 [6 7 8] [9] F
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The next page fills November's last row and brings October.
    model.setGroups(gridGroups({5, 6, 1}));
    EXPECT_EQ(gridRows(model), (QStringList{"H12", "[0 1 2]", "[3 4 5]", "H11", "[6 7 8]", "[9 10 11]", "H10",
                                            "[12]", "F"}));
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), int(before.size()));
    // Only the rows from November's last one on are told to change.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 5);
}

TEST(ProjectMonthModel, ReplacingAProjectChangesItsRowOnly)
{
    ProjectMonthModel model;
    model.setColumns(3);
    model.setGroups(gridGroups({5}));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    Project renamed = gridProject(5);
    renamed.title = QStringLiteral("新名字");
    model.replaceProject(renamed);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 2);
    EXPECT_EQ(model.cell(2, 1).project->title, QStringLiteral("新名字"));
    model.replaceProject(gridProject(99));
    EXPECT_EQ(changed.count(), 1);
}

TEST(ProjectMonthModel, TheFooterFollowsHasMore)
{
    ProjectMonthModel model;
    model.setGroups(gridGroups({1}));
    EXPECT_TRUE(model.hasMore());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setHasMore(false);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), model.rowCount() - 1);
}

// A grid of three columns showing these months on screen, every project loaded.
struct ShownGrid
{
    explicit ShownGrid(const QList<ProjectMonthGroup> &groups, ProjectCoverCache *covers,
                       ProjectGridView::Options options = {})
        : view(&model, covers, options)
    {
        model.setColumns(3);
        model.setGroups(groups);
        model.setHasMore(false);
        view.resize(900, 700);
        view.show();
        QApplication::processEvents();
    }
    // The viewport as painted now.
    QImage shot()
    {
        view.doItemsLayout();
        return view.viewport()->grab().toImage();
    }

    ProjectMonthModel model;
    ProjectGridView view;
};

TEST(ProjectGridView, AChangedRecordRepaintsItsCard)
{
    struct Case
    {
        const char *what;
        std::function<void(Project &)> change;
    };
    const QList<Case> cases = {
        {"renamed", [](Project &p) { p.title = QStringLiteral("换了名字的项目"); }},
        {"unlocked", [](Project &p) { p.statusLocked = 0; }},
        {"new status", [](Project &p) { p.status = 3; }},
        {"more photos", [](Project &p) { p.finalPhotoCount = 42; }},
        {"updated again", [](Project &p) { p.lastUpdateTime = QDateTime::currentMSecsSinceEpoch() - 5 * 60000; }},
    };
    ProjectCoverCache covers;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<ProjectMonthGroup> groups = gridGroups({3});
        for (Project &p : groups[0].projects)
            p.statusLocked = 1;
        ShownGrid grid(groups, &covers);
        const QImage before = grid.shot();
        // Painted again unchanged, from the pictures kept once the view
        // was idle, the grid looks the same as drawn afresh.
        test::handlePosted();
        ASSERT_EQ(grid.shot(), before);

        Project changed = groups[0].projects[1];
        c.change(changed);
        grid.model.replaceProject(changed);
        const QImage after = grid.shot();
        EXPECT_NE(after, before);

        // The same as a grid that has shown the changed record from the start.
        groups[0].projects[1] = changed;
        ShownGrid fresh(groups, &covers);
        EXPECT_EQ(fresh.shot(), after);
    }
}

// Over an opaque background the view fills only around the cards it copies
// whole: every pixel is still painted, whatever lay there before, and the
// grid looks as it did drawn afresh: headers, the creation tile, a card
// under the pointer and the cards at rest.
TEST(ProjectGridView, OverItsBackgroundEveryPixelIsPaintedAsDrawnAfresh)
{
    ProjectCoverCache covers;
    ProjectGridView::Options options;
    options.background = Theme::pageBackground();
    ShownGrid grid(gridGroups({4, 2}), &covers, options);
    grid.model.setCreationTile(true);
    grid.view.doItemsLayout();
    const auto paintedOver = [&grid](const QColor &under) {
        QImage image(grid.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(under);
        grid.view.viewport()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    // The first month's four cards are on screen; the cache is shared with
    // the grids of earlier cases.
    const int heldBefore = ProjectGridDelegate::heldCardCount();
    const QImage afresh = paintedOver(options.background);
    ASSERT_TRUE(test::waitUntil([heldBefore] { return ProjectGridDelegate::heldCardCount() >= heldBefore + 4; }))
        << "the cards drawn were never kept";
    const QImage copied = paintedOver(options.background);
    EXPECT_EQ(copied, afresh);
    EXPECT_EQ(paintedOver(Qt::magenta), copied) << "a part of the view was left unpainted";

    // The card under the pointer is drawn as it looks there, not copied.
    const QRect row = grid.view.visualRect(grid.model.index(1, 0));
    QTest::mouseMove(grid.view.viewport(), grid.view.cellRect(row, 1).center());
    ASSERT_EQ(grid.view.hoveredRow(), 1);
    ASSERT_EQ(grid.view.hoveredColumn(), 1);
    const QImage hovered = paintedOver(options.background);
    EXPECT_NE(hovered, copied);
    EXPECT_EQ(paintedOver(Qt::magenta), hovered) << "a part of the view was left unpainted";
}

// The cards at rest are kept one a project and look: a project changed
// over and over (its time of change moving on, as the minutes pass for the
// text "更新于 N分钟前") replaces its own card instead of adding one.
TEST(ProjectGridView, AProjectHoldsOneRestingCardHoweverOftenItChanges)
{
    ProjectCoverCache covers;
    QList<ProjectMonthGroup> groups = gridGroups({3});
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (Project &p : groups[0].projects)
        p.lastUpdateTime = now - 3 * 60000;
    ShownGrid grid(groups, &covers);
    grid.shot();
    ASSERT_TRUE(test::waitUntil([] { return ProjectGridDelegate::heldCardCount() >= 3; }))
        << "the cards drawn were never kept";
    const int held = ProjectGridDelegate::heldCardCount();
    QImage previous = grid.shot();
    for (int minutes = 4; minutes < 10; ++minutes) {
        SCOPED_TRACE(minutes);
        Project changed = groups[0].projects[0];
        changed.lastUpdateTime = now - minutes * 60000;
        changed.title = QStringLiteral("改名%1").arg(minutes);
        grid.model.replaceProject(changed);
        const QImage shot = grid.shot();
        test::handlePosted();
        EXPECT_NE(shot, previous);
        EXPECT_EQ(ProjectGridDelegate::heldCardCount(), held);
        previous = shot;
    }
}

} // namespace
} // namespace vantrel
