#pragma once

#include "qiniu/base/storage/task/task_manager.h"

namespace vantrel {

class Config;

// A task manager whose tasks share one Config.
class RequestTaskManager : public TaskManager
{
public:
    explicit RequestTaskManager(Config *config) : _config(config) {}

    void addTask(TaskBase *task) override
    {
        task->attachConfig(_config);
        TaskManager::addTask(task);
    }

    Config *config() const { return _config; }

private:
    Config *_config;
};

} // namespace vantrel
