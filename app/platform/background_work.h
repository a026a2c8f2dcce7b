#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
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

    // Lets go of a large buffer (a photo's bytes) on a worker: freeing megabytes
    // takes the allocator's locks and hands pages back to the system, which
    // the UI thread should not wait for. Smaller ones go at once.
    template <typename Buffer>
    static void release(Buffer buffer)
    {
        if (buffer.size() < kReleaseInBackground)
            return;
        // Ahead of the queued work, so the memory goes soon.
        pool()->start([buffer = std::move(buffer)]() mutable { buffer = Buffer(); }, 1);
    }
    static constexpr qsizetype kReleaseInBackground = 1024 * 1024;

    template <typename Work>
    static auto run(Work work)
    {
        return QtConcurrent::run(pool(), [work = std::move(work)]() mutable {
            lowerThisThread();
            return work();
        });
    }

    // File work that may wait long on a slow disk or share (copies and moves,
    // folder scans, sheets and cards written out) runs on threads of its own.
    // Qt's painting and image scaling hand slices to the global pool and wait
    // for them: a copy held there would stop the window from painting, for the
    // whole run on a machine with one processor.
    static QThreadPool *filePool();

    // Hands a future's result to `done` on the context's thread once it is
    // ready, and only if the context still exists then: the watcher that
    // waits is the context's child and goes with it.
    //   BackgroundWork::whenReady(this, QtConcurrent::run([path] { return read(path); }),
    //                             [this](Result result) { show(result); });
    // The work must not touch the context or any widget: give it copies. A
    // cancelled future hands back a default result.
    template <typename T, typename Done>
    static QFutureWatcher<T> *whenReady(QObject *context, QFuture<T> future, Done done)
    {
        auto *watcher = new QFutureWatcher<T>(context);
        QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                         [watcher, done = std::move(done)]() mutable {
                             watcher->deleteLater();
                             if constexpr (std::is_void_v<T>)
                                 done();
                             else if (watcher->future().resultCount() > 0)
                                 done(watcher->result());
                             else
                                 done(T{});
                         });
        watcher->setFuture(future);
        return watcher;
    }

    template <typename Work>
    static auto runFiles(Work work)
    {
        return QtConcurrent::run(filePool(), std::move(work));
    }
};

} // namespace vantrel
