#pragma once

#include "calendar/model/date_model.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

namespace vantrel {

// The process-wide cache of month grids, keyed by the month's first day.
// Grids are computed in a worker, once per month, and kept until the
// process ends.
class CacheData : public QObject
{
    Q_OBJECT
public:
    static CacheData &getInstance();

    // The month's 42 days, or nullptr while they are not computed yet.
    const QList<DateModel> *grid(int year, int month) const;
    // Starts the month's computation unless it is held or under way;
    // `gridReady` follows.
    void request(int year, int month, const DateModel &minSelectDate, const DateModel &maxSelectDate, int offset = 0);
    // Computes the month here and now when it is not held (benchmarks and
    // tests that must not wait).
    const QList<DateModel> &gridNow(int year, int month, const DateModel &minSelectDate,
                                    const DateModel &maxSelectDate, int offset = 0);

signals:
    void gridReady(int year, int month);

private:
    CacheData() = default;
    QHash<DateModel, QList<DateModel>> _grids;
    QSet<DateModel> _pending;
};

} // namespace vantrel
