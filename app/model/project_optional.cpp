/*
 * Reads a member project of a group export from JSON and gives its status label. The photo counts,
 * status and staff may be missing and then stay empty, so a missing count differs from 0 photos.
 */
#include "model/project_optional.h"

#include "model/json_reader.h"
#include "model/project_enums.h"

namespace vantrel {

QString ProjectOptional::statusDesc() const
{
    return projectStatusText(status);
}

ProjectOptional ProjectOptional::fromJson(const Json &json)
{
    const JsonReader r(json);
    ProjectOptional p;
    p.id = r.integer("id");
    p.title = r.shortText("title");
    p.draftPhotoCount = r.optCount("draftPhotoCount");
    p.finalPhotoCount = r.optCount("finalPhotoCount");
    p.status = r.optInteger("status");
    p.staff = r.optRecord<StaffSimple>("staff");
    return p;
}

} // namespace vantrel
