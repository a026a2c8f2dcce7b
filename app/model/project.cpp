/*
 * Reads a full project and gives its status colour. The inherited reader fills the base and
 * picking settings first, then the counts, switches and optional group record are added from the
 * same JSON object.
 */
#include "model/project.h"

#include "model/json_reader.h"
#include "model/project_enums.h"

namespace vantrel {

QColor Project::statusColor() const
{
    // The second argument is a colour this class supplies; which status it applies to is decided
    // in `projectStatusColor`.
    return projectStatusColor(status, 0xFF00E64B);
}

Project Project::fromJson(const Json &json)
{
    const JsonReader r(json);
    Project p;
    p.readProjectBase(r);
    // Read without a fallback, so the member's initial value of 1 matters for projects not built
    // from JSON.
    p.type = r.integer("type");
    p.groupId = r.optInteger("groupId");
    p.trailerPhotoCount = r.count("trailerPhotoCount");
    p.draftPhotoCount = r.count("draftPhotoCount");
    p.draftPhotoSelectCount = r.count("draftPhotoSelectCount");
    p.finalPhotoCount = r.count("finalPhotoCount");
    p.size = r.nonNegative("size");
    p.cover = r.text("cover");
    p.hasTrailer = r.integer("hasTrailer");
    p.trailerSave = r.integer("trailerSave");
    p.orderType = r.integer("orderType");
    p.recommendTop = r.integer("recommendTop");
    p.mode = r.integer("mode");
    p.statusLocked = r.integer("statusLocked");
    p.statusNegative = r.integerOr("statusNegative", 0);
    p.statusFinal = r.integerOr("statusFinal", 0);
    r.integer("captureTimes"); // checked, not kept
    p.projectGroup = r.optRecord<ProjectGroupSimple>("projectGroup");
    return p;
}

} // namespace vantrel
