#pragma once

// A stand-in for the page controller of an open group project: registered
// under "id-" + the group's id, it records the projects pinned to the top.

#include "platform/controller.h"

#include <QList>

namespace vantrel::cardtest {

class ProjectGroupDetailController : public Controller
{
    Q_OBJECT
public:
    Q_INVOKABLE void reorderToTop(qint64 projectId) { pinned.append(projectId); }

    QList<qint64> pinned;
};

} // namespace vantrel::cardtest
