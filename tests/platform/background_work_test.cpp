// Work off the event loop, and its result handed back on it.
#include "platform/background_work.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <QPromise>
#include <QThread>
#include <QtConcurrent>
#include <QString>

#include <memory>

namespace vantrel {
namespace {

// What a caller is told, and when: the result on the context's thread, or
// nothing at all once the context is gone.
class BackgroundWorkTest : public ::testing::Test {
protected:
    // The flag is taken by reference and read again on each poll; a copy would stay false for the
    // whole wait.
    static bool waitFor(const bool &flag) { return test::waitUntil([&flag] { return flag; }); }
};

TEST_F(BackgroundWorkTest, TheResultArrivesOnTheContextsThread)
{
    QObject context;
    bool arrived = false;
    QString shown;
    Qt::HANDLE doneOn = nullptr;
    // Written on the pool thread, but before the work returns its result, so it can be read here
    // once the result has arrived.
    Qt::HANDLE workedOn = nullptr;
    BackgroundWork::whenReady(
        &context,
        QtConcurrent::run([&workedOn] {
            workedOn = QThread::currentThreadId();
            return QStringLiteral("ready");
        }),
        [&](QString text) {
            shown = text;
            doneOn = QThread::currentThreadId();
            // Set last, so that the text and the thread id are in place when the wait ends.
            arrived = true;
        });
    ASSERT_TRUE(waitFor(arrived));
    EXPECT_EQ(shown, QStringLiteral("ready"));
    EXPECT_EQ(doneOn, QThread::currentThreadId());
    EXPECT_NE(workedOn, QThread::currentThreadId());
}

TEST_F(BackgroundWorkTest, AContextGoneBeforeTheResultIsNeverCalled)
{
    QPromise<int> promise;
    bool called = false;
    {
        auto context = std::make_unique<QObject>();
        BackgroundWork::whenReady(context.get(), promise.future(), [&called](int) { called = true; });
        // The context dies at the end of this block, while the promise has started but holds no
        // result yet.
        promise.start();
    }
    promise.addResult(7);
    promise.finish();
    // Lets calls already posted to this thread run first; otherwise the flag could be false merely
    // because a call was still queued.
    test::handlePosted();
    EXPECT_FALSE(called);
}

TEST_F(BackgroundWorkTest, ACancelledFutureHandsBackAnEmptyResult)
{
    QObject context;
    QPromise<QString> promise;
    bool arrived = false;
    // A non-empty start value tells a callback given an empty string from one that left the text
    // alone.
    QString shown = QStringLiteral("untouched");
    BackgroundWork::whenReady(&context, promise.future(), [&](QString text) {
        shown = text;
        arrived = true;
    });
    promise.start();
    promise.future().cancel();
    // Cancelling only marks the future; it counts as finished after this call.
    promise.finish();
    ASSERT_TRUE(waitFor(arrived));
    EXPECT_TRUE(shown.isEmpty());
}

} // namespace
} // namespace vantrel
