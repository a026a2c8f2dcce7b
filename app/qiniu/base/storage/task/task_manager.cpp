/*
 * Starts and restarts tasks and keeps the list of those started; a hook that returns an error ends
 * the attempt through failWith.
 */
#include "qiniu/base/storage/task/task_manager.h"

#include "qiniu/base/storage/task/task.h"

namespace vantrel {

void removeTaskFromManager(TaskBase *task)
{
    if (task && task->manager())
        task->manager()->removeTask(task);
}

TaskManager::~TaskManager()
{
    // Tasks are children: they go with the manager, without answering.
    _tasks.clear();
}

void TaskManager::addTask(TaskBase *task)
{
    task->setParent(this);
    task->setManager(this);
    // A task refused here never enters the list, and its createTask is not called.
    if (ErrorPtr error = task->preStart()) {
        task->failWith(error);
        return;
    }
    // Listed before it runs: createTask may answer at once, and a failure then removes the task.
    // Appended afterwards, the finished task would stay listed.
    _tasks.append(task);
    task->runCreateTask();
}

void TaskManager::restartTask(TaskBase *task)
{
    if (ErrorPtr error = task->preRestart()) {
        task->failWith(error);
        return;
    }
    // The task is not appended again. runCreateTask raises the run number, so a late answer from
    // the earlier run is dropped.
    task->runCreateTask();
}

void TaskManager::removeTask(TaskBase *task) { _tasks.removeAll(task); }

} // namespace vantrel
