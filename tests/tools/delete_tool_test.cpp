// The delete tool's removal of marked photos with the files of the same
// base name beside them, over a real folder.
#include "pick_fixture.h"

#include "controller/tools/delete_tool_controller.h"
#include "support/wait.h"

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

class DeleteToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QByteArray photo = pickJpeg(40, 30);
        for (const char *name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0003.png", "sub/IMG_0001.JPG",
                                 "sub/IMG_0004.JPG"})
            pickWrite(dir.filePath(name), photo);
        for (const char *name : {"IMG_0001.CR2", "IMG_0001.xmp", "img_0001.cr2", "IMG_0001.JPG.bak", "IMG_0002.CR2",
                                 "IMG_0003.CR2", "sub/IMG_0001.CR2", "sub/IMG_0004.ARW"})
            pickWrite(dir.filePath(name), "raw bytes");
        controller = std::make_unique<DeleteToolController>();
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
    void TearDown() override { controller->onClose(); }

    void mark(const QString &relative)
    {
        for (const LocalPhotoPtr &photo : controller->photoList())
            if (photo->path == dir.filePath(relative))
                controller->check(nullptr, photo);
    }
    QStringList left() const
    {
        QStringList out;
        for (const QString &sub : {QString(), QString("sub/")})
            for (const QString &name : QDir(dir.filePath(sub)).entryList(QDir::Files, QDir::Name))
                out.append(sub + name);
        return out;
    }
    QStringList listed() const
    {
        QStringList out;
        for (const LocalPhotoPtr &photo : controller->photoList())
            out.append(QDir(dir.path()).relativeFilePath(photo->path));
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<DeleteToolController> controller;
};

TEST(DeleteToolNameTest, BaseNameDropsOnlyTheLastExtension)
{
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
    EXPECT_EQ(outcome.photosRemoved, 2);
    // Other letter case, another folder, another base name: untouched.
    EXPECT_EQ(left(), QStringList({"IMG_0001.JPG.bak", "IMG_0002.CR2", "IMG_0002.JPG", "IMG_0003.CR2", "IMG_0003.JPG",
                                   "IMG_0003.png", "img_0001.cr2", "sub/IMG_0001.CR2", "sub/IMG_0001.JPG"}));
    EXPECT_EQ(listed(), QStringList({"sub/IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0003.png"}));
    EXPECT_EQ(controller->getSelectedCount(), 0);
}

TEST_F(DeleteToolTest, ListedUnmarkedPhotoOfTheSameBaseNameIsSpared)
{
    mark("IMG_0003.JPG");
    EXPECT_TRUE(controller->deleteSelected().ok());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("IMG_0003.JPG")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("IMG_0003.CR2")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("IMG_0003.png")));
    EXPECT_TRUE(listed().contains("IMG_0003.png"));
    EXPECT_FALSE(listed().contains("IMG_0003.JPG"));
}

TEST_F(DeleteToolTest, FailedRemovalStopsAndKeepsThePhotoMarked)
{
    mark("IMG_0001.JPG");
    mark("IMG_0002.JPG");
    const QString stubborn = dir.filePath("IMG_0001.JPG");
    QStringList tried;
    controller->setRemover([&](const QString &path) {
        tried.append(QFileInfo(path).fileName());
        return path == stubborn ? false : QFile::remove(path);
    });
    const DeleteToolController::Outcome outcome = controller->deleteSelected();
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error, QString("无法删除文件"));
    EXPECT_EQ(outcome.failedFile, QString("IMG_0001.JPG"));
    // The twin listed before it went; nothing after the failure was tried.
    EXPECT_EQ(tried, QStringList({"IMG_0001.CR2", "IMG_0001.JPG"}));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("IMG_0001.xmp")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("IMG_0002.JPG")));
    EXPECT_EQ(controller->photoList().size(), 6);
    EXPECT_EQ(controller->getSelectedCount(), 2);
}

TEST_F(DeleteToolTest, PhotoAlreadyGoneKeepsItsRecordAndNothingMarkedChangesNothing)
{
    EXPECT_TRUE(controller->deleteSelected().ok());
    EXPECT_EQ(controller->photoList().size(), 6);

    mark("sub/IMG_0004.JPG");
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
