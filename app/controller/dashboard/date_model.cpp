/*
 * Fills a calendar day from a QDate, adding the lunar date through LunarUtil, and converts it back
 * to local-time epoch milliseconds.
 */
#include "controller/dashboard/date_model.h"

#include "calendar/utils/lunar_util.h"

#include <QDateTime>
#include <QTime>

namespace vantrel {

DateModel DateModel::fromDate(const QDate &date)
{
    DateModel model;
    model.year = date.year();
    model.month = date.month();
    model.day = date.day();
    model.lunar = LunarUtil::solarToLunar(model.year, model.month, model.day);
    return model;
}

DateModel DateModel::today()
{
    return fromDate(QDate::currentDate());
}

qint64 DateModel::midnightMs() const
{
    return QDateTime(date(), QTime(0, 0)).toMSecsSinceEpoch();
}

qint64 DateModel::monthStartMs() const
{
    // The stored day is ignored: 2024-03-17 gives midnight of 2024-03-01.
    return QDateTime(QDate(year, month, 1), QTime(0, 0)).toMSecsSinceEpoch();
}

} // namespace vantrel
