#include "project/project_page_fixture.h"

#include "controller/main/permission_keys.h"
#include "controller/photo/wait_select_controller.h"
#include "page/photo/draft_folder_bar.h"
#include "page/photo/locked_tips_bar.h"
#include "page/photo/photo_grid_view.h"
#include "page/photo/wait_select_drawer.h"
#include "page/photo/wait_select_pane.h"
#include "platform/platform_services.h"
#include "routes/draft_seed.h"
#include "support/fake_file_dialogs.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

// The project page of a demo project with drafts, the drafts tab on view,
// uploads caught where the upload dialog would open.
class DraftsTabTest : public ProjectPageFixture
{
protected:
    void SetUp() override
    {
        ProjectPageFixture::SetUp();
        // A fatal failure in the base ends that function only, so it has to be asked for here
        // before more is built on it. TearDown still runs after this early return and copes with
        // an empty `install`.
        if (HasFatalFailure())
            return;
        install = std::make_unique<FakeFileDialogsInstall>();
        fileDialogs = install->dialogs();
        // The opener is set on the class, not on one pane, and captures this fixture. It must be
        // cleared before the fixture dies, or a later upload would write into a dead `handed`.
        WaitSelectPane::setUploadOpener([this](QWidget *, qint64 pid, std::optional<qint64> folder, const QStringList &files) {
            handed.append({pid, folder, files});
        });
    }
    void TearDown() override
    {
        WaitSelectPane::setUploadOpener({});
        ProjectPageFixture::TearDown();
        // The fake dialogs go last, so they are still installed while the base takes its part
        // down. `fileDialogs` does not own them and dangles from here on.
        install.reset();
    }

    // Seeds the drafts, then reads the project back through the service, so the result carries
    // what the database holds, the lock included. If the read gives no project, a default Project
    // comes back.
    Project projectWithDrafts(int count, bool locked = false)
    {
        const qint64 pid = DraftSeed::addProject(standIn().context(), count);
        // The lock has to be written before the read below, or the returned project would still
        // say it is unlocked.
        if (locked)
            standIn().database().exec(QStringLiteral("UPDATE projects SET status_locked = 1 WHERE id = ?"), {pid});
        auto info = call<std::optional<Project>>([&](QObject *c, auto done) { ProjectService().getInfo(pid, c, done); });
        // The seeding read is dropped from the log, so later checks see just the requests made
        // after this point.
        requestLog().clear();
        // The outer optional is empty when the call brought no value, the inner one when there was
        // no such project.
        return info.value && *info.value ? **info.value : Project();
    }
    // Gives null while another tab is on view, because the pane exists only with its tab. Fetch it
    // again after a tab switch instead of keeping the old pointer.
    WaitSelectPane *draftsTab(ProjectPage *page) { return page->findChild<WaitSelectPane *>(); }

    struct Handed
    {
        qint64 pid;
        // Empty when all drafts are on view, otherwise the id of the folder being shown.
        std::optional<qint64> folder;
        QStringList files;
    };
    QList<Handed> handed;
    FakeFileDialogs *fileDialogs = nullptr;
    std::unique_ptr<FakeFileDialogsInstall> install;
};

// Makes a one-byte file and returns its full path. The folder must exist already, since QFile
// creates no directories.
QString draftsTouch(const QDir &dir, const QString &name)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write("x");
    return file.fileName();
}

// A dropped folder is read one level deep, and hidden files and GIFs are left out. From `shoot`
// come b.png and X.JPG, but not .h.jpg, a.gif or sub/deep.jpg. The upper-case ending shows that
// case does not matter.
TEST(DraftsDrops, AFolderGivesItsOwnImagesAFileItselfWhenAnImage)
{
    QTemporaryDir root;
    QDir dir(root.path());
    dir.mkpath(QStringLiteral("shoot/sub"));
    dir.mkpath(QStringLiteral("only/inner"));
    const QDir shoot(dir.filePath(QStringLiteral("shoot")));
    const QString hidden = draftsTouch(shoot, QStringLiteral(".h.jpg"));
    const QString upper = draftsTouch(shoot, QStringLiteral("X.JPG"));
    const QString gif = draftsTouch(shoot, QStringLiteral("a.gif"));
    const QString png = draftsTouch(shoot, QStringLiteral("b.png"));
    draftsTouch(QDir(shoot.filePath(QStringLiteral("sub"))), QStringLiteral("deep.jpg"));
    draftsTouch(QDir(dir.filePath(QStringLiteral("only/inner"))), QStringLiteral("c.jpg"));
    struct Row
    {
        const char *name;
        QStringList dropped;
        QStringList kept;
    };
    const Row rows[] = {
        {"a folder: its own images only", {shoot.path()}, {png, upper}},
        {"files: the images among them", {hidden, upper, gif}, {upper}},
        {"a folder of sub-folders only", {dir.filePath(QStringLiteral("only"))}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList kept = WaitSelectPane::droppedImages(row.dropped);
        // Both lists are sorted, so the order in which the images are found is not part of this
        // check.
        kept.sort();
        QStringList expected = row.kept;
        expected.sort();
        EXPECT_EQ(kept, expected);
    }
}

// The controller belongs to the page, not to the pane: the pane goes with a tab switch, while the
// same controller object is found again afterwards. Closing the page ends the controller and its
// bus listener.
TEST_F(DraftsTabTest, TheDraftsEntryShowsTheTabAndItsControllerLivesWithThePage)
{
    const Project project = projectWithDrafts(30);
    ProjectPage *page = openPage(project);
    WaitSelectPane *tab = draftsTab(page);
    ASSERT_TRUE(tab);
    settle();
    EXPECT_EQ(tab->state(), QStringLiteral("grid"));
    WaitSelectController *c = WaitSelectController::find(project.id);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->count(), 30);
    // Something to lose: a controller built anew on the way back would have an empty selection.
    c->select(3);

    page->controller()->changeIndex(1); // "已选照片"
    settle();
    EXPECT_FALSE(draftsTab(page));
    page->controller()->changeIndex(0);
    settle();
    EXPECT_EQ(WaitSelectController::find(project.id), c) << "a tab switch keeps the photos and the selection";
    EXPECT_EQ(c->selectedIds().size(), 1);

    closePage();
    EXPECT_FALSE(WaitSelectController::find(project.id));
    EXPECT_EQ(bus().listenerCount(Events::uploadDraftSuccess), 0);
}

TEST_F(DraftsTabTest, PhotosComeFromAFolderRecursivelyOrFromChosenFiles)
{
    const Project project = projectWithDrafts(12);
    ProjectPage *page = openPage(project);
    WaitSelectPane *tab = draftsTab(page);
    ASSERT_TRUE(tab);
    QTemporaryDir root;
    QDir dir(root.path());
    dir.mkpath(QStringLiteral("a/b"));
    // The image lies one level below the folder that gets chosen, so finding it proves the
    // recursive scan. A dropped folder, by contrast, gives its own images only.
    const QString deep = draftsTouch(QDir(dir.filePath(QStringLiteral("a/b"))), QStringLiteral("IMG_1.JPG"));
    EXPECT_EQ(WaitSelectPane::loadingText(QStringLiteral("/x")), QStringLiteral("正在从 /x 中加载图片..."));

    fileDialogs->addFolderAnswer(dir.filePath(QStringLiteral("a")));
    tab->chooseFolder();
    ASSERT_TRUE(waitFor([&] { return !handed.isEmpty(); }));
    EXPECT_EQ(handed.first().files, QStringList{deep});
    EXPECT_EQ(handed.first().pid, project.id);
    EXPECT_EQ(handed.first().folder, std::nullopt) << "all drafts on view: no folder";

    handed.clear();
    QTemporaryDir empty;
    tab->addFolder(empty.path());
    // The folder is scanned off the main thread; its end is the bar.
    QStringList bars;
    EXPECT_TRUE(waitFor([&] {
        // Taking the bars also removes them, so they are gathered over the polls. A bar reads as
        // two parts joined by "|", and here the first part is empty.
        bars += takeInfoBars();
        return bars.contains(QStringLiteral("|未找到相应的图片文件"));
    }));
    EXPECT_TRUE(handed.isEmpty());

    WaitSelectController *c = WaitSelectController::find(project.id);
    // With one folder on view the upload must carry that folder's id. Index 2 needs at least three
    // folders in the seed.
    c->changeFolder(c->folders().at(2));
    settle();
    fileDialogs->addFilesAnswer({deep});
    tab->chooseFiles();
    ASSERT_TRUE(waitFor([&] { return !handed.isEmpty(); }));
    EXPECT_EQ(handed.first().folder, c->folders().at(2).id);
    // value(0) gives default options when no dialog was asked for, so the size check fails instead
    // of reading past the end.
    const OpenFilesOptions asked = fileDialogs->openFilesCalls().value(0);
    ASSERT_EQ(asked.filters.size(), 1);
    EXPECT_EQ(asked.filters.first().name, QStringLiteral("JPEGs"));
    EXPECT_TRUE(asked.filters.first().extensions.contains(QStringLiteral("JPG")));
    EXPECT_TRUE(asked.filters.first().extensions.contains(QStringLiteral("jpeg")));

    // Dropping needs the permission first.
    handed.clear();
    // The replacement refuses every key. The pane must test the right before it hands files on, so
    // the refusal can be checked straight after the drop.
    c->setPermissionTest([](PermissionKey) { return false; });
    tab->dropPaths({deep});
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_TRUE(takeInfoBars().contains(QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")));
}

// The first half needs no page: a bar on a bare controller must pick the settings tab and section
// by project type. A trailer moves the tab from 3 to 4 but leaves the section at 3, and the fast
// type gives 2 and 2. The second half unlocks a seeded project on a real page.
TEST_F(DraftsTabTest, TheLockBarOpensTheSecuritySettingsAndUnlocksInOrder)
{
    struct Row
    {
        const char *name;
        int type;
        bool trailer;
        int position;
        int section;
    };
    for (const Row row : {Row{"standard", 1, false, 3, 3}, Row{"with trailer", 1, true, 4, 3}, Row{"fast", 3, false, 2, 2}}) {
        SCOPED_TRACE(row.name);
        Project project;
        project.id = 77;
        project.type = row.type;
        project.hasTrailer = row.trailer;
        project.statusLocked = 1;
        ProjectDetailController detail(nullptr, project);
        LockedTipsBar bar(&detail);
        QVariantList tabs;
        const auto id = bus().on(Events::projectSettingTabChanged, [&](const QVariant &v) { tabs << v; });
        bar.showSettings();
        EXPECT_EQ(detail.index(), row.position);
        // The index is already right when showSettings returns, while the section event may arrive
        // later and is waited for.
        ASSERT_TRUE(waitFor([&] { return !tabs.isEmpty(); }));
        EXPECT_EQ(tabs, QVariantList{row.section});
        // The listener holds a reference to this round's `tabs`, so it has to go before the round
        // ends.
        bus().off(id);
    }

    const Project project = projectWithDrafts(6, true);
    ProjectPage *page = openAllowedPage(project);
    WaitSelectPane *tab = draftsTab(page);
    ASSERT_TRUE(tab && tab->lockBar());
    EXPECT_TRUE(tab->lockBar()->isVisible());
    QStringList order;
    const auto a = bus().on(Events::projectUpdated, [&](const QVariant &) { order << QStringLiteral("projectUpdated"); });
    const auto b = bus().on(Events::projectSettingUpdated, [&](const QVariant &) { order << QStringLiteral("projectSettingUpdated"); });
    tab->lockBar()->unlock();
    settle();
    bus().off(a);
    bus().off(b);
    // Just the first two events are compared, so further ones caused by the reload do not matter.
    EXPECT_EQ(order.mid(0, 2), (QStringList{QStringLiteral("projectUpdated"), QStringLiteral("projectSettingUpdated")}));
    EXPECT_TRUE(takeInfoBars().contains(QStringLiteral("已解锁|")));
    EXPECT_EQ(QString::fromUtf8(requestLog().forPath(QStringLiteral("/project/unlock")).value(0).body),
              QStringLiteral("id=%1").arg(project.id));
    EXPECT_FALSE(tab->lockBar()->isVisible()) << "the reload takes the bar away";
}

// The unlock tests the right before it sends, and an answer that never
// came reads the project again instead of saying it was unlocked.
TEST_F(DraftsTabTest, UnlockNeedsTheRightAndAnUnknownOutcomeReadsTheProjectAgain)
{
    struct Case
    {
        const char *name;
        bool permitted;
        bool answerLost;
        bool sent;
        bool unlocked;
        // Null when no particular bar is expected.
        const char *bar;
    };
    const Case cases[] = {
        {"without the right", false, false, false, false, "抱歉：|您没有该操作的权限，请联系管理员"},
        {"answer lost", true, true, true, true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Project project = projectWithDrafts(3, true);
        ProjectPage *page = openAllowedPage(project);
        WaitSelectPane *tab = draftsTab(page);
        ASSERT_TRUE(tab && tab->lockBar());
        ASSERT_TRUE(tab->lockBar()->isVisible());
        ProjectDetailController *detail = ProjectDetailController::find(project.id);
        ASSERT_NE(detail, nullptr);
        // Refuses one key and grants the others, so the missing right is the sole reason for the
        // refusal.
        if (!c.permitted)
            detail->setPermissionTest([](PermissionKey key) { return key != PermissionKeys::manageProject; });
        if (c.answerLost)
            faults().add("/project/unlock", Fault::afterApplying(Fault::closeConnection()));
        // Bars from opening the page are thrown away, so the later checks see those of the unlock
        // alone.
        takeInfoBars();
        tab->lockBar()->unlock();
        settle();
        // Exactly one request when sent: a lost answer must not lead to a second unlock.
        EXPECT_EQ(requestLog().forPath(QStringLiteral("/project/unlock")).size(), c.sent ? 1 : 0);
        const QStringList bars = takeInfoBars();
        if (c.bar) {
            EXPECT_TRUE(bars.contains(QString::fromUtf8(c.bar))) << bars.join("; ").toStdString();
        }
        EXPECT_FALSE(bars.contains(QStringLiteral("已解锁|")));
        // What the lock bar shows follows what the stand-in holds.
        if (c.unlocked) {
            ASSERT_TRUE(waitFor([&] { return !tab->lockBar()->isVisible(); }));
        } else {
            EXPECT_TRUE(tab->lockBar()->isVisible());
        }
        closePage();
    }
}

TEST_F(DraftsTabTest, FolderNameDialogRefusesABlankName)
{
    const Project project = projectWithDrafts(4);
    ProjectPage *page = openPage(project);
    QString answered;
    NewCatDialog::open(page, std::nullopt, [&](const QString &name) { answered = name; });
    auto *dialog = page->window()->findChild<NewCatDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->box()->maxLength(), 20);
    dialog->box()->setText(QStringLiteral("   "));
    // The refused dialog stays open, as the same object takes the next name. Blank means nothing
    // but spaces, while spaces around a real name are kept.
    dialog->confirm();
    EXPECT_TRUE(answered.isEmpty());
    dialog->box()->setText(QStringLiteral(" 花絮 "));
    dialog->confirm();
    EXPECT_EQ(answered, QStringLiteral(" 花絮 ")) << "the text as entered";
}

TEST_F(DraftsTabTest, AClickOnAFolderPillShowsThatFolder)
{
    const Project project = projectWithDrafts(12);
    ProjectPage *page = openPage(project);
    settle();
    WaitSelectController *c = WaitSelectController::find(project.id);
    auto *bar = page->findChild<DraftFolderBar *>();
    // The clicks go to positions 2 and 0, so three folders are needed. Position 2 comes first,
    // which gives the click on 0 another folder to leave.
    ASSERT_TRUE(c && bar && c->folders().size() > 2);
    // The click rebuilds the bar from inside the pill's own mouse event.
    for (const int position : {2, 0}) {
        CatItem *pill = bar->pillAt(position);
        ASSERT_TRUE(pill);
        QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
        settle();
        EXPECT_EQ(c->currentFolderId(), c->folders().at(position).id);
        ASSERT_TRUE(bar->pillAt(position));
        // After the click `pill` is compared by address only, since the rebuild has replaced the
        // widget it pointed to.
        EXPECT_NE(bar->pillAt(position), pill) << "the bar was rebuilt";
        EXPECT_TRUE(bar->pillAt(position)->property("current").toBool());
    }
}

TEST_F(DraftsTabTest, ScreensOfTheDraftsTab)
{
    const Project project = projectWithDrafts(40);
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        window->resize(size);
        ProjectPage *page = openPage(project);
        WaitSelectPane *tab = draftsTab(page);
        ASSERT_TRUE(tab);
        WaitSelectController *c = WaitSelectController::find(project.id);
        const bool wide = size.width() > 1500;
        // The ends of the slider give the extremes: 100 makes 2 columns in the wide window, 0
        // makes 8 in the narrow one.
        page->controller()->changeSliderPosition(wide ? 100 : 0);
        c->selectRange(1, 2);
        settlePictures(600); // the thumbnails are drawn
        const QString name = QStringLiteral("drafts_tab_%1x%2").arg(size.width()).arg(size.height());
        // The picture is saved for looking at and compared with nothing. What the test checks is
        // the column count.
        saveShot(window.get(), QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/photo/") + name + QStringLiteral(".png"));
        EXPECT_EQ(c->columnNum(), wide ? 2 : 8);
        closePage();
    }
    window->resize(1318, 720);
}

} // namespace
} // namespace vantrel::standin
