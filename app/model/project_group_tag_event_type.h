#pragma once

#include <QString>

namespace vantrel {

// Event-bus keys by which the screens tell each other that project tags or
// their links changed.
enum class ProjectGroupTagEventType {
    created,        // argument: the new ProjectGroupTag
    createAndMaped, // no argument: created and linked at once
    updated,        // the renamed ProjectGroupTag, or none after a reorder
    deleted,        // the removed ProjectGroupTag
    mapUpdated,     // no argument: the tags linked to a project or group changed
};

// "ProjectGroupTagEventType." followed by the value's name.
QString toString(ProjectGroupTagEventType type);

} // namespace vantrel
