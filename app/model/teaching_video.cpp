/*
 * Reads a tutorial video from JSON; since the order number is dropped, a list of videos cannot be
 * sorted by it later.
 */
#include "model/teaching_video.h"

#include "model/json_reader.h"

namespace vantrel {

TeachingVideo TeachingVideo::fromJson(const Json &json)
{
    const JsonReader r(json);
    TeachingVideo v;
    v.id = r.integer("id");
    v.groupTitle = r.shortText("groupTitle");
    v.title = r.shortText("title");
    v.cover = r.text("cover");
    v.url = r.text("url");
    r.integer("orderNum"); // checked, not kept
    return v;
}

} // namespace vantrel
