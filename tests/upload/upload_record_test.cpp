// The queue's record of unfinished batches on disk: what a batch cut short
// leaves, what adding it again does, and when the record goes.
#include "upload_fixture.h"

#include "controller/upload/upload_record.h"
#include "fault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using standin::Fault;

class UploadRecordTest : public UploadFixture
{
protected:
    static QSet<QString> namesOf(const QList<UnfinishedBatch::File> &files)
    {
        QSet<QString> names;
        for (const UnfinishedBatch::File &file : files)
            names.insert(file.name);
        return names;
    }

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(UploadRecordTest, BatchCutShortIsOfferedAgainAndAddingItCompletesTheProjectOnce)
{
    const UploadTarget project = createProject("中断的上传");
    QString error;
    // The third registration is carried out but never answered (the
    // backend holds that photo, the queue never hears); puts from the
    // fifth on hang.
    ASSERT_TRUE(faults().addScript(QStringLiteral("/photo/draft/create lost at=3\n"
                                                  "/up silence times=always at=5\n"),
                                   &error))
        << error.toStdString();
    startQueue();
    const QList<UploadItemPtr> items = makeDrafts(project, 10);
    queue().addList(items);
    const QString record = queue().recordPath();
    ASSERT_FALSE(record.isEmpty());
    EXPECT_TRUE(QFile::exists(record)) << "written as the batch comes";
    ASSERT_TRUE(waitFor([&] {
        return queue().getCompleteCount() == 3 && requestLog().forPath("/photo/draft/create").size() >= 4;
    }, 20000));

    QSet<QString> toGo;
    for (const UploadItemPtr &item : items)
        if (item->status != UploadStatus::success)
            toGo.insert(item->name);
    ASSERT_EQ(toGo.size(), 7);
    queue().onClose();

    const UploadRecord::Read left = UploadRecord::read(record);
    ASSERT_FALSE(left.damaged);
    ASSERT_EQ(left.batches.size(), 1);
    EXPECT_EQ(left.batches[0].target.id, project.id);
    EXPECT_EQ(left.batches[0].target.title, project.title);
    EXPECT_EQ(left.batches[0].type, 1);
    EXPECT_EQ(namesOf(left.batches[0].files), toGo);

    // The staff member's queue knows nothing of the main account's batch.
    faults().clear();
    signInAsStaff();
    startQueue();
    EXPECT_TRUE(queue().unfinished().isEmpty());
    EXPECT_NE(queue().recordPath(), record);

    signInAsMain();
    startQueue();
    ASSERT_EQ(queue().unfinished().size(), 1);
    EXPECT_TRUE(queue().resumeUnfinished().isEmpty());
    EXPECT_TRUE(queue().unfinished().isEmpty());
    EXPECT_EQ(queue().uploadItems().size(), 7);
    ASSERT_TRUE(waitSettled(30000));
    EXPECT_EQ(queue().getErrorCount(), 0);

    const QHash<QString, int> registered = registeredDrafts(project.id);
    EXPECT_EQ(registered.size(), 10);
    for (const UploadItemPtr &item : items)
        EXPECT_EQ(registered.value(item->name), 1) << item->name.toStdString();
    // The batch is done: its record goes.
    EXPECT_TRUE(waitFor([&] { return !QFile::exists(record); }, 5000));
}

TEST_F(UploadRecordTest, BatchThatFinishedOrWasRemovedLeavesNoRecord)
{
    const UploadTarget project = createProject("不留记录");
    struct Row
    {
        const char *name;
        const char *faults;
        std::function<void(UploadController &)> end;
    };
    const Row rows[] = {
        {"finished", "", [this](UploadController &) { ASSERT_TRUE(waitSettled()); }},
        {"removed while sending", "/up silence times=always\n",
         [](UploadController &queue) {
             ASSERT_TRUE(waitFor([&] { return queue.getUploadingCount() > 0; }));
             queue.removeAllUploading();
         }},
        {"failed, then removed", "/photo/draft/create/pre code 1005 空间容量不足 times=always\n",
         [this](UploadController &queue) {
             ASSERT_TRUE(waitSettled());
             ASSERT_EQ(queue.getErrorCount(), 4);
             queue.removeAllError();
         }},
    };
    int round = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        faults().clear();
        QString error;
        ASSERT_TRUE(faults().addScript(QString::fromUtf8(row.faults), &error)) << error.toStdString();
        startQueue();
        queue().addList(makeDrafts(project, 4, QStringLiteral("R%1_").arg(++round)));
        const QString record = queue().recordPath();
        ASSERT_TRUE(QFile::exists(record));
        row.end(queue());
        EXPECT_TRUE(waitFor([&] { return !QFile::exists(record); }, 5000));
        queue().onClose();
        EXPECT_FALSE(QFile::exists(record)) << "nothing was left to go when the queue ended";
    }
}

// The record offers again only what sending again can help: a file refused
// as no photo leaves it, and a photo handed over again (in a new batch, or
// done meanwhile) is recorded once, where the queue last holds it.
TEST_F(UploadRecordTest, TheRecordHoldsEachPhotoOnceAndNoneRefusedAsBroken)
{
    const UploadTarget project = createProject("只记一次");
    QString error;
    // Every put hangs: nothing of these batches gets done.
    ASSERT_TRUE(faults().addScript(QStringLiteral("/up silence times=always\n"), &error)) << error.toStdString();
    startQueue();
    const UploadItemPtr broken = makeItem(1, project, QStringLiteral("BROKEN.jpg"));
    {
        QFile file(broken->file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a photo at all");
    }
    broken->fileSize = QFileInfo(broken->file).size();
    QList<UploadItemPtr> first = makeDrafts(project, 3, QStringLiteral("ONCE_"));
    first.prepend(broken);
    queue().addList(first);
    ASSERT_TRUE(waitFor([&] { return broken->status == UploadStatus::error; }, 20000));
    const QString record = queue().recordPath();
    queue().onClose();
    UploadRecord::Read left = UploadRecord::read(record);
    ASSERT_EQ(left.batches.size(), 1);
    EXPECT_EQ(namesOf(left.batches[0].files),
              (QSet<QString>{QStringLiteral("ONCE_0000.jpg"), QStringLiteral("ONCE_0001.jpg"), QStringLiteral("ONCE_0002.jpg")}))
        << "the broken file is not offered again";

    // The next start offers the three; they are handed over again, with a
    // fourth, before the offer is answered: each is recorded once.
    startQueue();
    ASSERT_EQ(UploadRecord::fileCount(queue().unfinished()), 3);
    QList<UploadItemPtr> again = makeDrafts(project, 4, QStringLiteral("ONCE_"));
    queue().addList(again);
    queue().onClose();
    left = UploadRecord::read(record);
    EXPECT_EQ(UploadRecord::fileCount(left.batches), 4);
    int listed = 0;
    for (const UnfinishedBatch &batch : left.batches)
        listed += int(batch.files.size());
    EXPECT_EQ(listed, 4) << "one file, one entry";

    // A record written with a photo in two batches counts it once.
    UnfinishedBatch one = left.batches.first();
    one.files = {one.files.first()};
    ASSERT_EQ(UploadRecord::write(record, {one, one}), FileFailure::none);
    startQueue();
    EXPECT_EQ(UploadRecord::fileCount(queue().unfinished()), 1);
    ASSERT_EQ(queue().unfinished().size(), 1);
    EXPECT_EQ(queue().unfinished().first().files.size(), 1);
    queue().dismissUnfinished();
}

TEST_F(UploadRecordTest, DamagedRecordIsKeptAsideAndANewOneStartsBesideIt)
{
    const UploadTarget project = createProject("记录损坏");
    startQueue();
    const QString record = queue().recordPath();
    queue().onClose();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(record).absolutePath()));
    const QByteArray damaged("{\"batches\": [{\"type\": 1, \"owner\": {\"id\": 7, \"tit");
    {
        QFile file(record);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }

    startQueue();
    EXPECT_TRUE(queue().recordWasDamaged());
    EXPECT_TRUE(queue().unfinished().isEmpty());
    const QString aside = queue().damagedRecord();
    ASSERT_TRUE(QFileInfo(aside).fileName().startsWith(QFileInfo(record).fileName() + ".broken-"))
        << aside.toStdString();
    EXPECT_EQ(readAll(aside), damaged);

    faults().add("/up", Fault::silence(), 100);
    queue().addList(makeDrafts(project, 2));
    ASSERT_TRUE(QFile::exists(record));
    queue().onClose();
    EXPECT_EQ(UploadRecord::fileCount(UploadRecord::read(record).batches), 2);
    EXPECT_EQ(readAll(aside), damaged) << "the kept file is never written over";
}

TEST_F(UploadRecordTest, ShowcasePhotosAreNotRecorded)
{
    // Without the backend's check of names, adding them again would double them.
    const UploadTarget portfolio = showcaseItem("portfolio");
    faults().add("/up", Fault::silence(), 100);
    startQueue();
    queue().addList({makeItem(3, portfolio, QStringLiteral("P_1.jpg"))});
    queue().onClose();
    EXPECT_FALSE(QFile::exists(queue().recordPath()));
}

} // namespace
} // namespace vantrel::test
