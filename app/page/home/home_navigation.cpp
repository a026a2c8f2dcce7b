/*
 * Builds the side pane's body and footer by walking the HomePanes rows and keeping those whose
 * label is in the menu. The rows decide order, grouping and glyph; the labels decide what is
 * present and which index it selects. Reordering the labels therefore changes the indices but not
 * the layout. No state is kept between calls, and the caller builds again when its input changes.
 */
#include "page/home/home_navigation.h"

#include "page/home/home_panes.h"
#include "widget/pane/my_pane_item.h"
#include "widget/pane/my_pane_item_action.h"
#include "widget/pane/my_pane_item_blank.h"
#include "widget/pane/my_pane_item_separator.h"
#include "widget/pane/pane_entry.h"

namespace vantrel {

const QString HomeNavigation::dashboard = QStringLiteral("工作台");
// Must equal the label of its row, since build() finds the storage entry by comparing the two.
const QString HomeNavigation::storage = QStringLiteral("容量管理");
const QString HomeNavigation::tutorial = QStringLiteral("使用教程");

namespace {

using Kind = HomePane::Kind;

// The body's separator stands above the schedule when one of these shows.
const QStringList kSeparatorKeys = {QStringLiteral("schedule"), QStringLiteral("showcase"),
                                    QStringLiteral("team")};

// An entry selecting its label's position; nullptr when the labels do not
// hold it.
std::shared_ptr<PaneItem> entry(const QStringList &labels, const HomePane &row, PaneItems children = {})
{
    // The index counts labels, not rows: a label in third place selects 2, wherever its row is
    // drawn.
    const int index = int(labels.indexOf(row.label()));
    if (index < 0)
        return nullptr;
    auto item = std::make_shared<PaneEntry>(row.glyph, row.label(), std::move(children));
    item->setIndex(index);
    return item;
}

// Drops the nullptr that entry() returns for a missing label.
void append(PaneItems &into, std::shared_ptr<PaneItem> item)
{
    if (item)
        into.push_back(std::move(item));
}

bool separatorShows(const QStringList &labels)
{
    for (const QString &key : kSeparatorKeys)
        if (const HomePane *row = HomePanes::forKey(key); row && labels.contains(row->label()))
            return true;
    return false;
}

} // namespace

bool HomeNavigation::isGroupHeader(const QString &label)
{
    const HomePane *row = HomePanes::forLabel(label);
    return row && row->isGroupHeader();
}

HomeNavigation::Items HomeNavigation::build(const Input &input)
{
    const QStringList &labels = input.labels;
    Items items;
    items.body.push_back(std::make_shared<MyPaneItemBlank>());
    items.body.push_back(std::make_shared<MyPaneItemAction>(input.accountCard));

    const std::vector<HomePane> &rows = HomePanes::all();
    for (const HomePane &row : rows) {
        if (row.kind != Kind::entry && row.kind != Kind::group)
            continue;
        // Tied to the position of the schedule row, not to its presence: if only the team label
        // shows, the separator still goes in at this point.
        if (row.key == kSeparatorKeys.front() && separatorShows(labels))
            items.body.push_back(std::make_shared<MyPaneItemSeparator>());
        // Child rows are skipped by the outer loop and enter here under their header. If the
        // header's own label is missing, its children are left out with it.
        PaneItems children;
        if (row.isGroupHeader()) {
            for (const HomePane &child : rows)
                if (child.kind == Kind::child && child.menu().group == row.label())
                    append(children, entry(labels, child));
        }
        append(items.body, entry(labels, row, std::move(children)));
    }

    items.footer.push_back(std::make_shared<MyPaneItemSeparator>());
    for (const HomePane &row : rows) {
        if (row.kind != Kind::footer)
            continue;
        if (row.label() != storage) {
            append(items.footer, entry(labels, row));
            continue;
        }
        // The storage entry: a bar while the pane is wide, a glyph alone
        // otherwise, and only once some storage is in use.
        const int index = int(labels.indexOf(storage));
        // Checked here because this branch makes its items without entry().
        if (!input.showStorage || index < 0)
            continue;
        std::shared_ptr<PaneItem> item;
        if (input.expanded)
            item = std::make_shared<MyPaneItem>(input.storageBar, QMargins(), row.glyph, 56);
        else
            item = std::make_shared<PaneEntry>(row.glyph, QString());
        // The bar and the glyph select the same index, so the selection holds when the pane
        // changes width.
        item->setIndex(index);
        items.footer.push_back(std::move(item));
    }
    return items;
}

} // namespace vantrel
