/*
 * Reads a photo's tags in their joined form; missing or null tags stay absent without failing the
 * record.
 */
#include "model/photo_draft_has_tags.h"

#include "model/json_reader.h"

namespace vantrel {

PhotoDraftHasTags PhotoDraftHasTags::fromJson(const Json &json)
{
    const JsonReader r(json);
    PhotoDraftHasTags p;
    p.id = r.integer("id");
    p.projectId = r.integer("projectId");
    p.tags = r.optText("tags");
    return p;
}

} // namespace vantrel
