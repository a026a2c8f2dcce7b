// Both extraction dialogs against the stand-in: the group's picks, the runs
// that outlive their dialog and tell the backend, a refused `doFilter`,
// the tool's imports, checks and unmatched list, and pictures of each
// dialog idle, running and done (build/shots/).

#include "controller/main/permission_keys.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "model/photo_draft.h"
#include "model/project.h"
#include "model/project_group.h"
#include "page/project_group/group_filter_dialog.h"
#include "page/tools/filter_tool_dialog.h"
#include "platform/key_value_store.h"
#include "platform/overlay_host.h"
#include "platform/stored_keys.h"
#include "support/fake_file_dialogs.h"
#include "support/read_failures.h"
#include "support/service_fixture.h"
#include "utils/file/safe_file_writer.h"
#include "service/base_service.h"
#include "service/write_runner.h"
#include "widget/loading_dialog.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

#include <cerrno>
#include <chrono>

namespace vantrel::standin {
namespace {

// Pictures go beside the test output folder, one level up from it.
const QString kExtractShots = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots");

// Parent folders are made first because QFile does not create them. A file that cannot be opened
// is passed over silently, so it would show later as a missing match.
void exdWrite(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A missing file reads as empty, just like an empty one. Comparing with a text that is not empty
// therefore also proves that the file is there.
QByteArray exdRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds the run at a named file until released, so a picture or a close
// can come while it is running.
class ExdHoldingLayer : public FileLayer
{
public:
    // A bare file name without its folder; empty means nothing is held. Set it before the run
    // starts, because the run's own thread reads and clears it.
    QString holdAt;
    // The two halves of a handshake: the run releases `reached` when it stops at the file, and the
    // test releases `go` to let it continue. A test that never releases `go` leaves the run
    // blocked for good.
    QSemaphore reached, go;
    bool openRead(QFile &file) override
    {
        if (!holdAt.isEmpty() && QFileInfo(file.fileName()).fileName() == holdAt) {
            // Cleared at the first hit, so one release is enough. Several picks can lead to the
            // same library file, and a second hold on it would wait for a release that never
            // comes.
            holdAt.clear();
            reached.release();
            go.acquire();
        }
        // The hold merely delays: the real open follows, so the held file is copied like the
        // others.
        return FileLayer::openRead(file);
    }
};

// Refuses to make any folder, as a folder that cannot be written does.
class ExdNoFolderLayer : public FileLayer
{
public:
    bool makeFolder(const QString &) override
    {
        // The reason is left in errno, as a failed system call would leave it. The tests using
        // this layer expect the failure to read "文件夹无法写入".
        errno = EACCES;
        return false;
    }
};

class ExtractDialogFixture : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // A fatal assertion in the base set-up returns from that function alone, so it has to be
        // looked for here before going on.
        if (HasFatalFailure())
            return;
        useApplicationLook();
        signInAsMain();
        QDir().mkpath(kExtractShots);
        page = std::make_unique<QWidget>();
        page->resize(1240, 760);
        // The host must be on the page before a dialog is shown over it; the tests also ask it how
        // many dialogs are open and which is topmost.
        OverlayHost::install(page.get());
        page->show();
        ViewUtil::setGlobalContext(page.get());
        lib = dir.path() + QStringLiteral("/library");
        // Every file contains its own relative path, so the content of a copy tells which source
        // it came from. This matters for IMG_1000.CR2, which exists both at the top and in a
        // member's folder.
        for (const char *name : {"IMG_1000.CR2", "IMG_1000.JPG", "IMG_1001.CR2", "IMG_1001.JPG", "陈一鸣/IMG_1000.CR2",
                                 "sub/deeper/IMG_1002.CR2"})
            exdWrite(lib + QLatin1Char('/') + QString::fromUtf8(name), QByteArray(name));
        // Marks the tips as already shown, so that they do not open over the tool dialog. The
        // import test sets this back to false to see them.
        store().setValue(StoredKeys::hasShowFilterToolDialog, true);
    }

    void TearDown() override
    {
        // The global context is taken back before the page is destroyed, so it never points to a
        // deleted widget. Events still waiting are then run while the base fixture is up.
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        QApplication::processEvents();
        ServiceFixture::TearDown();
    }

    void shot(const QString &name) { saveShot(page.get(), kExtractShots + QLatin1Char('/') + name); }

    // The tool dialog over the page for the project's picks of these names.
    static FilterToolDialog *openTool(QWidget *over, qint64 pid, std::initializer_list<const char *> names,
                                      DialogHandle *handle)
    {
        QList<PhotoDraft> picks;
        for (const char *name : names) {
            PhotoDraft photo;
            photo.originalName = QString::fromUtf8(name);
            picks.append(photo);
        }
        FilterToolController::Inputs inputs;
        inputs.projectPhotos = picks;
        inputs.projectId = pid;
        inputs.projectTitle = QStringLiteral("陈同学 个人写真");
        auto *dialog = new FilterToolDialog(inputs);
        *handle = ViewUtil::showMyDialog(over, dialog);
        // The dialog is closed through the handle, and its controller goes with it. Tests that
        // look at the controller after the close hold it in a QPointer.
        return dialog;
    }

    ProjectGroup doneGroup()
    {
        ProjectGroup group;
        const auto row = standIn().database().scalar(QStringLiteral("SELECT id FROM project_groups WHERE title = ?"),
                                                     {QStringLiteral("华章中学 2026届毕业照")});
        // A missing row gives id 0, which the tests can tell from a real group with a check for
        // greater than 0.
        group.id = row ? row->toLongLong() : 0;
        group.title = QStringLiteral("华章中学 2026届毕业照");
        return group;
    }

    qint64 projectId(const char *title)
    {
        const auto row = standIn().database().scalar(QStringLiteral("SELECT id FROM projects WHERE title = ?"),
                                                     {QString::fromUtf8(title)});
        return row ? row->toLongLong() : 0;
    }

    // Removed with the fixture object, thus after TearDown: the library is still on disk while the
    // page and its dialogs go.
    QTemporaryDir dir;
    QString lib;
    std::unique_ptr<QWidget> page;
};

// Takes a group extraction from loading the picks to the finished folder. The run is stopped
// halfway at one file, so that the running state can be seen and pictured without a race.
TEST_F(ExtractDialogFixture, GroupExtractsEveryMembersPicksAndTellsTheBackend)
{
    const ProjectGroup group = doneGroup();
    ASSERT_GT(group.id, 0);
    auto *dialog = new GroupFilterDialog(group, {});
    ViewUtil::showMyDialog(page.get(), dialog);
    GroupFilterController *c = dialog->controller();
    // Grants this one right and refuses the others, so the run also proves that no further right
    // is needed.
    c->setPermissionTest([](PermissionKey key) { return key == PermissionKeys::filterPhoto; });
    // The dialog loads the picks by itself when it opens; the names are empty or incomplete until
    // that is through.
    ASSERT_TRUE(waitFor([c] { return !c->isLoading(); }, 8000));
    // Four members picked IMG_1000 to IMG_1002; the fifth picked nothing.
    EXPECT_EQ(c->nameList(), (QStringList{"IMG_1000.JPG", "IMG_1001.JPG", "IMG_1002.JPG"}));
    EXPECT_EQ(dialog->namesHeader()->text(), QStringLiteral("待分片文件名(3)"));
    shot(QStringLiteral("group-filter-idle.png"));
    c->setSrcPath(lib);
    ASSERT_TRUE(waitFor([c] { return !c->isScanning(); }, 5000));
    // One level of sub-folders only: IMG_1002 two levels down stays unmatched.
    EXPECT_EQ(c->matchList(), (QStringList{"IMG_1000.CR2", "IMG_1001.CR2", "陈一鸣/IMG_1000.CR2"}));
    // The unmatched text gives the name as it was picked, with .JPG, and not the RAW name that was
    // looked for.
    EXPECT_EQ(c->unmatchedText(), QStringLiteral("IMG_1002.JPG"));
    EXPECT_EQ(dialog->unmatchedFooter()->text(), QStringLiteral("部分未匹配（1） ›"));
    // No destination was chosen, so it is the source folder.
    EXPECT_EQ(c->desPath(), lib);
    // With these three options on, the output checked below has a folder for each member with
    // picks, tags and remarks in the file names, and the sheet 标记与备注.xlsx.
    c->changeDistinct(true);
    c->changeNeedRemark(true);
    c->changeNeedRemarkInTxt(true);
    // The controller gets a bare pointer to this local, so the test must see the run end before it
    // returns.
    ExdHoldingLayer layer;
    layer.holdAt = QStringLiteral("IMG_1001.CR2");
    c->setFileLayer(&layer);
    requestLog().clear();
    dialog->startButton()->click();
    // The time limit turns a run that never gets to the file into a failure instead of a hang.
    // This wait blocks the test's thread, so the copying has to get here on another one.
    ASSERT_TRUE(layer.reached.tryAcquire(1, 5000));
    ASSERT_TRUE(waitFor([dialog] { return dialog->bottomState() == QStringLiteral("running"); }, 2000));
    shot(QStringLiteral("group-filter-running.png"));
    layer.go.release();
    ASSERT_TRUE(waitFor([this] { return !lastRequest(QStringLiteral("/project/group/filter/do")).path.isEmpty(); }, 8000));
    ASSERT_TRUE(waitFor([dialog] { return dialog->bottomState() == QStringLiteral("done"); }, 2000));
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/project/group/filter/do"))), "id=" + QByteArray::number(group.id));
    // The folder is named after the title with its space taken out: "华章中学 2026届毕业照" becomes
    // "已分片-华章中学2026届毕业照".
    const QString root = lib + QStringLiteral("/已分片-华章中学2026届毕业照");
    // 陈一鸣 takes the file of the folder named after the member; the others the library's.
    const QStringList own = QDir(root + QStringLiteral("/陈一鸣")).entryList(QDir::Files);
    ASSERT_EQ(own.size(), 2) << own.join(QLatin1Char(' ')).toStdString();
    // The folder holds two files, and the one for IMG_1000 is found by its start, so the check
    // does not depend on how the listing is sorted.
    const QString marked = own.first().startsWith(QStringLiteral("IMG_1000")) ? own.first() : own.last();
    // The remark does not fit: it is left out whole, never cut inside.
    EXPECT_EQ(marked, QStringLiteral("IMG_1000_『入册,放大』.CR2")) << marked.toStdString();
    // The name alone would not show which of the two IMG_1000.CR2 files was taken; the content
    // does.
    EXPECT_EQ(exdRead(root + QStringLiteral("/陈一鸣/") + marked), "陈一鸣/IMG_1000.CR2");
    // Here both parts fit: the tags stand in 『』, joined by a comma, and the remark follows in 「」,
    // all before the extension.
    EXPECT_EQ(exdRead(root + QStringLiteral("/林小雨/IMG_1001_『精修,放大』_「要原图」.CR2")), "IMG_1001.CR2");
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/标记与备注.xlsx")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/郑可欣")));
    EXPECT_TRUE(c->failures().isEmpty()) << c->failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(c->doneCount(), c->total());
    // One arg() fills both places, because it replaces every occurrence of the lowest marker: a
    // total of 5 gives "(5/5)".
    EXPECT_EQ(dialog->progressLabel()->text(), QStringLiteral("正在分片...(%1/%1)").arg(c->total()));
    shot(QStringLiteral("group-filter-done.png"));
    const auto status = standIn().database().scalar(
        QStringLiteral("SELECT COUNT(*) FROM projects WHERE group_id = ? AND status = 4"), {group.id});
    // The result is used without a check for a missing row, since COUNT(*) gives a row even when
    // nothing matches.
    EXPECT_GE(status->toInt(), 1);
}

// The group's extraction tells the backend; under "lost" the wait offers
// "停止等待", and once stopped the dialog is the user's again: closed, and
// the user on another screen, no bar comes when the request ends, and the
// backend holds the extraction.
TEST_F(ExtractDialogFixture, AGroupExtractionWhoseAnswerNeverCameShowsNoLateBar)
{
    using namespace std::chrono_literals;
    // The two times belong together: the stop button has to appear, after 50 ms, well before the
    // request gives up at 800 ms. Otherwise the wait would be over before the test could click.
    BaseService::setRequestTimeout(800ms);
    LoadingDialog::setStopOfferMs(50);
    const ProjectGroup group = doneGroup();
    ASSERT_GT(group.id, 0);
    auto *dialog = new GroupFilterDialog(group, {});
    DialogHandle handle = ViewUtil::showMyDialog(page.get(), dialog);
    GroupFilterController *c = dialog->controller();
    c->setPermissionTest([](PermissionKey key) { return key == PermissionKeys::filterPhoto; });
    ASSERT_TRUE(waitFor([c] { return !c->isLoading(); }, 8000));
    c->setSrcPath(lib);
    ASSERT_TRUE(waitFor([c] { return !c->isScanning(); }, 5000));
    faults().add(QStringLiteral("/project/group/filter/do"), Fault::afterApplying(Fault::silence()));
    bars.clear();
    warnings.clear();
    dialog->startButton()->click();
    LoadingDialog *loading = nullptr;
    // The loading dialog exists only once the wait has begun, so it is searched for anew at each
    // poll. The pointer is captured by reference because the click below needs it.
    ASSERT_TRUE(waitFor([&] {
        loading = page->findChild<LoadingDialog *>();
        return loading && loading->stopButton()->isVisible();
    }, 8000));
    QTest::mouseClick(loading->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([dialog] { return dialog->bottomState() == QStringLiteral("done"); }, 2000));
    // Stopping gives exactly this one warning. The same list is compared again after the time-out,
    // where a late second message would make it longer.
    EXPECT_EQ(warnings, QStringList{CallStatus::stoppedUnknownMessage()});
    handle.close();
    ASSERT_TRUE(waitFor([this] { return OverlayHost::of(page.get())->count() == 0; }));
    // The request ends (its time-out): nothing more is told.
    ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 8000));
    settleRequests();
    EXPECT_EQ(warnings, QStringList{CallStatus::stoppedUnknownMessage()}) << "no late bar";
    EXPECT_TRUE(bars.isEmpty()) << "no late bar";
    EXPECT_TRUE(takeInfoBars(page.get()).isEmpty());
    // One entry means that the write was not sent again after its answer was lost.
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/project/group/filter/do")).size(), 1);
    const auto filtered = standIn().database().scalar(QStringLiteral("SELECT filtered FROM project_groups WHERE id = ?"),
                                                      {group.id});
    EXPECT_EQ(filtered->toInt(), 1);
    // The delay is a static setting, so the short one would carry over into later tests of this
    // process.
    LoadingDialog::setStopOfferMs(LoadingDialog::kStopOfferMs);
}

// Picks that could not be read are not "no files to extract": the names
// pane shows the failure with "重新加载", and a run is refused with the
// error bar until they are read.
TEST_F(ExtractDialogFixture, GroupPicksThatFailToLoadShowTheFailureNotNoFiles)
{
    // Each round takes one way for a read to fail, with the reason the user must see. The rounds
    // share the page, so each closes its dialog before the next opens.
    for (const test::ReadFailure &f : test::readFailures()) {
        SCOPED_TRACE(f.how);
        // Added before the dialog exists, because the dialog starts reading when it opens. The
        // fault is used up by the time of the retry below, which succeeds without its being
        // removed.
        faults().add(QStringLiteral("/photo/draft/list/select/group"), f.fault);
        auto *dialog = new GroupFilterDialog(doneGroup(), {});
        const DialogHandle handle = ViewUtil::showMyDialog(page.get(), dialog);
        GroupFilterController *c = dialog->controller();
        // With every right granted, a refused start cannot come from the permissions.
        c->setPermissionTest([](PermissionKey) { return true; });
        ASSERT_TRUE(test::awaitErrorBar([this] { return takeInfoBars(page.get()); }, f.reason));
        ReadFailedView *failed = dialog->findChild<ReadFailedView *>();
        ASSERT_TRUE(failed);
        EXPECT_TRUE(failed->isVisible());
        EXPECT_EQ(failed->reason(), f.reason);
        // The header carries no number while the picks are unknown; "(0)" would claim that there
        // are none.
        EXPECT_EQ(dialog->namesHeader()->text(), QStringLiteral("待分片文件名"));
        // The source is set and scanned too, which rules out a missing folder as the reason for
        // the refusal that follows.
        c->setSrcPath(lib);
        ASSERT_TRUE(waitFor([c] { return !c->isScanning(); }, 5000));
        EXPECT_FALSE(c->startGroup());
        EXPECT_EQ(c->status(), FilterBaseController::idle);
        // A bar is given as its title, a "|" and its message. Bars without a title therefore begin
        // with "|", as in the import test.
        EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("失败：|") + f.reason});

        auto *again = failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->text(), QStringLiteral("重新加载"));
        again->click();
        // Both conditions are needed: right after the click, loading may not have begun yet, and
        // "not loading" alone would already be true.
        ASSERT_TRUE(waitFor([c] { return !c->isLoading() && c->nameList().size() == 3; }, 8000));
        EXPECT_EQ(dialog->namesHeader()->text(), QStringLiteral("待分片文件名(3)"));
        EXPECT_FALSE(failed->isVisible());
        handle.close();
        QApplication::processEvents();
    }
}

TEST_F(ExtractDialogFixture, GroupNeedsTheRightAndRefusesMovingFromAShare)
{
    auto *dialog = new GroupFilterDialog(doneGroup(), {});
    ViewUtil::showMyDialog(page.get(), dialog);
    GroupFilterController *c = dialog->controller();
    ASSERT_TRUE(waitFor([c] { return !c->isLoading(); }, 8000));
    // The source is valid here, so the missing right is what refuses the start. The second half
    // turns this round: every right, but a source without matches.
    c->setPermissionTest([](PermissionKey) { return false; });
    c->setSrcPath(lib);
    ASSERT_TRUE(waitFor([c] { return !c->isScanning(); }, 5000));
    EXPECT_FALSE(c->startGroup());
    EXPECT_EQ(c->status(), FilterBaseController::idle);
    c->setPermissionTest([](PermissionKey) { return true; });
    c->setSrcPath(QStringLiteral("smb://nas/raw"));
    // Type 1 moves the files and type 2 copies them.
    c->changeFilterType(1);
    EXPECT_FALSE(c->startGroup()); // nothing matched in a share that is not there
    EXPECT_EQ(c->status(), FilterBaseController::idle);
}

// The dialog is closed while a copy is held, so the remaining files, the request and the event
// must all come about without the dialog and its controller.
TEST_F(ExtractDialogFixture, ToolRunOutlivesItsDialogAndTellsTheBackend)
{
    const qint64 pid = projectId("陈同学 个人写真");
    ASSERT_GT(pid, 0);
    QList<PhotoDraft> picks;
    // IMG_1000.JPG is picked twice on purpose: the name list keeps both, while the matches and the
    // output must not double.
    for (const char *name : {"IMG_1000.JPG", "IMG_1001.JPG", "IMG_1002.JPG", "IMG_1000.JPG"}) {
        PhotoDraft photo;
        photo.originalName = QString::fromUtf8(name);
        picks.append(photo);
    }
    picks[0].tags = QStringLiteral("入册");
    QList<QVariant> updated;
    // The listener writes to a local by reference, so it is taken off the bus before the test
    // ends.
    const auto listener = bus().on(Events::projectUpdated, [&updated](const QVariant &value) { updated.append(value); });
    FilterToolController::Inputs inputs;
    inputs.projectPhotos = picks;
    inputs.projectId = pid;
    inputs.projectTitle = QStringLiteral("陈同学 个人写真");
    auto *dialog = new FilterToolDialog(inputs);
    const DialogHandle handle = ViewUtil::showMyDialog(page.get(), dialog);
    QPointer<FilterToolController> c = dialog->controller();
    EXPECT_EQ(c->nameList(), (QStringList{"IMG_1000.JPG", "IMG_1001.JPG", "IMG_1002.JPG", "IMG_1000.JPG"}));
    // The controller can be found in the registry under a tag made from the project's id.
    EXPECT_EQ(Registry::shared().find<FilterToolController>(Registry::tagFor(QString::number(pid))), c.data());
    c->setSrcPath(lib);
    ASSERT_TRUE(waitFor([c] { return !c->isScanning(); }, 5000));
    // The whole tree is searched; the unmatched count is the list's length.
    EXPECT_EQ(c->matchList(), (QStringList{"IMG_1000.CR2", "IMG_1001.CR2", "sub/deeper/IMG_1002.CR2", "陈一鸣/IMG_1000.CR2"}));
    // Three different names give four matches: IMG_1000 finds two files in the tree, and picking
    // it a second time adds none.
    EXPECT_TRUE(c->unmatched().isEmpty());
    EXPECT_FALSE(dialog->unmatchedFooter()->isVisible());
    shot(QStringLiteral("filter-tool-project-idle.png"));
    c->changeNeedRemark(true);
    // The layer belongs to the test and not to the controller, because the run goes on using it
    // after the controller has gone.
    auto layer = std::make_unique<ExdHoldingLayer>();
    layer->holdAt = QStringLiteral("IMG_1001.CR2");
    c->setFileLayer(layer.get());
    requestLog().clear();
    dialog->startButton()->click();
    ASSERT_TRUE(layer->reached.tryAcquire(1, 5000));
    QApplication::processEvents();
    shot(QStringLiteral("filter-tool-running.png"));
    // This is the user's way to close, which asks first while a run is going on. Closing through
    // the handle, a few lines below, skips the question.
    dialog->requestClose();
    QApplication::processEvents();
    EXPECT_TRUE(handle.isOpen()) << "a close while running asks first";
    handle.close();
    // The copy is still held at this point, so the controller goes in the middle of the run and
    // not after it.
    ASSERT_TRUE(waitFor([c] { return c.isNull(); }, 2000)) << "the controller goes with its dialog";
    layer->go.release();
    ASSERT_TRUE(waitFor([this] { return !lastRequest(QStringLiteral("/project/filter/do")).path.isEmpty(); }, 8000));
    ASSERT_TRUE(waitFor([&updated] { return !updated.isEmpty(); }, 5000));
    bus().off(listener);
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/project/filter/do"))), "id=" + QByteArray::number(pid));
    // The event carries a map, with the project's id under "value".
    EXPECT_EQ(updated.first().toMap().value(QStringLiteral("value")).toLongLong(), pid);
    const QString root = lib + QStringLiteral("/已分片-陈同学个人写真");
    // Two library files of one name: the second takes a free name.
    EXPECT_EQ(exdRead(root + QStringLiteral("/IMG_1000_『入册』.CR2")), "IMG_1000.CR2");
    // The "(1)" goes after the tag and before the extension. The contents show the order: the
    // library's top file keeps the plain name, and the one from the sub-folder gives way.
    EXPECT_EQ(exdRead(root + QStringLiteral("/IMG_1000_『入册』(1).CR2")), "陈一鸣/IMG_1000.CR2");
    // The source's sub-folders are not rebuilt: the file from sub/deeper lands directly in the
    // output folder. A pick without tag or remark keeps its plain name, even with remarks switched
    // on.
    EXPECT_EQ(exdRead(root + QStringLiteral("/IMG_1002.CR2")), "sub/deeper/IMG_1002.CR2");
    EXPECT_EQ(standIn().database().scalar(QStringLiteral("SELECT status FROM projects WHERE id = ?"), {pid})->toInt(), 4);
}

// "确定关闭吗？" asks about a run going on: it goes away when the run ends
// while it is open, and with the dialog it is about.
TEST_F(ExtractDialogFixture, TheCloseQuestionGoesWhenTheRunEnds)
{
    const qint64 pid = projectId("陈同学 个人写真");
    ASSERT_GT(pid, 0);
    // The first round ends the run with the dialog open, the second closes the dialog with the run
    // still held. The request log is not cleared in between, so the check at the end expects one
    // request, then two. Waiting for it also keeps each round's layer alive until its run has told
    // the backend.
    for (const bool closeTheDialog : {false, true}) {
        SCOPED_TRACE(closeTheDialog ? "the dialog closed" : "the run ended");
        DialogHandle handle;
        FilterToolDialog *dialog = openTool(page.get(), pid, {"IMG_1000.JPG", "IMG_1001.JPG"}, &handle);
        QPointer<FilterToolController> c = dialog->controller();
        c->setSrcPath(lib);
        ASSERT_TRUE(waitFor([c] { return !c->isScanning(); }, 5000));
        auto layer = std::make_unique<ExdHoldingLayer>();
        layer->holdAt = QStringLiteral("IMG_1001.CR2");
        c->setFileLayer(layer.get());
        dialog->startButton()->click();
        ASSERT_TRUE(layer->reached.tryAcquire(1, 5000));
        QApplication::processEvents();
        dialog->requestClose();
        // Held weakly because the question may be hidden or deleted when it goes; the wait below
        // accepts either.
        QPointer<QWidget> question = dialog->closeQuestion();
        ASSERT_TRUE(question);
        // The question must be the topmost entry of the host, that is, above the dialog it asks
        // about.
        EXPECT_EQ(OverlayHost::of(page.get())->dialog(OverlayHost::of(page.get())->topmost()), question.data());
        if (closeTheDialog)
            handle.close();
        // Released in both rounds, since the run cannot end while its file is held.
        layer->go.release();
        if (!closeTheDialog) {
            ASSERT_TRUE(waitFor([&] { return dialog->bottomState() == QStringLiteral("done"); }, 8000));
        }
        ASSERT_TRUE(waitFor([&] { return !question || question->isHidden(); })) << "no question about a finished run";
        if (!closeTheDialog) {
            EXPECT_TRUE(handle.isOpen()) << "the dialog itself stays";
            handle.close();
        }
        ASSERT_TRUE(waitFor([c] { return c.isNull(); }, 8000));
        ASSERT_TRUE(waitFor([this] { return OverlayHost::of(page.get())->count() == 0; }));
        // The run ends (and tells the backend) also without its dialog.
        ASSERT_TRUE(waitFor([&] { return requestLog().forPath(QStringLiteral("/project/filter/do")).size() == (closeTheDialog ? 2 : 1); }, 8000));
    }
}

// Qt's painting hands slices to the shared pool and waits for them; on one
// processor that pool has one thread. A run held on a slow disk must leave it
// free, or the window stops painting until the run ends.
TEST_F(ExtractDialogFixture, AHeldRunLeavesTheWindowPaintingOnOneProcessor)
{
    QThreadPool *shared = QThreadPool::globalInstance();
    const int threads = shared->maxThreadCount();
    shared->setMaxThreadCount(1);
    // The pool is shared by the whole process, so its size is put back even when an assertion
    // leaves the test early.
    const auto restore = qScopeGuard([shared, threads] { shared->setMaxThreadCount(threads); });
    const qint64 pid = projectId("陈同学 个人写真");
    ASSERT_GT(pid, 0);
    DialogHandle handle;
    FilterToolDialog *dialog = openTool(page.get(), pid, {"IMG_1000.JPG", "IMG_1001.JPG"}, &handle);
    QPointer<FilterToolController> c = dialog->controller();
    c->setSrcPath(lib);
    ASSERT_TRUE(waitFor([c] { return !c->isScanning(); }, 5000));
    ExdHoldingLayer layer;
    layer.holdAt = QStringLiteral("IMG_1001.CR2");
    c->setFileLayer(&layer);
    requestLog().clear();
    dialog->startButton()->click();
    ASSERT_TRUE(layer.reached.tryAcquire(1, 5000));
    // If an assertion below returns early, the held copy must still be let go. The guard is
    // declared after the layer and so runs before the layer is destroyed.
    auto letGo = qScopeGuard([&layer] { layer.go.release(); });
    // The copy is held at this moment, so no active thread in the shared pool means that the run
    // works on a thread from elsewhere.
    ASSERT_EQ(shared->activeThreadCount(), 0) << "the held copy keeps the shared pool's only thread";
    ASSERT_TRUE(waitFor([dialog] { return dialog->bottomState() == QStringLiteral("running"); }, 2000));
    // The grab paints on this thread and returns when it is finished. If painting had to wait for
    // a pool thread taken by the run, the test would hang here.
    EXPECT_FALSE(page->grab().isNull()) << "the window paints while the copy is held";
    // From here the release is made by hand, and the guard must not add a second one.
    letGo.dismiss();
    layer.go.release();
    ASSERT_TRUE(waitFor([dialog] { return dialog->bottomState() == QStringLiteral("done"); }, 8000));
    EXPECT_EQ(dialog->progressLabel()->text(), QStringLiteral("正在分片...(%1/%1)").arg(c->total()));
    ASSERT_TRUE(waitFor([this] { return !lastRequest(QStringLiteral("/project/filter/do")).path.isEmpty(); }, 8000));
    handle.close();
    ASSERT_TRUE(waitFor([c] { return c.isNull(); }, 8000));
}

TEST_F(ExtractDialogFixture, ToolShowsARefusedDoFilter)
{
    const qint64 pid = projectId("陈同学 个人写真");
    // Only the report to the backend is refused; the copying itself goes through normally.
    faults().add(QStringLiteral("/project/filter/do"), Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("项目不存在")));
    int updated = 0;
    const auto listener = bus().on(Events::projectUpdated, [&updated](const QVariant &) { ++updated; });
    FilterToolController::Inputs inputs;
    PhotoDraft photo;
    photo.originalName = QStringLiteral("IMG_1001.JPG");
    inputs.projectPhotos = QList<PhotoDraft>{photo};
    inputs.projectId = pid;
    inputs.projectTitle = QStringLiteral("x");
    auto *dialog = new FilterToolDialog(inputs);
    ViewUtil::showMyDialog(page.get(), dialog);
    FilterToolController *c = dialog->controller();
    c->setSrcPath(lib);
    ASSERT_TRUE(waitFor([c] { return !c->isScanning(); }, 5000));
    ASSERT_TRUE(c->start());
    ASSERT_TRUE(waitFor([c] { return !c->backendError().isEmpty(); }, 8000));
    bus().off(listener);
    EXPECT_EQ(c->backendError(), QStringLiteral("项目不存在"));
    // The refusal does not take the run back: the files are extracted, and the error is kept
    // beside the finished state.
    EXPECT_EQ(c->status(), FilterBaseController::finished);
    EXPECT_EQ(updated, 1) << "projectUpdated goes out also after a refusal";
    EXPECT_TRUE(bars.contains(Bar{QStringLiteral("失败："), QStringLiteral("项目不存在")})) << "the refusal is on the error bar";
    shot(QStringLiteral("filter-tool-done-refused.png"));
}

// In a 1318 x 720 window a long name is cut in its middle in the names pane
// (whole in its tooltip), a failure shows whole with its reason, and after
// the run the destination looks fixed and says why.
TEST_F(ExtractDialogFixture, LongNamesAndTheirFailuresShowWhole)
{
    page->resize(1318, 720);
    const QString longName = QStringLiteral("婚礼现场_第一机位_新娘入场_慢门特写_精选版本_最终导出_IMG_2000");
    exdWrite(lib + QLatin1Char('/') + longName + QStringLiteral(".CR2"), QByteArray("long"));
    const qint64 pid = projectId("陈同学 个人写真");
    // Kept in a variable because the list of names holds a bare pointer into these bytes, which
    // must live until the dialog has been made.
    const QByteArray jpg = (longName + QStringLiteral(".JPG")).toUtf8();
    DialogHandle handle;
    FilterToolDialog *dialog = openTool(page.get(), pid, {jpg.constData(), "IMG_1001.JPG"}, &handle);
    FilterBaseController *c = dialog->filterController();
    c->setSrcPath(lib);
    // Waits for two matches, the long name's file and IMG_1001.CR2, so the check cannot pass on
    // the state before the scan.
    ASSERT_TRUE(waitFor([c] { return !c->isScanning() && c->matchList().size() == 2; }, 5000));
    QApplication::processEvents();
    QListWidget *names = dialog->namesList();
    ASSERT_EQ(names->count(), 2);
    QListWidgetItem *named = names->item(0);
    // The item holds the full name; the cut in the middle is made by the view while drawing, which
    // is why the elide mode is checked separately.
    EXPECT_EQ(named->text(), longName + QStringLiteral(".JPG"));
    EXPECT_EQ(named->toolTip(), named->text());
    EXPECT_LE(names->visualItemRect(named).right(), names->viewport()->width()) << "the row ends in the pane";
    EXPECT_EQ(names->textElideMode(), Qt::ElideMiddle) << "the type stays in sight";

    ExdNoFolderLayer layer;
    c->setFileLayer(&layer);
    dialog->startButton()->click();
    ASSERT_TRUE(waitFor([dialog] { return dialog->bottomState() == QStringLiteral("done"); }, 5000));
    QApplication::processEvents();
    QListWidget *failures = dialog->failureList();
    ASSERT_TRUE(failures->isVisible());
    QListWidgetItem *failed = nullptr;
    // Searched by name, since both picks fail and the order of the list is not what is tested.
    for (int i = 0; i < failures->count(); ++i)
        if (failures->item(i)->text().contains(longName))
            failed = failures->item(i);
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->text().endsWith(QStringLiteral("：文件夹无法写入"))) << failed->text().toStdString();
    EXPECT_EQ(failed->toolTip(), failed->text());
    const QRect row = failures->visualItemRect(failed);
    const int room = failures->viewport()->width();
    EXPECT_LE(row.right(), room) << "the row ends in the list";
    // Measures the height of the whole text when wrapped to the row's width less 4 pixels; 10000
    // is just ample height. A row lower than this would cut off the end, which is where the reason
    // stands.
    const QRect wrapped = failures->fontMetrics().boundingRect(QRect(0, 0, row.width() - 4, 10000),
                                                               Qt::TextWordWrap | Qt::TextWrapAnywhere, failed->text());
    EXPECT_GE(row.height(), wrapped.height()) << "the reason shows on the row's own lines";

    QPushButton *des = dialog->destinationField();
    EXPECT_FALSE(des->isEnabled());
    EXPECT_TRUE(des->toolTip().contains(QStringLiteral("已完成分片，不能更改保存位置"))) << des->toolTip().toStdString();
    shot(QStringLiteral("filter-long-names-1318x720.png"));
    handle.close();
    // Waits for the dialog to go while the layer it was given still exists.
    ASSERT_TRUE(waitFor([this] { return !page->findChild<FilterDialogBase *>(); }, 3000));
}

TEST_F(ExtractDialogFixture, AnUnwritableFolderFailsEveryFileAndOffersNoFolder)
{
    // One row per kind of dialog: its name for the trace and the picture, a function that makes
    // the dialog when its turn comes, and the request that must not be sent.
    struct Row
    {
        const char *name;
        std::function<FilterDialogBase *()> open;
        const char *doFilter;
    };
    const qint64 pid = projectId("陈同学 个人写真");
    const QList<Row> rows = {
        {"group",
         [this] {
             auto *dialog = new GroupFilterDialog(doneGroup(), {});
             // All rights are granted, so the folder is the one thing left that can fail.
             dialog->controller()->setPermissionTest([](PermissionKey) { return true; });
             return dialog;
         },
         "/project/group/filter/do"},
        {"pick tool",
         [pid] {
             FilterToolController::Inputs inputs;
             QList<PhotoDraft> picks;
             for (const char *name : {"IMG_1000.JPG", "IMG_1001.JPG"}) {
                 PhotoDraft photo;
                 photo.originalName = QString::fromUtf8(name);
                 picks.append(photo);
             }
             inputs.projectPhotos = picks;
             inputs.projectId = pid;
             inputs.projectTitle = QStringLiteral("陈同学 个人写真");
             return new FilterToolDialog(inputs);
         },
         "/project/filter/do"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FilterDialogBase *dialog = row.open();
        const DialogHandle handle = ViewUtil::showMyDialog(page.get(), dialog);
        FilterBaseController *c = dialog->filterController();
        // One wait serves both kinds: the group has to load its names from the backend, while the
        // tool was handed its picks.
        ASSERT_TRUE(waitFor([c] { return !c->nameList().isEmpty(); }, 8000));
        c->setSrcPath(lib);
        ASSERT_TRUE(waitFor([c] { return !c->isScanning(); }, 5000));
        // Asks for the sheet as well, which adds one more output that cannot be written.
        c->changeNeedRemarkInTxt(true);
        ExdNoFolderLayer layer;
        c->setFileLayer(&layer);
        // Emptied just before the start, so that an empty path from lastRequest() later means that
        // this run sent no such request.
        requestLog().clear();
        takeInfoBars(page.get());
        dialog->startButton()->click();
        ASSERT_TRUE(waitFor([dialog] { return dialog->bottomState() == QStringLiteral("done"); }, 5000));
        ASSERT_GT(c->total(), 0);
        // Every file is named with why; nothing done is not "已完成".
        EXPECT_EQ(dialog->doneLabel()->text(), QStringLiteral("分片失败"));
        EXPECT_TRUE(dialog->failureLabel()->isVisible());
        // The label counts the photo files alone, while the list has one row more for the sheet:
        // with a total of 3, it says 3 and lists 4.
        EXPECT_TRUE(dialog->failureLabel()->text().startsWith(QStringLiteral("%1个文件未能分片").arg(c->total())))
            << dialog->failureLabel()->text().toStdString();
        ASSERT_TRUE(dialog->failureList()->isVisible());
        ASSERT_EQ(dialog->failureList()->count(), c->total() + 1) << "the files and the sheet";
        for (int i = 0; i < dialog->failureList()->count(); ++i)
            EXPECT_TRUE(dialog->failureList()->item(i)->text().endsWith(QStringLiteral("：文件夹无法写入")))
                << dialog->failureList()->item(i)->text().toStdString();
        EXPECT_FALSE(dialog->viewLink()->isVisible()) << "no way into a folder that was never made";
        EXPECT_FALSE(QFileInfo::exists(c->outputRoot()));
        QApplication::processEvents();
        EXPECT_TRUE(lastRequest(QString::fromUtf8(row.doFilter)).path.isEmpty()) << "the backend is not told";
        // Spaces in the row's name become dashes: "pick tool" is saved as
        // filter-unwritable-pick-tool.png.
        shot(QStringLiteral("filter-unwritable-%1.png").arg(QString::fromUtf8(row.name).replace(' ', '-')));
        handle.close();
        ASSERT_TRUE(waitFor([this] { return !page->findChild<FilterDialogBase *>(); }, 3000));
    }
}

TEST_F(ExtractDialogFixture, ToolImportsChecksAndExportsUnmatchedNames)
{
    // Puts fake file dialogs in place; the export below gets its save location from them.
    FakeFileDialogsInstall dialogs;
    // Undoes the fixture's setting, so that the tips open with the dialog. Showing them sets the
    // flag again, as checked below.
    store().setValue(StoredKeys::hasShowFilterToolDialog, false);
    auto *dialog = new FilterToolDialog;
    ViewUtil::showMyDialog(page.get(), dialog);
    FilterToolController *c = dialog->controller();
    ASSERT_TRUE(waitFor([this] { return page->findChild<QWidget *>(QStringLiteral("filterTipsDialog")) != nullptr; }, 3000));
    EXPECT_TRUE(store().value(StoredKeys::hasShowFilterToolDialog).get<bool>());
    // The tips are closed first, or they would cover the dialog in the picture.
    if (auto *tips = page->findChild<QWidget *>(QStringLiteral("filterTipsDialog")))
        OverlayHost::of(tips)->closeDialog(tips);
    shot(QStringLiteral("filter-tool-import.png"));
    // The start's checks in order.
    struct Row
    {
        std::function<void()> prepare;
        const char *warning;
    };
    const QString txt = dir.path() + QStringLiteral("/names.txt");
    // The text mixes ASCII and full-width commas, both kinds of line end and a blank line; four
    // clean names must come out of it.
    exdWrite(txt, QByteArray("IMG_1001.jpg, IMG_1000.jpg，\r\n\r\n张三.jpg\nIMG_9.jpg\n"));
    // The rows build on each other and must stay in this order: the first has no names, the second
    // adds them but has no folder, the third adds a folder in which nothing matches.
    const QList<Row> rows = {
        {[] {}, "没有待分片的文件"},
        {[c, txt] { c->importTxt(txt); }, "请选择需要分片的文件夹"},
        {[this, c] { c->setSrcPath(dir.path() + QStringLiteral("/empty")); }, "没有需要分片的文件"},
    };
    for (const Row &row : rows) {
        row.prepare();
        ASSERT_TRUE(waitFor([c] { return !c->isScanning(); }));
        // Clears away bars from the preparation, so the list below holds what the refused start
        // showed.
        takeInfoBars(page.get());
        EXPECT_FALSE(c->start());
        EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("|") + QString::fromUtf8(row.warning)}) << row.warning;
    }
    // Names trimmed and blanks dropped, sorted.
    EXPECT_EQ(c->nameList(), (QStringList{"IMG_1000.jpg", "IMG_1001.jpg", "IMG_9.jpg", "张三.jpg"}));
    c->changeDesType(1);
    // The choice is written to the store as soon as it is made, without a run.
    EXPECT_EQ(store().value(StoredKeys::filterToolDesType).get<int>(), 1);
    c->setSrcPath(lib);
    ASSERT_TRUE(waitFor([c] { return !c->isScanning(); }, 5000));
    // The names from the text find the JPEG files here, not the CR2 files beside them. Upper and
    // lower case do not matter: IMG_1000.jpg finds IMG_1000.JPG.
    EXPECT_EQ(c->matchList(), (QStringList{"IMG_1000.JPG", "IMG_1001.JPG"}));
    EXPECT_EQ(c->unmatchedText(), QStringLiteral("IMG_9.jpg\n张三.jpg"));
    EXPECT_EQ(dialog->unmatchedFooter()->text(), QStringLiteral("部分未匹配（2） ›"));
    dialog->showUnmatched();
    QApplication::processEvents();
    shot(QStringLiteral("filter-tool-unmatched.png"));
    const QString saved = dir.path() + QStringLiteral("/out.txt");
    // The answer has to be waiting before the click, because the fake gives it when the export
    // asks where to save.
    dialogs.dialogs()->addSaveAnswer(saved);
    auto *exportButton = page->findChild<QPushButton *>(QStringLiteral("filterExportTxt"));
    ASSERT_NE(exportButton, nullptr);
    exportButton->click();
    ASSERT_TRUE(waitFor([saved] { return QFileInfo::exists(saved); }, 3000));
    EXPECT_EQ(exdRead(saved), QStringLiteral("IMG_9.jpg\n张三.jpg").toUtf8());
    EXPECT_TRUE(dialogs.dialogs()->saveLocationCalls().first().suggestedName.startsWith(QStringLiteral("部分未匹配_")));
    // Drops: RAW files alone are no names; a folder gives its JPEG files.
    takeInfoBars(page.get());
    // Without a photo list the reset works and leaves the dialog ready for new names; the next
    // test shows the other case.
    c->resetData();
    dialog->dropPaths({lib + QStringLiteral("/IMG_1000.CR2")});
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("|未找到有效的TXT或JPG文件")});
    // Folder and text file are dropped together, and the names come from the folder alone:
    // IMG_9.jpg, which stands in the text, is not in the list.
    dialog->dropPaths({lib, txt});
    EXPECT_EQ(c->nameList(), (QStringList{"IMG_1000.JPG", "IMG_1001.JPG"}));
}

TEST_F(ExtractDialogFixture, PickToolSelectionScansByItself)
{
    LocalPhotoList photos;
    for (const char *name : {"IMG_1001.JPG", "IMG_1000.JPG"}) {
        auto photo = std::make_shared<LocalPhoto>();
        photo->name = QString::fromUtf8(name);
        photo->path = lib + QLatin1Char('/') + photo->name;
        photos.append(photo);
    }
    // The remark belongs to IMG_1000.JPG, the second photo here but the first in the sorted name
    // list.
    photos[1]->remark = QStringLiteral("帮我P瘦一点");
    // The library is handed over with the picks, so the scan starts without a call to
    // setSrcPath().
    FilterToolDialog::openForPicks(page.get(), photos, lib);
    auto *dialog = page->findChild<FilterToolDialog *>();
    ASSERT_NE(dialog, nullptr);
    FilterToolController *c = dialog->controller();
    EXPECT_EQ(c->nameList(), (QStringList{"IMG_1000.JPG", "IMG_1001.JPG"}));
    // An empty match list must be ruled out too, because "not scanning" is also true before the
    // scan has begun.
    ASSERT_TRUE(waitFor([c] { return !c->matchList().isEmpty() && !c->isScanning(); }, 3000));
    // The test switched neither option on; opening the dialog with a photo that has a remark did.
    EXPECT_TRUE(c->needRemark());
    EXPECT_TRUE(c->needRemarkInTxt());
    ASSERT_TRUE(c->start());
    ASSERT_TRUE(waitFor([c] { return c->status() == FilterBaseController::finished; }, 5000));
    shot(QStringLiteral("filter-tool-picks-done.png"));
    // There is no project title here, so the folder's name ends after "已分片".
    const QString root = lib + QStringLiteral("/已分片");
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/IMG_1000_「帮我P瘦一点」.CR2")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/标记与备注.xlsx")));
    // A second scan of the same library leaves the first run's output out.
    c->resetData();
    EXPECT_EQ(c->status(), FilterBaseController::finished) << "no reset with a photo list";
}

TEST_F(ExtractDialogFixture, ExampleArchiveIsARealZipWithItsText)
{
    // The name is percent-encoded as UTF-8, since a request path cannot carry these characters as
    // they are.
    const HttpAnswer answer =
        get(QStringLiteral("/cdn/") + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("分片示例文件.zip"))));
    ASSERT_EQ(answer.status, 200);
    // These four bytes begin the first entry of a ZIP file.
    EXPECT_TRUE(answer.body.startsWith("PK\x03\x04"));
    // ZIP headers keep the names of entries uncompressed, so the name can be found in the raw
    // bytes without unpacking.
    EXPECT_TRUE(answer.body.contains(QStringLiteral("示例.txt").toUtf8()));
}

TEST_F(ExtractDialogFixture, ChoosingMoveMovesNoControlAndTheMenuButtonShowsThreeDots)
{
    LocalPhotoList photos;
    auto photo = std::make_shared<LocalPhoto>();
    photo->name = QStringLiteral("IMG_1000.JPG");
    photo->path = lib + QLatin1Char('/') + photo->name;
    photos.append(photo);
    FilterToolDialog::openForPicks(page.get(), photos, lib);
    auto *dialog = page->findChild<FilterToolDialog *>();
    ASSERT_NE(dialog, nullptr);
    FilterToolController *c = dialog->controller();
    auto *field = dialog->findChild<QPushButton *>(QStringLiteral("filterDesField"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(waitFor([c] { return !c->isScanning(); }, 3000));
    c->changeFilterType(2);
    QCoreApplication::processEvents();
    // The position is taken relative to the dialog, after the layout has settled. It is compared
    // after switching to move and again after switching back, so a lasting shift would show as
    // well.
    const QPoint copying = field->mapTo(dialog, QPoint(0, 0));
    c->changeFilterType(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->mapTo(dialog, QPoint(0, 0)), copying);
    c->changeFilterType(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->mapTo(dialog, QPoint(0, 0)), copying);

    // Without a photo list the names pane has its menu button: three dots.
    auto *tool = new FilterToolDialog;
    // This dialog is shown on its own, outside the page and its host, so the test deletes it at
    // the end.
    tool->resize(900, 640);
    tool->show();
    auto *menu = tool->findChild<QPushButton *>(QStringLiteral("filterImportMenu"));
    ASSERT_TRUE(menu);
    const QImage drawn = menu->grab().toImage();
    const qreal ratio = drawn.devicePixelRatio();
    // The picture is in device pixels, so the middle is scaled: a height of 32 at a ratio of 2
    // gives row 32 of 64.
    const int y = int(menu->height() / 2.0 * ratio);
    int dots = 0;
    bool inDot = false;
    // The leftmost pixel of the row serves as the background; whatever differs from it counts as
    // ink.
    const QColor ground = drawn.pixelColor(0, y);
    for (int x = 0; x < drawn.width(); ++x) {
        const bool ink = drawn.pixelColor(x, y) != ground;
        // Counts where ink begins, not the pixels: a row of ground, ink, ink, ground, ink gives 2.
        // A dot may therefore be of any width, but touching dots would count as one.
        dots += ink && !inDot ? 1 : 0;
        inDot = ink;
    }
    EXPECT_EQ(dots, 3);
    delete tool;
}

} // namespace
} // namespace vantrel::standin
