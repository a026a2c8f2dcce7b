#pragma once

#include "service/base_service.h"
#include "service/write.h"

#include <QtGlobal>

namespace vantrel {

// The order of the member projects inside a group.
class ProjectExtService : public BaseService
{
public:
    // Moves member project oldId to the place of newId in group pgid; the
    // screen shows the new order before the answer.
    void reorder(qint64 pgid, qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
