// The pick tool's controller over real photo folders and a scripted folder
// watch: imports with their ratings, placeholders read once their size
// holds, re-reads that keep the marks, the FTP receiver's events.
#include "support/wait.h"
#include "pick_fixture.h"

#include "controller/tools/pick/select_controller.h"
#include "platform/event_bus.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vantrel {
namespace {

using test::PickFakeWatch;
using test::pickJpeg;
using test::pickWrite;

// Gives each test an empty temporary folder and an initialised controller; the tests write their
// own photos, then import them or announce them through the fake watch.
class PickControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        controller = std::make_unique<SelectController>();
        // Set before any import, so that the watch an import starts is the fake one, which the
        // tests reach through PickFakeWatch::last().
        controller->setFolderWatchFactory(PickFakeWatch::factory());
        controller->onInit();
    }
    void TearDown() override
    {
        // Some tests close the controller themselves; it is not closed a second time.
        if (!controller->isClosed())
            controller->onClose();
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    QStringList names() const
    {
        QStringList out;
        for (const LocalPhotoPtr &photo : controller->photoList())
            out.append(photo->name);
        return out;
    }
    // Looks the record up afresh on each call, because a file read again gets a new record and a
    // pointer kept from before would show old values. Gives null for a name that is not listed.
    LocalPhotoPtr record(const QString &name) const
    {
        for (const LocalPhotoPtr &photo : controller->photoList())
            if (photo->name == name)
                return photo;
        return nullptr;
    }
    // Gives false when the import is still running after ten seconds, so callers assert on it
    // rather than hang.
    bool importDone() const { return vantrel::test::waitUntil([this] { return !controller->isLoading(); }, 10000); }
    // Imports files of the test folder in the order given and waits for the end. An empty list is
    // valid and just puts the folder under watch.
    void import(const QStringList &files)
    {
        QStringList paths;
        for (const QString &file : files)
            paths.append(path(file));
        controller->loadPhotos(dir.path(), paths);
        ASSERT_TRUE(importDone());
    }

    QTemporaryDir dir;
    std::unique_ptr<SelectController> controller;
};

TEST_F(PickControllerTest, ImportListsEveryPhotoFileInGivenOrderWithTheirRatings)
{
    // The four files cover the outcomes of a rating: "5" is read as 5, a photo without one counts
    // as 0, the text "abc" gives no rating though the photo is readable, and a file that is no
    // picture gives none and is unreadable.
    pickWrite(path("b.jpg"), pickJpeg(64, 48, QString("5")));
    pickWrite(path("a.JPG"), pickJpeg(64, 48));
    pickWrite(path("c.jpg"), pickJpeg(64, 48, QString("abc")));
    pickWrite(path("d.png"), QByteArray("not a picture at all"));
    controller->loadPhotos(dir.path(), {path("b.jpg"), path("a.JPG"), path("d.png"), path("c.jpg")});
    // The total is known before the reading ends: it is the number of paths given, not of photos
    // read so far.
    EXPECT_TRUE(controller->isLoading());
    EXPECT_EQ(controller->totalCount(), 4);
    ASSERT_TRUE(importDone());

    // The file that holds no photo is listed and counted as unreadable (not
    // as still arriving); the order is the order given.
    EXPECT_EQ(names(), QStringList({"b.jpg", "a.JPG", "d.png", "c.jpg"}));
    struct Row { const char *name; std::optional<int> rating; bool unreadable; };
    for (const Row &row : {Row{"b.jpg", 5, false}, Row{"a.JPG", 0, false}, Row{"d.png", std::nullopt, true},
                           Row{"c.jpg", std::nullopt, false}}) {
        SCOPED_TRACE(row.name);
        const LocalPhotoPtr photo = record(row.name);
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->rating, row.rating);
        // Complete even for the unreadable file: 1 says that reading is over, not that it
        // succeeded.
        EXPECT_EQ(photo->complete, 1);
        EXPECT_EQ(photo->unreadable, row.unreadable);
        EXPECT_EQ(photo->status, 0);
        EXPECT_EQ(photo->path, path(row.name));
    }
    EXPECT_EQ(controller->totalCount(), 4);
    ASSERT_TRUE(PickFakeWatch::last());
    EXPECT_TRUE(PickFakeWatch::last()->isWatching());
    EXPECT_EQ(PickFakeWatch::last()->folder(), dir.path());
}

TEST_F(PickControllerTest, ImportOfNothingEndsAtOnceAndWatches)
{
    controller->loadPhotos(dir.path(), {});
    // Checked without waiting: with nothing to read, the import is already over when loadPhotos
    // returns.
    EXPECT_FALSE(controller->isLoading());
    EXPECT_TRUE(controller->photoList().isEmpty());
    EXPECT_EQ(controller->folderPath(), dir.path());
    ASSERT_TRUE(PickFakeWatch::last());
    EXPECT_TRUE(PickFakeWatch::last()->isWatching());
}

TEST_F(PickControllerTest, NewFileIsAPlaceholderUntilItsSizeHolds)
{
    import({});
    // A borrowed pointer: the factory hands ownership over in a unique_ptr, so it is good only
    // while that watch lives.
    PickFakeWatch *watch = PickFakeWatch::last();
    ASSERT_TRUE(watch);

    // Files that are no photos, and folders, change nothing.
    pickWrite(path("notes.txt"), "text");
    // A folder with a photo's extension, to show that the name alone is not enough. For the same
    // reason gone.jpg is announced below without ever being written.
    QDir(dir.path()).mkdir("folder.jpg");
    watch->fire(FolderWatch::Change::created, path("notes.txt"));
    watch->fire(FolderWatch::Change::created, path("folder.jpg"));
    watch->fire(FolderWatch::Change::created, path("gone.jpg"));
    EXPECT_TRUE(controller->photoList().isEmpty());

    // A photo moved in counts as created; a hidden name passes too.
    const QByteArray full = pickJpeg(80, 60, QString("4"));
    // Half of the bytes stand for a transfer still under way; the record must appear at once,
    // unread and without a rating.
    pickWrite(path("IMG_1.JPG"), full.left(full.size() / 2));
    pickWrite(path(".hidden.jpg"), pickJpeg(20, 20));
    watch->fire(FolderWatch::Change::created, path("IMG_1.JPG"));
    watch->fire(FolderWatch::Change::created, path(".hidden.jpg"));
    ASSERT_EQ(names(), QStringList({"IMG_1.JPG", ".hidden.jpg"}));
    const LocalPhotoPtr placeholder = record("IMG_1.JPG");
    EXPECT_EQ(placeholder->complete, 0);
    EXPECT_EQ(placeholder->rating, std::nullopt);
    EXPECT_EQ(controller->totalCount(), 2);

    // Still growing: not read yet. Once whole and still, it is read.
    test::letTimersPass(300);
    EXPECT_EQ(record("IMG_1.JPG")->complete, 0);
    pickWrite(path("IMG_1.JPG"), full);
    // Started after the last write, so the time measured is how long the whole file stood still. A
    // wait counted from the first half, written before the 300 ms pause, could end too soon and
    // fail the check.
    QElapsedTimer still;
    still.start();
    ASSERT_TRUE(test::waitUntil([this] { return record("IMG_1.JPG")->complete == 1; })) << "never read";
    EXPECT_GE(still.elapsed(), LocalPhotoController::kSettleMs) << "read before the file stood still";
    EXPECT_EQ(record("IMG_1.JPG")->rating, 4);
    EXPECT_EQ(controller->totalCount(), 2);

    // A deletion takes the record out.
    QFile::remove(path(".hidden.jpg"));
    // The fake watch does not look at the disk, so the removal has to be announced by hand.
    watch->fire(FolderWatch::Change::deleted, path(".hidden.jpg"));
    EXPECT_EQ(names(), QStringList({"IMG_1.JPG"}));
    EXPECT_EQ(controller->totalCount(), 1);
}

TEST_F(PickControllerTest, FileReadAgainKeepsItsMarksAndMovesToTheEnd)
{
    pickWrite(path("a.jpg"), pickJpeg(40, 40, QString("1")));
    pickWrite(path("b.jpg"), pickJpeg(40, 40));
    import({"a.jpg", "b.jpg"});
    // Holding the old record keeps its address taken, so the later comparison of pointers really
    // tells whether a new record was made.
    const LocalPhotoPtr before = record("a.jpg");
    ASSERT_TRUE(controller->check(nullptr, before));
    before->tags = QString("精修,放大");
    before->remark = QString("脸修瘦一点");

    // The rating goes from 1 to 3, which lets the wait below tell the new reading from the old
    // one.
    pickWrite(path("a.jpg"), pickJpeg(40, 40, QString("3")));
    // Quick changes in a row: one record stays per path.
    for (int i = 0; i < 3; ++i)
        PickFakeWatch::last()->fire(FolderWatch::Change::modified, path("a.jpg"));
    // The record may be out of the list between two readings, hence the test for null before its
    // rating is used.
    ASSERT_TRUE(vantrel::test::waitUntil([this] { return record("a.jpg") && record("a.jpg")->rating == 3; }, 5000));
    // Gives any reading still due from the three events time to finish, so that a doubled record
    // would show in the list.
    test::letTimersPass(200);
    EXPECT_EQ(names(), QStringList({"b.jpg", "a.jpg"}));
    const LocalPhotoPtr after = record("a.jpg");
    EXPECT_NE(after, before);
    EXPECT_EQ(after->status, 1);
    EXPECT_EQ(after->tags, QString("精修,放大"));
    EXPECT_EQ(after->remark, QString("脸修瘦一点"));
    EXPECT_EQ(controller->selectedPhotoList(), LocalPhotoList({after}));
}

TEST_F(PickControllerTest, SelectionFollowsThePathOfTheRecordGiven)
{
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        pickWrite(path(name), pickJpeg(30, 30));
    import({"a.jpg", "b.jpg", "c.jpg"});
    QSignalSpy changed(controller.get(), &LocalPhotoController::changed);

    // A viewer's own record of a listed path toggles the listed one.
    auto copy = std::make_shared<LocalPhoto>(*record("b.jpg"));
    // The listed record is found by path: it takes the mark, while the copy handed in keeps status
    // 0.
    EXPECT_TRUE(controller->check(nullptr, copy));
    EXPECT_EQ(record("b.jpg")->status, 1);
    EXPECT_EQ(copy->status, 0);
    EXPECT_EQ(controller->getSelectedCount(), 1);
    EXPECT_EQ(changed.count(), 1);

    // A path that is not in the list is refused with false.
    auto stranger = std::make_shared<LocalPhoto>();
    stranger->path = path("z.jpg");
    EXPECT_FALSE(controller->check(nullptr, stranger));

    // Index 1 shows the selected photos only, so shownList follows the marks from here on: one
    // photo now, three after checkAll.
    controller->changeMenuIndex(1);
    EXPECT_EQ(controller->shownList(), LocalPhotoList({record("b.jpg")}));
    // Marks all rather than toggling: b.jpg, already marked, stays so and the count is 3.
    controller->checkAll();
    EXPECT_EQ(controller->getSelectedCount(), 3);
    EXPECT_EQ(controller->shownList().size(), 3);
    // A second check on a marked photo takes its mark away, leaving b and c.
    EXPECT_TRUE(controller->check(nullptr, record("a.jpg")));
    EXPECT_EQ(controller->selectedPhotoList(), LocalPhotoList({record("b.jpg"), record("c.jpg")}));
}

TEST_F(PickControllerTest, NewerImportDiscardsTheOlder)
{
    QTemporaryDir other;
    QStringList first;
    // Forty larger pictures, so that the first import still has work to do when the second one
    // starts.
    for (int i = 0; i < 40; ++i) {
        const QString file = other.filePath(QString("old_%1.jpg").arg(i, 2, 10, QChar('0')));
        pickWrite(file, pickJpeg(200, 150));
        first.append(file);
    }
    pickWrite(path("new.jpg"), pickJpeg(30, 30));
    controller->loadPhotos(other.path(), first);
    controller->loadPhotos(dir.path(), {path("new.jpg")});
    ASSERT_TRUE(importDone());
    // Time for late results of the first import to arrive; any that got through would add an old_
    // name to the list.
    test::letTimersPass(300);
    EXPECT_EQ(names(), QStringList({"new.jpg"}));
    EXPECT_EQ(controller->folderPath(), dir.path());
}

TEST_F(PickControllerTest, ClosedDuringImportStartsNoWatch)
{
    QStringList files;
    for (int i = 0; i < 20; ++i) {
        files.append(path(QString("p%1.jpg").arg(i)));
        pickWrite(files.last(), pickJpeg(300, 200));
    }
    controller->loadPhotos(dir.path(), files);
    // Closed straight after the start, without waiting in between, so the end of the import has to
    // find the controller closed.
    controller->onClose();
    EXPECT_FALSE(controller->isLoading());
    test::letTimersPass(300);
    // The watch would start at the end of an import. Null also relies on the fake's destructor,
    // which clears the pointer left by earlier tests.
    EXPECT_EQ(PickFakeWatch::last(), nullptr);
    // A single photo handed over after closing is ignored as well.
    controller->loadPhoto(files.first());
    EXPECT_TRUE(controller->photoList().isEmpty());
}

TEST_F(PickControllerTest, CancelledImportKeepsWhatWasReadAndWatches)
{
    QStringList files;
    for (int i = 0; i < 30; ++i) {
        files.append(path(QString("p%1.jpg").arg(i, 2, 10, QChar('0'))));
        pickWrite(files.last(), pickJpeg(300, 200));
    }
    controller->loadPhotos(dir.path(), files);
    controller->cancelImport();
    EXPECT_FALSE(controller->isLoading());
    // The total drops from the 30 files given to those actually read. How many that is depends on
    // timing, so the test compares the two values and fixes no number.
    EXPECT_EQ(controller->totalCount(), int(controller->photoList().size()));
    ASSERT_TRUE(PickFakeWatch::last());
    EXPECT_TRUE(PickFakeWatch::last()->isWatching());
    const qsizetype kept = controller->photoList().size();
    // Pictures still being read at the cancel must not join the list afterwards.
    test::letTimersPass(300);
    EXPECT_EQ(controller->photoList().size(), kept);
}

TEST_F(PickControllerTest, FtpStartedImportsTheSaveFolderUnlessDeaf)
{
    pickWrite(path("b.jpg"), pickJpeg(30, 30));
    pickWrite(path("a.jpg"), pickJpeg(30, 30));
    pickWrite(path(".c.jpg"), pickJpeg(30, 30));
    pickWrite(path("DCIM/x.jpg"), pickJpeg(30, 30));
    QSignalSpy tookOver(controller.get(), &SelectController::ftpTookOver);

    // The event counts only with source type 0 and the page open; each row breaks one of the two
    // conditions and must leave the folder unset.
    struct Row { const char *name; int sourceType; bool pageOpen; };
    for (const Row &row : {Row{"folder mode", 1, true}, Row{"page closed", 0, false}}) {
        SCOPED_TRACE(row.name);
        controller->setSourceType(row.sourceType);
        controller->setPageOpen(row.pageOpen);
        bus().emitEvent(Events::ftpStarted, dir.path());
        EXPECT_EQ(controller->folderPath(), std::nullopt);
        EXPECT_EQ(tookOver.count(), 0);
    }

    controller->setSourceType(0);
    controller->setPageOpen(true);
    bus().emitEvent(Events::ftpStarted, dir.path());
    EXPECT_EQ(tookOver.count(), 1);
    // Taking over switches the source type to 2 by itself.
    EXPECT_EQ(controller->sourceType(), 2);
    ASSERT_TRUE(importDone());
    // Direct entries only, hidden names left out, sorted by name.
    EXPECT_EQ(names(), QStringList({"a.jpg", "b.jpg"}));

    // The receiver restarted on the same folder: the picks stay.
    controller->check(nullptr, record("b.jpg"));
    record("b.jpg")->tags = QString("放大");
    // With the source already at 2, the same event brings no second ftpTookOver, and the mark and
    // the tag must survive.
    bus().emitEvent(Events::ftpStarted, dir.path());
    EXPECT_EQ(tookOver.count(), 1);
    ASSERT_TRUE(importDone());
    EXPECT_EQ(names(), QStringList({"a.jpg", "b.jpg"}));
    EXPECT_EQ(record("b.jpg")->status, 1);
    EXPECT_EQ(record("b.jpg")->tags, QString("放大"));
}

TEST_F(PickControllerTest, TransferCompleteReadsThePlaceholderAndNotifiesLater)
{
    controller->setPageOpen(true);
    // The folder is still empty: this start only sets the source and puts the folder under watch,
    // so that shot.jpg arrives as a new file.
    bus().emitEvent(Events::ftpStarted, dir.path());
    ASSERT_TRUE(importDone());
    pickWrite(path("shot.jpg"), pickJpeg(50, 50, QString("2")));
    PickFakeWatch::last()->fire(FolderWatch::Change::created, path("shot.jpg"));
    ASSERT_EQ(record("shot.jpg")->complete, 0);
    QSignalSpy changed(controller.get(), &LocalPhotoController::changed);
    bus().emitEvent(Events::ftpTransferComplete, path("shot.jpg"));
    ASSERT_TRUE(vantrel::test::waitUntil([this] { return record("shot.jpg")->complete == 1; }, 5000));
    EXPECT_EQ(record("shot.jpg")->rating, 2);
    // Counted once the record is complete, so the next wait passes only if a further changed
    // signal follows the reading.
    const int afterRead = int(changed.count());
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return changed.count() > afterRead; }, 2000));

    // Closed: the events reach nothing.
    controller->onClose();
    // Zero means that the controller took its listeners off the bus when it closed, not merely
    // that it ignores the events.
    EXPECT_EQ(bus().listenerCount(Events::ftpStarted), 0);
    EXPECT_EQ(bus().listenerCount(Events::ftpTransferComplete), 0);
}

} // namespace
} // namespace vantrel
