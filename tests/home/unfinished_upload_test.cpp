// The home page of a new session asks about the photos the account's last
// session left unsent, and adds them again when asked to.
#include "home_fixture.h"

#include "controller/upload/upload_controller.h"
#include "page/home/home_page.h"
#include "platform/app_settings.h"
#include "support/shown_bars.h"
#include "widget/message_dialog.h"
#include "fault.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

class UnfinishedUploadTest : public HomeFixture
{
protected:
    void SetUp() override
    {
        HomeFixture::SetUp();
        // A failed ASSERT in the base SetUp() only leaves that function, so without this check the
        // set-up would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(photos.isValid());
        // The queue's puts go to the stand-in's cloud storage.
        ASSERT_TRUE(AppSettings::shared().setRegionQueryHost(baseUrl().toString() + QStringLiteral("/qiniu-uc")));
        signInAsMain();
        loadPermissions();
    }

    void TearDown() override
    {
        // The settings object is shared by the whole process, so the region host set for this test
        // would otherwise carry over into the next one.
        AppSettings::shared().resetToDefaults();
        HomeFixture::TearDown();
    }

    // Creates the project over HTTP as the main account. A failure is recorded without stopping
    // the caller, and an answer whose data has no id gives a target with id 0.
    UploadTarget createProject(const QString &title)
    {
        const standin::HttpAnswer answer =
            postJson("/project/create", {{"type", 1}, {"title", title.toStdString()}}, &mainSession());
        EXPECT_EQ(answer.code(), QString("0000")) << answer.body.toStdString();
        return {answer.json()["data"].value("id", qint64(0)), title, std::nullopt};
    }

    // Writes count real JPEG files and returns an upload item for each. Names depend on the index
    // alone, so calls for different projects reuse the same paths: DSC_0000.jpg is one file,
    // however many projects it is meant for.
    QList<UploadItemPtr> drafts(const UploadTarget &project, int count)
    {
        QList<UploadItemPtr> items;
        for (int i = 0; i < count; ++i) {
            auto item = std::make_shared<UploadItem>();
            item->type = 1;
            item->target = project;
            item->name = QStringLiteral("DSC_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            item->file = photos.filePath(item->name);
            // Width and colour vary with the index, so the files of one call differ: index 0 is 40
            // pixels wide with red 0, index 7 is 47 wide with red 210.
            QImage image(40 + i, 30, QImage::Format_RGB888);
            image.fill(QColor(30 * i % 255, 120, 200));
            EXPECT_TRUE(image.save(item->file, "JPG"));
            item->fileSize = QFileInfo(item->file).size();
            item->size = 2000000;
            items << item;
        }
        return items;
    }

    // Counts the project's rows for each name, so a photo registered twice shows up as 2. A name
    // without a row is missing from the hash, and value() then gives 0.
    QHash<QString, int> registered(qint64 pid)
    {
        QSqlQuery rows = standIn().database().exec(
            QStringLiteral("SELECT name, COUNT(*) FROM project_photos WHERE project_id = ? AND kind = 1 GROUP BY name"),
            {pid});
        QHash<QString, int> counts;
        while (rows.next())
            counts.insert(rows.value(0).toString(), rows.value(1).toInt());
        return counts;
    }

    // The question the user sees, or nullptr.
    MessageDialog *shownQuestion() const
    {
        // Dialogs that exist but aren't on screen are found too, so each one is checked for being
        // seen.
        for (MessageDialog *dialog : window->findChildren<MessageDialog *>())
            if (seenByUser(dialog))
                return dialog;
        return nullptr;
    }

    // Hidden labels are left out, so a text counts only if it is on screen.
    static QStringList labels(const QWidget *widget)
    {
        QStringList texts;
        for (const QLabel *label : widget->findChildren<QLabel *>())
            if (label->isVisible())
                texts << label->text();
        return texts;
    }

    // Lives as long as the fixture, so files written for the last session can still be read by the
    // next one. The directory is removed with it.
    QTemporaryDir photos;
};

TEST_F(UnfinishedUploadTest, NextSessionShowsTheProjectLeftShortAndAddsItsPhotosWithoutDoubles)
{
    const UploadTarget project = createProject(QStringLiteral("陈先生 婚纱照"));
    const QList<UploadItemPtr> items = drafts(project, 8);
    {
        // The last session: three photos went, then it ended.
        QString error;
        // The first three puts are answered and from the fourth on /up stays silent, which holds
        // the queue at three finished photos out of eight.
        ASSERT_TRUE(faults().addScript(QStringLiteral("/up silence times=always at=4\n"), &error));
        UploadController last;
        last.onInit();
        // Photos have to be really sent here, so the test waits for the controller to be running
        // before it adds them. The other tests close the session at once and need no such wait.
        ASSERT_TRUE(waitUntil([&] { return last.notifyTimer().isActive(); }));
        last.addList(items);
        ASSERT_TRUE(waitUntil([&] { return last.getCompleteCount() == 3; }, 20000));
        last.onClose();
        // The next session's puts must be answered again, or the remaining five would never
        // finish.
        faults().clear();
    }
    // The server's own count must agree with the queue's before the next session starts from it.
    ASSERT_EQ(registered(project.id).size(), 3);

    openHome();
    MessageDialog *question = nullptr;
    // The assignment inside the condition keeps the dialog that ended the wait, for use below.
    ASSERT_TRUE(waitUntil([&] { return (question = shownQuestion()) != nullptr; }));
    EXPECT_TRUE(window->isAncestorOf(question));
    // Eight photos less the three that went leaves five.
    EXPECT_TRUE(labels(question).contains(QStringLiteral("上次有5张照片未上传完成：陈先生 婚纱照/底片")))
        << labels(question).join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(question->confirmButton()->text(), QStringLiteral("继续上传"));
    EXPECT_EQ(question->cancelButton()->text(), QStringLiteral("不再提醒"));
    saveShot(window, QStringLiteral("unfinished_upload_question"));

    question->confirmButton()->click();
    settle();
    EXPECT_EQ(shownQuestion(), nullptr);
    UploadController *queue = UploadController::find();
    ASSERT_NE(queue, nullptr);
    // Only the unsent photos come back into the queue, not all eight.
    EXPECT_EQ(queue->uploadItems().size(), 5);
    ASSERT_TRUE(waitUntil([&] { return queue->getCount() == 0; }, 30000));
    EXPECT_EQ(queue->getErrorCount(), 0);
    const QHash<QString, int> counts = registered(project.id);
    EXPECT_EQ(counts.size(), 8);
    // Three rows come from the last session and five from this one. A photo sent in both would
    // count 2, a lost one 0.
    for (const UploadItemPtr &item : items)
        EXPECT_EQ(counts.value(item->name), 1) << item->name.toStdString();
    // The record goes once everything is sent, but not necessarily in the same moment, hence the
    // wait.
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(queue->recordPath()); }));
}

TEST_F(UnfinishedUploadTest, NotRemindedAgainOnceDismissedAndNothingAskedWithoutARecord)
{
    const UploadTarget project = createProject(QStringLiteral("不再提醒"));
    {
        UploadController last;
        last.onInit();
        // Ended before anything went.
        last.addList(drafts(project, 2));
        // Closing without a wait leaves both photos unsent, and the record they leave is what the
        // question is built from.
        last.onClose();
    }
    // A QPointer turns null if the page is destroyed elsewhere, which keeps the delete further
    // down harmless.
    QPointer<HomePage> page = openHome();
    MessageDialog *question = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (question = shownQuestion()) != nullptr; }));
    EXPECT_TRUE(labels(question).contains(QStringLiteral("上次有2张照片未上传完成：不再提醒/底片")));
    question->cancelButton()->click();
    settle();
    // Dismissing has to clear both places: the queue in memory and the record on disk, which would
    // bring the question back.
    EXPECT_TRUE(UploadController::find()->uploadItems().isEmpty());
    const QString record = UploadController::find()->recordPath();
    EXPECT_FALSE(QFile::exists(record));

    // The next session asks nothing.
    delete page;
    settle();
    openHome();
    // There is no event to wait for when nothing should happen, so a late question is given extra
    // time to appear.
    settle(20);
    EXPECT_EQ(shownQuestion(), nullptr);
}

// A photo chosen for three projects is one photo to the user: the question
// counts the files, with the uploads beside them, and says that "不再提醒"
// gives the photos up.
TEST_F(UnfinishedUploadTest, APhotoForSeveralOwnersIsCountedOnceAndDismissingSaysItGivesThemUp)
{
    const UploadTarget first = createProject(QStringLiteral("甲"));
    const UploadTarget second = createProject(QStringLiteral("乙"));
    const UploadTarget third = createProject(QStringLiteral("丙"));
    {
        UploadController last;
        last.onInit();
        // Three calls for two photos each write the same two files, so the queue holds six items
        // on two paths.
        last.addList(drafts(first, 2) + drafts(second, 2) + drafts(third, 2));
        last.onClose();
    }
    openHome();
    MessageDialog *question = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (question = shownQuestion()) != nullptr; }));
    const QStringList shown = labels(question);
    // Two files and six uploads: counting items alone would tell the user of six photos.
    EXPECT_TRUE(shown.contains(QStringLiteral("上次有2张照片（共6项上传）未上传完成：甲/底片、乙/底片、丙/底片")))
        << shown.join(QLatin1Char(',')).toStdString();
    // The labels are joined because the warning may be just a part of one label's text.
    EXPECT_TRUE(shown.join(QString()).contains(QStringLiteral("选择「不再提醒」将放弃上传这些照片")))
        << shown.join(QLatin1Char(',')).toStdString();
    saveShot(window, QStringLiteral("unfinished_upload_several_owners"));
    question->cancelButton()->click();
    settle();
    EXPECT_TRUE(UploadController::find()->uploadItems().isEmpty());
    EXPECT_FALSE(QFile::exists(UploadController::find()->recordPath()));
}

} // namespace
} // namespace vantrel::test
