#pragma once

#include "model/foot_target.h"
#include "model/json.h"
#include "model/user.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// One visit or action of a mini-program user.
class UserFootprint
{
public:
    User user;
    qint64 targetType = 0; // see targetDesc
    std::optional<FootTarget> target;
    qint64 source = 0; // 1 direct ("直接访问"), 2 shared by the studio ("摄影师分享"), 3 by another user
    std::optional<User> sourceUser;
    qint64 createTime = 0;

    // What the visitor did, by `targetType`; "" for an unknown type.
    QString targetDesc() const;

    static UserFootprint fromJson(const Json &json);
};

} // namespace vantrel
