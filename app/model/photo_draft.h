#pragma once

#include "model/json.h"
#include "model/project_photo.h"
#include "model/project_simple.h"
#include "model/user.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A draft photo of a project that customers pick from. `status`,
// `lockStatus` and `isRecommend` change in place after a pick, lock or
// recommend call.
class PhotoDraft : public ProjectPhoto
{
public:
    std::optional<qint64> folderId; // none: in no folder
    qint64 isRecommend = 0;         // 1 or more: recommended by the studio
    qint64 status = 0;              // above 0: picked
    qint64 lockStatus = 0;          // 1: must-pick, the customer cannot unpick it
    qint64 score = 0;               // star rating; 0 for none
    std::optional<QString> remark;
    std::optional<QString> tags; // tag names joined by ","
    std::optional<qint64> selectTime;
    std::optional<User> selectUser;
    std::optional<ProjectSimple> project;

    static PhotoDraft fromJson(const Json &json);
};

} // namespace vantrel
