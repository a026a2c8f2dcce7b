#pragma once

#include "qiniu/base/storage/outcome.h"
#include "qiniu/base/storage/task/task_base.h"

#include <QPointer>

#include <functional>

namespace vantrel {

void removeTaskFromManager(TaskBase *task);

// A unit of work with a result that completes exactly once. The result is
// handed to the continuation on the event loop after the task's own hooks
// have finished; the task then deletes itself.
template <typename T>
class Task : public TaskBase
{
public:
    using Resolve = std::function<void(Outcome<T>)>;
    using Continuation = std::function<void(const Outcome<T> &)>;

    void whenDone(Continuation continuation) { _continuation = std::move(continuation); }
    bool isCompleted() const override { return _completed; }

    ErrorPtr preStart() override { return nullptr; }
    ErrorPtr preRestart() override { return nullptr; }

    void runCreateTask() override
    {
        const int run = ++_run;
        QPointer<Task> guard(this);
        createTask([guard, run](Outcome<T> outcome) {
            // Only the latest run may answer, and only once.
            if (!guard || guard->_run != run || guard->_answered == run)
                return;
            guard->_answered = run;
            if (outcome.ok())
                guard->postReceive(std::move(outcome.value()));
            else
                guard->postError(outcome.error());
        });
    }

    void failWith(ErrorPtr error) override { postError(std::move(error)); }

protected:
    // The work: calls resolve once with the result or the failure.
    virtual void createTask(Resolve resolve) = 0;
    virtual void postReceive(T result) { complete(Outcome<T>::success(std::move(result))); }
    virtual void postError(ErrorPtr error)
    {
        removeTaskFromManager(this);
        complete(Outcome<T>::failure(std::move(error)));
    }

    void complete(Outcome<T> outcome)
    {
        if (_completed)
            return;
        _completed = true;
        QMetaObject::invokeMethod(
            this,
            [this, outcome = std::move(outcome)] {
                if (_continuation)
                    _continuation(outcome);
                deleteLater();
            },
            Qt::QueuedConnection);
    }

private:
    Continuation _continuation;
    bool _completed = false;
    int _run = 0;
    int _answered = 0;
};

} // namespace vantrel
