/*
 * Decodes the booking setting from JSON and answers whether a weekday is open by scanning its
 * comma-joined day list on each call.
 */
#include "model/schedule_setting.h"

#include "model/decimal_text.h"
#include "model/json_reader.h"

namespace vantrel {

bool ScheduleSetting::isWeekdayOpen(int weekday) const
{
    for (const QString &day : openDays.split(',')) {
        // Entries are trimmed and compared as numbers, so "1, 3" matches weekday 3.
        if (DecimalText::toInteger(day.trimmed()) == weekday)
            return true;
    }
    return false;
}

ScheduleSetting ScheduleSetting::fromJson(const Json &json)
{
    const JsonReader r(json);
    ScheduleSetting s;
    s.openTimes = r.optList<OpenTime>("openTimes");
    s.photogId = r.integer("photogId");
    s.reservable = r.integer("reservable");
    s.planLimit = r.integer("planLimit");
    s.openDays = r.text("openDays");
    s.openType = r.integer("openType");
    s.remindTime = r.optInteger("remindTime");
    return s;
}

} // namespace vantrel
