#pragma once

#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace vantrel {

// The threads that write uploads. The thread that became idle last takes
// the next job: a burst of photos over one session, or the next camera's
// burst, finds the thread that has just run, with its processor and caches
// warm, where a pool that wakes its longest idle thread hands each burst
// to a cold one somewhere else. A thread idle for `expiryMs` ends; the
// destructor waits for every job to end.
class FtpWriterPool
{
public:
    explicit FtpWriterPool(int expiryMs = 30 * 1000);
    ~FtpWriterPool();
    FtpWriterPool(const FtpWriterPool &) = delete;
    FtpWriterPool &operator=(const FtpWriterPool &) = delete;

    // At most this many jobs run at once; the others wait their turn.
    void setMaxThreadCount(int count);
    void start(std::function<void()> job);
    // The threads waiting for a job.
    int idleThreadCount();

private:
    struct Worker
    {
        std::thread thread;
        std::condition_variable wake;
        std::function<void()> job; // set by start() while the worker is idle
        bool ended = false;
    };
    void _run(Worker *worker);
    void _joinEnded(); // under _mutex

    std::mutex _mutex;
    std::condition_variable _allEnded;
    std::list<Worker> _workers;
    std::vector<Worker *> _idle; // the last to become idle at the back
    std::list<std::function<void()>> _waiting;
    int _max = 1;
    int _busy = 0;
    const int _expiryMs;
    bool _stopping = false;
};

} // namespace vantrel
