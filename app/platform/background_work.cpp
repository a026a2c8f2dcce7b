#include "platform/background_work.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace vantrel {

namespace {

QThreadPool *backgroundShared = nullptr;

} // namespace

QThreadPool *BackgroundWork::pool()
{
    if (!backgroundShared) {
        backgroundShared = new QThreadPool;
        backgroundShared->setMaxThreadCount(QThread::idealThreadCount());
        // Finished with the application, as its global pool is: no work outlives it.
        qAddPostRoutine([] {
            QThreadPool *pool = std::exchange(backgroundShared, nullptr);
            pool->clear();
            pool->waitForDone();
            delete pool;
        });
    }
    return backgroundShared;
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
