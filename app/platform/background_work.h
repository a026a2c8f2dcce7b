#pragma once

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace vantrel {

// Long work that must never take the processor from the window (photos read
// and compressed for upload): run on threads of their own that yield to the UI
// thread, so a queue of hundreds of photos keeps every frame on time.
class BackgroundWork
{
public:
    static QThreadPool *pool();
    // Lowers the calling thread below the UI thread's priority, once per thread.
    static void lowerThisThread();

    template <typename Work>
    static auto run(Work work)
    {
        return QtConcurrent::run(pool(), [work = std::move(work)]() mutable {
            lowerThisThread();
            return work();
        });
    }
};

} // namespace vantrel
