#pragma once

#include "service/base_service.h"
#include "service/call_status.h"

#include <QtGlobal>

namespace vantrel {

// The order of the member projects inside a group.
class ProjectExtService : public BaseService
{
public:
    // Moves member project oldId to the place of newId in group pgid; the
    // members are shown moved first.
    void reorder(qint64 pgid, qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
