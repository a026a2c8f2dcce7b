#pragma once

#include "qiniu/base/storage/error/qiniu_error.h"

#include <QObject>

namespace vantrel {

class Config;
class TaskManager;

// What a TaskManager needs of any task, whatever its result type.
class TaskBase : public QObject
{
public:
    ~TaskBase() override = default;

    TaskManager *manager() const { return _manager; }
    void setManager(TaskManager *manager) { _manager = manager; }
    // Request tasks take the manager's Config; others ignore it.
    virtual void attachConfig(Config *) {}

    // The hooks in the order a run uses them; a failing preStart or
    // preRestart answers its error (null when it went well).
    virtual ErrorPtr preStart() = 0;
    virtual void runCreateTask() = 0; // createTask, then postReceive or postError
    virtual ErrorPtr preRestart() = 0;
    virtual void failWith(ErrorPtr error) = 0; // postError
    virtual bool isCompleted() const = 0;

private:
    TaskManager *_manager = nullptr;
};

} // namespace vantrel
