// The queue under a failing cloud and backend: 200 small drafts, 30 % of
// the cloud's answers a 503, a dropped connection or a connection closed
// after the whole put was read, 5 % of registrations
// refused, all drawn from fixed seeds. Every photo must end registered
// exactly once or listed as failed with its reason, and a sign-out in the
// middle must register nothing afterwards.
#include "fault_ratio.h"
#include "upload_fixture.h"

#include <QElapsedTimer>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdio>

namespace vantrel::test {
namespace {

using standin::Fault;

class UploadReliabilityTest : public UploadFixture
{
protected:
    void SetUp() override
    {
        UploadFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Two upload domains of the stand-in, so a busy host is frozen and the
        // retry goes to the other.
        const QString up = QStringLiteral(":%1%2").arg(standIn().port()).arg(standIn().cloud().uploadPath);
        standIn().cloud().uploadDomains = {"127.0.0.1" + up, "localhost" + up};
        cloud = FaultRatio::install(standIn().routes(), "POST", standIn().cloud().uploadPath, 0.30, 20261215,
                                    {Fault::httpStatus(503), Fault::closeConnection(), Fault::closeAfterReading()});
        registration = FaultRatio::install(standIn().routes(), "POST", "/photo/draft/create", 0.05, 7,
                                           {Fault::bodyCode("5001", "保存失败")});
    }

    // Each photo registered once or failed with a reason, none left working.
    void expectSettledHonestly(const QList<UploadItemPtr> &items, qint64 pid, bool closed)
    {
        const QHash<QString, int> registered = registeredDrafts(pid);
        for (const UploadItemPtr &item : items) {
            SCOPED_TRACE(item->name.toStdString());
            EXPECT_LE(registered.value(item->name), 1);
            switch (item->status) {
            case UploadStatus::success:
                EXPECT_EQ(registered.value(item->name), 1);
                break;
            case UploadStatus::error:
                EXPECT_FALSE(item->errorMsg.value_or("").isEmpty());
                EXPECT_EQ(registered.value(item->name), 0);
                break;
            case UploadStatus::cancel:
                EXPECT_TRUE(closed);
                break;
            default:
                ADD_FAILURE() << "left in state " << int(item->status);
            }
        }
    }

    // Each try of a put is a new form with a boundary of its own; a put the
    // network layer sent again by itself would arrive with the same one.
    void expectEveryTryReceivedOnce()
    {
        QHash<QByteArray, int> tries;
        for (const standin::LoggedRequest &put : requestLog().forPath(standIn().cloud().uploadPath))
            ++tries[put.header("content-type")];
        EXPECT_EQ(tries.size(), cloud->requests);
        for (auto it = tries.cbegin(); it != tries.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    }

    std::shared_ptr<FaultRatio::Counts> cloud;
    std::shared_ptr<FaultRatio::Counts> registration;
};

TEST_F(UploadReliabilityTest, TwoHundredDraftsEndRegisteredOnceOrFailedWithTheirReason)
{
    const UploadTarget project = createProject("可靠性");
    startQueue();
    const QList<UploadItemPtr> items = makeDrafts(project, 200);
    QElapsedTimer clock;
    clock.start();
    queue().addList(items);
    ASSERT_TRUE(waitSettled(180000));
    const qint64 firstRunMs = clock.elapsed();
    expectSettledHonestly(items, project.id, false);
    expectEveryTryReceivedOnce();
    const int registeredFirst = queue().getCompleteCount();
    const int failedFirst = queue().getErrorCount();
    EXPECT_GT(registeredFirst, 150);
    EXPECT_EQ(registeredFirst + failedFirst, 200);
    const int putsFirst = putsStarted();
    const int retriesFirst = cloud->requests - putsFirst;

    // The user retries every failure once: still nothing twice.
    queue().retryAll();
    ASSERT_TRUE(waitSettled(180000));
    expectSettledHonestly(items, project.id, false);
    expectEveryTryReceivedOnce();
    EXPECT_EQ(registeredDrafts(project.id).size(), queue().getCompleteCount());

    std::printf("[ figures ] 200 drafts, first run: %d registered, %d failed, %d cloud retries, %lld ms;"
                " after one retry of all: %d registered, %d failed; cloud faults %d of %d answers,"
                " registration faults %d of %d\n",
                registeredFirst, failedFirst, retriesFirst, static_cast<long long>(firstRunMs),
                queue().getCompleteCount(), queue().getErrorCount(), cloud->faults, cloud->requests,
                registration->faults, registration->requests);
}

TEST_F(UploadReliabilityTest, SignOutInTheMiddleRegistersNothingAfterwards)
{
    const UploadTarget project = createProject("中途退出");
    startQueue();
    const QList<UploadItemPtr> items = makeDrafts(project, 200);
    queue().addList(items);
    ASSERT_TRUE(waitFor([&] { return queue().getCompleteCount() >= 40; }, 60000));

    QSet<QString> mayBeRegistered;
    for (const UploadItemPtr &item : items)
        if (item->status == UploadStatus::success || item->status == UploadStatus::processing)
            mayBeRegistered.insert(item->name);
    queue().onClose();
    test::letTimersPass(2000);

    expectSettledHonestly(items, project.id, true);
    const QHash<QString, int> registered = registeredDrafts(project.id);
    for (auto it = registered.cbegin(); it != registered.cend(); ++it)
        EXPECT_TRUE(mayBeRegistered.contains(it.key())) << it.key().toStdString();
    for (const UploadItemPtr &item : items)
        EXPECT_TRUE(!item->isPending() || item->status == UploadStatus::cancel);
}

} // namespace
} // namespace vantrel::test
