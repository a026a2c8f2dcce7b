#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

// A team member as nested in projects, groups, orders and logs.
class StaffSimple
{
public:
    qint64 id = 0;
    QString mobileNum;
    QString avatar;
    QString nickname;

    static StaffSimple fromJson(const Json &json);
    Json toJson() const;
};

} // namespace vantrel
