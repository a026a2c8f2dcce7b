#pragma once

// What the UI thread was doing in a long frame, for a benchmark run with
// VANTREL_BENCH_STALLS set (Linux): a watcher thread sends the UI thread a
// signal every 2 ms once it has not ticked for 4 ms, and the handler keeps
// its stack. A stall printed by the benchmark lists the stacks taken in it,
// the distinct ones with their counts, and how long the UI thread waited
// for a processor in it (the kernel's run-queue delay of the thread).
//
// The benchmark's executable exports its symbols (ENABLE_EXPORTS), so its
// own functions are named too.

#ifdef __linux__

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace benchstall {

inline qint64 nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Sample
{
    qint64 at = 0;
    int depth = 0;
    void *frames[40] = {};
};

constexpr int kSamples = 4096;

struct State
{
    std::atomic<qint64> lastTick{0};
    std::atomic<bool> on{false};
    std::atomic<bool> quit{false};
    std::atomic<unsigned> written{0};
    Sample samples[kSamples];
    // Run-queue delay of the UI thread, read every millisecond.
    std::atomic<qint64> delayAt[kSamples];
    std::atomic<qint64> delayNs[kSamples];
    std::atomic<unsigned> delays{0};
    pthread_t ui{};
    pid_t uiTid = 0;
    std::thread watcher;
};

inline State &state()
{
    static State s;
    return s;
}

inline void onSignal(int)
{
    State &s = state();
    const unsigned slot = s.written.load(std::memory_order_relaxed) % kSamples;
    Sample &sample = s.samples[slot];
    sample.at = nowNs();
    sample.depth = backtrace(sample.frames, 40);
    s.written.store(s.written.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

inline qint64 runDelay(pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", int(tid));
    FILE *file = std::fopen(path, "r");
    if (!file)
        return 0;
    long long running = 0, waiting = 0;
    const int read = std::fscanf(file, "%lld %lld", &running, &waiting);
    std::fclose(file);
    return read == 2 ? waiting : 0;
}

// Starts the watcher; call on the UI thread.
inline void start()
{
    State &s = state();
    void *warm[4];
    backtrace(warm, 4); // loads what backtrace needs outside the handler
    s.ui = pthread_self();
    s.uiTid = pid_t(syscall(SYS_gettid));
    struct sigaction action{};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPROF, &action, nullptr);
    s.watcher = std::thread([&s] {
        qint64 lastSignal = 0;
        while (!s.quit.load()) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            const qint64 now = nowNs();
            const unsigned d = s.delays.load() % kSamples;
            s.delayAt[d] = now;
            s.delayNs[d] = runDelay(s.uiTid);
            s.delays.fetch_add(1);
            if (!s.on.load())
                continue;
            const qint64 tick = s.lastTick.load();
            if (tick > 0 && now - tick > 4'000'000 && now - lastSignal > 2'000'000) {
                lastSignal = now;
                pthread_kill(s.ui, SIGPROF);
            }
        }
    });
}

inline void stop()
{
    State &s = state();
    s.quit = true;
    if (s.watcher.joinable())
        s.watcher.join();
}

// The UI thread ticked (a frame began).
inline void tick(qint64 now) { state().lastTick.store(now); }
inline void enable(bool on) { state().on.store(on); }

inline QString symbolOf(void *address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_sname) {
        const char *object = info.dli_fname ? std::strrchr(info.dli_fname, '/') : nullptr;
        return QStringLiteral("?? (%1)").arg(QString::fromLocal8Bit(object ? object + 1 : "?"));
    }
    int status = 0;
    char *demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    QString name = QString::fromLocal8Bit(status == 0 && demangled ? demangled : info.dli_sname);
    std::free(demangled);
    if (name.size() > 160)
        name = name.left(157) + QStringLiteral("...");
    return name;
}

// The run-queue delay of the UI thread between the two times, in ms.
inline double waitedMs(qint64 from, qint64 to)
{
    State &s = state();
    const unsigned count = s.delays.load();
    qint64 first = -1, last = -1;
    for (unsigned i = count > kSamples ? count - kSamples : 0; i < count; ++i) {
        const unsigned slot = i % kSamples;
        const qint64 at = s.delayAt[slot];
        if (at <= from)
            first = s.delayNs[slot];
        if (at <= to)
            last = s.delayNs[slot];
    }
    return first >= 0 && last >= first ? (last - first) / 1e6 : 0;
}

// Prints the stacks sampled between the two times: each distinct one once
// with how often it was seen, the innermost frames first.
inline void print(qint64 from, qint64 to)
{
    State &s = state();
    std::fprintf(stderr, "  waited for a processor %.1f ms\n", waitedMs(from, to));
    const unsigned count = s.written.load(std::memory_order_acquire);
    QHash<QString, int> seen;
    QStringList order;
    for (unsigned i = count > kSamples ? count - kSamples : 0; i < count; ++i) {
        const Sample &sample = s.samples[i % kSamples];
        if (sample.at < from || sample.at > to)
            continue;
        QStringList names;
        // Frame 0 is the handler, 1 the signal trampoline.
        for (int f = 2; f < sample.depth && names.size() < 14; ++f) {
            const QString name = symbolOf(sample.frames[f]);
            if (names.isEmpty() || names.last() != name)
                names << name;
        }
        const QString key = names.join(QStringLiteral("\n      < "));
        if (!seen.contains(key))
            order << key;
        ++seen[key];
    }
    for (const QString &key : order)
        std::fprintf(stderr, "    %dx %s\n", seen.value(key), qPrintable(key));
}

} // namespace benchstall

#else

namespace benchstall {
inline long long nowNs() { return 0; }
inline void start() {}
inline void stop() {}
inline void tick(long long) {}
inline void enable(bool) {}
inline void print(long long, long long) {}
} // namespace benchstall

#endif
