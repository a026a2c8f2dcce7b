/*
 * Converts a time slot to and from JSON, and hashes it over the same three fields that equality
 * compares.
 */
#include "model/open_time.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

#include <QHash>

namespace vantrel {

OpenTime OpenTime::fromJson(const Json &json)
{
    const JsonReader r(json);
    OpenTime t;
    t.startTime = r.integer("startTime");
    t.endTime = r.integer("endTime");
    t.planLimit = r.integer("planLimit");
    return t;
}

Json OpenTime::toJson() const
{
    return JsonWriter().add("startTime", startTime).add("endTime", endTime).add("planLimit", planLimit).take();
}

size_t qHash(const OpenTime &slot, size_t seed)
{
    // Equal slots must hash alike, which holds because nothing outside the compared fields enters
    // the hash.
    return ::qHash(slot.startTime, seed) ^ ::qHash(slot.endTime, seed) ^ ::qHash(slot.planLimit, seed);
}

} // namespace vantrel
