/*
 * Reads a project's picker from JSON, with the account nested as a required record.
 */
#include "model/user_project.h"

#include "model/json_reader.h"

namespace vantrel {

UserProject UserProject::fromJson(const Json &json)
{
    const JsonReader r(json);
    UserProject u;
    u.isChief = r.integer("isChief");
    u.alias = r.optShortText("alias");
    u.user = r.record<User>("user");
    return u;
}

} // namespace vantrel
