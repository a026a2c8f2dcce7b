#include "platform/background_work.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace vantrel {

namespace {

QThreadPool *backgroundShared = nullptr;
QThreadPool *fileShared = nullptr;

// Ends a shared pool with the application, as its global pool ends: no work
// outlives it.
template <QThreadPool **shared>
void finishWithTheApplication()
{
    qAddPostRoutine([] {
        QThreadPool *pool = std::exchange(*shared, nullptr);
        pool->clear();
        pool->waitForDone();
        delete pool;
    });
}

} // namespace

QThreadPool *BackgroundWork::pool()
{
    if (!backgroundShared) {
        backgroundShared = new QThreadPool;
        backgroundShared->setMaxThreadCount(QThread::idealThreadCount());
        finishWithTheApplication<&backgroundShared>();
    }
    return backgroundShared;
}

QThreadPool *BackgroundWork::filePool()
{
    if (!fileShared) {
        fileShared = new QThreadPool;
        // Mostly waiting on disks: a few runs at once even on one processor.
        fileShared->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        finishWithTheApplication<&fileShared>();
    }
    return fileShared;
}

void BackgroundWork::lowerThisThread()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
#ifdef Q_OS_LINUX
    // Linux's ordinary scheduling has one priority for every thread; what lowers a
    // thread is its nice value, which the kernel keeps per thread.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

} // namespace vantrel
