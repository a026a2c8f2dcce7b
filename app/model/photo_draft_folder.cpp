/*
 * Reads a draft folder; every key, the unstored cover included, must be present and not null.
 */
#include "model/photo_draft_folder.h"

#include "model/json_reader.h"

namespace vantrel {

PhotoDraftFolder PhotoDraftFolder::fromJson(const Json &json)
{
    const JsonReader r(json);
    PhotoDraftFolder f;
    f.id = r.integer("id");
    f.projectId = r.integer("projectId");
    f.title = r.shortText("title");
    r.text("cover"); // checked, not kept
    // From 0 to 2147483647; -1 throws.
    f.photoCount = r.count("photoCount");
    f.orderNum = r.integer("orderNum");
    return f;
}

} // namespace vantrel
