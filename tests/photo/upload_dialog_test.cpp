// The photo upload dialogs and the over-limit list against the in-process
// stand-in: what reaches the upload queue, the stored choices, the 20 MB
// limit of originals, the fast-project limit, removals and the export.

#include "project/project_page_fixture.h"

#include "controller/photo/photo_upload_controller.h"
#include "controller/photo/wait_select_controller.h"
#include "controller/upload/upload_kind.h"
#include "page/photo/over_limit_dialog.h"
#include "page/photo/uploading_dialog.h"
#include "page/photo/wait_select_pane.h"
#include "platform/key_value_store.h"
#include "platform/platform_services.h"
#include "routes/draft_seed.h"
#include "support/fake_file_dialogs.h"
#include "widget/message_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel::standin {
namespace {

// A file of `bytes` length; sparse, so 20 MB cost no disk.
QString uploadFile(const QDir &dir, const QString &name, qint64 bytes = 0)
{
    // Opening for writing creates the file or empties one of the same name, so the default of 0
    // bytes leaves an empty file. The caller gets the full path under `dir`.
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    if (bytes > 0)
        file.resize(bytes);
    return file.fileName();
}

QString uploadPhoto(const QDir &dir, const QString &name, QColor colour)
{
    // Unlike uploadFile, this writes a picture that can be decoded, which the thumbnails of the
    // drop test need. The format is named outright, so it doesn't hang on the suffix in `name`.
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path, "JPEG", 80);
    return path;
}

// Catches what the controllers hand over in `queued` instead of letting it go on to an upload, and
// answers file dialogs from a fake. One lease holds the controller under test, and the files live
// in a temporary folder of the test's own.
class UploadDialogTest : public ProjectPageFixture
{
protected:
    void SetUp() override
    {
        ProjectPageFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the rest would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        install = std::make_unique<FakeFileDialogsInstall>();
        fileDialogs = install->dialogs();
        // The hook captures this fixture, which lives for one test only, so TearDown has to take
        // it out again.
        PhotoUploadController::setHandOver([this](const QList<UploadItemPtr> &items) { queued << items; });
        // A default QDir means the current directory; without this line the test files would land
        // there.
        dir.setPath(root.path());
    }
    void TearDown() override
    {
        // The hook goes first, so nothing handed over while the page is torn down reaches this
        // fixture. The fake file dialogs stay installed until the base is done.
        PhotoUploadController::setHandOver({});
        ProjectPageFixture::TearDown();
        install.reset();
    }

    // A controller as its dialog makes it, registered for the test's span.
    template <typename T, typename... Args>
    T *controller(Args &&...args)
    {
        // The tag is the same on each call, and the new lease is taken before the old one is
        // replaced. A test that wants a second controller therefore calls lease.release() first.
        lease = Registry::shared().leaseTagged<T>(QStringLiteral("id-upload"), window.get(), std::forward<Args>(args)...);
        return static_cast<T *>(lease.controller());
    }
    void storeChoices(StoredKey quality, const QVariant &q, StoredKey size, const QVariant &s)
    {
        // An invalid QVariant is written as JSON null, which stands for "nothing stored" and also
        // wipes the value left by the row before.
        store().setValue(quality, q.isValid() ? nlohmann::ordered_json(q.toInt()) : nlohmann::ordered_json());
        store().setValue(size, s.isValid() ? nlohmann::ordered_json(s.toInt()) : nlohmann::ordered_json());
    }
    QStringList files(int n)
    {
        // The names count from 1, so files(2) gives IMG_1.jpg and IMG_2.jpg. A later call reuses
        // the same names and writes over the earlier files.
        QStringList paths;
        for (int i = 0; i < n; ++i)
            paths << uploadFile(dir, QStringLiteral("IMG_%1.jpg").arg(i + 1), 10);
        return paths;
    }
    bool countKnown(PhotoUploadController *c)
    {
        // A negative length means the file hasn't been measured yet. Only the last file is looked
        // at, and an empty list doesn't meet the condition, so the wait then fails.
        return waitFor([&] { return !c->files().isEmpty() && c->lengthOf(c->files().last()) >= 0; });
    }
    static Project fastProject(qint64 held)
    {
        // `held` is the number of drafts the project already has, which counts towards its limit:
        // with 40 held, 60 more are accepted and 61 are one too many.
        Project project;
        project.id = 4242;
        project.type = 3;
        project.title = QStringLiteral("极速选片");
        project.draftPhotoCount = held;
        return project;
    }
    UploadingDialog *openDialog() { return window->findChild<UploadingDialog *>(); }
    void confirmTop(QWidget *inside)
    {
        // The top dialog may hold the message dialog or be one itself. findChild searches
        // descendants only, hence the cast as a second try.
        QWidget *top = topDialog(inside);
        auto *message = top ? top->findChild<MessageDialog *>() : nullptr;
        if (!message)
            message = qobject_cast<MessageDialog *>(top);
        // A fatal assertion here leaves only this helper; the calling test goes on to its next
        // check.
        ASSERT_TRUE(message) << "no confirmation open";
        message->confirmButton()->click();
        QApplication::processEvents();
    }

    // Declared first and so destroyed last: the folder and its files are removed after the lease
    // below has gone.
    QTemporaryDir root;
    QDir dir;
    ControllerLease lease;
    // Grows with each hand-over, so a test with several rounds clears it before the next one.
    QList<UploadItemPtr> queued;
    // Taken from `install` and not owned here; it must not be used once TearDown has reset that.
    FakeFileDialogs *fileDialogs = nullptr;
    std::unique_ptr<FakeFileDialogsInstall> install;
};

TEST(UploadNames, FinalsLoseTheirTagAndRemarkGroupsAndTheListIsExportedAsNames)
{
    // A closed group goes together with the underscore before it, even when it is empty, and the
    // suffix keeps its case. A group without its closing bracket is left as it stands.
    const struct
    {
        const char *name;
        const char *stripped;
    } rows[] = {
        {"IMG_1_『a』_「修」.jpg", "IMG_1.jpg"},
        {"IMG_2_「脸部提亮」.JPG", "IMG_2.JPG"},
        {"IMG_3_『』.jpg", "IMG_3.jpg"},
        {"IMG_4「未闭合.jpg", "IMG_4「未闭合.jpg"},
        {"plain.jpg", "plain.jpg"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(PhotoUploadController::strippedName(QString::fromUtf8(row.name)), QString::fromUtf8(row.stripped))
            << row.name;
    // The folders are dropped and the names joined by a line feed, with none after the last name.
    EXPECT_EQ(OverLimitDialog::exportText({QStringLiteral("/x/a.jpg"), QStringLiteral("/y/拍摄-b.jpg")}).toUtf8(),
              QByteArray("a.jpg\n") + QStringLiteral("拍摄-b.jpg").toUtf8());
    EXPECT_EQ(OverLimitDialog::suggestedName(1765000000123), QStringLiteral("超过20M_1765000000123.txt"));
}

TEST_F(UploadDialogTest, StoredChoicesAreTakenBackOnlyWhereTheDialogOffersThem)
{
    struct Row
    {
        const char *name;
        int kind; // 0 trailers, 1 drafts, 2 finals
        bool fast;
        QVariant quality;
        QVariant size;
        int expectQuality;
        int expectSize;
    };
    // The two values fall back differently. A quality that isn't offered gives way to the default,
    // while a size is moved to the nearest end of its range: for drafts, a stored 100 and 21
    // become 85 and 20. With nothing stored the size is 2.
    const Row rows[] = {
        {"drafts: nothing stored", 1, false, {}, {}, 85, 2},
        {"drafts: an offered quality and size 20", 1, false, 90, 20, 90, 20},
        // A size outside the slider's range is brought into it.
        {"drafts: 100 is not offered, 21 too large", 1, false, 100, 21, 85, 20},
        {"drafts: a fast project offers originals", 1, true, 100, 5, 100, 5},
        {"drafts: a size of 0 is taken as the least", 1, false, 96, 0, 96, 1},
        {"finals: size up to 40", 2, false, 85, 40, 85, 40},
        {"finals: the size of originals is the largest", 2, false, 100, 100, 100, 40},
        {"trailers: a quality not offered", 0, false, 50, 30, 80, 20},
        {"trailers: offered", 0, false, 65, 12, 65, 12},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PhotoUploadController *c = nullptr;
        Project project = row.fast ? fastProject(0) : Project();
        // The choices are stored before the controller is made, since it takes them up on the
        // event loop's next turn.
        if (row.kind == 1) {
            storeChoices(StoredKeys::draftCompressQuality, row.quality, StoredKeys::draftCompressSize, row.size);
            c = controller<PhotoDraftUploadController>(project, std::nullopt, files(1));
        } else if (row.kind == 2) {
            storeChoices(StoredKeys::finalCompressQuality, row.quality, StoredKeys::finalCompressSize, row.size);
            c = controller<PhotoFinalUploadController>(project, files(1));
        } else {
            storeChoices(StoredKeys::trailerCompressQuality, row.quality, StoredKeys::trailerCompressSize, row.size);
            c = controller<PhotoTrailerUploadController>(project, files(1));
        }
        // Read before the event loop runs, so this is still the default and not the stored choice.
        const int first = c->quality();
        EXPECT_EQ(first, row.kind == 1 ? (row.fast ? 100 : 85) : row.kind == 2 ? 100 : 80) << "the defaults show first";
        QCoreApplication::processEvents(); // onReady comes on the next turn of the event loop
        EXPECT_EQ(c->quality(), row.expectQuality);
        EXPECT_EQ(c->size(), row.expectSize);
        if (row.kind == 1 && !row.fast && row.expectQuality == 85) {
            EXPECT_EQ(c->qualityIndex(), -1) << "85 is none of the options";
        }
        // Frees the shared tag, so the next row starts with a new controller that reads its own
        // stored values.
        lease.release();
    }
}

TEST_F(UploadDialogTest, OriginalsOverTwentyMegabytesAreListedAndSkipped)
{
    // The limit itself is still allowed: a file of exactly kOriginalLimit bytes passes, and one
    // byte more puts it over.
    const QString within = uploadFile(dir, QStringLiteral("within.jpg"), PhotoUploadController::kOriginalLimit);
    const QString over = uploadFile(dir, QStringLiteral("over.jpg"), PhotoUploadController::kOriginalLimit + 1);
    // A fast project starts at quality 100, which means originals, and only there does the size
    // limit apply.
    auto *c = controller<PhotoDraftUploadController>(fastProject(0), std::optional<qint64>(9), QStringList{within, over});
    QCoreApplication::processEvents(); // onReady
    ASSERT_TRUE(c->isOriginal());
    // The files are measured in the background, so the count is waited for before the single files
    // are asked about.
    ASSERT_TRUE(waitFor([&] { return c->limitCount() == 1; }));
    EXPECT_FALSE(c->isOverLimit(within));
    EXPECT_TRUE(c->isOverLimit(over));

    QStringList listed;
    QObject::connect(c, &PhotoUploadController::overLimit, c, [&](const QStringList &files) { listed = files; });
    // With a file over the limit, this reports the list through overLimit and stops there. The
    // call to upload() below stands for the user's decision to go on without those files.
    c->startUpload();
    ASSERT_TRUE(waitFor([&] { return !listed.isEmpty(); }));
    EXPECT_EQ(listed, QStringList{over});
    EXPECT_TRUE(queued.isEmpty()) << "nothing is queued before the user decides";

    c->upload();
    ASSERT_TRUE(waitFor([&] { return !queued.isEmpty(); }));
    ASSERT_EQ(queued.size(), 1);
    const UploadItem &item = *queued.first();
    EXPECT_EQ(item.file, within);
    EXPECT_EQ(item.name, QStringLiteral("within.jpg"));
    EXPECT_EQ(item.fileSize, PhotoUploadController::kOriginalLimit);
    EXPECT_EQ(item.type, int(UploadKind::draft));
    EXPECT_EQ(item.target.id, 4242);
    EXPECT_EQ(item.folderId, std::optional<qint64>(9));
    EXPECT_EQ(item.quality, 100);
    // The size is chosen in megabytes but queued in bytes, at 1,000,000 to the megabyte: the
    // default of 2 becomes 2,000,000.
    EXPECT_EQ(item.size, 2'000'000);
    EXPECT_EQ(item.status, UploadStatus::wait);
    EXPECT_FALSE(item.key || item.compressSize || item.errorMsg);

    // Below 100 every file goes, compressed.
    queued.clear();
    // Leaving 100 lifts the limit on originals, so `over` is queued as well. The 12 chosen next is
    // stored as 12 but queued as 12,000,000.
    c->changeQuality(80);
    c->changeSize(12, true);
    c->startUpload();
    ASSERT_TRUE(waitFor([&] { return queued.size() == 2; }));
    EXPECT_EQ(queued.at(1)->file, over);
    EXPECT_EQ(queued.at(1)->quality, 80);
    EXPECT_EQ(queued.at(1)->size, 12'000'000);
    EXPECT_EQ(store().value(StoredKeys::draftCompressQuality), 80);
    EXPECT_EQ(store().value(StoredKeys::draftCompressSize), 12);
}

TEST_F(UploadDialogTest, AFastProjectTakesAtMostOneHundredDrafts)
{
    struct Row
    {
        int chosen;
        bool accepted;
        int excess;
    };
    // With 40 drafts held, 60 more make exactly 100 and pass; 61 make 101, an excess of 1, and the
    // whole choice is refused, not just the last file.
    for (const Row row : {Row{60, true, 0}, Row{61, false, 1}}) {
        SCOPED_TRACE(row.chosen);
        auto *c = controller<PhotoDraftUploadController>(fastProject(40), std::nullopt, files(row.chosen));
        EXPECT_EQ(c->fastExcess(), row.excess);
        // Below 100 the files go compressed, so the limit on originals plays no part here.
        c->changeQuality(90);
        ASSERT_TRUE(countKnown(c));
        takeInfoBars();
        queued.clear();
        c->startUpload();
        QStringList shown;
        if (row.accepted) {
            ASSERT_TRUE(waitFor([&] { return !queued.isEmpty(); }));
        } else {
            // Taking the bars also removes them, so each poll adds its catch to `shown`; otherwise
            // the refusal found here would be missing from the check below.
            ASSERT_TRUE(waitFor([&] { return !(shown += takeInfoBars()).isEmpty(); })) << "no refusal";
        }
        shown += takeInfoBars();
        EXPECT_EQ(queued.size(), row.accepted ? row.chosen : 0);
        EXPECT_EQ(shown.contains(QStringLiteral("照片张数已超过100张|")), !row.accepted);
        lease.release();
    }
}

TEST_F(UploadDialogTest, VanishedFilesAreNamedAndFinalsAreQueuedUnderTheirBareNames)
{
    const QString kept = uploadFile(dir, QStringLiteral("IMG_1_『a』_「修」.jpg"), 100);
    const QString gone = uploadFile(dir, QStringLiteral("gone.jpg"), 100);
    auto *c = controller<PhotoFinalUploadController>(Project(), QStringList{kept, gone});
    // Both files are measured before one is deleted, so the loss has to be noticed by startUpload
    // itself.
    ASSERT_TRUE(countKnown(c));
    QFile::remove(gone);
    takeInfoBars();
    c->startUpload();
    ASSERT_TRUE(waitFor([&] { return !queued.isEmpty(); }));
    EXPECT_EQ(queued.size(), 1);
    EXPECT_EQ(queued.first()->name, QStringLiteral("IMG_1.jpg"));
    EXPECT_EQ(queued.first()->type, int(UploadKind::final));
    EXPECT_EQ(queued.first()->folderId, std::nullopt);
    EXPECT_TRUE(takeInfoBars().contains(QStringLiteral("已跳过不存在的文件：|gone.jpg")));
    lease.release();

    // Nothing left: said, and nothing handed over.
    queued.clear();
    QFile::remove(kept);
    auto *trailer = controller<PhotoTrailerUploadController>(Project(), QStringList{kept});
    trailer->startUpload();
    QStringList shown;
    ASSERT_TRUE(waitFor([&] { return !(shown += takeInfoBars()).isEmpty(); })) << "nothing said";
    EXPECT_TRUE(queued.isEmpty());
    EXPECT_TRUE(shown.contains(QStringLiteral("没有可上传的照片|")));
}

TEST_F(UploadDialogTest, ADroppedFolderOpensTheDialogWhichQueuesAndCloses)
{
    const qint64 pid = DraftSeed::addProject(standIn().context(), 12);
    // The answer is an optional within an optional, so both levels are checked before the double
    // dereference below.
    auto info = call<std::optional<Project>>([&](QObject *c, auto done) { ProjectService().getInfo(pid, c, done); });
    ASSERT_TRUE(info.value && *info.value);
    ProjectPage *page = openPage(**info.value);
    auto *tab = page->findChild<WaitSelectPane *>();
    ASSERT_TRUE(tab);
    WaitSelectController *drafts = WaitSelectController::find(pid);
    ASSERT_TRUE(drafts && drafts->folders().size() > 1);
    // A folder other than the first is chosen, so the folder id checked later shows that the
    // selection reached the dialog and the queue.
    drafts->changeFolder(drafts->folders().at(1));
    settle();

    dir.mkpath(QStringLiteral("shoot/sub"));
    const QDir shoot(dir.filePath(QStringLiteral("shoot")));
    const QStringList colours = {QStringLiteral("#2F4E6B"), QStringLiteral("#C98B5E"), QStringLiteral("#5E8C61"),
                                 QStringLiteral("#8C5E7A"), QStringLiteral("#B0A040"), QStringLiteral("#406070"),
                                 QStringLiteral("#704030")};
    // One image for each colour, DSC_4100.JPG to DSC_4106.JPG. The text file and the picture in
    // the sub-folder added next must not be counted.
    for (int i = 0; i < colours.size(); ++i)
        uploadPhoto(shoot, QStringLiteral("DSC_%1.JPG").arg(4100 + i), QColor(colours.at(i)));
    uploadFile(shoot, QStringLiteral("notes.txt"), 5);
    uploadPhoto(QDir(shoot.filePath(QStringLiteral("sub"))), QStringLiteral("deep.jpg"), Qt::gray);
    // The tab on view now (the page may have built it again meanwhile).
    for (WaitSelectPane *shown : page->findChildren<WaitSelectPane *>())
        if (shown->isVisible())
            tab = shown;
    // Every permission is granted before the drop, so the outcome doesn't depend on the rights of
    // the seeded account.
    drafts->setPermissionTest([](PermissionKey) { return true; });
    takeInfoBars();
    tab->dropPaths({shoot.path()});
    UploadingDialog *dialog = openDialog();
    ASSERT_TRUE(dialog) << takeInfoBars().join(QLatin1Char(' ')).toStdString() << " visible " << tab->isVisible()
                        << " files " << WaitSelectPane::droppedImages({shoot.path()}).size();
    PhotoUploadController *c = dialog->controller();
    EXPECT_EQ(Registry::shared().find<PhotoDraftUploadController>(Registry::tagFor(QString::number(pid))), c);
    EXPECT_EQ(c->files().size(), colours.size()) << "the folder's own images, not its sub-folder's";
    EXPECT_EQ(c->folderId(), std::optional<qint64>(drafts->folders().at(1).id));
    EXPECT_EQ(dialog->countLabel()->text(), QString::number(colours.size()));
    EXPECT_EQ(dialog->qualityBox()->currentIndex(), -1);
    EXPECT_EQ(dialog->qualityBox()->placeholderText(), QStringLiteral("85")) << "the quality in use is shown";
    EXPECT_FALSE(dialog->qualityBox()->findText(QStringLiteral("原图")) >= 0) << "no originals in a standard project";
    EXPECT_TRUE(dialog->sizeControls()->isVisibleTo(dialog));

    // Batch editing: a cancelled round keeps the selection.
    dialog->batchButton()->click();
    c->toggleSelected(c->files().at(0));
    c->setBatchEditing(false);
    dialog->batchButton()->click();
    EXPECT_EQ(c->selection(), QStringList{c->files().at(0)});
    // Removing the one selected picture takes the seven down to six and ends batch editing;
    // askRemove(0) then leaves five, the number queued at the end.
    dialog->askRemoveSelected();
    confirmTop(dialog);
    EXPECT_EQ(c->files().size(), colours.size() - 1);
    EXPECT_FALSE(c->isBatchEditing());
    dialog->askRemove(0);
    confirmTop(dialog);
    EXPECT_EQ(c->files().size(), colours.size() - 2);

    settlePictures(); // thumbnails
    saveShot(dialog->window(), QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/photo/upload_dialog.png"));
    dialog->qualityBox()->setCurrentIndex(1);
    // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand.
    emit dialog->qualityBox()->activated(1);
    EXPECT_EQ(c->quality(), 80);
    dialog->uploadButton()->click();
    ASSERT_TRUE(waitFor([&] { return !queued.isEmpty(); }));
    EXPECT_EQ(queued.size(), colours.size() - 2);
    EXPECT_EQ(queued.first()->folderId, std::optional<qint64>(drafts->folders().at(1).id));
    EXPECT_EQ(queued.first()->target.id, pid);
    ASSERT_TRUE(waitFor([&] { return !openDialog(); }));
    QApplication::processEvents();
    EXPECT_FALSE(Registry::shared().find<PhotoDraftUploadController>(Registry::tagFor(QString::number(pid))))
        << "the controller goes with its dialog";
    closePage();
}

TEST_F(UploadDialogTest, TheOverLimitListExportsItsNamesAndUploadsTheRest)
{
    const QString a = uploadFile(dir, QStringLiteral("a.jpg"), PhotoUploadController::kOriginalLimit + 1);
    const QString b = uploadFile(dir, QStringLiteral("拍摄-b.jpg"), PhotoUploadController::kOriginalLimit + 5);
    int rest = 0;
    OverLimitDialog::open(window.get(), {a, b}, [&] { ++rest; });
    auto *dialog = window->findChild<OverLimitDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("2张照片无法上传"));
    EXPECT_EQ(dialog->rowCount(), 2);
    ASSERT_TRUE(waitFor([&] { return dialog->isFilled(); }));
    QCoreApplication::processEvents(); // the rows lay out again around the sizes
    saveShot(dialog, QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/photo/over_limit_dialog.png"));

    // Cancelled: no file, the dialog stays.
    dialog->exportTxt();
    // No answer has been prepared in the fake, which counts as cancelling; the later exports each
    // add one first.
    ASSERT_TRUE(waitFor([&] { return fileDialogs->saveLocationCalls().size() == 1; })) << "no place asked for";
    EXPECT_TRUE(fileDialogs->saveLocationCalls().first().suggestedName.startsWith(QStringLiteral("超过20M_")));
    const QString target = dir.filePath(QStringLiteral("list.txt"));
    fileDialogs->addSaveAnswer(target);
    dialog->exportTxt();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(target); }));
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("a.jpg\n") + QStringLiteral("拍摄-b.jpg").toUtf8());
    EXPECT_TRUE(window->findChild<OverLimitDialog *>());

    // A folder in place of a file cannot be written: said.
    fileDialogs->addSaveAnswer(dir.path());
    takeInfoBars();
    dialog->exportTxt();
    // Only part of the message is matched, as the test leaves open what follows it.
    ASSERT_TRUE(waitFor([&] { return !takeInfoBars().filter(QStringLiteral("失败：|")).isEmpty(); }));

    dialog->continueButton()->click();
    EXPECT_EQ(rest, 1);
    ASSERT_TRUE(waitFor([&] { return !window->findChild<OverLimitDialog *>(); }));
}

} // namespace
} // namespace vantrel::standin
