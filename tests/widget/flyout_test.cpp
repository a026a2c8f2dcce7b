/*
 * Checks the popups that open from a widget: a plain target, a card with a more button, and a
 * drop-down with nested menus. Opening one lays a flyout over the page; the tests compare its
 * content's place with the widget's own in page coordinates, then close it by Esc, a click beside
 * the content or a chosen entry. Handlers write into local lists and counters, which show that a
 * dismissed menu runs nothing. A drop-down may need a moment to close, so its tests wait for that
 * before they open it again.
 */
#include "widget/container_with_more.h"
#include "widget/flyout/flyout.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/my_drop_down_button.h"
#include "widget/my_flyout_dialog_target.h"

#include "page_fixture.h"

#include <QLabel>
#include <QToolButton>

namespace vantrel {
namespace {

using test::PageFixture;

class FlyoutTest : public PageFixture
{
protected:
    // A click on the layer beside the content.
    static void clickBeside(Flyout *flyout)
    {
        // The point (2, 2) is the layer's own top left corner; the widgets that use this open
        // their content well away from it.
        QTest::mouseClick(flyout, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    }
};

TEST_F(FlyoutTest, TargetRunsItsActionsAroundTheFlyout)
{
    QStringList log;
    MyFlyoutDialogTarget::Options options;
    options.content = [] { return new QLabel(QStringLiteral("标签列表")); };
    options.beforeOpen = [&] { log << "before"; };
    options.afterClose = [&] { log << "after"; };
    // Hover may be reported many times in a row, so repeats are folded into one entry.
    options.onHover = [&] { if (log.isEmpty() || log.last() != "hover") log << "hover"; };
    options.onLeave = [&] { log << "leave"; };
    auto *target = new MyFlyoutDialogTarget(new QLabel(QStringLiteral("选择栏目")), options, page.get());
    target->setGeometry(400, 200, 120, 30);
    target->show();
    EXPECT_EQ(target->cursor().shape(), Qt::PointingHandCursor);

    for (const bool byEsc : {false, true}) {
        // Drops what the previous round left, so the exact comparison after the click sees this
        // round's entries only.
        log.clear();
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        ASSERT_TRUE(target->flyout());
        Flyout *flyout = target->flyout();
        // At this point the flyout is open, so the action meant for its closing must not have run.
        EXPECT_EQ(log, QStringList{"before"});
        // 8 pixels below the target, centred on it.
        const QRect content = flyout->contentGeometry();
        // The target ends at 200 + 30 = 230, and the gap is 8.
        EXPECT_EQ(content.top(), 230 + 8);
        // The target's centre is 400 + 120 / 2 = 460; two pixels are allowed for whole-number
        // rounding.
        EXPECT_NEAR(content.center().x(), 460, 2);
        // Moving the pointer away leaves it open.
        QEvent leave(QEvent::Leave);
        // Esc and the click beside must be what closes the flyout, so leaving the content is ruled
        // out first.
        QApplication::sendEvent(flyout->content(), &leave);
        EXPECT_TRUE(flyout->isOpen());
        if (byEsc)
            pressKey(Qt::Key_Escape);
        else
            clickBeside(flyout);
        EXPECT_FALSE(flyout->isOpen());
        EXPECT_EQ(log.last(), QStringLiteral("after"));
        settle();
    }
}

TEST_F(FlyoutTest, ContainerShowsMoreOnlyWhileHoveredAndOpensItsMenu)
{
    int pressed = 0, edited = 0;
    ContainerWithMore::Options options;
    options.onPressed = [&] { ++pressed; };
    options.menu = {MenuFlyoutItem::entry(QStringLiteral("编辑"), [&] { ++edited; }),
                    MenuFlyoutItem::entry(QStringLiteral("删除"))};
    auto *card = new ContainerWithMore(new QLabel(QStringLiteral("加10张")), options, page.get());
    card->setGeometry(100, 100, 240, 80);
    card->show();
    // The button exists from the start and is only hidden, which is why it can be asked about
    // before the pointer enters.
    EXPECT_FALSE(card->moreButton()->isVisible());
    QEnterEvent enter(QPointF(5, 5), QPointF(105, 105), QPointF(105, 105));
    QApplication::sendEvent(card, &enter);
    EXPECT_TRUE(card->moreButton()->isVisible());
    // The card is 240 wide with a margin of 10; the further 1 is there because QRect's right edge
    // is the last pixel inside, here 229.
    EXPECT_EQ(card->moreButton()->geometry().topRight(), QPoint(240 - 10 - 1, 10));
    test::saveShot(card, QStringLiteral("container_with_more_hovered"));

    QTest::mouseClick(card->moreButton(), Qt::LeftButton);
    ASSERT_TRUE(card->menuFlyout());
    // The menu hangs from the button's left edge, 24 pixels below its top.
    const QPoint below = card->moreButton()->mapTo(page.get(), QPoint(0, 24));
    EXPECT_EQ(card->menuFlyout()->contentGeometry().topLeft(), below);
    test::saveShot(page.get(), QStringLiteral("container_menu_open"));
    auto *menu = qobject_cast<MenuFlyout *>(card->menuFlyout()->content());
    QTest::mouseClick(menu->rows().at(0), Qt::LeftButton);
    EXPECT_EQ(edited, 1);
    // Once an entry is chosen the flyout may be gone already or still exist closed, and both are
    // accepted.
    EXPECT_FALSE(card->menuFlyout() && card->menuFlyout()->isOpen());
    settle();

    // A right click opens it at the pointer.
    QTest::mouseClick(card, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
    ASSERT_TRUE(card->menuFlyout());
    // The card stands at (100, 100), so a click at (30, 40) within it is (130, 140) on the page.
    EXPECT_EQ(card->menuFlyout()->contentGeometry().topLeft(), QPoint(130, 140));
    clickBeside(card->menuFlyout());
    settle();
    // Still the one call from the chosen row: closing the second menu by a click beside it ran
    // nothing.
    EXPECT_EQ(edited, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card, &leave);
    EXPECT_FALSE(card->moreButton()->isVisible());
    QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    // Exactly one press. The clicks on the more button, in the menu and with the right button did
    // not count as presses of the card.
    EXPECT_EQ(pressed, 1);
}

TEST_F(FlyoutTest, ContainerWithoutMenuOnlyPresses)
{
    for (const bool withPress : {true, false}) {
        int pressed = 0;
        ContainerWithMore::Options options;
        // Without a menu the more button is not created at all, and a right click must put nothing
        // on the host.
        options.noMenu = true;
        if (withPress)
            options.onPressed = [&] { ++pressed; };
        ContainerWithMore card(new QLabel(QStringLiteral("分组")), options, page.get());
        card.setGeometry(10, 10, 200, 60);
        card.show();
        EXPECT_EQ(card.moreButton(), nullptr);
        QTest::mouseClick(&card, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
        EXPECT_EQ(card.menuFlyout(), nullptr);
        EXPECT_EQ(host->count(), 0);
        // Runs with and without a handler, so a press with no handler set has to pass quietly.
        QTest::mouseClick(&card, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        EXPECT_EQ(pressed, withPress ? 1 : 0);
    }
}

TEST_F(FlyoutTest, DropDownOpensOnceChoosesAndClosesWithoutRunningOnDismiss)
{
    QStringList chosen;
    // Entries are chosen by their index in this list, and the separator counts: the sub-menu is
    // number 3.
    QList<MenuFlyoutItem> items = {
        MenuFlyoutItem::entry(QStringLiteral("+86"), [&] { chosen << "86"; }),
        MenuFlyoutItem::entry(QStringLiteral("无操作")),
        MenuFlyoutItem::separator(),
        MenuFlyoutItem::subMenu(QStringLiteral("更多地区"),
                                {MenuFlyoutItem::entry(QStringLiteral("+852"), [&] { chosen << "852"; }),
                                 MenuFlyoutItem::subMenu(QStringLiteral("欧洲"), {MenuFlyoutItem::entry(
                                                                                   QStringLiteral("+44"), [&] { chosen << "44"; })})}),
    };
    auto *button = new MyDropDownButton(new QLabel(QStringLiteral("+86")), items, page.get());
    button->setGeometry(300, 100, 60, 32);
    button->show();

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->isOpen());
    Flyout *first = button->flyout();
    EXPECT_TRUE(Flyout::isBelow(first->placement()));
    // The button ends at 100 + 32 = 132, and the gap is 6.
    EXPECT_EQ(first->contentGeometry().top(), 132 + 6);
    // Opening an open button keeps the flyout it has; a second one would change the pointer and
    // raise the host's count to 2.
    button->open();
    EXPECT_EQ(button->flyout(), first);
    EXPECT_EQ(host->count(), 1);
    test::letTimersPass(250);
    test::saveShot(page.get(), QStringLiteral("drop_down_open"));

    // Esc and a click beside it close it without running any entry.
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return !button->isOpen(); }));
    button->open();
    clickBeside(button->flyout());
    EXPECT_TRUE(test::waitUntil([&] { return !button->isOpen(); }));
    EXPECT_TRUE(chosen.isEmpty());

    // An entry without a handler just closes.
    button->open();
    button->menu()->choose(1);
    EXPECT_TRUE(test::waitUntil([&] { return !button->isOpen(); }));
    EXPECT_TRUE(chosen.isEmpty());

    // Nested sub-menu entries close the menu and run their own handler.
    button->open();
    MenuFlyout *menu = button->menu();
    // Choosing an entry with a sub-menu opens it and leaves the menu standing. The path is 3, then
    // 1, then 0, and each level must be open before the next can be asked for.
    menu->choose(3);
    ASSERT_NE(menu->openSubMenu(), nullptr);
    menu->openSubMenu()->choose(1);
    ASSERT_NE(menu->openSubMenu()->openSubMenu(), nullptr);
    menu->openSubMenu()->openSubMenu()->choose(0);
    EXPECT_TRUE(test::waitUntil([&] { return !button->isOpen(); }));
    // Only the innermost entry ran its handler; the two entries on the way there added nothing.
    EXPECT_EQ(chosen, QStringList{"44"});
    settle();
    button->open();
    button->menu()->choose(0);
    // Checked without waiting, so the handler has to run within choose and not after the menu has
    // closed.
    EXPECT_EQ(chosen, (QStringList{"44", "86"}));
}

// A sub-menu opens beside its menu, never over it: at the right where it
// fits, at the left where the menu sits at the window's right edge.
TEST_F(FlyoutTest, ASubMenuWithoutRoomAtTheRightOpensAtTheLeftOfItsMenu)
{
    const struct
    {
        const char *name;
        int buttonLeft;
        bool atTheRight;
    } cases[] = {{"room at the right", 300, true}, {"at the window's right edge", 1318 - 70, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<MenuFlyoutItem> items = {
            MenuFlyoutItem::entry(QStringLiteral("编辑")),
            MenuFlyoutItem::subMenu(QStringLiteral("移动到"), {MenuFlyoutItem::entry(QStringLiteral("婚纱照分组")),
                                                               MenuFlyoutItem::entry(QStringLiteral("亲子写真分组"))}),
        };
        auto *button = new MyDropDownButton(new QLabel(QStringLiteral("更多")), items, page.get());
        button->setGeometry(c.buttonLeft, 100, 60, 32);
        button->show();
        button->open();
        ASSERT_TRUE(button->isOpen());
        MenuFlyout *menu = button->menu();
        menu->choose(1);
        MenuFlyout *sub = menu->openSubMenu();
        ASSERT_NE(sub, nullptr);
        // Both menus are mapped to the page, since positions relative to different parents could
        // not be compared.
        const QRect parent(menu->mapTo(page.get(), QPoint(0, 0)), menu->size());
        const QRect shown(sub->mapTo(page.get(), QPoint(0, 0)), sub->size());
        EXPECT_FALSE(shown.intersects(parent)) << "the sub-menu covers its menu";
        EXPECT_TRUE(page->rect().contains(shown));
        // One comparison serves both cases: right of the menu must be true where there is room and
        // false at the edge.
        EXPECT_EQ(shown.left() > parent.right(), c.atTheRight);
        if (!c.atTheRight)
            test::saveShot(page.get(), QStringLiteral("sub_menu_at_the_right_edge"));
        pressKey(Qt::Key_Escape);
        EXPECT_TRUE(test::waitUntil([&] { return !button->isOpen(); }));
        settle();
        // Each round places its own button, so this one is removed, after its menu has closed.
        delete button;
    }
}

TEST_F(FlyoutTest, DropDownOpensAboveWithoutRoomBelowAndItsChevronSlides)
{
    QList<MenuFlyoutItem> items;
    for (int i = 0; i < 8; ++i)
        items << MenuFlyoutItem::entry(QStringLiteral("+%1").arg(80 + i));
    auto *button = new MyDropDownButton(new QLabel(QStringLiteral("+86")), items, page.get());
    // The button ends at 680 + 32 = 712, which leaves 8 pixels below it on a page 720 high, too
    // few for eight entries.
    button->setGeometry(300, 680, 60, 32);
    button->show();
    button->open();
    ASSERT_TRUE(button->isOpen());
    EXPECT_TRUE(Flyout::isAbove(button->flyout()->placement()));
    // The gap of 6 above the button ends at 674, and QRect's bottom is the last row inside, hence
    // one less: 673.
    EXPECT_EQ(button->flyout()->contentGeometry().bottom(), 680 - 6 - 1);
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return !button->isOpen(); }));
    settle();

    EXPECT_EQ(button->chevronShift(), 0.0);
    // Only the press is sent, so the chevron's pressed position can be waited for before the
    // release.
    send(button, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return button->chevronShift() == 0.8; }));
    // The point (300, 300) is far outside the 60 x 32 button, so the chevron must return without a
    // click being counted.
    send(button, QEvent::MouseButtonRelease, QPoint(300, 300), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(test::waitUntil([&] { return button->chevronShift() == 0.0; }));
    EXPECT_FALSE(button->isOpen()); // released outside: no click
}

} // namespace
} // namespace vantrel
