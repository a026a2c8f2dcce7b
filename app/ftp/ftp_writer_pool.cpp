#include "ftp/ftp_writer_pool.h"

#include <chrono>
#include <system_error>

#include <pthread.h>

namespace vantrel {

FtpWriterPool::FtpWriterPool(int expiryMs) : _expiryMs(expiryMs) {}

FtpWriterPool::~FtpWriterPool()
{
    std::unique_lock lock(_mutex);
    // Jobs that wait still run: each one has its upload to end. Once no
    // job runs, one still waiting found no thread at all: it runs here.
    _allEnded.wait(lock, [this] { return _busy == 0; });
    while (!_waiting.empty()) {
        std::function<void()> job = std::move(_waiting.front());
        _waiting.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
    _stopping = true;
    for (Worker *worker : _idle)
        worker->wake.notify_one();
    _allEnded.wait(lock, [this] {
        for (const Worker &worker : _workers)
            if (!worker.ended)
                return false;
        return true;
    });
    _joinEnded();
}

void FtpWriterPool::setMaxThreadCount(int count)
{
    const std::lock_guard lock(_mutex);
    _max = count > 0 ? count : 1;
}

void FtpWriterPool::start(std::function<void()> job)
{
    const std::lock_guard lock(_mutex);
    _joinEnded();
    if (!_idle.empty()) {
        Worker *worker = _idle.back();
        _idle.pop_back();
        worker->job = std::move(job);
        ++_busy;
        worker->wake.notify_one();
        return;
    }
    if (_busy >= _max) {
        _waiting.push_back(std::move(job));
        return;
    }
    Worker &worker = _workers.emplace_back();
    worker.job = std::move(job);
    try {
        worker.thread = std::thread([this, w = &worker] { _run(w); });
        ++_busy;
    } catch (const std::system_error &) {
        // No thread to be had now: the job waits for a running one.
        _waiting.push_back(std::move(worker.job));
        _workers.pop_back();
    }
}

int FtpWriterPool::idleThreadCount()
{
    const std::lock_guard lock(_mutex);
    return int(_idle.size());
}

void FtpWriterPool::_run(Worker *worker)
{
    pthread_setname_np(pthread_self(), "ftp writer");
    std::unique_lock lock(_mutex);
    for (;;) {
        std::function<void()> job = std::move(worker->job);
        worker->job = nullptr;
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
        if (!_waiting.empty()) {
            worker->job = std::move(_waiting.front());
            _waiting.pop_front();
            continue;
        }
        --_busy;
        _idle.push_back(worker);
        if (_busy == 0)
            _allEnded.notify_all();
        // A job from start() (which takes the worker off the idle list), the
        // pool's end, or the expiry.
        worker->wake.wait_for(lock, std::chrono::milliseconds(_expiryMs), [&] { return worker->job || _stopping; });
        if (!worker->job) {
            std::erase(_idle, worker);
            worker->ended = true;
            _allEnded.notify_all();
            return;
        }
    }
}

void FtpWriterPool::_joinEnded()
{
    for (auto it = _workers.begin(); it != _workers.end();) {
        if (it->ended && it->thread.joinable()) {
            it->thread.join();
            it = _workers.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace vantrel
