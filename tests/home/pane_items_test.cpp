// The navigation pane and its item kinds: defaults, which kinds count for
// the selected index, the count of text items, groups, and presses.
#include "widget/pane/my_navigation_pane.h"
#include "widget/pane/my_pane_item.h"
#include "widget/pane/my_pane_item_action.h"
#include "widget/pane/my_pane_item_blank.h"
#include "widget/pane/my_pane_item_group.h"
#include "widget/pane/my_pane_item_no_icon.h"
#include "widget/pane/my_pane_item_separator.h"
#include "widget/pane/pane_entry.h"
#include "widget/pane/pane_hover_box.h"
#include "widget/control_guards.h"
#include "widget/theme.h"

#include "support/pointer.h"

#include <QAbstractButton>
#include <QCursor>
#include <QWheelEvent>

#include <algorithm>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::hover;

template <class T, class... A> std::shared_ptr<PaneItem> make(A &&...args)
{
    return std::make_shared<T>(std::forward<A>(args)...);
}


TEST(PaneItems, OptionalValuesDefaultToEightAndTwenty)
{
    EXPECT_EQ(MyPaneItemBlank().height(), 8);
    EXPECT_EQ(MyPaneItemGroup(QStringLiteral("项目文件夹")).top(), 20);
    std::unique_ptr<QWidget> gap(MyPaneItemBlank().build({}));
    EXPECT_EQ(gap->height(), 8);
    std::unique_ptr<QWidget> tall(MyPaneItemBlank(30).build({}));
    EXPECT_EQ(tall->minimumHeight(), 30);

    int made = 0;
    MyPaneItemGroup group(QStringLiteral("项目文件夹"), [&made] {
        ++made;
        return new QLabel(QStringLiteral("+"));
    });
    std::unique_ptr<QWidget> caption(group.build({}));
    EXPECT_EQ(caption->layout()->contentsMargins().top(), 20);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(caption->findChild<QLabel *>(QStringLiteral("paneGroupTitle"))->text(), QStringLiteral("项目文件夹"));
}

TEST(PaneItems, OnlySelectableKindsCountForTheSelectedIndex)
{
    MyNavigationPane pane;
    QSignalSpy invoked(&pane, &MyNavigationPane::itemInvoked);
    pane.setItems({make<MyPaneItemBlank>(), make<MyPaneItemGroup>(QStringLiteral("项目文件夹")),
                   make<MyPaneItemNoIcon>(3, false, QStringLiteral("正在上传")), make<MyPaneItemSeparator>(),
                   make<MyPaneItemAction>([](bool) { return new QLabel(QStringLiteral("卡片")); }),
                   make<MyPaneItem>([] { return new QLabel(QStringLiteral("容量")); }, QMargins(), QStringLiteral("\u2601")),
                   make<MyPaneItemNoIcon>(0, false, QStringLiteral("上传失败"))},
                  {make<PaneEntry>(QStringLiteral("\u24D8"), QStringLiteral("使用教程"))});
    EXPECT_EQ(pane.indexes(), (QList<int>{0, 1, 2, 3}));
    pane.show();
    QTest::mouseClick(pane.viewAt(1)->findChild<PaneHoverBox *>(), Qt::LeftButton);
    QTest::mouseClick(pane.viewAt(3), Qt::LeftButton);
    ASSERT_EQ(invoked.count(), 2);
    EXPECT_EQ(invoked.at(0).at(0).toInt(), 1);
    EXPECT_EQ(invoked.at(1).at(0).toInt(), 3);
    // The pane reports; the owner selects.
    EXPECT_EQ(pane.selectedIndex(), -1);

    // Items given an index of their own keep it.
    auto tutorial = make<PaneEntry>(QStringLiteral("\u24D8"), QStringLiteral("使用教程"));
    tutorial->setIndex(17);
    pane.setItems({make<MyPaneItemNoIcon>(1, false, QStringLiteral("已完成"))}, {tutorial});
    EXPECT_EQ(pane.indexes(), (QList<int>{0, 17}));
}

// Thirty entries in a pane 300 high: the list scrolls.
void showThirtyEntries(MyNavigationPane &pane)
{
    PaneItems body;
    for (int i = 0; i < 30; ++i)
        body.push_back(make<PaneEntry>(QStringLiteral("\u2302"), QStringLiteral("条目%1").arg(i)));
    pane.setItems(body, {});
    pane.resize(pane.width(), 300);
    pane.show();
}

// Choosing an entry rebuilds the pane: the list must stay where it was
// scrolled, or an entry chosen near the end leaves the view.
TEST(PaneItems, ChoosingAnEntryKeepsTheListScrolled)
{
    MyNavigationPane pane;
    showThirtyEntries(pane);
    QApplication::processEvents();
    auto *area = pane.findChild<QScrollArea *>();
    ASSERT_TRUE(area);
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    pane.setSelectedIndex(29);
    QApplication::processEvents();
    EXPECT_EQ(area->verticalScrollBar()->value(), scrolled);
}

// A wheel over the list moves the rows under a still pointer: the row the
// pointer was on loses its hover look and the one now under it takes it,
// and gives it up again when the pointer moves on.
TEST(PaneItems, HoverFollowsTheRowUnderAStillPointerAfterAWheel)
{
    MyNavigationPane pane;
    showThirtyEntries(pane);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    auto *area = pane.findChild<QScrollArea *>();
    ASSERT_TRUE(area);
    QList<PaneHoverBox *> rows = area->widget()->findChildren<PaneHoverBox *>();
    ASSERT_GE(rows.size(), 30);
    std::sort(rows.begin(), rows.end(), [](auto *a, auto *b) { return a->y() < b->y(); });
    PaneHoverBox *first = rows.first();
    const QPoint at = first->mapToGlobal(first->rect().center());
    // The shared control rules follow the pointer after a scroll.
    ControlGuards::install(qApp);
    QCursor::setPos(at);
    QTest::mouseMove(&pane, pane.mapFromGlobal(at));
    QApplication::processEvents();
    ASSERT_TRUE(first->isHovered());

    QWheelEvent wheel(area->viewport()->mapFromGlobal(QPointF(at)), QPointF(at), QPoint(), QPoint(0, -120 * 3),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
    ASSERT_GT(area->verticalScrollBar()->value(), 0);
    QApplication::processEvents();
    EXPECT_FALSE(first->isHovered()) << "the row scrolled away keeps its hover look";
    for (PaneHoverBox *row : rows) {
        const bool under = row->rect().contains(row->mapFromGlobal(at));
        EXPECT_EQ(row->isHovered(), under) << row->y();
    }
    // The pointer then moves onto the list's bar: no row is under it.
    const QPoint bar = area->verticalScrollBar()->mapToGlobal(area->verticalScrollBar()->rect().center());
    QCursor::setPos(bar);
    QTest::mouseMove(&pane, pane.mapFromGlobal(bar));
    QApplication::processEvents();
    for (PaneHoverBox *row : rows)
        EXPECT_FALSE(row->isHovered()) << "the row at " << row->y() << " keeps the hover look after the pointer left";
}

// The selection marks its row where a person sees it (the accent bar at
// the row's start) and moves to a newly chosen row without building any row
// again: the rows stay the same views, the list where it was scrolled.
TEST(PaneItems, ANewSelectionRedrawsTwoRowsAndRebuildsNone)
{
    MyNavigationPane pane;
    showThirtyEntries(pane);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    pane.setSelectedIndex(1);
    const auto marked = [&](int index) {
        QWidget *row = pane.viewAt(index);
        const QImage shot = row->grab().toImage();
        return shot.pixelColor(4, shot.height() / 2) == Theme::accent();
    };
    QList<QPointer<QWidget>> rows;
    for (const int index : pane.indexes())
        rows << pane.viewAt(index);
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(2));

    pane.setSelectedIndex(2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < rows.size(); ++i) {
        ASSERT_TRUE(rows[i]) << "row " << i << " was built again";
        EXPECT_EQ(pane.viewAt(pane.indexes()[i]), rows[i].data());
    }
    EXPECT_FALSE(marked(1));
    EXPECT_TRUE(marked(2));
}

// The rows drawn with the hover band, by title, and the row a person's
// pointer is over (what the window would deliver a click to).
QStringList rowsDrawnHovered(const MyNavigationPane &pane)
{
    QStringList titles;
    for (PaneHoverBox *box : pane.findChildren<PaneHoverBox *>())
        if (box->isVisible() && !box->isMarkedSelected() && box->background() == PaneHoverBox::hoveredColor())
            titles << box->text();
    return titles;
}

QStringList rowUnderPointer()
{
    for (QWidget *w = QApplication::widgetAt(QCursor::pos()); w; w = w->parentWidget())
        if (auto *box = qobject_cast<PaneHoverBox *>(w))
            return {box->text()};
    return {};
}

// The pointer moved onto `row` and resting there, as the window system
// tells it.
void restPointerOn(QWidget *row)
{
    const QPoint at = row->mapToGlobal(row->rect().center());
    QCursor::setPos(at);
    QWindow *window = row->window()->windowHandle();
    QTest::mouseMove(window, window->mapFromGlobal(at));
}

// The list moved under a still pointer by its bar, and a group folded from
// the end of a scrolled list (the list shrinks and scrolls back): the band
// is on the row under the pointer and on no other.
TEST(PaneItems, HoverFollowsThePointerAfterTheBarScrollsAndAfterAFold)
{
    MyNavigationPane pane;
    PaneItems body;
    for (int i = 0; i < 20; ++i)
        body.push_back(make<PaneEntry>(QStringLiteral("\u2302"), QStringLiteral("条目%1").arg(i)));
    PaneItems children;
    for (int i = 0; i < 6; ++i)
        children.push_back(make<PaneEntry>(QString(), QStringLiteral("子项%1").arg(i)));
    body.push_back(make<PaneEntry>(QStringLiteral("\u25A3"), QStringLiteral("在线选片"), children));
    pane.setItems(body, {});
    pane.resize(pane.width(), 300);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    auto *area = pane.findChild<QScrollArea *>();
    ASSERT_TRUE(area);
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200);

    restPointerOn(pane.viewAt(2));
    ASSERT_EQ(rowsDrawnHovered(pane), QStringList{QStringLiteral("条目2")});
    bar->setValue(bar->value() + 150);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsDrawnHovered(pane) == rowUnderPointer(); }))
        << "drawn hovered: " << rowsDrawnHovered(pane).join(QLatin1Char(',')).toStdString()
        << ", under the pointer: " << rowUnderPointer().join(QLatin1Char(',')).toStdString();
    EXPECT_NE(rowUnderPointer(), QStringList{QStringLiteral("条目2")});

    // To the end, the pointer on the group's header, a click folds it.
    bar->setValue(bar->maximum());
    QWidget *header = pane.viewAt(20);
    ASSERT_TRUE(header && header->isVisible());
    restPointerOn(header);
    QTest::mouseClick(header, Qt::LeftButton, {}, header->rect().center());
    ASSERT_FALSE(pane.isExpanded(body.back().get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rowUnderPointer().isEmpty() && rowsDrawnHovered(pane) == rowUnderPointer(); }))
        << "drawn hovered: " << rowsDrawnHovered(pane).join(QLatin1Char(',')).toStdString()
        << ", under the pointer: " << rowUnderPointer().join(QLatin1Char(',')).toStdString();
}

TEST(PaneItems, TextItemCountAndColoursByState)
{
    const QColor red(0xFF, 0x4D, 0x4F);
    MyPaneItemNoIcon plain(2, false, QStringLiteral("已完成"));
    MyPaneItemNoIcon failed(5, false, QStringLiteral("上传失败"), red);
    for (bool lit : {false, true}) {
        EXPECT_EQ(failed.countColor(lit), red) << lit;
        EXPECT_EQ(plain.countColor(lit), MyPaneItemNoIcon::titleColor(lit));
    }
    EXPECT_NEAR(MyPaneItemNoIcon::titleColor(false).alphaF(), 0.5, 0.01);
    EXPECT_DOUBLE_EQ(MyPaneItemNoIcon::titleColor(true).alphaF(), 1.0);

    // Marked selected, it looks hovered without the pointer; otherwise it
    // follows the pointer.
    std::unique_ptr<QWidget> selected(MyPaneItemNoIcon(0, true, QStringLiteral("正在上传")).build({}));
    auto *box = qobject_cast<PaneHoverBox *>(selected.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->background(), PaneHoverBox::hoveredColor());
    EXPECT_TRUE(box->isLit());
    std::unique_ptr<QWidget> other(plain.build({}));
    auto *otherBox = qobject_cast<PaneHoverBox *>(other.get());
    EXPECT_EQ(otherBox->background(), PaneHoverBox::restColor());
    hover(otherBox, true);
    EXPECT_EQ(otherBox->background(), PaneHoverBox::hoveredColor());
    hover(otherBox, false);
    EXPECT_FALSE(otherBox->isLit());
}

TEST(PaneItems, GroupHeaderReportsItsIndexAndFoldsItsChildren)
{
    MyNavigationPane pane;
    QSignalSpy invoked(&pane, &MyNavigationPane::itemInvoked);
    PaneItems children = {make<PaneEntry>(QString(), QStringLiteral("标准选片")),
                          make<PaneEntry>(QString(), QStringLiteral("极速选片"))};
    auto header = make<PaneEntry>(QStringLiteral("\u25A3"), QStringLiteral("在线选片"), children);
    pane.setItems({make<PaneEntry>(QStringLiteral("\u2302"), QStringLiteral("工作台")), header,
                   make<PaneEntry>(QStringLiteral("\u00A5"), QStringLiteral("我的收入"))},
                  {});
    pane.show();
    EXPECT_EQ(pane.indexes(), (QList<int>{0, 1, 2, 3, 4}));
    QTest::mouseClick(pane.viewAt(1), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(invoked.count(), 1);
    EXPECT_EQ(invoked.at(0).at(0).toInt(), 1);
    // Folded: the children are gone but keep their places in the count.
    EXPECT_FALSE(pane.isExpanded(header.get()));
    EXPECT_EQ(pane.indexes(), (QList<int>{0, 1, 4}));
    // The state outlives new descriptions of the same group.
    pane.setItems({make<PaneEntry>(QStringLiteral("\u25A3"), QStringLiteral("在线选片"), children)}, {});
    EXPECT_EQ(pane.indexes(), (QList<int>{0}));
    QTest::mouseClick(pane.viewAt(0), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(pane.indexes(), (QList<int>{0, 1, 2}));
}

TEST(PaneItems, CompactPaneIsNarrowAndOpenPaneIs235Wide)
{
    MyNavigationPane pane;
    EXPECT_EQ(pane.width(), 235);
    pane.setDisplayMode(MyNavigationPane::DisplayMode::compact);
    EXPECT_LT(pane.width(), 80);
    pane.setDisplayMode(MyNavigationPane::DisplayMode::open);
    EXPECT_EQ(pane.width(), 235);
}

} // namespace
} // namespace vantrel
