#pragma once

#include "qiniu/base/storage/task/task_base.h"

#include <QList>
#include <QObject>

namespace vantrel {

// Runs tasks: the ordered list of those between their start and their end.
// A task added here belongs to the manager (it is deleted with it).
class TaskManager : public QObject
{
public:
    ~TaskManager() override;

    virtual void addTask(TaskBase *task);
    void restartTask(TaskBase *task);
    void removeTask(TaskBase *task);

    const QList<TaskBase *> &tasks() const { return _tasks; }

private:
    QList<TaskBase *> _tasks;
};

} // namespace vantrel
