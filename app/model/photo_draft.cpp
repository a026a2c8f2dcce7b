/*
 * Reads a draft photo by interleaving its own keys with grouped reads from its base class, all
 * through one reader.
 */
#include "model/photo_draft.h"

#include "model/json_reader.h"

namespace vantrel {

PhotoDraft PhotoDraft::fromJson(const Json &json)
{
    const JsonReader r(json);
    PhotoDraft p;
    p.readOwner(r);
    p.folderId = r.optInteger("folderId");
    // Calls in the backend's key order are cheapest, because the reader resumes each search where
    // the last one ended.
    p.readStoredImage(r);
    p.isRecommend = r.integer("isRecommend");
    p.status = r.integer("status");
    p.lockStatus = r.integer("lockStatus");
    r.integer("dnCheck");  // checked, not kept
    r.integer("dnStatus"); // checked, not kept
    p.score = r.integer("score");
    p.remark = r.optText("remark");
    p.tags = r.optText("tags");
    p.readUploadTime(r);
    p.selectTime = r.optIntOrText("selectTime");
    p.selectUser = r.optRecord<User>("selectUser");
    p.project = r.optRecord<ProjectSimple>("project");
    return p;
}

} // namespace vantrel
