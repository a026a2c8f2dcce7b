/*
 * Keeps computed month grids in a hash keyed by month and fills it from a worker or on the spot. A
 * month requested in the background sits in the pending set until its grid arrives, then moves to
 * the hash and is announced by signal. Bounds and offset are not part of the key, so a month's
 * first computation decides its grid.
 */
#include "calendar/cache_data.h"

#include "calendar/utils/date_util.h"
#include "platform/background_work.h"

#include <QtConcurrent/QtConcurrentRun>

namespace vantrel {

CacheData &CacheData::getInstance()
{
    static CacheData *instance = new CacheData; // lives as long as the process
    return *instance;
}

const QList<DateModel> *CacheData::grid(int year, int month) const
{
    const auto found = _grids.constFind(DateModel::plain(year, month, 1));
    // The pointer leads into the hash, where a later insertion may move the entries, so copy the
    // list rather than keep the pointer.
    return found == _grids.constEnd() ? nullptr : &found.value();
}

void CacheData::request(int year, int month, const DateModel &minSelectDate, const DateModel &maxSelectDate,
                        int offset)
{
    const DateModel key = DateModel::plain(year, month, 1);
    if (_grids.contains(key) || _pending.contains(key))
        return;
    _pending.insert(key);
    BackgroundWork::whenReady(this,
                              QtConcurrent::run(&DateUtil::initCalendarForMonthView, year, month, minSelectDate,
                                                maxSelectDate, offset),
                              [this, key](QList<DateModel> grid) {
                                  _pending.remove(key);
                                  // gridNow may have filled the month while the worker ran; that
                                  // grid is kept, and the signal goes out either way.
                                  if (!_grids.contains(key))
                                      _grids.insert(key, std::move(grid));
                                  emit gridReady(key.year, key.month);
                              });
}

const QList<DateModel> &CacheData::gridNow(int year, int month, const DateModel &minSelectDate,
                                           const DateModel &maxSelectDate, int offset)
{
    const DateModel key = DateModel::plain(year, month, 1);
    auto found = _grids.find(key);
    if (found == _grids.end())
        found = _grids.insert(key, DateUtil::initCalendarForMonthView(year, month, minSelectDate, maxSelectDate, offset));
    return found.value();
}

} // namespace vantrel
