/*
 * Checks that the controller's listener lists and its cancel token stay correct when they change
 * during use, and pins the text forms of errors and statuses. The controller tests register
 * lambdas that record their calls, then notify or cancel and compare the record.
 */
#include "cloud_support.h"

#include "qiniu/base/storage/resource/resource_status.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(ControllerTest, ListenerThatRemovesItselfDoesNotBreakTheWalk)
{
    PutController controller;
    std::vector<QString> calls;
    // The id is known only after addStatusListener returns, so the lambda captures the variable
    // and reads it when it is called.
    int self = 0;
    controller.addStatusListener([&](StorageStatus) { calls.push_back("first"); });
    self = controller.addStatusListener([&](StorageStatus) {
        calls.push_back("leaver");
        controller.removeStatusListener(self);
    });
    controller.addStatusListener([&](StorageStatus) {
        calls.push_back("third");
        controller.addStatusListener([&](StorageStatus) { calls.push_back("late"); });
    });
    controller.notifyStatusListeners(StorageStatus::Init);
    EXPECT_EQ(calls, (std::vector<QString>{"first", "leaver", "third"}));
    calls.clear();
    controller.notifyStatusListeners(StorageStatus::Request);
    // The second walk adds another late listener, which has to wait for the next walk: one "late"
    // here, not two.
    EXPECT_EQ(calls, (std::vector<QString>{"first", "third", "late"}));
}

TEST(ControllerTest, ListenerOfAContextThatIsGoneIsSkipped)
{
    PutController controller;
    int calls = 0;
    auto *context = new QObject;
    controller.addProgressListener([&](double) { ++calls; }, context);
    controller.notifyProgressListeners(0.5);
    // No remove call is made; the end of the context alone must silence the listener.
    delete context;
    controller.notifyProgressListeners(0.6);
    EXPECT_EQ(calls, 1);
}

TEST(ControllerTest, CancelOnceAndListenersOfTheTokenRunOnce)
{
    PutController controller;
    int aborted = 0;
    controller.cancelToken()->onCancel([&] { ++aborted; });
    // If the removed listener still ran, the total would be 101 instead of 1.
    const int removed = controller.cancelToken()->onCancel([&] { aborted += 100; });
    controller.cancelToken()->removeListener(removed);
    EXPECT_FALSE(controller.isCancelled());
    controller.cancel();
    controller.cancel();
    EXPECT_TRUE(controller.isCancelled());
    EXPECT_EQ(aborted, 1);
    // A request that starts after the cancellation is aborted at once.
    controller.cancelToken()->onCancel([&] { aborted += 10; });
    EXPECT_EQ(aborted, 11);
}

TEST(StorageErrorTest, TextForms)
{
    const StorageError error(StorageErrorType::RESPONSE, 503, QString("busy"));
    EXPECT_EQ(error.toString(), QString("StorageError [StorageErrorType.RESPONSE, 503]: busy\n"));
    const StorageError none(StorageErrorType::CANCEL);
    // Without a code the text says null, and a missing message leaves nothing before the line
    // break.
    EXPECT_EQ(none.toString(), QString("StorageError [StorageErrorType.CANCEL, null]: \n"));
    EXPECT_EQ(storageStatusName(StorageStatus::Success), QString("StorageStatus.Success"));
    EXPECT_EQ(resourceStatusName(ResourceStatus::Open), QString("ResourceStatus.Open"));
}

} // namespace
} // namespace vantrel
