#pragma once

#include "controller/project/project_month_group.h"
#include "model/project.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// The rows of a month-grouped project grid: for each month a header row,
// then its cards a row of `columns` at a time, and one footer row after the
// last month. The first month's grid may lead with the creation tile.
// `setGroups` changes only the rows that differ from the ones shown, so an
// appended page inserts rows at the end instead of resetting the list.
class ProjectMonthModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Kind
    {
        header,
        cards,
        footer,
    };
    struct Row
    {
        Kind kind = Kind::footer;
        int group = -1;
        // The row's cells in its month's sequence of cells (the creation
        // tile, when it leads, is cell 0).
        int firstCell = 0;
        int cellCount = 0;
        QString key;
        QList<qint64> ids; // the projects of the row, for telling rows apart
        bool operator==(const Row &) const = default;
    };
    // One cell of a card row: a project or the creation tile.
    struct Cell
    {
        bool creationTile = false;
        const Project *project = nullptr;
    };
    enum Roles
    {
        KindRole = Qt::UserRole + 1,
        KeyRole,
    };

    explicit ProjectMonthModel(QObject *parent = nullptr);

    void setColumns(int columns);
    int columns() const { return _columns; }
    // Whether the first month's grid leads with the creation tile.
    void setCreationTile(bool shown);
    bool hasCreationTile() const { return _creationTile; }

    // Shows these groups; the footer follows when there is at least one.
    void setGroups(const QList<ProjectMonthGroup> &groups);
    // Shows the same groups again with one project changed in place.
    void replaceProject(const Project &project);
    void setHasMore(bool hasMore);
    bool hasMore() const { return _hasMore; }

    const QList<ProjectMonthGroup> &groups() const { return _groups; }
    const Row &rowAt(int row) const { return _rows.at(row); }
    Cell cell(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Row> _build() const;
    void _apply(QList<Row> rows);

    QList<ProjectMonthGroup> _groups;
    QList<Row> _rows;
    int _columns = 3;
    bool _creationTile = false;
    bool _hasMore = true;
};

} // namespace vantrel
