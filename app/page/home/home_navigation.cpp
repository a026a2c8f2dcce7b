#include "page/home/home_navigation.h"

#include "page/widget/pane/my_pane_item.h"
#include "page/widget/pane/my_pane_item_action.h"
#include "page/widget/pane/my_pane_item_blank.h"
#include "page/widget/pane/my_pane_item_separator.h"
#include "page/widget/pane/pane_entry.h"

namespace vantrel {

const QString HomeNavigation::dashboard = QStringLiteral("工作台");
const QString HomeNavigation::storage = QStringLiteral("容量管理");
const QString HomeNavigation::tutorial = QStringLiteral("使用教程");

namespace {

const QString kOnline = QStringLiteral("在线选片");
const QString kShowcase = QStringLiteral("橱窗管理");
const QString kTeam = QStringLiteral("团队管理");
const QString kSchedule = QStringLiteral("档期管理");
const QString kRecycle = QStringLiteral("回收站");

// The storage entry's glyph (children of groups draw the selection dot).
const QString kStorageGlyph = QStringLiteral("\u2601");

struct Row
{
    QString label;
    QString glyph;
    QString group; // the header a child is listed under
};

// The body's entries in pane order.
const QList<Row> &bodyRows()
{
    static const QList<Row> rows = {
        {QStringLiteral("工作台"), QStringLiteral("\u2302"), {}},
        {kOnline, QStringLiteral("\u25A3"), {}},
        {QStringLiteral("标准选片"), {}, kOnline},
        {QStringLiteral("极速选片"), {}, kOnline},
        {QStringLiteral("团体选片"), {}, kOnline},
        {kShowcase, QStringLiteral("\u25EB"), {}},
        {QStringLiteral("橱窗装修"), {}, kShowcase},
        {QStringLiteral("套系管理"), {}, kShowcase},
        {QStringLiteral("作品管理"), {}, kShowcase},
        {QStringLiteral("我的收入"), QStringLiteral("\u00A5"), {}},
        {kSchedule, QStringLiteral("\u25A6"), {}},
        {QStringLiteral("预约管理"), QStringLiteral("\u25F7"), {}},
        {kTeam, QStringLiteral("\u263A"), {}},
        {QStringLiteral("权限管理"), {}, kTeam},
        {QStringLiteral("客资管理"), QStringLiteral("\u260F"), {}},
    };
    return rows;
}

// An entry selecting its label's position; nullptr when the labels do not
// hold it.
std::shared_ptr<PaneItem> entry(const QStringList &labels, const QString &label, const QString &glyph,
                                PaneItems children = {})
{
    const int index = int(labels.indexOf(label));
    if (index < 0)
        return nullptr;
    auto item = std::make_shared<PaneEntry>(glyph, label, std::move(children));
    item->setIndex(index);
    return item;
}

void append(PaneItems &into, std::shared_ptr<PaneItem> item)
{
    if (item)
        into.push_back(std::move(item));
}

} // namespace

bool HomeNavigation::isGroupHeader(const QString &label)
{
    return label == kOnline || label == kShowcase || label == kTeam;
}

HomeNavigation::Items HomeNavigation::build(const Input &input)
{
    const QStringList &labels = input.labels;
    Items items;
    items.body.push_back(std::make_shared<MyPaneItemBlank>());
    items.body.push_back(std::make_shared<MyPaneItemAction>(input.accountCard));

    for (const Row &row : bodyRows()) {
        if (!row.group.isEmpty())
            continue;
        if (row.label == kSchedule
            && (labels.contains(kSchedule) || labels.contains(kShowcase) || labels.contains(kTeam)))
            items.body.push_back(std::make_shared<MyPaneItemSeparator>());
        PaneItems children;
        for (const Row &child : bodyRows())
            if (child.group == row.label)
                append(children, entry(labels, child.label, child.glyph));
        append(items.body, entry(labels, row.label, row.glyph, std::move(children)));
    }

    items.footer.push_back(std::make_shared<MyPaneItemSeparator>());
    const int storageIndex = int(labels.indexOf(storage));
    if (input.showStorage && storageIndex >= 0) {
        std::shared_ptr<PaneItem> item;
        if (input.expanded)
            item = std::make_shared<MyPaneItem>(input.storageBar, QMargins(), kStorageGlyph, 56);
        else
            item = std::make_shared<PaneEntry>(kStorageGlyph, QString());
        item->setIndex(storageIndex);
        items.footer.push_back(std::move(item));
    }
    if (labels.contains(kOnline))
        append(items.footer, entry(labels, kRecycle, QStringLiteral("\u267B")));
    append(items.footer, entry(labels, tutorial, QStringLiteral("\u24D8")));
    return items;
}

} // namespace vantrel
