/*
 * Flattens month groups into list rows: a header per month, rows of up to a column count of cards,
 * and a footer at the end. A change to the groups or the creation tile rebuilds the row list and
 * reports the difference, while a new column count resets the model. Rows hold just positions, so
 * a card is looked up in the groups when it is asked for.
 */
#include "page/project/project_month_model.h"

#include <algorithm>

namespace vantrel {

ProjectMonthModel::ProjectMonthModel(QObject *parent) : QAbstractListModel(parent) {}

void ProjectMonthModel::setColumns(int columns)
{
    // At least 1, because _build steps by this number and 0 would not end.
    columns = std::max(1, columns);
    if (columns == _columns)
        return;
    _columns = columns;
    beginResetModel();
    _rows = _build();
    endResetModel();
}

void ProjectMonthModel::setCreationTile(bool shown)
{
    if (shown == _creationTile)
        return;
    _creationTile = shown;
    _apply(_build());
}

void ProjectMonthModel::setGroups(const QList<ProjectMonthGroup> &groups)
{
    _groups = groups;
    _apply(_build());
}

// Swaps the first project with the same id in place, so the row layout stands and just the row
// holding it is reported. An unknown id changes nothing.
void ProjectMonthModel::replaceProject(const Project &project)
{
    for (int g = 0; g < _groups.size(); ++g) {
        QList<Project> &projects = _groups[g].projects;
        for (int i = 0; i < projects.size(); ++i) {
            if (projects.at(i).id != project.id)
                continue;
            projects[i] = project;
            // The creation tile takes cell 0 of the first group and shifts its projects by one:
            // project 3 is cell 4, which with 4 columns opens the second row of cards.
            const int cellIndex = i + (g == 0 && _creationTile ? 1 : 0);
            for (int r = 0; r < _rows.size(); ++r) {
                const Row &row = _rows.at(r);
                if (row.kind == Kind::cards && row.group == g && cellIndex >= row.firstCell
                    && cellIndex < row.firstCell + row.cellCount) {
                    const QModelIndex at = index(r);
                    emit dataChanged(at, at);
                }
            }
            return;
        }
    }
}

// The footer's presence does not depend on this flag, so no row comes or goes; views are told to
// draw the footer again.
void ProjectMonthModel::setHasMore(bool hasMore)
{
    if (hasMore == _hasMore)
        return;
    _hasMore = hasMore;
    if (!_rows.isEmpty() && _rows.last().kind == Kind::footer) {
        const QModelIndex at = index(int(_rows.size()) - 1);
        emit dataChanged(at, at);
    }
}

// Maps a place in the grid to a card. Places beyond a short last row give an empty cell, and the
// creation tile a null project. The pointer leads into _groups, so don't keep it past the next
// change of the groups.
ProjectMonthModel::Cell ProjectMonthModel::cell(int row, int column) const
{
    if (row < 0 || row >= _rows.size())
        return {};
    const Row &r = _rows.at(row);
    if (r.kind != Kind::cards || column < 0 || column >= r.cellCount)
        return {};
    int cellIndex = r.firstCell + column;
    if (r.group == 0 && _creationTile) {
        if (cellIndex == 0)
            return {true, nullptr};
        --cellIndex;
    }
    return {false, &_groups.at(r.group).projects.at(cellIndex)};
}

int ProjectMonthModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant ProjectMonthModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const Row &row = _rows.at(index.row());
    switch (role) {
    case KindRole:
        return int(row.kind);
    case KeyRole:
    case Qt::DisplayRole:
        return row.key;
    default:
        return {};
    }
}

// With the tile, 5 projects and 4 columns the first group has 6 cells: one row from cell 0 with 4
// and one from cell 4 with 2. The tile's id is 0. Without groups there are no rows at all, so
// neither tile nor footer.
QList<ProjectMonthModel::Row> ProjectMonthModel::_build() const
{
    QList<Row> rows;
    for (int g = 0; g < _groups.size(); ++g) {
        const ProjectMonthGroup &group = _groups.at(g);
        rows.append({Kind::header, g, 0, 0, group.key, {}});
        const bool tile = g == 0 && _creationTile;
        const int cells = int(group.projects.size()) + (tile ? 1 : 0);
        for (int first = 0; first < cells; first += _columns) {
            Row row{Kind::cards, g, first, std::min(_columns, cells - first), group.key, {}};
            for (int c = first; c < first + row.cellCount; ++c) {
                const int p = c - (tile ? 1 : 0);
                row.ids.append(p < 0 ? 0 : group.projects.at(p).id);
            }
            rows.append(row);
        }
    }
    if (!rows.isEmpty())
        rows.append({Kind::footer, -1, 0, 0, {}, {}});
    return rows;
}

// Adds or removes rows at the end and reports the changed ones before it, without a reset. If
// header, cards, footer becomes header, cards, cards, footer, row 3 is inserted and row 2, once
// the footer, is reported as changed.
void ProjectMonthModel::_apply(QList<Row> rows)
{
    const int oldCount = int(_rows.size());
    const int newCount = int(rows.size());
    int same = 0;
    // Counts the equal leading rows; this must come before _rows is replaced.
    while (same < oldCount && same < newCount && _rows.at(same) == rows.at(same))
        ++same;
    const int common = std::min(oldCount, newCount);
    if (newCount < oldCount) {
        beginRemoveRows({}, newCount, oldCount - 1);
        _rows = std::move(rows);
        endRemoveRows();
    } else if (newCount > oldCount) {
        beginInsertRows({}, oldCount, newCount - 1);
        _rows = std::move(rows);
        endInsertRows();
    } else {
        _rows = std::move(rows);
    }
    // Rows that stayed in place but now show something else.
    if (same < common)
        emit dataChanged(index(same), index(common - 1));
}

} // namespace vantrel
