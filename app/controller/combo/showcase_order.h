#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>

#include <algorithm>

namespace vantrel {

// The local side of a drag in the showcase lists (packages, photos, and
// later portfolios): records are ordered by `orderNum`, highest first. A
// move gives the moved record the order number of the record at the target
// place and shifts those in between by one; only the two ids go to the
// backend. A refused move puts the numbers back by id, so that records that
// arrived meanwhile (a page, an upload) keep their places.
class ShowcaseOrder
{
public:
    template <class T> static QHash<qint64, qint64> snapshot(const QList<T> &list)
    {
        QHash<qint64, qint64> numbers;
        numbers.reserve(list.size());
        for (const T &record : list)
            numbers.insert(record.id, record.orderNum);
        return numbers;
    }

    // False (nothing changed) when an index is out of range or they are equal.
    template <class T> static bool move(QList<T> &list, int from, int to)
    {
        if (from == to || from < 0 || to < 0 || from >= list.size() || to >= list.size())
            return false;
        const qint64 a = list[from].orderNum;
        const qint64 b = list[to].orderNum;
        for (T &record : list) {
            if (from < to && record.orderNum >= b && record.orderNum <= a)
                ++record.orderNum;
            else if (from > to && record.orderNum >= a && record.orderNum <= b)
                --record.orderNum;
        }
        list[from].orderNum = b;
        sort(list);
        return true;
    }

    template <class T> static void restore(QList<T> &list, const QHash<qint64, qint64> &numbers)
    {
        for (T &record : list) {
            const auto found = numbers.constFind(record.id);
            if (found != numbers.constEnd())
                record.orderNum = *found;
        }
        sort(list);
    }

    template <class T> static void sort(QList<T> &list)
    {
        std::stable_sort(list.begin(), list.end(),
                         [](const T &x, const T &y) { return x.orderNum > y.orderNum; });
    }
};

} // namespace vantrel
