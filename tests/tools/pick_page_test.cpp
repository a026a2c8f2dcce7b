// The pick tool's settings, its tag and remark dialog, and the pick and
// delete pages over the in-process stand-in; screenshots go to build/shots.
#include "pick_fixture.h"
#include "support/service_fixture.h"

#include "controller/tools/delete_tool_controller.h"
#include "controller/tools/pick/select_controller.h"
#include "widget/read_failed_view.h"
#include "widget/toggle_switch.h"
#include "widget/view_util.h"
#include "page/tools/local_select_setting_dialog.h"
#include "page/tools/delete_tool_page.h"
#include "page/tools/pick/photo_remark_dialog.h"
#include "page/tools/pick/select_page.h"
#include "platform/registry.h"
#include "utils/image/local_thumb_loader.h"
#include "support/read_failures.h"
#include "support/wait.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace vantrel::standin {
namespace {

using test::PickFakeWatch;
using test::pickJpeg;
using test::pickWrite;

// build/shots, beside the tests' output folder.
const QString pickShots = QDir::cleanPath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots")) + QLatin1Char('/');

// Each test gets its own instance, so its own empty photos folder. The tests build pages and
// dialogs directly, write settings into the store before a dialog is built, and afterwards check
// the controller in the Registry, the photo records or the stored JSON text. Loading, decoding and
// backend reads finish through the event loop, so the tests wait for a condition before they look
// at a result.
class PickPageTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        useApplicationLook(); // the shots show the screens as the application draws them
    }
    void TearDown() override
    {
        // The pick controller outlives its page, so it has to be removed here or the next test
        // would begin with this one's photos and picks. The delete controller needs no such line
        // because it goes with its page.
        Registry::shared().remove<SelectController>();
        ServiceFixture::TearDown();
    }
    // The setting as compact JSON text. Tests compare it as a whole string, so the order of the
    // members matters as well as their values.
    std::string stored() { return store().value(StoredKeys::localSelectSetting).dump(); }
    void storeSetting(const char *json) { store().setValue(StoredKeys::localSelectSetting, nlohmann::ordered_json::parse(json)); }
    // Waits until the thumbnails asked for so far are drawn.
    static void settlePaint(QWidget *page) { test::pickSettleThumbs(page); }
    // Writes count JPEGs into the photos folder and returns their paths in name order. Ratings
    // repeat as 5, 1, 2 and the shape alternates between 400x300 and 300x400: i = 0 gives
    // IMG_0001.JPG, landscape, rated 5; i = 1 gives IMG_0002.JPG, portrait, rated 1. The zero
    // padding keeps name order equal to number order.
    QStringList folderOfPhotos(int count)
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            files.append(photos.filePath(QString("IMG_%1.JPG").arg(i + 1, 4, 10, QChar('0'))));
            const std::optional<QString> rating = i % 3 == 0 ? std::optional<QString>("5")
                                                              : std::optional<QString>(QString::number(i % 3));
            pickWrite(files.last(), pickJpeg(i % 2 ? 300 : 400, i % 2 ? 400 : 300, rating, 60 + i * 15));
        }
        return files;
    }

    // The folder and whatever is in it are deleted with the fixture, after TearDown has run.
    QTemporaryDir photos;
};

// With nothing stored, the tags come from the backend and stay in the dialog only; the first
// change by the user is what writes a record, and it writes the fetched tags along with the
// changed switch.
TEST_F(PickPageTest, SettingsFallBackToTheBackendsTagsAndStoreEveryChangeWhole)
{
    signInAsMain();
    LocalSelectSettingDialog dialog;
    // The tags arrive with the backend's answer, after the constructor has returned.
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return !dialog.setting().tagList().isEmpty(); }, 5000));
    EXPECT_EQ(dialog.setting().tagList(), QStringList({"精修", "放大"}));
    EXPECT_FALSE(lastRequest("/project/settings/configs").path.isEmpty());
    EXPECT_FALSE(store().contains(StoredKeys::localSelectSetting));
    EXPECT_FALSE(dialog.remarkSwitch()->isOn());
    EXPECT_TRUE(dialog.tagsSwitch()->isOn());
    dialog.resize(400, 300);
    saveShot(&dialog, pickShots + "pick_settings.png");

    dialog.setRemarkOn(true);
    // There is no statusTags member because that switch has not been touched. Its absence counts
    // as on, as the tags switch showed above.
    EXPECT_EQ(stored(), R"({"tags":"精修,放大","statusRemark":1})");
    dialog.addTag("好看");
    dialog.addTag("好看");
    EXPECT_EQ(stored(), R"({"tags":"精修,放大,好看,好看","statusRemark":1})");
    dialog.removeTag("好看");
    dialog.removeTag("精修");
    dialog.removeTag("放大");
    dialog.removeTag("好看");
    // Clearing the list leaves an empty string, not a missing or null member: null would make the
    // defaults be read from the backend again.
    EXPECT_EQ(stored(), R"({"tags":"","statusRemark":1})");
    dialog.setTagsOn(false);
    // statusTags was set last yet stands first, so the text follows a fixed member order and not
    // the order of the changes.
    EXPECT_EQ(stored(), R"({"statusTags":0,"tags":"","statusRemark":1})");
}

TEST_F(PickPageTest, SettingsReadAsThePickToolReadsThem)
{
    struct Row { const char *name; const char *json; QStringList offered; bool remark; };
    // Each row pairs a stored record with what the pick tool must offer. An absent statusTags
    // counts as on and an absent statusRemark as off; statusTags 0 offers no tags even though the
    // list stays in the record.
    const Row rows[] = {
        {"absent switches", R"({"tags":"a,b"})", {"a", "b"}, false},
        {"tags off keeps the list", R"({"statusTags":0,"tags":"a,b","statusRemark":1})", {}, true},
        {"empty tags", R"({"tags":"","statusTags":1})", {}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        storeSetting(row.json);
        const std::optional<LocalSelectSetting> setting = LocalSelectSetting::stored();
        ASSERT_TRUE(setting);
        EXPECT_EQ(setting->offeredTags(), row.offered);
        EXPECT_EQ(setting->remarkOffered(), row.remark);
    }
    // A null left by an earlier version is not known, so it is read again.
    storeSetting(R"({"tags":null,"statusRemark":0})");
    EXPECT_FALSE(LocalSelectSetting::stored()->tagsKnown());
}

// The backend's default tags that could not be read are not "no tags":
// the settings and the remark dialog show the failure with "重新加载",
// nothing is stored, and a store an earlier version left with "tags":null
// has the defaults read again.
TEST_F(PickPageTest, UnreadDefaultTagsShowTheFailureAndAreNeverStored)
{
    signInAsMain();
    QWidget context;
    context.resize(800, 600);
    context.show();
    ViewUtil::setGlobalContext(&context);
    // The global context is a plain pointer to a local widget. The guard also runs when an ASSERT
    // returns early, and as it is declared after the widget it clears the pointer before the
    // widget is destroyed.
    const auto forget = qScopeGuard([] { ViewUtil::setGlobalContext(nullptr); });
    const auto sawErrorBar = [&](const QString &reason) {
        return vantrel::test::awaitErrorBar([&] { return takeInfoBars(&context); }, reason);
    };
    auto photo = std::make_shared<LocalPhoto>();
    photo->name = "IMG_0001.JPG";
    photo->path = photos.filePath(photo->name);
    pickWrite(photo->path, pickJpeg(400, 300));
    for (const vantrel::test::ReadFailure &f : vantrel::test::readFailures(R"([1, 2])")) {
        SCOPED_TRACE(f.how);
        // Two ways to have no known tags: the empty text means no record at all, the other a
        // record whose tags are null but whose remark switch is on. Either one sends the dialogs
        // to the backend.
        for (const char *stored : {"", R"({"tags":null,"statusRemark":1})"}) {
            SCOPED_TRACE(stored);
            if (*stored)
                storeSetting(stored);
            else
                store().remove(StoredKeys::localSelectSetting);
            const std::string before = this->stored();
            // One added fault spoils one read. It is added again below for the remark dialog's own
            // read, and the reload at the end gets a real answer without anything being cleared.
            faults().add(QStringLiteral("/project/settings/configs"), f.fault);
            LocalSelectSettingDialog dialog(&context);
            dialog.resize(400, 300);
            dialog.show();
            ASSERT_TRUE(sawErrorBar(f.reason));
            EXPECT_FALSE(dialog.showsControls()) << "a switch shown for a record not read";
            EXPECT_FALSE(dialog.tagsSwitch()->isVisible());
            ASSERT_TRUE(dialog.failedView()->isVisible());
            EXPECT_EQ(dialog.failedView()->reason(), f.reason);
            // Called directly, since the switch is hidden: even then a change must not write a
            // record whose tags were never read.
            dialog.setRemarkOn(true);
            EXPECT_EQ(this->stored(), before) << "a failed read stored";

            faults().add(QStringLiteral("/project/settings/configs"), f.fault);
            PhotoRemarkDialog remark(photo, &context, false, &context);
            remark.resize(400, 300);
            remark.show();
            ASSERT_TRUE(sawErrorBar(f.reason));
            ASSERT_TRUE(remark.failedView()->isVisible());
            EXPECT_FALSE(remark.saveButton()->isEnabled());
            // One shot is enough, so it is taken for a single failure and only with the null
            // record; otherwise every pass would overwrite the same picture.
            if (*stored && QLatin1String(f.how) == QLatin1String("503"))
                saveShot(&remark, pickShots + "pick_remark_settings_failed.png");

            // 重新加载 with the backend answering: the defaults, over what was stored.
            dialog.failedView()->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))->click();
            ASSERT_TRUE(vantrel::test::waitUntil([&] { return dialog.showsControls(); }));
            EXPECT_EQ(dialog.setting().tagList(), QStringList({"精修", "放大"}));
            // Only the null record carries statusRemark 1, so the switch is on in that pass and
            // off in the other. This also shows that the change tried during the failure left
            // nothing behind.
            EXPECT_EQ(dialog.remarkSwitch()->isOn(), *stored != '\0');
            EXPECT_FALSE(dialog.failedView()->isVisible());
            // A successful read does not store the defaults either; that waits for a change by the
            // user.
            EXPECT_EQ(this->stored(), before);
        }
    }
}

// A tag is trimmed before it is cut: the seven characters between the spaces become the first
// four. Blank input is refused without calling back, and confirming again straight after a success
// sends nothing, so the callback has run once.
TEST_F(PickPageTest, TagInputTrimsAndCutsToFourCharacters)
{
    QStringList got;
    LocalTagInput input([&](const QString &tag) { got.append(tag); });
    input.box()->setText("   ");
    EXPECT_FALSE(input.confirm());
    input.box()->setText("  特别好看的照片  ");
    EXPECT_TRUE(input.confirm());
    EXPECT_FALSE(input.confirm());
    EXPECT_EQ(got, QStringList({"特别好看"}));
}

TEST_F(PickPageTest, RemarkDialogWritesTagsAndRemarkIntoTheRecord)
{
    storeSetting(R"({"tags":"精修,放大","statusRemark":1})");
    auto photo = std::make_shared<LocalPhoto>();
    photo->name = "IMG_0001.JPG";
    photo->path = photos.filePath(photo->name);
    pickWrite(photo->path, pickJpeg(400, 300));
    // This tag is not among the offered ones. It must stay selected, ahead of the newly checked
    // tag, or saving would silently drop it from the photo.
    photo->tags = QString("旧的");
    photo->complete = 1;
    QWidget context;
    PhotoRemarkDialog dialog(photo, &context);
    dialog.checkTag("放大");
    EXPECT_EQ(dialog.selectedTags(), QStringList({"旧的", "放大"}));
    // Longer than the limit on purpose, so that the box has to cut the text.
    dialog.remarkBox()->setPlainText(QString(200, QChar(u'修')));
    EXPECT_EQ(dialog.remarkBox()->toPlainText().size(), PhotoRemarkDialog::kRemarkLength);
    dialog.resize(400, 420);
    settlePaint(&dialog);
    saveShot(&dialog, pickShots + "pick_remark_dialog.png");
    dialog.save();
    EXPECT_EQ(photo->tags, QString("旧的,放大"));
    EXPECT_EQ(photo->remark->size(), PhotoRemarkDialog::kRemarkLength);

    // A second dialog on the same record starts with both saved tags selected, so checkTag now
    // takes them off. Saving with nothing left must reset both fields to no value, not to empty
    // strings.
    PhotoRemarkDialog again(photo, &context);
    again.checkTag("旧的");
    again.checkTag("放大");
    again.remarkBox()->clear();
    again.save();
    EXPECT_EQ(photo->tags, std::nullopt);
    EXPECT_EQ(photo->remark, std::nullopt);
}

TEST_F(PickPageTest, PickPageShowsStartScreenGridAndSelectionControls)
{
    storeSetting(R"({"tags":"精修,放大","statusRemark":1})");
    auto page = std::make_unique<SelectPage>();
    page->resize(1318, 820);
    page->show();
    EXPECT_EQ(page->body(), LocalToolPage::Body::start);
    saveShot(page.get(), pickShots + "pick_start.png");

    SelectController *c = page->controller();
    ASSERT_EQ(Registry::shared().find<SelectController>(), c);
    // Set before loadPhotos, so that the folder is watched by the fake and no real file events
    // reach the test.
    c->setFolderWatchFactory(PickFakeWatch::factory());
    c->setSourceType(SelectController::sourceFolder);
    c->loadPhotos(photos.path(), folderOfPhotos(10));
    // Checked before the event loop runs again, while the load is still under way.
    EXPECT_EQ(page->body(), LocalToolPage::Body::progress);
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return !c->isLoading(); }, 10000));
    EXPECT_EQ(page->body(), LocalToolPage::Body::grid);
    EXPECT_EQ(page->grid()->columns(), 4);
    EXPECT_FALSE(page->selectedLink()->isVisibleTo(page.get()));

    c->check(nullptr, c->photoList().at(1));
    c->photoList().at(1)->tags = QString("精修,放大");
    c->check(nullptr, c->photoList().at(3));
    // The tags were written straight into the record, which tells nobody; notify makes the page
    // take up the change.
    c->notify();
    EXPECT_TRUE(page->selectedLink()->isVisibleTo(page.get()));
    // The link's text is markup, so the count is matched together with its brackets; 12 or 20
    // would not pass for 2.
    EXPECT_TRUE(page->selectedLink()->text().contains(">2<"));
    settlePaint(page.get());
    saveShot(page.get(), pickShots + "pick_grid.png");

    // Hovering grows the photo over 200 ms, not at once; another tile starts over.
    LocalPhotoGrid *grid = page->grid();
    QTest::mouseMove(grid->viewport(), grid->tileRect(0).center());
    EXPECT_EQ(grid->hoveredRow(), 0);
    // Read right after the mouse move, when the growth has hardly begun. A grid that jumped to the
    // full scale would fail here.
    EXPECT_LT(grid->hoverScale(), 1.02);
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return grid->hoverScale() == LocalPhotoGrid::kHoverScale; }, 1000));
    QTest::mouseMove(grid->viewport(), grid->tileRect(1).center());
    EXPECT_EQ(grid->hoveredRow(), 1);
    EXPECT_LT(grid->hoverScale(), 1.02);
    EXPECT_TRUE(vantrel::test::waitUntil([&] { return grid->hoverScale() == LocalPhotoGrid::kHoverScale; }, 1000));
    saveShot(page.get(), pickShots + "pick_grid_hover.png");

    page->resize(1600, 820);
    EXPECT_EQ(page->grid()->columns(), 5);
    c->changeMenuIndex(1);
    // Menu entry 1 narrows the grid to the picked photos, here the two checked above. Once their
    // status is cleared, that view has its own empty body, distinct from a folder without photos.
    EXPECT_EQ(page->grid()->model()->rowCount(), 2);
    for (const LocalPhotoPtr &photo : c->photoList())
        photo->status = 0;
    c->notify();
    EXPECT_EQ(page->body(), LocalToolPage::Body::noSelection);
}

// The inner block destroys the first page while the controller stays in the Registry. The second
// page must take up that same controller, marked closed in between, and show its grid without
// loading the folder again.
TEST_F(PickPageTest, ReopenedPickPageKeepsThePicks)
{
    {
        SelectPage first;
        first.controller()->setFolderWatchFactory(PickFakeWatch::factory());
        first.controller()->loadPhotos(photos.path(), folderOfPhotos(2));
        ASSERT_TRUE(vantrel::test::waitUntil([&] { return !first.controller()->isLoading(); }, 10000));
        first.controller()->checkAll();
        EXPECT_TRUE(first.controller()->isPageOpen());
    }
    SelectController *kept = Registry::shared().find<SelectController>();
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->isPageOpen());
    SelectPage second;
    EXPECT_EQ(second.controller(), kept);
    EXPECT_TRUE(kept->isPageOpen());
    EXPECT_EQ(kept->getSelectedCount(), 2);
    EXPECT_EQ(second.body(), LocalToolPage::Body::grid);
}

TEST_F(PickPageTest, FtpModeWithoutPhotosShowsTheCameraGuide)
{
    SelectPage page;
    page.resize(1318, 820);
    page.show();
    page.controller()->setFolderWatchFactory(PickFakeWatch::factory());
    // The event alone switches the page to FTP mode on the given folder, so no receiver has to
    // run. The folder is empty, which is what brings up the guide.
    bus().emitEvent(Events::ftpStarted, photos.path());
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return !page.controller()->isLoading(); }, 5000));
    EXPECT_EQ(page.controller()->sourceType(), SelectController::sourceFtp);
    EXPECT_EQ(page.body(), LocalToolPage::Body::noData);
    saveShot(&page, pickShots + "pick_ftp_guide.png");
}

TEST_F(PickPageTest, DeletePageDrawsRatingsAndOffersDeletionOnceMarked)
{
    auto page = std::make_unique<DeleteToolPage>();
    page->resize(1318, 820);
    page->show();
    saveShot(page.get(), pickShots + "delete_start.png");
    DeleteToolController *c = page->controller();
    ASSERT_EQ(Registry::shared().find<DeleteToolController>(), c);
    c->setFolderWatchFactory(PickFakeWatch::factory());
    c->loadPhotos(photos.path(), folderOfPhotos(6));
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return !c->isLoading(); }, 10000));
    EXPECT_EQ(page->body(), LocalToolPage::Body::grid);
    c->check(nullptr, c->photoList().at(0));
    EXPECT_TRUE(page->selectedLink()->isVisibleTo(page.get()));
    settlePaint(page.get());
    saveShot(page.get(), pickShots + "delete_grid.png");
    // The question does not block: the call returns a handle while it is open, so the test can
    // take the shot and close it. Closing it deletes nothing, and the count is still 6 afterwards.
    const DialogHandle confirmation = page->confirmDelete();
    test::letTimersPass(200); // the question's entrance
    saveShot(page.get(), pickShots + "delete_confirm.png");
    confirmation.close();
    // After the deletion the switch counts the photos left, not the import's total.
    EXPECT_EQ(page->viewSwitch()->itemText(0), QStringLiteral("全部照片 6"));
    // Called past the question, on the one photo checked above: 6 listed, 1 removed, 5 left.
    ASSERT_EQ(c->deleteSelected().photosRemoved, 1);
    EXPECT_EQ(c->photoList().size(), 5);
    EXPECT_EQ(page->viewSwitch()->itemText(0), QStringLiteral("全部照片 5"));

    // The page owns its controller: it goes with the page.
    page.reset();
    EXPECT_FALSE(Registry::shared().contains<DeleteToolController>());
}

} // namespace
} // namespace vantrel::standin
