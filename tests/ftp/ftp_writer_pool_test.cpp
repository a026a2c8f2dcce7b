// The threads that write the receiver's uploads: which thread takes a job,
// how many run at once, and that no job is lost to a thread that ends.
#include "ftp/ftp_writer_pool.h"

#include <QDeadlineTimer>
#include <QSemaphore>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace vantrel::test {

namespace {

// Waits (at most ten seconds) until the condition holds; answers whether it did.
template<typename Condition>
bool eventually(Condition condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A job that says which thread it ran on and waits to be let go.
struct HeldJob
{
    std::thread::id thread;
    QSemaphore started;
    QSemaphore letGo;

    std::function<void()> job()
    {
        return [this] {
            thread = std::this_thread::get_id();
            started.release();
            letGo.acquire();
        };
    }
};

} // namespace

TEST(FtpWriterPool, TheThreadIdleLastTakesTheNextJob)
{
    for (const bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst ? "the first job ends first" : "the second job ends first");
        FtpWriterPool pool;
        pool.setMaxThreadCount(4);
        HeldJob a, b;
        pool.start(a.job());
        pool.start(b.job());
        ASSERT_TRUE(a.started.tryAcquire(1, 10000));
        ASSERT_TRUE(b.started.tryAcquire(1, 10000));
        ASSERT_NE(a.thread, b.thread);
        HeldJob &earlier = firstEndsFirst ? a : b;
        HeldJob &later = firstEndsFirst ? b : a;
        earlier.letGo.release();
        ASSERT_TRUE(eventually([&] { return pool.idleThreadCount() == 1; }));
        later.letGo.release();
        ASSERT_TRUE(eventually([&] { return pool.idleThreadCount() == 2; }));

        HeldJob next;
        pool.start(next.job());
        ASSERT_TRUE(next.started.tryAcquire(1, 10000));
        EXPECT_EQ(next.thread, later.thread);
        next.letGo.release();
    }
}

TEST(FtpWriterPool, JobsBeyondTheLimitWaitForAThreadAndAllRunBeforeThePoolGoes)
{
    HeldJob first, second, third;
    std::atomic<int> ran{0};
    auto counted = [&ran](std::function<void()> job) {
        return [&ran, job = std::move(job)] {
            job();
            ++ran;
        };
    };
    {
        FtpWriterPool pool;
        pool.setMaxThreadCount(2);
        pool.start(counted(first.job()));
        pool.start(counted(second.job()));
        pool.start(counted(third.job()));
        ASSERT_TRUE(first.started.tryAcquire(1, 10000));
        ASSERT_TRUE(second.started.tryAcquire(1, 10000));
        // Both threads are taken: the third job has not begun.
        EXPECT_FALSE(third.started.tryAcquire());
        second.letGo.release();
        ASSERT_TRUE(third.started.tryAcquire(1, 10000));
        EXPECT_EQ(third.thread, second.thread);
        // The pool goes while two jobs still run: it waits for them.
        third.letGo.release();
        first.letGo.release();
    }
    EXPECT_EQ(ran, 3);
}

TEST(FtpWriterPool, AJobStartedAsItsThreadExpiresStillRuns)
{
    // Threads that end as soon as they are idle: every start meets a
    // thread that is ending, has ended, or is still about to wait.
    FtpWriterPool pool(0);
    pool.setMaxThreadCount(1);
    for (int i = 0; i < 300; ++i) {
        QSemaphore done;
        pool.start([&done] { done.release(); });
        ASSERT_TRUE(done.tryAcquire(1, 10000)) << "job " << i << " never ran";
    }
    // And one thread idle beyond its time ends.
    FtpWriterPool brief(1);
    QSemaphore done;
    brief.start([&done] { done.release(); });
    ASSERT_TRUE(done.tryAcquire(1, 10000));
    EXPECT_TRUE(eventually([&] { return brief.idleThreadCount() == 0; }));
}

} // namespace vantrel::test
