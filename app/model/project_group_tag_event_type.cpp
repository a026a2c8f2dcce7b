/*
 * Builds the text key of a tag event from its enum value, for example
 * "ProjectGroupTagEventType.deleted".
 */
#include "model/project_group_tag_event_type.h"

namespace vantrel {

QString toString(ProjectGroupTagEventType type)
{
    // The switch has no default, so a new enum value needs its own case; without one it would go
    // out under the key of `created`.
    const char *name = "created";
    switch (type) {
    case ProjectGroupTagEventType::created:
        name = "created";
        break;
    case ProjectGroupTagEventType::createAndMaped:
        name = "createAndMaped";
        break;
    case ProjectGroupTagEventType::updated:
        name = "updated";
        break;
    case ProjectGroupTagEventType::deleted:
        name = "deleted";
        break;
    case ProjectGroupTagEventType::mapUpdated:
        name = "mapUpdated";
        break;
    }
    return QStringLiteral("ProjectGroupTagEventType.") + QLatin1String(name);
}

} // namespace vantrel
