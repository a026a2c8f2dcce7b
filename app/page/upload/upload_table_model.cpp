/*
 * Presents a list of shared upload items as a flat table and keeps it in step with new lists by
 * small row changes. data() reads the live items, while a parallel list of snapshots records what
 * was last announced; setItems() compares the two to decide which rows to signal. _rows and _shown
 * must therefore have the same length and order after every step. The tab chosen at construction
 * decides the status text, its colour and the row actions.
 */
#include "page/upload/upload_table_model.h"

#include "controller/upload/upload_kind.h"
#include "model/upload_status_util.h"
#include "utils/common_util.h"

#include <QColor>
#include <QSet>

namespace vantrel {

UploadTableModel::UploadTableModel(Tab tab, QObject *parent) : QAbstractTableModel(parent), _tab(tab) {}

// A row is announced as changed on these four values alone. A further value that data() shows and
// that can change during an item's life has to be added here, or the view is not told.
UploadTableModel::Shown UploadTableModel::shownOf(const UploadItem &item)
{
    return {item.status, item.shownSize(), item.errorMsg, item.refusedForGood};
}

// Expects non-null items, without duplicates, and with kept items in their earlier order. Example:
// rows A, B, C and new list B, C, D: A is removed, B and C match in place, and D is inserted at
// row 2.
void UploadTableModel::setItems(const QList<UploadItemPtr> &items)
{
    // Both lists keep the queue's order, so after the removals the rows are
    // a subsequence of the new list and the insertions can go front to back.
    const QSet<UploadItem *> wanted = [&] {
        QSet<UploadItem *> set;
        for (const UploadItemPtr &item : items)
            set.insert(item.get());
        return set;
    }();
    // Going from the back keeps the row numbers still to be visited valid after a removal.
    for (int row = int(_rows.size()) - 1; row >= 0; --row) {
        if (wanted.contains(_rows.at(row).get()))
            continue;
        beginRemoveRows({}, row, row);
        _rows.removeAt(row);
        _shown.erase(_shown.begin() + row);
        endRemoveRows();
    }
    for (int row = 0; row < int(items.size()); ++row) {
        if (row < int(_rows.size()) && _rows.at(row) == items.at(row))
            continue;
        beginInsertRows({}, row, row);
        _rows.insert(row, items.at(row));
        _shown.insert(_shown.begin() + row, shownOf(*items.at(row)));
        endInsertRows();
    }
    // The items are shared and change outside the model, so rows that stayed are compared with
    // their snapshot. Rows inserted above carry a fresh one.
    for (int row = 0; row < int(_rows.size()); ++row) {
        const Shown now = shownOf(*_rows.at(row));
        if (now == _shown[std::size_t(row)])
            continue;
        _shown[std::size_t(row)] = now;
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
}

// Returns null for a row out of range, which data() and actionsAt() rely on.
UploadItemPtr UploadTableModel::itemAt(int row) const
{
    return row >= 0 && row < int(_rows.size()) ? _rows.at(row) : nullptr;
}

int UploadTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

int UploadTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString UploadTableModel::projectText(const UploadItem &item)
{
    return item.target.title + UploadKind::of(item.type).titleSuffix;
}

QString UploadTableModel::statusText(const UploadItem &item) const
{
    if (_tab == Error && item.errorMsg && !item.errorMsg->isEmpty())
        return *item.errorMsg;
    return UploadStatusUtil::getStatusDesc(item.status);
}

QStringList UploadTableModel::actions() const
{
    switch (_tab) {
    case Uploading:
        return {QStringLiteral("移除")};
    case Complete:
        return {QStringLiteral("清除")};
    case Error:
        return {QStringLiteral("重试"), QStringLiteral("移除")};
    }
    return {};
}

// The retry action is removed by its text, so the label here must stay the same as in actions().
QStringList UploadTableModel::actionsAt(int row) const
{
    QStringList shown = actions();
    const UploadItemPtr item = itemAt(row);
    if (_tab == Error && item && item->refusedForGood)
        shown.removeAll(QStringLiteral("重试"));
    return shown;
}

// The tooltip is rich text, so the reason is escaped; a "<" in an error message would otherwise be
// read as markup.
QString UploadTableModel::errorToolTip(const UploadItem &item) const
{
    return QStringLiteral("<b>失败原因：</b>%1<br><br>").arg(statusText(item).toHtmlEscaped()) + errorHelpHtml();
}

QString UploadTableModel::errorHelpHtml()
{
    return QStringLiteral("<b>错误状态说明：</b><br>1、网络异常：断网或者网络抖动。<br>"
                          "2、容量不足：空间容量不足以上传更多照片<br>3、重复照片：已有同名文件在同个项目中。");
}

QVariant UploadTableModel::data(const QModelIndex &index, int role) const
{
    const UploadItemPtr item = itemAt(index.row());
    if (!item || index.parent().isValid())
        return {};
    // In the failure tab the error colour applies whatever the item's own status is.
    const QColor statusColor =
        _tab == Error ? UploadStatusUtil::getStatusColor(UploadStatus::error) : UploadStatusUtil::getStatusColor(item->status);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case NameColumn:
            return item->name;
        case ProjectColumn:
            return projectText(*item);
        case SizeColumn:
            return CommonUtil::getFileSize(item->shownSize());
        case StatusColumn:
            // The general help belongs to failures, so the status cell has no tooltip in the other
            // tabs.
            if (role == Qt::ToolTipRole)
                return _tab == Error ? QVariant(errorToolTip(*item)) : QVariant();
            return statusText(*item);
        case ActionColumn:
            return role == Qt::DisplayRole ? QVariant(actionsAt(index.row()).join(QLatin1Char(' '))) : QVariant();
        }
        return {};
    case StatusColorRole:
        return statusColor;
    case Qt::ForegroundRole:
        return index.column() == StatusColumn ? QVariant(statusColor) : QVariant();
    default:
        return {};
    }
}

QVariant UploadTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles stand in the order of the Column enum, which indexes them.
    static const char *const titles[] = {"文件名", "项目", "大小", "状态", "操作"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

} // namespace vantrel
