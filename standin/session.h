#pragma once

#include <QtGlobal>

namespace vantrel::standin {

// A signed-in caller: the studio ("gid") and, for a staff member, the
// member's id ("sid"; 0 for the studio's main account).
struct Session
{
    qint64 gid = 0;
    qint64 sid = 0;

    bool isStaff() const { return sid != 0; }
};

} // namespace vantrel::standin
