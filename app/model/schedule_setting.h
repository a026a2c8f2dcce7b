#pragma once

#include "model/json.h"
#include "model/open_time.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// The studio's one global booking setting.
class ScheduleSetting
{
public:
    std::optional<QList<OpenTime>> openTimes; // the default slots; an empty array stays empty
    qint64 photogId = 0;
    qint64 reservable = 0; // 1: customers may book in the mini program
    qint64 planLimit = 0;  // plan limit of a whole day
    QString openDays;      // open weekdays joined by ",": 0 Sunday ... 6 Saturday
    qint64 openType = 0;   // 1 whole day, 2 custom slots
    std::optional<qint64> remindTime; // hours before a shoot; none: no reminder

    // Whether `openDays` lists the weekday (0 Sunday ... 6 Saturday); it
    // decides for every date without a ScheduleDay of its own.
    bool isWeekdayOpen(int weekday) const;

    static ScheduleSetting fromJson(const Json &json);
};

} // namespace vantrel
