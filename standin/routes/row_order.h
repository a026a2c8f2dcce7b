#pragma once

#include <QString>
#include <QVariantList>

namespace vantrel::standin {

class Database;

// The "order_num" of the rows of one list (a table's rows that match a
// scope), as the reorder paths change it: the moved row takes the place of
// the row that stood where it was dropped, the rows between shift by one,
// and the list is numbered from 1 again.
class RowOrder
{
public:
    // `table` and `scope` are the module's own SQL ("gid = ? AND kind = ?"),
    // `values` the scope's bound values. False when either id is not in the
    // list. `highestFirst`: the list is shown by order_num from the highest
    // down (the showcase's lists), and is numbered so again.
    static bool move(const Database &db, const char *table, const char *scope, const QVariantList &values,
                     qint64 oldId, qint64 newId, bool highestFirst = false);
    // The number that puts a new row at the end of the list.
    static qint64 last(const Database &db, const char *table, const char *scope, const QVariantList &values);
};

} // namespace vantrel::standin
