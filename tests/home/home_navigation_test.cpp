// The home page's side pane per account: which entries show for which
// permissions, in which order, where the separators go, and which index
// each entry selects.
#include "controller/main/main_controller.h"
#include "page/home/home_navigation.h"
#include "page/home/home_panes.h"
#include "widget/pane/my_pane_item.h"
#include "widget/pane/my_pane_item_action.h"
#include "widget/pane/my_pane_item_blank.h"
#include "widget/pane/my_pane_item_separator.h"
#include "widget/pane/pane_entry.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

Permission permission(const char *group, const char *code)
{
    Permission p;
    p.groupTitle = QString::fromUtf8(group);
    p.code = QString::fromUtf8(code);
    return p;
}

// One line per item: "entry 工作台 @0", "  child 标准选片 @2", "separator",
// "storage bar @15"; the spacer and the account card open the body.
QStringList describe(const PaneItems &items, const QString &indent = {})
{
    QStringList lines;
    // The first cast that matches names the item. An entry without a glyph is written as a child
    // and one without a title as "(storage)"; an item that matches no cast gets no line of its
    // own, but its children are still listed.
    for (const auto &item : items) {
        if (dynamic_cast<const MyPaneItemBlank *>(item.get()))
            lines << indent + QStringLiteral("blank");
        else if (dynamic_cast<const MyPaneItemAction *>(item.get()))
            lines << indent + QStringLiteral("account");
        else if (dynamic_cast<const MyPaneItemSeparator *>(item.get()))
            lines << indent + QStringLiteral("separator");
        else if (dynamic_cast<const MyPaneItem *>(item.get()))
            lines << indent + QStringLiteral("storage bar @%1").arg(item->index());
        else if (auto *entry = dynamic_cast<const PaneEntry *>(item.get()))
            lines << indent + QStringLiteral("%1 %2 @%3")
                                  .arg(entry->glyph().isEmpty() ? QStringLiteral("child") : QStringLiteral("entry"),
                                       entry->title().isEmpty() ? QStringLiteral("(storage)") : entry->title())
                                  .arg(item->index());
        // Children come right after their parent, two spaces deeper, so the flat list keeps both
        // the order and the nesting.
        lines << describe(item->children(), indent + QStringLiteral("  "));
    }
    return lines;
}

QStringList staffLabels(const QList<Permission> &permissions)
{
    // The group titles are taken from the permissions themselves, so a case states only those. A
    // title counts even if its code brings no child: 橱窗管理 with manageCombo still gives the group's
    // header.
    return MainController::labelsFor(permissions, MainController::groupTitlesOf(permissions));
}

TEST(HomeNavigation, EntriesPerPermissionMix)
{
    // The number after @ is the entry's position in labels, so leaving out one entry moves all
    // later ones: 使用教程 is @17 for the main account but @2 for staff without permissions.
    // Separators take no number, as between @9 and @10 of the main account.
    struct Case
    {
        const char *name;
        QStringList labels;
        QStringList body;   // after the spacer and the account card
        QStringList footer; // after the footer separator
    };
    const QList<Case> cases = {
        {"main account",
         MainController::allMenuLabels(),
         {"entry 工作台 @0", "entry 在线选片 @1", "  child 标准选片 @2", "  child 极速选片 @3", "  child 团体选片 @4",
          "entry 橱窗管理 @5", "  child 橱窗装修 @6", "  child 套系管理 @7", "  child 作品管理 @8",
          "entry 我的收入 @9", "separator", "entry 档期管理 @10", "entry 预约管理 @11", "entry 团队管理 @12",
          "  child 权限管理 @13", "entry 客资管理 @14"},
         {"storage bar @15", "entry 回收站 @16", "entry 使用教程 @17"}},
        {"staff without any view permission",
         staffLabels({}),
         {"entry 工作台 @0"},
         {"storage bar @1", "entry 使用教程 @2"}},
        {"staff with projects and customers",
         staffLabels({permission("在线选片", "viewProjects"), permission("客资管理", "viewCustomer")}),
         {"entry 工作台 @0", "entry 在线选片 @1", "  child 标准选片 @2", "  child 极速选片 @3", "  child 团体选片 @4",
          "entry 客资管理 @5"},
         {"storage bar @6", "entry 回收站 @7", "entry 使用教程 @8"}},
        {"staff with the showcase group but none of its keys: an empty group and the separator",
         staffLabels({permission("橱窗管理", "manageCombo")}),
         {"entry 工作台 @0", "entry 橱窗管理 @1", "separator"},
         {"storage bar @2", "entry 使用教程 @3"}},
        {"staff with packages only under the showcase group",
         staffLabels({permission("橱窗管理", "viewCombo")}),
         {"entry 工作台 @0", "entry 橱窗管理 @1", "  child 套系管理 @2", "separator"},
         {"storage bar @3", "entry 使用教程 @4"}},
        {"staff with reservations only: no separator above them",
         staffLabels({permission("预约管理", "viewReservation")}),
         {"entry 工作台 @0", "entry 预约管理 @1"},
         {"storage bar @2", "entry 使用教程 @3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HomeNavigation::Input input;
        input.labels = c.labels;
        // The expanded flag keeps its default here, which gives the storage bar and not the plain
        // storage entry.
        input.showStorage = true;
        const HomeNavigation::Items items = HomeNavigation::build(input);
        QStringList body = describe(items.body);
        ASSERT_GE(body.size(), 2);
        EXPECT_EQ(body.mid(0, 2), (QStringList{"blank", "account"}));
        EXPECT_EQ(body.mid(2), c.body);
        QStringList footer = describe(items.footer);
        // first() needs a list with something in it, so an empty footer has to end the test here.
        ASSERT_FALSE(footer.isEmpty());
        EXPECT_EQ(footer.first(), QStringLiteral("separator"));
        EXPECT_EQ(footer.mid(1), c.footer);
        // Every entry selects its own label.
        for (const QString &line : body + footer) {
            // Lines without an index (spacer, account card, separator) are passed over, and so is
            // the storage line, whose text is not its label.
            const qsizetype at = line.lastIndexOf(QLatin1Char('@'));
            if (at < 0 || line.contains(QStringLiteral("storage")))
                continue;
            // Counted from the right, so the indent does not matter: "  child 标准选片 @2" gives index
            // 2 and the title 标准选片. This relies on titles without spaces.
            const QString title = line.section(QLatin1Char(' '), -2, -2);
            // value() gives an empty string for an index outside the list, so a wrong index fails
            // the comparison and does not stop the run.
            EXPECT_EQ(c.labels.value(line.mid(at + 1).toInt()), title) << line.toStdString();
        }
    }
}

TEST(HomeNavigation, StorageEntryFormsAndItsAbsenceKeepTheOtherIndexes)
{
    HomeNavigation::Input input;
    input.labels = MainController::allMenuLabels();
    // Without the storage entry its index 15 stays unused: 回收站 remains @16 and 使用教程 @17, since the
    // labels still hold the storage's place.
    input.showStorage = false;
    EXPECT_EQ(describe(HomeNavigation::build(input).footer),
              (QStringList{"separator", "entry 回收站 @16", "entry 使用教程 @17"}));
    input.showStorage = true;
    // In the narrow pane the storage is an entry with a glyph but no title, at the same index as
    // the bar.
    input.expanded = false;
    EXPECT_EQ(describe(HomeNavigation::build(input).footer),
              (QStringList{"separator", "entry (storage) @15", "entry 回收站 @16", "entry 使用教程 @17"}));
}

TEST(HomeNavigation, OnlyTheThreeGroupsHaveHeaders)
{
    for (const QString &label : MainController::allMenuLabels()) {
        // Run over all labels, so the children and the single entries are checked to be no headers
        // as well.
        const bool header = label == QStringLiteral("在线选片") || label == QStringLiteral("橱窗管理")
            || label == QStringLiteral("团队管理");
        EXPECT_EQ(HomeNavigation::isGroupHeader(label), header) << label.toStdString();
    }
}

// The pane table and the navigation's entries describe the same entries:
// a row for every entry, in the same order, each child under a header of
// its own group.
TEST(HomePanes, OneRowPerNavigationEntryInItsOrder)
{
    QStringList menuKeys;
    for (const MenuEntry &entry : MainController::menu())
        menuKeys << QString::fromLatin1(entry.key);
    QStringList rowKeys;
    QStringList headers;
    for (const HomePane &row : HomePanes::all()) {
        SCOPED_TRACE(row.key.toStdString());
        rowKeys << row.key;
        EXPECT_EQ(QString::fromLatin1(row.menu().key), row.key);
        // Compares addresses: the lookup has to return this very row. Two rows with the same label
        // would fail here for one of them.
        EXPECT_EQ(HomePanes::forLabel(row.label()), &row);
        if (row.isGroupHeader()) {
            // Filled while walking the table, so a child listed above its header finds no match
            // below.
            headers << row.label();
            EXPECT_FALSE(row.makePane) << "a header selects nothing";
            EXPECT_TRUE(row.controllers.empty());
        }
        if (row.kind == HomePane::Kind::child) {
            EXPECT_TRUE(headers.contains(QString::fromUtf8(row.menu().group))) << "listed under an earlier header";
        }
    }
    // List equality covers the order too: a row that is missing, added or swapped fails here.
    EXPECT_EQ(rowKeys, menuKeys);
    EXPECT_EQ(HomePanes::forLabel(QStringLiteral("不存在")), nullptr);
}

} // namespace
} // namespace vantrel
