/*
 * Reads participants from staff-shaped JSON and writes the shorter form that links them to a plan.
 * The staff id arrives as "id" but leaves as "staffId", so `fromJson` cannot read what `toJson`
 * writes.
 */
#include "model/plan_participant.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

#include <QHash>

namespace vantrel {

PlanParticipant PlanParticipant::fromJson(const Json &json)
{
    const JsonReader r(json);
    PlanParticipant p;
    p.staffId = r.integer("id");
    p.avatar = r.text("avatar");
    p.nickname = r.shortText("nickname");
    p.mobileNum = r.shortText("mobileNum");
    p.isHead = r.integer("isHead");
    p.isMain = r.integer("isMain");
    return p;
}

Json PlanParticipant::toJson() const
{
    return JsonWriter()
        .add("planId", planId)
        .add("staffId", staffId)
        .add("isMain", isMain)
        .add("isHead", isHead)
        .take();
}

// Must hash just the fields that `operator==` compares, or equal participants could miss each
// other in a hash container.
size_t qHash(const PlanParticipant &participant, size_t seed)
{
    return ::qHash(participant.staffId, seed) ^ ::qHash(participant.isMain, seed);
}

} // namespace vantrel
