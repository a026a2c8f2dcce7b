#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A team member of the studio; also the staff member of a staff sign-in.
class Staff
{
public:
    qint64 id = 0;
    qint64 gid = 0;
    QString mobileNum;
    std::optional<QString> mobileNumPrefix;
    QString avatar;
    QString nickname;
    QString roles; // the names of the member's roles as one display text
    qint64 lastUpdateTime = 0;
    qint64 createTime = 0;

    static Staff fromJson(const Json &json);
    Json toJson() const;
};

} // namespace vantrel
