#pragma once

#include "model/json.h"
#include "model/photo_draft_has_tags.h"
#include "model/project_optional.h"
#include "model/project_order_optional.h"

#include <QList>

namespace vantrel {

// What the group exports are made of: the member projects, their orders and
// the picked drafts with their tags.
struct ProjectGroupExportData
{
    QList<ProjectOptional> projectList;
    QList<ProjectOrderOptional> orderList;
    QList<PhotoDraftHasTags> selectedSimpleHasTagList;

    // All three arrays are required.
    static ProjectGroupExportData fromJson(const Json &json);
};

} // namespace vantrel
