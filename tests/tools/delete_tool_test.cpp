// The delete tool's removal of marked photos with the files of the same
// base name beside them, over a real folder.
#include "pick_fixture.h"

#include "controller/tools/delete_tool_controller.h"
#include "support/shown_bars.h"
#include "support/wait.h"
#include "widget/info_bar.h"
#include "widget/view_util.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vantrel {
namespace {

using test::PickFakeWatch;
using test::pickJpeg;
using test::pickWrite;

// Runs the controller over a real temporary folder with six listed photos in two folders and eight
// other files beside them. The set-up lives in prepare, apart from SetUp, so that startOver can
// repeat it in the middle of a test.
class DeleteToolTest : public ::testing::Test
{
protected:
    void SetUp() override { prepare(); }
    void TearDown() override
    {
        // TearDown runs even when prepare failed before it made the controller, which is then
        // still null.
        if (controller)
            controller->onClose();
    }
    // The folder and the controller as at the start.
    void prepare()
    {
        ASSERT_TRUE(dir.isValid());
        const QByteArray photo = pickJpeg(40, 30);
        for (const char *name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0003.png", "sub/IMG_0001.JPG",
                                 "sub/IMG_0004.JPG"})
            pickWrite(dir.filePath(name), photo);
        // The expected lists need a file system that keeps IMG_0001.CR2 and img_0001.cr2 apart;
        // where letter case is ignored, the second write would land on the first file.
        for (const char *name : {"IMG_0001.CR2", "IMG_0001.xmp", "img_0001.cr2", "IMG_0001.JPG.bak", "IMG_0002.CR2",
                                 "IMG_0003.CR2", "sub/IMG_0001.CR2", "sub/IMG_0004.ARW"})
            pickWrite(dir.filePath(name), "raw bytes");
        controller = std::make_unique<DeleteToolController>();
        // The fake reports a change only when fire is called, which no test here does, so the list
        // changes through the deletion alone.
        controller->setFolderWatchFactory(PickFakeWatch::factory());
        controller->onInit();
        QStringList files;
        for (const char *name : {"IMG_0001.JPG", "sub/IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0003.png",
                                 "sub/IMG_0004.JPG"})
            files.append(dir.filePath(name));
        controller->loadPhotos(dir.path(), files);
        ASSERT_TRUE(vantrel::test::waitUntil([this] { return !controller->isLoading(); }, 10000));
        ASSERT_EQ(controller->photoList().size(), 6);
    }
    // Closes and drops the old controller before its folder goes, then builds both again at the
    // same path, which dir still holds.
    void startOver()
    {
        TearDown();
        controller.reset();
        ASSERT_TRUE(QDir(dir.path()).removeRecursively() && QDir().mkpath(dir.path()));
        prepare();
    }

    // Compares full paths, as two listed photos are called IMG_0001.JPG. A name that is not listed
    // marks nothing and raises no failure.
    void mark(const QString &relative)
    {
        for (const LocalPhotoPtr &photo : controller->photoList())
            if (photo->path == dir.filePath(relative))
                controller->check(nullptr, photo);
    }
    // Gives the top folder's files first, then those of sub, each part sorted with capitals before
    // small letters; that is why img_0001.cr2 comes after IMG_0003.png.
    QStringList left() const
    {
        QStringList out;
        for (const QString &sub : {QString(), QString("sub/")})
            for (const QString &name : QDir(dir.filePath(sub)).entryList(QDir::Files, QDir::Name))
                out.append(sub + name);
        return out;
    }
    // Keeps the controller's own order, unlike left(), so a comparison also checks that a deletion
    // does not reorder the remaining photos.
    QStringList listed() const
    {
        QStringList out;
        for (const LocalPhotoPtr &photo : controller->photoList())
            out.append(QDir(dir.path()).relativeFilePath(photo->path));
        return out;
    }

    // Declared before the controller and so destroyed after it: the folder outlives the object
    // that works in it.
    QTemporaryDir dir;
    std::unique_ptr<DeleteToolController> controller;
};

TEST(DeleteToolNameTest, BaseNameDropsOnlyTheLastExtension)
{
    // Only the last dot cuts: x.jpg.jpg gives x.jpg. A name without a dot stays whole, and .xmp
    // leaves an empty base name.
    const std::pair<const char *, const char *> rows[] = {
        {"IMG_0001.JPG", "IMG_0001"}, {"a.b.jpg", "a.b"}, {"x.jpg.jpg", "x.jpg"}, {"README", "README"}, {".xmp", ""}};
    for (const auto &[name, base] : rows)
        EXPECT_EQ(DeleteToolController::getPureName(name), QString(base)) << name;
}

TEST_F(DeleteToolTest, MarkedPhotosGoWithTheirTwinsBesideThem)
{
    mark("IMG_0001.JPG");
    mark("sub/IMG_0004.JPG");
    const DeleteToolController::Outcome outcome = controller->deleteSelected();
    EXPECT_TRUE(outcome.ok());
    // Counts photos, not files: five files go here, IMG_0001 as JPG, CR2 and xmp, and sub/IMG_0004
    // as JPG and ARW.
    EXPECT_EQ(outcome.photosRemoved, 2);
    // Other letter case, another folder, another base name: untouched.
    EXPECT_EQ(left(), QStringList({"IMG_0001.JPG.bak", "IMG_0002.CR2", "IMG_0002.JPG", "IMG_0003.CR2", "IMG_0003.JPG",
                                   "IMG_0003.png", "img_0001.cr2", "sub/IMG_0001.CR2", "sub/IMG_0001.JPG"}));
    EXPECT_EQ(listed(), QStringList({"sub/IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0003.png"}));
    EXPECT_EQ(controller->getSelectedCount(), 0);
}

TEST_F(DeleteToolTest, ListedUnmarkedPhotoOfTheSameBaseNameIsSpared)
{
    // The CR2 goes along because it is not in the photo list; the PNG has the same base name but
    // is a listed photo, so it would need a mark of its own.
    mark("IMG_0003.JPG");
    EXPECT_TRUE(controller->deleteSelected().ok());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("IMG_0003.JPG")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("IMG_0003.CR2")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("IMG_0003.png")));
    EXPECT_TRUE(listed().contains("IMG_0003.png"));
    EXPECT_FALSE(listed().contains("IMG_0003.JPG"));
}

// A file that cannot be removed (made immutable, on a read-only disk) ends
// the deletion. The photo's own file is tried first, so one that cannot go
// keeps its RAW twin; a twin that cannot go after its photo leaves that
// photo half deleted. The bar, on the page until it is closed, names photo
// by photo what went and what is still there; the photos left keep their
// marks.
TEST_F(DeleteToolTest, AFileThatCannotGoIsNamedWithWhatWentAndWhatStayed)
{
    // In each row, marked, stubborn and listed are paths relative to the folder, tried holds bare
    // file names in the order of the attempts, and left covers the top folder only.
    const struct
    {
        const char *name;
        QStringList marked;
        QString stubborn;
        QStringList tried;
        QStringList left;
        QStringList listed;
        QString report;
    } rows[] = {
        {"the JPG cannot go",
         {"IMG_0001.JPG", "IMG_0003.JPG"},
         "IMG_0003.JPG",
         {"IMG_0001.JPG", "IMG_0001.CR2", "IMG_0001.xmp", "IMG_0003.JPG"},
         {"IMG_0001.JPG.bak", "IMG_0002.CR2", "IMG_0002.JPG", "IMG_0003.CR2", "IMG_0003.JPG", "IMG_0003.png",
          "img_0001.cr2"},
         {"sub/IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0003.png", "sub/IMG_0004.JPG"},
         "IMG_0003.JPG 无法删除，这张照片未删除（同名文件 IMG_0003.CR2 已保留）\n"
         "已删除 1 张照片：IMG_0001.JPG、IMG_0001.CR2、IMG_0001.xmp"},
        {"its RAW cannot go",
         {"IMG_0002.JPG", "sub/IMG_0004.JPG"},
         "IMG_0002.CR2",
         {"IMG_0002.JPG", "IMG_0002.CR2"},
         {"IMG_0001.CR2", "IMG_0001.JPG", "IMG_0001.JPG.bak", "IMG_0001.xmp", "IMG_0002.CR2", "IMG_0003.CR2",
          "IMG_0003.JPG", "IMG_0003.png", "img_0001.cr2"},
         {"IMG_0001.JPG", "sub/IMG_0001.JPG", "IMG_0003.JPG", "IMG_0003.png", "sub/IMG_0004.JPG"},
         "IMG_0002.JPG 只删除了一部分：已删除 IMG_0002.JPG；IMG_0002.CR2 无法删除\n"
         "其余 1 张已选照片未删除，仍为已选"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The first row uses the folder SetUp made; each later one needs a fresh folder, as the
        // row before it deleted files and left a mark.
        if (&row != rows)
            startOver();
        // A new page for each row, so that the bar of one row is not counted in the next.
        QWidget page;
        page.resize(1318, 720);
        page.show();
        ViewUtil::setGlobalContext(&page);
        for (const QString &name : row.marked)
            mark(name);
        const QString stubborn = dir.filePath(row.stubborn);
        QStringList tried;
        // Notes each attempt, refuses the stubborn file without touching it and really removes the
        // others. It refers to variables of this pass, and the next pass begins with a new
        // controller.
        controller->setRemover([&](const QString &path) {
            tried.append(QFileInfo(path).fileName());
            return path == stubborn ? false : QFile::remove(path);
        });
        const DeleteToolController::Outcome outcome = controller->deleteSelected();
        EXPECT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.failedFile, row.stubborn);
        EXPECT_EQ(tried, row.tried);
        QStringList onDisk = left();
        onDisk.removeIf([](const QString &name) { return name.startsWith("sub/"); });
        EXPECT_EQ(onDisk, row.left);
        // The record follows the photo's own file: in the second row IMG_0002.JPG leaves the list
        // although its CR2 is still on the disk.
        EXPECT_EQ(listed(), row.listed);
        // What was not deleted keeps its mark.
        EXPECT_EQ(controller->getSelectedCount(), 1);
        EXPECT_EQ(test::seenInfoBarTexts(&page), QStringList{"无法删除文件|" + row.report});
        const QList<InfoBar *> bars = test::seenInfoBars(&page);
        ASSERT_EQ(bars.size(), 1);
        EXPECT_EQ(bars.first()->duration(), 0) << "gone before it was read";
        // The page dies at the end of this pass, so the global pointer to it must be cleared
        // first.
        ViewUtil::setGlobalContext(nullptr);
    }
}

TEST_F(DeleteToolTest, PhotoAlreadyGoneKeepsItsRecordAndNothingMarkedChangesNothing)
{
    EXPECT_TRUE(controller->deleteSelected().ok());
    EXPECT_EQ(controller->photoList().size(), 6);

    mark("sub/IMG_0004.JPG");
    // Photo and twin vanish without a watch event, so the controller still lists the photo as
    // marked. A file already missing is no failure, but it does not count as removed either.
    QFile::remove(dir.filePath("sub/IMG_0004.JPG"));
    QFile::remove(dir.filePath("sub/IMG_0004.ARW"));
    const DeleteToolController::Outcome outcome = controller->deleteSelected();
    EXPECT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.photosRemoved, 0);
    EXPECT_TRUE(listed().contains("sub/IMG_0004.JPG"));
    EXPECT_EQ(controller->getSelectedCount(), 1);
}

} // namespace
} // namespace vantrel
