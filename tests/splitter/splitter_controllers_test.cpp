// The two splitters' controllers: member creation of the group split page
// against the in-process stand-in (pairing by title in the answer's order,
// refusals and empty answers keep the groups), the tool's import and its
// saving of groups as folders that never replace a file.
#include "support/service_fixture.h"
#include "splitter_fixture.h"

#include "controller/project_group/photo_splitter_controller.h"
#include "controller/splitter/splitter_model.h"
#include "controller/tools/photo_splitter_tool_controller.h"
#include "utils/file/safe_file_writer.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "routes/project_records.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

// Reduces a file to the SHA-256 digest of its bytes, so two files can be compared by content
// whatever their names are.
QByteArray splitterCtlHash(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class SplitterCtlFixture : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // A fatal assertion in the base SetUp() returns from that function alone, so without this
        // check the code below would go on with a fixture that is half set up.
        if (HasFatalFailure())
            return;
        signInAsMain();
        // The group is written straight into the database. A failed insert becomes id 0, which the
        // assertion below turns into a clear stop.
        groupId = standIn().database()
                      .insert(QStringLiteral("INSERT INTO project_groups (gid, title, status, settings, create_time,"
                                             " last_update_time) VALUES (?, ?, 3, ?, 1, 1)"),
                              {mainSession().gid, QStringLiteral("三年二班毕业照"),
                               QString::fromStdString(ProjectRecords::defaultSettings().dump())})
                      .value_or(0);
        ASSERT_GT(groupId, 0);
        ProjectGroup group;
        group.id = groupId;
        controller = std::make_unique<PhotoSplitterController>(group, QString(), QStringList());
        // Takes the place of the upload queue, so a test can inspect the items in the order they
        // were handed over.
        controller->setUploadSink([this](const QList<UploadItemPtr> &items) { queued += items; });
        createdEvent = bus().on(Events::projectCreated, [this](const QVariant &arg) { created.append(arg); });
        // Done last, so that lastRequest() in a test cannot find a request made while setting up.
        requestLog().clear();
    }
    void TearDown() override
    {
        // The listener captures this fixture, so it is taken off the bus before the fixture goes.
        // The controller follows, ahead of the base class ending what it was using.
        bus().off(createdEvent);
        controller.reset();
        ServiceFixture::TearDown();
    }
    // Groups of real files, in this order; the second photo of each is a
    // group photo.
    void addGroups(const QStringList &names)
    {
        for (const QString &name : names) {
            auto group = std::make_shared<PhotoGroup>();
            group->name = name;
            for (int i = 0; i < 2; ++i) {
                // Group A gets A_0.jpg and A_1.jpg, so a file name tells which group it was made
                // for, even after the group has been copied under another name.
                const QString path = dir.path() + QStringLiteral("/%1_%2.jpg").arg(name).arg(i);
                ASSERT_TRUE(test::splitterWriteJpeg(path, {}));
                auto photo = test::splitterPhoto(QFileInfo(path).fileName(), std::nullopt, path);
                photo->isMultiple = i == 1;
                group->photos.append(photo);
            }
            // Appended to the model directly, which keeps the order given and skips the model's
            // own naming rules.
            controller->model()->groups.append(group);
        }
    }
    // Turns the asynchronous createProjects() into a plain call by waiting for its callback. If
    // the wait runs out, the failure is recorded and the result is empty, which is why callers
    // check the outcome before they read from it.
    std::optional<PhotoSplitterController::Outcome> create(int quality = 96, qint64 pixels = 15'000'000)
    {
        std::optional<PhotoSplitterController::Outcome> outcome;
        controller->createProjects(quality, pixels, [&](PhotoSplitterController::Outcome o) { outcome = o; });
        EXPECT_TRUE(waitFor([&] { return outcome.has_value(); }));
        return outcome;
    }
    // Joins the title of the target project with the photo's file name, as in "A:A_0.jpg", so that
    // one list shows both the pairing and the order.
    QStringList queuedNames() const
    {
        QStringList out;
        for (const UploadItemPtr &item : queued)
            out.append(item->target.title + QLatin1Char(':') + item->name);
        return out;
    }

    QTemporaryDir dir;
    qint64 groupId = 0;
    std::unique_ptr<PhotoSplitterController> controller;
    // Grows over several create() calls within one test.
    QList<UploadItemPtr> queued;
    QVariantList created;
    EventBus::ListenerId createdEvent{};
};

TEST_F(SplitterCtlFixture, MembersPairByTitleInTheAnswersOrder)
{
    addGroups({"C", "A", "B"});
    const auto outcome = create();
    ASSERT_TRUE(outcome && outcome->created);
    // The titles travel in one field, joined by commas that are encoded as %2C, in the model's
    // order C, A, B and not sorted.
    EXPECT_EQ(wire(lastRequest("/project/group/create/batch")),
              QByteArray("id=") + QByteArray::number(groupId) + "&titles=C%2CA%2CB");
    // The stand-in answers sorted by title: A's drafts go first.
    EXPECT_EQ(queuedNames(), QStringList({"A:A_0.jpg", "A:A_1.jpg", "B:B_0.jpg", "B:B_1.jpg", "C:C_0.jpg", "C:C_1.jpg"}));
    // Index 1 is A's second photo, which addGroups() marked as a group photo; hence isMultiple is
    // expected to be true.
    const UploadItemPtr &item = queued[1];
    EXPECT_EQ(item->type, 1);
    EXPECT_EQ(item->quality, 96);
    EXPECT_EQ(item->size, 15'000'000);
    EXPECT_EQ(item->isMultiple, true);
    EXPECT_EQ(item->isCopy, false);
    EXPECT_EQ(item->fileSize, QFileInfo(item->file).size());
    EXPECT_EQ(item->target.groupId, groupId);
    // Groups whose projects were created leave the model, so a second run would not create them
    // again.
    EXPECT_TRUE(controller->model()->groups.isEmpty());
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].toMap().value("groupId").toLongLong(), groupId);
    EXPECT_EQ(created[0].toMap().value("isGroup").toBool(), true);
}

// Shows that the order of the answer decides the queue: the groups are A, B, C, A1 in the model,
// but the answer lists C, A, B, Z, A1, and the items follow it.
TEST_F(SplitterCtlFixture, AnsweredCABQueuesCFirstAndCopiesCarryTheirFlag)
{
    addGroups({"A", "B", "C"});
    // The copy is named A1 but holds the same files as A, which is why A_0.jpg is expected under
    // the title A1 below.
    controller->model()->copyGroup(controller->model()->groups[0], 1); // A1
    faults().add("/project/group/create/batch",
                 Fault::successWith(R"([{"id":903,"title":"C","groupId":1,"cover":""},{"id":901,"title":"A","groupId":1,"cover":""},)"
                                    R"({"id":902,"title":"B","groupId":1,"cover":""},{"id":904,"title":"Z","groupId":1,"cover":""},)"
                                    R"({"id":905,"title":"A1","groupId":1,"cover":""}])"));
    const auto outcome = create(80, 2'000'000);
    ASSERT_TRUE(outcome && outcome->created);
    // Z matches no group and gets nothing.
    EXPECT_EQ(queuedNames(), QStringList({"C:C_0.jpg", "C:C_1.jpg", "A:A_0.jpg", "A:A_1.jpg", "B:B_0.jpg", "B:B_1.jpg",
                                          "A1:A_0.jpg", "A1:A_1.jpg"}));
    // The id comes from the answer's record titled C, so the pairing went by title and not by
    // position, which would have put A first.
    EXPECT_EQ(queued[0]->target.id, 903);
    // Four groups of two photos each make 8; the unmatched Z adds nothing.
    EXPECT_EQ(outcome->queued, 8);
    EXPECT_EQ(queued[2]->isCopy, false);
    // With two items a group, C takes places 0 and 1, A 2 and 3, B 4 and 5, and A1 6 and 7. So 6
    // is the copy's first photo and 7 its group photo.
    EXPECT_EQ(queued[6]->isCopy, true);
    EXPECT_EQ(queued[7]->isMultiple, true);
}

TEST_F(SplitterCtlFixture, RefusalsAndEmptyAnswersKeepTheGroups)
{
    // `announced` tells whether projectCreated is expected, and `message` whether the outcome
    // carries a text of its own. A refusal has none there, whereas a success without usable data
    // does.
    struct Case
    {
        const char *name;
        Fault fault;
        bool announced;
        bool message;
    };
    const Case cases[] = {
        // A refusal is read again as every ending that reached the backend.
        {"refused", Fault::bodyCode("1001", "项目不存在"), true, false},
        {"0000 without data", Fault::bodyCode("0000"), true, true},
        {"empty list", Fault::successWith("[]"), true, true},
    };
    addGroups({"A", "B"});
    // The same two groups serve each case, which works just because a failed run leaves them in
    // the model.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The events add up over the cases, so they are cleared here. `queued` is not, as it has
        // to stay empty throughout.
        created.clear();
        faults().add("/project/group/create/batch", c.fault);
        const auto outcome = create();
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(outcome->created);
        EXPECT_EQ(!outcome->message.isEmpty(), c.message);
        EXPECT_EQ(controller->model()->groups.size(), 2);
        EXPECT_TRUE(queued.isEmpty());
        EXPECT_EQ(created.size(), c.announced ? 1 : 0);
    }
    // The second request of a run meets the fault: the first one passed.
    faults().addAt("/project/group/create/batch", Fault::bodyCode("1001", "项目不存在"), 2);
    EXPECT_TRUE(create()->created);
    // A and B left the model with the success above, so the one group still there after the
    // refusal is D.
    addGroups({"D"});
    EXPECT_FALSE(create()->created);
    EXPECT_EQ(controller->model()->groups.size(), 1);
}

// The file is removed after the model has taken the photo. The project is still created and the
// group's other photo is queued; the lost path is reported in the outcome.
TEST_F(SplitterCtlFixture, APhotoGoneBeforeQueuingIsReportedAndSkipped)
{
    addGroups({"A"});
    const QString gone = controller->model()->groups[0]->photos[0]->path;
    QFile::remove(gone);
    const auto outcome = create();
    ASSERT_TRUE(outcome && outcome->created);
    EXPECT_EQ(outcome->unreadable, QStringList({gone}));
    EXPECT_EQ(queuedNames(), QStringList({"A:A_1.jpg"}));
}

TEST(SplitterToolTest, CollectingAnImport)
{
    QTemporaryDir dir;
    const QString r = dir.path();
    // Each file holds JPEG bytes, notes.txt included, so what is skipped here is skipped for its
    // name or its place and not for its content.
    for (const char *name : {"a.jpg", "b.png", "notes.txt", ".hidden.jpg", "A/c.JPG", "A/x/d.jpg", "B/e.jpeg",
                             "B/._e.jpeg"})
        ASSERT_TRUE(test::splitterWriteJpeg(r + "/" + name, {}));
    using Tool = PhotoSplitterToolController;
    // Makes the paths relative to the import folder, so the expected lists do not depend on where
    // the temporary folder lies.
    auto rel = [&](const QStringList &files) {
        QStringList out;
        for (const QString &f : files)
            out.append(QDir(r).relativeFilePath(f));
        return out;
    };
    // A chosen folder is its own root. Its files and those one folder down are taken, so A/x/d.jpg
    // is too deep. Names starting with a dot are left out, and the ending is matched in either
    // case, as c.JPG shows.
    Tool::Import chosen = Tool::collect({r}, true);
    EXPECT_EQ(chosen.root, QDir::cleanPath(r));
    EXPECT_EQ(rel(chosen.files), QStringList({"A/c.JPG", "B/e.jpeg", "a.jpg", "b.png"}));
    // For dropped files the root is the folder that holds them, so they belong to no group.
    Tool::Import droppedFiles = Tool::collect({r + "/a.jpg", r + "/notes.txt", r + "/b.png"}, false);
    EXPECT_EQ(droppedFiles.root, QDir::cleanPath(r));
    EXPECT_EQ(rel(droppedFiles.files), QStringList({"a.jpg", "b.png"}));
    // For dropped folders the root is the folder above them. With A itself as the root, its photos
    // would lie directly in the root and A would not become a group.
    Tool::Import droppedFolders = Tool::collect({r + "/A", r + "/B"}, false);
    EXPECT_EQ(droppedFolders.root, QDir::cleanPath(r));
    SplitterModel model({});
    for (const QString &f : droppedFolders.files)
        model.place(test::splitterPhoto(QFileInfo(f).fileName(), std::nullopt, f), droppedFolders.root);
    ASSERT_EQ(model.groups.size(), 2);
    EXPECT_EQ(model.groups[1]->name, "B");
    EXPECT_TRUE(Tool::collect({r + "/notes.txt"}, false).files.isEmpty());
}

TEST(SplitterToolTest, FoldersStayInsideTheDestination)
{
    QTemporaryDir dir;
    const QString d = QDir::cleanPath(dir.path());
    // These folders exist beforehand, so the names A, A1 and 分组 are taken and force the numbering.
    QDir(d).mkpath("A");
    QDir(d).mkpath("A1");
    QDir(d).mkpath("分组");
    struct Case
    {
        const char *group;
        const char *folder;
    };
    // A number is added to the name tried last: A is taken, then A1, so the result is A12 and not
    // A2. A name that cleaning leaves empty, such as "/" or "..", becomes 分组, which is taken as
    // well and gives 分组1. Separators and leading dots are dropped, so "../x" ends up as x inside
    // the destination.
    const Case cases[] = {
        {"A", "A12"}, {"B", "B"}, {"../x", "x"}, {"/", "分组1"}, {".", "分组1"}, {"..", "分组1"}, {"..逃逸x", "逃逸x"}, {". .A", "A12"},
        {"a/b\\c?d&e=f", "abcdef"}, {"x\ty\n", "xy"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.group);
        EXPECT_EQ(PhotoSplitterToolController::folderFor(d, QString::fromUtf8(c.group)),
                  d + "/" + QString::fromUtf8(c.folder));
    }
}

TEST(SplitterToolTest, SavingNeverReplacesAFileAndKeepsFailedGroups)
{
    QTemporaryDir src;
    QTemporaryDir dest;
    const QString s = src.path();
    const QString d = QDir::cleanPath(dest.path());
    // Different shades give the two files named IMG_1.jpg different bytes, so the hashes below can
    // tell which one arrived under which name.
    ASSERT_TRUE(test::splitterWriteJpeg(s + "/one/IMG_1.jpg", {}, 10));
    ASSERT_TRUE(test::splitterWriteJpeg(s + "/two/IMG_1.jpg", {}, 200));
    ASSERT_TRUE(test::splitterWriteJpeg(s + "/IMG_2.jpg", {}, 90));
    ASSERT_TRUE(test::splitterWriteJpeg(d + "/A/IMG_2.jpg", {}, 50)); // not ours: kept
    // Taken before saving, to show afterwards that the file already in the destination was not
    // touched.
    const QByteArray theirs = splitterCtlHash(d + "/A/IMG_2.jpg");

    PhotoSplitterToolController tool;
    SplitterModel *model = tool.model();
    auto photo = [](const QString &path) {
        return test::splitterPhoto(QFileInfo(path).fileName(), std::nullopt, path);
    };
    auto add = [&](const QString &name, const QStringList &paths) {
        auto group = std::make_shared<PhotoGroup>();
        group->name = name;
        for (const QString &p : paths)
            group->photos.append(photo(p));
        model->groups.append(group);
    };
    add("A", {s + "/one/IMG_1.jpg", s + "/two/IMG_1.jpg", s + "/IMG_2.jpg"});
    // One photo that exists and one that does not, so this group is saved in part.
    add("B", {s + "/IMG_2.jpg", s + "/gone.jpg"});
    QList<int> progress;
    // Both signals are connected before save() is called, so the first report, with 0 done, is not
    // missed.
    QObject::connect(&tool, &PhotoSplitterToolController::saveProgress, [&](int done, int) { progress.append(done); });
    bool finished = false;
    QObject::connect(&tool, &PhotoSplitterToolController::saveFinished, [&] { finished = true; });
    tool.save(d);
    ASSERT_TRUE(test::splitterWait([&] { return finished; }));
    // Three photos in A and two in B make five steps after the initial 0. The missing file counts
    // as a step too, so the progress still reaches its end.
    EXPECT_EQ(progress, QList<int>({0, 1, 2, 3, 4, 5}));
    // A existed: the group went to A1; the two IMG_1 both arrived.
    EXPECT_EQ(splitterCtlHash(d + "/A1/IMG_1.jpg"), splitterCtlHash(s + "/one/IMG_1.jpg"));
    // The second file of the same name gets a number before its ending instead of replacing the
    // first.
    EXPECT_EQ(splitterCtlHash(d + "/A1/IMG_1(1).jpg"), splitterCtlHash(s + "/two/IMG_1.jpg"));
    EXPECT_EQ(splitterCtlHash(d + "/A/IMG_2.jpg"), theirs);
    EXPECT_TRUE(QFileInfo::exists(d + "/B/IMG_2.jpg"));
    // No temporary file is left anywhere.
    for (const QString &folder : {d + "/A1", d + "/B"})
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(".part").isEmpty());
    // The failed copy is listed; its group stays holding just that photo.
    ASSERT_EQ(tool.saveFailures().size(), 1);
    EXPECT_EQ(tool.saveFailures()[0].path, s + "/gone.jpg");
    // A was saved completely and left the model. B stays with the photo that failed, so saving
    // again would not copy IMG_2.jpg a second time.
    ASSERT_EQ(model->groups.size(), 1);
    EXPECT_EQ(model->groups[0]->name, "B");
    EXPECT_EQ(model->groups[0]->photos.size(), 1);

    // The number goes before the last dot, or at the end when the name has none.
    EXPECT_EQ(SafeFileWriter::numberedName("a.b.jpg", 2), "a.b(2).jpg");
    EXPECT_EQ(SafeFileWriter::numberedName("README", 1), "README(1)");
}

} // namespace
} // namespace vantrel::standin
