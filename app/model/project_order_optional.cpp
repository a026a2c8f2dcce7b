#include "model/project_order_optional.h"

#include "model/json_reader.h"

namespace vantrel {

ProjectOrderOptional ProjectOrderOptional::fromJson(const Json &json)
{
    const JsonReader r(json);
    ProjectOrderOptional o;
    o.id = r.text("id");
    o.projectId = r.integer("projectId");
    o.amount = r.optInteger("amount");
    o.addServicePrice = r.optText("addServicePrice");
    return o;
}

} // namespace vantrel
