/*
 * Reads, writes and hashes the booking setting of one day. Reading and writing both turn an empty
 * slot list into none, so that "no slots" has a single form.
 */
#include "model/schedule_day.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

#include <QHash>

namespace vantrel {

ScheduleDay ScheduleDay::fromJson(const Json &json)
{
    const JsonReader r(json);
    ScheduleDay d;
    d.openTimes = r.optList<OpenTime>("openTimes");
    // The defaulted comparison would tell an empty list from none, so the two are merged here.
    if (d.openTimes && d.openTimes->isEmpty())
        d.openTimes.reset();
    d.photogId = r.integer("photogId");
    d.planLimit = r.integer("planLimit");
    d.time = r.numericText("time");
    d.openType = r.integer("openType");
    d.isOpen = r.integer("isOpen");
    return d;
}

Json ScheduleDay::toJson() const
{
    // Works on a copy: `openTimes` is public and may have been set to an empty list, and a const
    // method can't reset it.
    std::optional<QList<OpenTime>> slotList = openTimes;
    if (slotList && slotList->isEmpty())
        slotList.reset();
    return JsonWriter()
        .add("photogId", photogId)
        .add("planLimit", planLimit)
        .add("time", QString::number(time))
        .add("openType", openType)
        .add("openTimes", slotList)
        .add("isOpen", isOpen)
        .take();
}

size_t qHash(const ScheduleDay &day, size_t seed)
{
    // Stays 0 for a day without slots. The hash uses only fields that operator== compares, so
    // equal days hash alike.
    size_t slotList = 0;
    if (day.openTimes)
        slotList = qHashRange(day.openTimes->cbegin(), day.openTimes->cend(), seed + 1);
    // The `::` reaches Qt's integer overloads, which the qHash of this namespace hides.
    return ::qHash(day.photogId, seed) ^ ::qHash(day.planLimit, seed) ^ ::qHash(day.time, seed)
         ^ ::qHash(day.openType, seed) ^ ::qHash(day.isOpen, seed) ^ slotList;
}

} // namespace vantrel
