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
    p.title = r.text("title");
    p.draftPhotoCount = r.optInteger("draftPhotoCount");
    p.finalPhotoCount = r.optInteger("finalPhotoCount");
    p.status = r.optInteger("status");
    p.staff = r.optRecord<StaffSimple>("staff");
    return p;
}

} // namespace vantrel
