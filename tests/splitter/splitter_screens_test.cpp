// The splitters' screens offscreen: the tool page and the group split page
// with groups, tiles, headers and dialogs (pictures go to build/shots), the
// dialogs' input rules, the grid's gestures, and the split page staying
// open after a failed creation, the move dialog's boxes and the copy
// box's whole question at both window sizes.
#include "support/fake_file_dialogs.h"
#include "support/fake_url_opener.h"
#include "support/service_fixture.h"
#include "support/shown_bars.h"
#include "splitter_fixture.h"

#include "controller/splitter/splitter_model.h"
#include "constants/home_links.h"
#include "page/project_group/photo_splitter_page.h"
#include "page/splitter/splitter_dialogs.h"
#include "page/splitter/splitter_view.h"
#include "page/tools/photo_splitter_tool_page.h"
#include "platform/key_value_store.h"
#include "platform/overlay_host.h"
#include "platform/platform_services.h"
#include "platform/stored_keys.h"
#include "routes/project_records.h"
#include "utils/image/local_thumb_loader.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "support/wait.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QSqlQuery>
#include <QRadioButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel::standin {
namespace {

// cleanPath folds the ".." into a plain path and leaves no trailing slash, so the slash is put
// back here. Shot names can then be appended directly.
const QString splitterShots = QDir::cleanPath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots")) + QLatin1Char('/');

// Types text as the keyboard would (QTest's key clicks take ASCII only).
void splitterType(QWidget *box, const QString &text)
{
    // Each character is its own key press with no real key code, so a box has to work from the
    // event's text. Input rules therefore run after every character, as they do for a person
    // typing. sendEvent delivers at once, so callers may read the box straight after this returns.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

// Finds an open dialog by type, wherever it sits under the top-level windows. Each window is asked
// for its first T, and a hidden one makes the search move on to the next window. A closed dialog
// that still exists can therefore mask a newer one in the same window, which is why callers wait
// for the old one to go before opening another of its type.
template <class T> T *splitterDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (T *found = top->findChild<T *>())
            if (found->isVisible())
                return found;
    // Null means no T is showing, and the tests also use that to prove a dialog closed or never
    // opened.
    return nullptr;
}

int lookLightness(QRgb pixel) { return QColor(pixel).lightness(); }

// The share of the box's pixels near the colour.
double lookShareOf(const QImage &image, const QRect &box, const QColor &colour)
{
    // The box must be non-empty and lie inside the image, since its area divides the count and
    // each of its pixels is read. QRect's bottom() and right() are the last row and column inside
    // it, hence the <= in both loops.
    int near = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c(image.pixel(x, y));
            // The sum of the three channel differences is compared with 40, and the resulting true
            // or false is added as 1 or 0. A pixel off by 13 in each channel gives 39 and counts,
            // while one off by 14, 13 and 13 gives 40 and does not.
            near += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                        + std::abs(c.blue() - colour.blue()) < 40;
        }
    return double(near) / (box.width() * box.height());
}

// Gives each test a signed-off service fixture plus a folder of 18 pictures: 14 loose ones and two
// in each of two named subfolders. Nearly every count in the tests below follows from these
// numbers, so adding or removing a picture here means working them out again. A page is passed to
// host() before dialogs are opened on it, and to settle() before a picture that needs thumbnails.
class SplitterScreens : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so it has to be looked for
        // here before going on.
        if (HasFatalFailure())
            return;
        useApplicationLook();
        // Makes IMG_0000.jpg to IMG_0013.jpg, padded so that name order equals number order. The
        // day is "1" followed by i % 10, so the dates run from 2026:12:10 to 2026:12:19 and
        // pictures 10 to 13 repeat the dates of 0 to 3. The last argument climbs from 30 to 225.
        for (int i = 0; i < 14; ++i)
            ASSERT_TRUE(test::splitterWriteJpeg(dir.path() + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QChar('0')),
                                                QStringLiteral("2026:12:1%1 10:00:00").arg(i % 10), 30 + i * 15));
        // The subfolder names become the group names the tests expect. These pictures carry an
        // empty date string, and the two in each folder get 200 and 160 as their last argument.
        for (const char *person : {"张三", "李四"})
            for (int i = 0; i < 2; ++i)
                ASSERT_TRUE(test::splitterWriteJpeg(dir.path() + QStringLiteral("/%1/P%2.jpg").arg(QString::fromUtf8(person)).arg(i),
                                                    {}, 200 - i * 40));
    }
    void TearDown() override
    {
        // A page made inside a test body is already destroyed by now, so the global context is
        // dropped before the pending events run and before the base fixture is taken down.
        ViewUtil::setGlobalContext(nullptr);
        QApplication::processEvents();
        ServiceFixture::TearDown();
    }
    // Makes a page ready for dialogs: the overlay host goes in before anything is opened, and the
    // page becomes the global context. It sets its own size, so a test that wants another one must
    // resize after this call.
    void host(QWidget *page)
    {
        page->resize(1318, 820);
        OverlayHost::install(page);
        page->show();
        ViewUtil::setGlobalContext(page);
    }
    // The assertion returns from this helper alone. After a timeout the calling test carries on,
    // with the failure recorded.
    void settle(QWidget *page)
    {
        // Painting asks for the thumbnails; wait for them, then paint again.
        QApplication::processEvents();
        // repaint() paints before it returns, so the thumbnail requests are already made when the
        // pending count is first read. With a merely scheduled update the count could be 0 because
        // nothing had been asked for yet.
        page->repaint();
        ASSERT_TRUE(vantrel::test::waitUntil([] { return LocalThumbLoader::shared().pendingCount() == 0; }, 15000));
        QApplication::processEvents();
        page->repaint();
    }
    // The texts of the labels shown under `page`, one a line.
    static QString shownTexts(QWidget *page)
    {
        // isVisible() is also false when a parent is hidden, so labels on screens that are not
        // showing are left out.
        QStringList texts;
        for (QLabel *label : page->findChildren<QLabel *>())
            if (label->isVisible())
                texts.append(label->text());
        return texts.join(QLatin1Char('\n'));
    }
    // The last shown button under `page` reading `text`, or nullptr.
    static QPushButton *shownButton(QWidget *page, const QString &text)
    {
        QPushButton *found = nullptr;
        for (QPushButton *button : page->findChildren<QPushButton *>())
            if (button->isVisible() && button->text() == text)
                found = button;
        return found;
    }
    // Lists the 18 pictures of SetUp as full paths, the 14 loose ones first in name order and then
    // two from each subfolder. The directory listing does not descend, so the subfolders are
    // spelled out again and must match those in SetUp. Pictures a test writes into further
    // subfolders are not picked up, and the test appends them itself.
    QStringList files() const
    {
        QStringList out;
        for (const QString &name : QDir(dir.path()).entryList({"*.jpg"}, QDir::Files, QDir::Name))
            out.append(dir.path() + "/" + name);
        for (const char *person : {"张三", "李四"})
            for (int i = 0; i < 2; ++i)
                out.append(dir.path() + QStringLiteral("/%1/P%2.jpg").arg(QString::fromUtf8(person)).arg(i));
        return out;
    }
    // Removed with its contents when the fixture object goes. GoogleTest builds a new fixture for
    // each test, so files written by one test are not seen by the next.
    QTemporaryDir dir;
};

// Builds the dialogs without a page, an overlay or a service, so this covers the rules of the text
// boxes alone. The copy rule is first asked directly and then through key presses, where each
// intermediate text is judged as well.
TEST(SplitterDialogsTest, InputRulesOfTheNameAndCopyDialogs)
{
    struct Case
    {
        const char *typed;
        bool kept;
    };
    // Kept are whole numbers from 1 to 100 without a leading zero: 7, 99 and 100 pass, 150 is too
    // large, 0 too small, 05 starts with a zero and 1a holds a letter.
    for (const Case &c : {Case{"150", false}, Case{"100", true}, Case{"0", false}, Case{"05", false}, Case{"7", true},
                          Case{"99", true}, Case{"1a", false}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(GroupCopyDialog::acceptsText(c.typed), c.kept);
    }
    GroupCopyDialog copy;
    QTest::keyClicks(copy.box(), "150");
    EXPECT_EQ(copy.box()->text(), ""); // "15" then "150" clears the box
    // Starts from the box just cleared. "1", "10" and "100" are each acceptable, so the whole
    // number can be typed.
    QTest::keyClicks(copy.box(), "100");
    EXPECT_EQ(copy.box()->text(), "100");

    GroupEditDialog name(nullptr, 3);
    // Of the seven characters typed, the five signs are dropped as they arrive and the two of the
    // name remain.
    splitterType(name.box(), "张/三?,&=");
    EXPECT_EQ(name.box()->text(), "张三");
    PhotoGroup group{"李四", {}};
    // Given a group, the dialog starts with that group's name in its box, where the one above was
    // given no group and started empty.
    GroupEditDialog rename(&group, std::nullopt);
    EXPECT_EQ(rename.box()->text(), "李四");
    EXPECT_EQ(rename.box()->maxLength(), 20);
}

// One long walk through the tool page in which each step works on what the steps before left
// behind. Group positions and photo counts are carried forward, so a step added or moved in the
// middle changes the figures expected after it.
TEST_F(SplitterScreens, ToolPageSortsGroupsAndShowsItsScreens)
{
    PhotoSplitterToolPage page;
    host(&page);
    // Screen 0 shows before a folder is chosen and screen 2 once its pictures are loaded.
    EXPECT_EQ(page.shownScreen(), 0);
    saveShot(&page, splitterShots + "splitter_tool_empty.png");
    FakeFileDialogsInstall dialogs;
    // The answer has to be queued before chooseFolder(), which asks the fake dialog for it.
    dialogs.dialogs()->addFolderAnswer(dir.path());
    page.chooseFolder();
    SplitterModel *model = page.controller()->model();
    // Loading runs on after chooseFolder() returns. The sum of 18 is the 14 loose pictures plus
    // two from each of the two subfolders.
    ASSERT_TRUE(waitFor([&] { return !model->isLoading() && model->sum() == 18; }));
    EXPECT_EQ(page.shownScreen(), 2);
    ASSERT_EQ(model->groups.size(), 2);
    EXPECT_EQ(model->groups[0]->name, "张三");
    // Two loose pictures are flagged as multiple, which takes them from the waiting list to the
    // grid for multiples and leaves 12 waiting. The flags are plain fields, so notify() has to
    // follow for the views to learn of the change.
    model->photos[10]->isMultiple = true;
    model->photos[11]->isMultiple = true;
    model->notify();

    // Quick grouping: hovering the fifth numbers five tiles and offers them.
    SplitterPhotoGrid *grid = page.view()->waitGrid();
    // Rows count from 0 and quick grouping takes everything up to the row pointed at, so row 4
    // means rows 0 to 4, five pictures.
    grid->hoverRow(4);
    EXPECT_EQ(model->hoverIndex(), 4);
    EXPECT_EQ(grid->hintText(4), "双击将这 5 张照片分组");
    // The grid for multiples offers a move to existing groups instead of a new group. Row 1 covers
    // both of its pictures.
    EXPECT_EQ(page.view()->multipleGrid()->hintText(1), "双击将这 2 张照片移动至已有分组");
    settle(&page);
    saveShot(&page, splitterShots + "splitter_tool_quick.png");
    grid->clickRow(2, Qt::NoModifier); // quick grouping: a click selects nothing
    EXPECT_TRUE(model->selectedPhotos.isEmpty());
    // Rows 0 to 2 go into the new group, which is where the three photos checked below come from.
    grid->doubleClickRow(2);
    auto *edit = splitterDialog<GroupEditDialog>();
    ASSERT_TRUE(edit);
    settle(&page);
    saveShot(&page, splitterShots + "splitter_group_edit_dialog.png");
    // The spaces around the name are trimmed on confirming, so the group is called "王五" and is
    // added behind the two from the folders.
    splitterType(edit->box(), "  王五 ");
    edit->confirm();
    ASSERT_EQ(model->groups.size(), 3);
    EXPECT_EQ(model->groups[2]->name, "王五");
    EXPECT_EQ(model->groups[2]->photos.size(), 3);
    // A taken name is refused and nothing moves.
    QPointer<GroupEditDialog> first = edit;
    ASSERT_TRUE(waitFor([&] { return !first || !first->isVisible(); }));
    grid->doubleClickRow(0);
    // The condition also stores what it finds, so edit points to the new dialog once the wait
    // succeeds.
    ASSERT_TRUE(waitFor([&] { return (edit = splitterDialog<GroupEditDialog>()) != nullptr; }));
    splitterType(edit->box(), "王五");
    edit->confirm();
    EXPECT_EQ(model->groups.size(), 3);
    // 14 loose pictures less the 2 multiples less the 3 grouped leave 9. The picture offered to
    // the taken name is still among them.
    EXPECT_EQ(model->waitList().size(), 9);
    // A name that would make a hidden folder is refused where it is typed.
    QPointer<GroupEditDialog> second = edit;
    ASSERT_TRUE(waitFor([&] { return !second || !second->isVisible(); }));
    grid->doubleClickRow(0);
    ASSERT_TRUE(waitFor([&] { return (edit = splitterDialog<GroupEditDialog>()) != nullptr && edit != second; }));
    splitterType(edit->box(), "..逃逸x");
    edit->confirm();
    // The message is looked for on the dialog's own window, and polled because it need not be
    // there at once.
    ASSERT_TRUE(waitFor([&] {
        return test::seenInfoBarTexts(edit->window()).join('\n').contains(QStringLiteral("分组名称不能以“.”开头"));
    }));
    EXPECT_TRUE(edit->isVisible()) << "the dialog stays with the name typed";
    EXPECT_EQ(edit->box()->text(), QStringLiteral("..逃逸x"));
    EXPECT_EQ(model->groups.size(), 3);
    // The dialog stayed open after the refusal, so it is cancelled by hand before the grid is used
    // again.
    for (QPushButton *button : edit->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("取消"))
            button->click();
    ASSERT_TRUE(waitFor([&] { return splitterDialog<GroupEditDialog>() == nullptr; }));

    // Click-select grouping: Shift either side makes a range, Control toggles.
    page.view()->switchMode(2);
    // A click on row 1 and a Shift click on row 3 select rows 1 to 3. Control takes row 2 out
    // again, leaving two, and Meta adds row 5 just as Control would, so rows 1, 3 and 5 are
    // selected at the end.
    grid->clickRow(1, Qt::NoModifier);
    grid->clickRow(3, Qt::ShiftModifier);
    EXPECT_EQ(model->selectedPhotos.size(), 3);
    grid->clickRow(2, Qt::ControlModifier);
    EXPECT_EQ(model->selectedPhotos.size(), 2);
    grid->clickRow(5, Qt::MetaModifier);
    EXPECT_EQ(model->selectedPhotos.size(), 3);
    settle(&page);
    saveShot(&page, splitterShots + "splitter_tool_select_mode.png");
    page.view()->moveToGroups(false, 1);
    auto *move = splitterDialog<PhotosMoveGroupDialog>();
    ASSERT_TRUE(move);
    // Ticks all three groups, after which one is unticked. That must also clear the "all" state
    // and leave the other two in group order.
    move->toggleAll();
    move->toggle("李四");
    EXPECT_FALSE(move->allSelected());
    EXPECT_EQ(move->chosen(), QStringList({"张三", "王五"}));
    settle(&page);
    saveShot(&page, splitterShots + "splitter_move_dialog.png");
    // The three selected photos go into each ticked group: 2 + 3 = 5 in the first and 3 + 3 = 6 in
    // the third. The second keeps its 2.
    move->confirm();
    EXPECT_EQ(model->groups[0]->photos.size(), 5);
    EXPECT_EQ(model->groups[1]->photos.size(), 2);
    EXPECT_EQ(model->groups[2]->photos.size(), 6);

    // Marking.
    model->startMarking();
    model->toggleChecked(model->waitList()[0]);
    settle(&page);
    saveShot(&page, splitterShots + "splitter_tool_marking.png");
    model->cancelMarking();

    page.view()->copyGroup(model->groups[0]);
    auto *copy = splitterDialog<GroupCopyDialog>();
    ASSERT_TRUE(copy);
    settle(&page);
    saveShot(&page, splitterShots + "splitter_copy_dialog.png");
    // Two copies of the first group are added at the end, which makes 3 + 2 = 5 groups and leaves
    // the others in their places.
    QTest::keyClicks(copy->box(), "2");
    copy->confirm();
    EXPECT_EQ(model->groups.size(), 5);
    page.view()->copyGroupByNames(model->groups[0]);
    auto *named = splitterDialog<NamedGroupCopyDialog>();
    ASSERT_TRUE(named);
    // The empty line is skipped and the spaces around the last name are trimmed. Two names remain,
    // so 5 + 2 = 7 groups, with the last name at position 6.
    named->box()->setPlainText("赵六\n\n 孙七 ");
    settle(&page);
    saveShot(&page, splitterShots + "splitter_named_copy_dialog.png");
    named->confirm();
    ASSERT_EQ(model->groups.size(), 7);
    EXPECT_EQ(model->groups[6]->name, "孙七");
    // The group at position 1 still has its two folder pictures, so two removals empty it.
    page.view()->previewGroup(model->groups[1]);
    auto *preview = splitterDialog<GroupPreviewDialog>();
    ASSERT_TRUE(preview);
    settle(&page);
    saveShot(&page, splitterShots + "splitter_preview_dialog.png");
    // After the first removal the second photo moves up to position 0, so the same index is used
    // twice.
    preview->remove(0);
    preview->remove(0); // the group emptied: it goes and the preview closes
    EXPECT_EQ(model->groups.size(), 6);
    EXPECT_FALSE(splitterDialog<GroupPreviewDialog>());
    settle(&page);
    saveShot(&page, splitterShots + "splitter_tool_groups.png");

    // Saving: no folder refused; then folders written, the dialog done.
    page.openSaveDialog();
    auto *save = splitterDialog<SplitterSaveDialog>();
    ASSERT_TRUE(save);
    settle(&page);
    saveShot(&page, splitterShots + "splitter_save_idle.png");
    // Without a destination the status stays 0 and the dialog stays usable, so the same dialog is
    // confirmed again below once it has a folder.
    save->confirm();
    EXPECT_EQ(save->status(), 0);
    QTemporaryDir out;
    save->setDestination(out.path());
    save->confirm();
    settle(&page);
    saveShot(&page, splitterShots + "splitter_save_running.png");
    // Saving goes on after confirm() returns, and status 2 marks its end. The written files may be
    // looked for only after that.
    ASSERT_TRUE(waitFor([&] { return save->status() == 2; }));
    settle(&page);
    saveShot(&page, splitterShots + "splitter_save_done.png");
    EXPECT_TRUE(model->groups.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(out.path() + "/张三/P0.jpg"));
    // The first copy made earlier was named after its group with a 1 added, so it gets a folder of
    // its own holding the same pictures under their own file names.
    EXPECT_TRUE(QFileInfo::exists(out.path() + "/张三1/P0.jpg"));
}

// Takes one page through a failed creation, a success that leaves photos behind and a success that
// leaves nothing. The order matters, since each creation works on the groups the previous one
// left.
TEST_F(SplitterScreens, SplitPageStaysOpenUntilACreationSucceeds)
{
    signInAsMain();
    // The group must exist in the service's database before members can be created in it. A failed
    // insert shows up as id 0.
    const qint64 groupId = standIn().database()
                               .insert(QStringLiteral("INSERT INTO project_groups (gid, title, status, settings, create_time,"
                                                      " last_update_time) VALUES (?, ?, 3, ?, 1, 1)"),
                                       {mainSession().gid, QStringLiteral("三年二班"),
                                        QString::fromStdString(ProjectRecords::defaultSettings().dump())})
                               .value_or(0);
    ProjectGroup group;
    group.id = groupId;
    group.title = QStringLiteral("三年二班");
    // Both drafts are stored before the upload dialog opens and reads them. One figure is not on
    // offer and the other is, so the dialog has to replace the first and keep the second.
    store().setValue(StoredKeys::draftCompressQuality, 100);
    store().setValue(StoredKeys::draftCompressSize, 15);
    auto page = std::make_unique<PhotoSplitterPage>(group, dir.path(), files());
    host(page.get());
    QList<UploadItemPtr> queued;
    // The sink collects the items a creation hands over for upload, so the test can count them and
    // read their settings.
    page->controller()->setUploadSink([&](const QList<UploadItemPtr> &items) { queued += items; });
    SplitterModel *model = page->controller()->model();
    // Loading starts with the page itself, so its sign must show before any event has been
    // processed.
    EXPECT_TRUE(page->isLoadingShown());
    ASSERT_TRUE(waitFor([&] { return !model->isLoading(); }));
    EXPECT_FALSE(page->isLoadingShown());
    ASSERT_EQ(model->groups.size(), 2);
    settle(page.get());
    saveShot(page.get(), splitterShots + "splitter_group_page.png");

    // "使用教程" opens the sorting help in the browser.
    {
        auto *tutorial = page->findChild<QPushButton *>(QStringLiteral("splitPageTutorial"));
        ASSERT_TRUE(tutorial);
        EXPECT_EQ(tutorial->toolTip(), QStringLiteral("使用教程"));
        PlatformServices services;
        auto opener = std::make_unique<FakeUrlOpener>();
        // Ownership moves to the services object on registering, so a plain pointer is kept for
        // reading what was opened. It is valid until the end of this block.
        FakeUrlOpener *urls = opener.get();
        services.registerUrlOpener(std::move(opener));
        PlatformServices *previous = PlatformServices::shared();
        PlatformServices::setShared(&services);
        tutorial->click();
        // The shared services are put back before any assertion can leave the test. Otherwise the
        // shared pointer would outlive the local object it points to.
        PlatformServices::setShared(previous);
        ASSERT_EQ(urls->opened().size(), 1);
        EXPECT_EQ(urls->opened()[0], QUrl(HomeLinks::shared().photoSortingHelp()));
    }

    page->openUploadDialog();
    auto *upload = splitterDialog<SplitterUploadingDialog>();
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->quality(), 85); // 100 is no offered quality
    EXPECT_EQ(upload->qualityBox()->currentIndex(), -1);
    // None of the entries: the box shows the figure in use, not a blank.
    EXPECT_EQ(upload->qualityBox()->placeholderText(), QStringLiteral("85"));
    EXPECT_EQ(upload->size(), 15);
    settle(page.get());
    saveShot(page.get(), splitterShots + "splitter_upload_dialog.png");
    // A choice is stored at once, without the dialog being confirmed. The entry at index 3 is 96.
    upload->chooseQuality(3);
    EXPECT_EQ(store().value(StoredKeys::draftCompressQuality), 96);

    // The fault is met by the first creation alone, so the identical call further down succeeds.
    faults().add("/project/group/create/batch", Fault::bodyCode("1001", "项目不存在"));
    page->create(96, 15);
    // The info bar is the sign that the failure has arrived. The page, its groups and the empty
    // upload queue are checked after it, because before it they would look unchanged anyway.
    ASSERT_TRUE(waitFor([&] { return !bars.isEmpty(); }));
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(model->groups.size(), 2);
    EXPECT_TRUE(queued.isEmpty());

    // Success with photos left in the main list: the page stays, without groups.
    page->create(96, 15);
    ASSERT_TRUE(waitFor([&] { return !queued.isEmpty(); }));
    // Two groups of two photos give four items. The 14 loose pictures are in no group and are not
    // queued.
    EXPECT_EQ(queued.size(), 4);
    EXPECT_EQ(queued[0]->quality, 96);
    // The size setting counts in decimal millions, so 15 becomes 15,000,000.
    EXPECT_EQ(queued[0]->size, 15'000'000);
    EXPECT_TRUE(model->groups.isEmpty());
    EXPECT_TRUE(page->isVisible());

    // A success that empties everything closes the page.
    model->createGroup("全部", model->photos);
    // Emptied so that the wait below answers to the new items and not to the four from before.
    queued.clear();
    page->create(80, 2);
    ASSERT_TRUE(waitFor([&] { return !queued.isEmpty(); }));
    EXPECT_TRUE(waitFor([&] { return !page->isVisible(); }));
}

// Folders "张三 " and "张三" clean to one name: both are named on screen
// before any member is made, and the user chooses one member for both or
// one each, the second with a number added.
TEST_F(SplitterScreens, FoldersOfOneCleanNameAreNamedAndTheUserChoosesMergeOrApart)
{
    signInAsMain();
    // The name serves as trace text and group title, the choice is the radio button's object name,
    // and the members are the titles expected in the database.
    const struct
    {
        const char *name;
        const char *choice;
        QStringList members;
    } rows[] = {
        {"merged", "mergeFolders", {QStringLiteral("张三"), QStringLiteral("李四")}},
        {"kept apart", "keepFoldersApart", {QStringLiteral("张三"), QStringLiteral("张三2"), QStringLiteral("李四")}},
    };
    // Each round gets its own group, page and queue, so the members made in one cannot be counted
    // in the other.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const qint64 groupId = standIn().database()
                                   .insert(QStringLiteral("INSERT INTO project_groups (gid, title, status, settings,"
                                                          " create_time, last_update_time) VALUES (?, ?, 1, ?, 1, 1)"),
                                           {mainSession().gid, QString::fromUtf8(row.name),
                                            QString::fromStdString(ProjectRecords::defaultSettings().dump())})
                                   .value_or(0);
        ProjectGroup group;
        group.id = groupId;
        QStringList all = files();
        // The folder's name ends in a space, so it differs on disk from the one in SetUp but
        // cleans to the same name. Its single picture brings the total to five in groups.
        const QString spaced = dir.path() + QStringLiteral("/张三 /Q0.jpg");
        ASSERT_TRUE(test::splitterWriteJpeg(spaced, {}, 120));
        all.append(spaced);
        auto page = std::make_unique<PhotoSplitterPage>(group, dir.path(), all);
        host(page.get());
        QList<UploadItemPtr> queued;
        page->controller()->setUploadSink([&](const QList<UploadItemPtr> &items) { queued += items; });
        SplitterModel *model = page->controller()->model();
        ASSERT_TRUE(waitFor([&] { return !model->isLoading(); }));
        // Requests made while loading are dropped, so the search below covers just what opening
        // the dialog sent.
        requestLog().clear();

        page->openUploadDialog();
        QApplication::processEvents();
        // The question about the folders comes first, and the upload settings must not be open
        // yet.
        EXPECT_EQ(splitterDialog<SplitterUploadingDialog>(), nullptr);
        const QString shown = shownTexts(page.get());
        // The two folders may be named in either order, so both spellings of the line are
        // accepted.
        EXPECT_TRUE(shown.contains(QStringLiteral("“张三 ”、“张三” → 张三"))
                    || shown.contains(QStringLiteral("“张三”、“张三 ” → 张三")))
            << shown.toStdString();
        for (const LoggedRequest &r : requestLog().all())
            EXPECT_NE(r.path, QStringLiteral("/project/group/create/batch")) << "nothing is made before the choice";
        auto *choice = page->findChild<QRadioButton *>(QString::fromLatin1(row.choice));
        ASSERT_NE(choice, nullptr);
        ASSERT_TRUE(choice->isVisible());
        // Comparing with a std::string compares the letters. Two plain char pointers would be
        // compared by address.
        if (row.choice == std::string("mergeFolders")) {
            EXPECT_TRUE(choice->isChecked()) << "merging is what the folders' names say";
        }
        choice->click();
        QPushButton *goOn = shownButton(page.get(), QStringLiteral("继续创建"));
        ASSERT_NE(goOn, nullptr);
        goOn->click();
        ASSERT_TRUE(waitFor([] { return splitterDialog<SplitterUploadingDialog>() != nullptr; }));
        SplitterUploadingDialog *upload = splitterDialog<SplitterUploadingDialog>();
        // The count already follows the choice before anything is created: 2 when merged, 3 when
        // kept apart.
        EXPECT_EQ(upload->findChild<QLabel *>(QStringLiteral("子项目数"))->text(), QString::number(row.members.size()));
        // The dialog is closed unused, because create() is called directly below with its own
        // quality and size.
        OverlayHost::of(upload)->closeDialog(upload);
        ASSERT_TRUE(waitFor([] { return splitterDialog<SplitterUploadingDialog>() == nullptr; }));

        page->create(80, 2);
        ASSERT_TRUE(waitFor([&] { return !queued.isEmpty(); }));
        QStringList members;
        QSqlQuery query = standIn().database().exec(QStringLiteral("SELECT title FROM projects WHERE group_id = ? ORDER BY title"),
                                                     {groupId});
        while (query.next())
            members.append(query.value(0).toString());
        QStringList expected = row.members;
        // The query sorts by title, so the expected list is sorted too and the order in which
        // members were made does not matter.
        expected.sort();
        EXPECT_EQ(members, expected);
        // 2 + 2 + 1 photos, whichever way the folders were treated.
        EXPECT_EQ(queued.size(), 5) << "every photo goes to a member";
        // The extra picture and the page are cleared away before the next round writes the picture
        // again and builds its own page.
        QFile::remove(spaced);
        page.reset();
        QApplication::processEvents();
    }
}

// Folder names that were cleaned or merged are shown before any member is
// made; named copies refuse a repeated line and more than 100 names with a
// message that says which, keeping the text; "×" asks while groups wait.
TEST_F(SplitterScreens, SplitPageTellsWhatItChangedAndKeepsWhatWasTyped)
{
    signInAsMain();
    const qint64 groupId = standIn().database()
                               .insert(QStringLiteral("INSERT INTO project_groups (gid, title, status, settings, create_time,"
                                                      " last_update_time) VALUES (?, ?, 1, ?, 1, 1)"),
                                       {mainSession().gid, QStringLiteral("三年三班"),
                                        QString::fromStdString(ProjectRecords::defaultSettings().dump())})
                               .value_or(0);
    ProjectGroup group;
    group.id = groupId;
    QStringList all = files();
    // Cleaning drops the trailing space from one name and the comma from the other. Each then
    // equals a folder from SetUp, so there are still two groups, and two changes naming two
    // folders each.
    for (const QString &folder : {QStringLiteral("张三 "), QStringLiteral("李,四")}) {
        const QString path = dir.path() + QLatin1Char('/') + folder + QStringLiteral("/Q0.jpg");
        ASSERT_TRUE(test::splitterWriteJpeg(path, {}, 120));
        all.append(path);
    }
    auto page = std::make_unique<PhotoSplitterPage>(group, dir.path(), all);
    host(page.get());
    SplitterModel *model = page->controller()->model();
    ASSERT_TRUE(waitFor([&] { return !model->isLoading(); }));
    ASSERT_EQ(model->groups.size(), 2) << "merged as before";
    const QList<SplitterModel::FolderChange> changes = model->folderChanges();
    ASSERT_EQ(changes.size(), 2);
    for (const SplitterModel::FolderChange &change : changes)
        EXPECT_EQ(change.folders.size(), 2) << change.name.toStdString();

    // "批量创建子项目" shows them first; the upload settings wait.
    page->openUploadDialog();
    QApplication::processEvents();
    EXPECT_EQ(splitterDialog<SplitterUploadingDialog>(), nullptr);
    const QString shown = shownTexts(page.get());
    EXPECT_TRUE(shown.contains(QStringLiteral("“张三 ”"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("“李,四”"))) << shown.toStdString();
    settle(page.get());
    saveShot(page.get(), splitterShots + "splitter_folder_changes.png");
    QPushButton *goOn = shownButton(page.get(), QStringLiteral("继续创建"));
    ASSERT_NE(goOn, nullptr);
    goOn->click();
    ASSERT_TRUE(waitFor([] { return splitterDialog<SplitterUploadingDialog>() != nullptr; }));
    SplitterUploadingDialog *upload = splitterDialog<SplitterUploadingDialog>();
    OverlayHost::of(upload)->closeDialog(upload);
    ASSERT_TRUE(waitFor([] { return splitterDialog<SplitterUploadingDialog>() == nullptr; }));
    // Empties the collected messages so that each row below sees its own.
    takeInfoBars(page.get());

    const struct
    {
        const char *name;
        QString text;
        QString told;
    } rows[] = {
        {"a repeated line", QStringLiteral("王五\n赵六\n 王五"), QStringLiteral("分组名称重复了：第3行“王五”")},
        {"a group's name", QStringLiteral("王五\n张三"), QStringLiteral("分组名称重复了：第2行“张三”")},
        {"101 names", [] {
             QStringList lines;
             for (int i = 0; i < 101; ++i)
                 lines.append(QStringLiteral("学生%1").arg(i));
             return lines.join(QLatin1Char('\n'));
         }(),
         QStringLiteral("最多可输入100个名字，当前输入了101个，请删减后再试")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        page->view()->copyGroupByNames(model->groups[0]);
        auto *named = splitterDialog<NamedGroupCopyDialog>();
        ASSERT_TRUE(named);
        named->box()->setPlainText(row.text);
        EXPECT_EQ(named->box()->toPlainText(), row.text) << "nothing pasted is cut";
        named->confirm();
        QApplication::processEvents();
        // The very same dialog must still be showing, not a fresh one of its type.
        EXPECT_EQ(splitterDialog<NamedGroupCopyDialog>(), named) << "the dialog stays";
        EXPECT_EQ(named->box()->toPlainText(), row.text);
        const QStringList told = takeInfoBars(page.get());
        EXPECT_TRUE(told.contains(row.told + QLatin1Char('|'))) << told.join(QLatin1Char(';')).toStdString();
        EXPECT_EQ(model->groups.size(), 2);
        // A valid name in the same dialog shows that a refusal does not lock it. It adds one group
        // to the two.
        named->box()->setPlainText(QStringLiteral("孙七"));
        named->confirm();
        ASSERT_TRUE(waitFor([] { return splitterDialog<NamedGroupCopyDialog>() == nullptr; }));
        // Carries out the pending deletions now. A closed dialog still hanging under the page
        // could be the first one found in the next round and hide the new one from
        // splitterDialog().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(model->groups.size(), 3);
        // Back to two groups, which the next row and the closing question after the loop both
        // count on.
        model->deleteGroup(model->groups.last());
    }

    // "×" with groups waiting asks; the page stays.
    page->closePage();
    QApplication::processEvents();
    EXPECT_TRUE(page->isVisible());
    bool asked = false;
    for (QLabel *label : page->findChildren<QLabel *>())
        asked = asked || (label->isVisible() && label->text().contains(QStringLiteral("已整理的2个分组尚未创建子项目")));
    EXPECT_TRUE(asked);
}

// What a person sees of the small dialogs at both window sizes: the move
// dialog's boxes stand out from their rows, clear and ticked alike.
TEST_F(SplitterScreens, MoveDialogBoxesStandOutFromTheirRows)
{
    // Built by hand with two empty groups, as the dialog needs just their names here. It is
    // declared outside the loop so that it outlives each page and dialog using it.
    SplitterModel model{SplitterModel::Options{}};
    for (const char *name : {"张三", "李四"})
        model.groups.append(std::make_shared<PhotoGroup>(PhotoGroup{QString::fromUtf8(name), {}}));
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        QWidget page;
        host(&page);
        // Must come after host(), which sets a size of its own.
        page.resize(size);
        PhotosMoveGroupDialog::open(&page, &model, false, 3, {});
        auto *move = splitterDialog<PhotosMoveGroupDialog>();
        ASSERT_TRUE(move);
        // One of the two groups is ticked, so the row for all stays clear and the picture holds
        // both kinds of box.
        move->toggle(QStringLiteral("李四"));
        QApplication::processEvents();
        saveShot(&page, splitterShots + QStringLiteral("splitter_move_dialog_%1.png").arg(size.width()));

        // Widget positions are used below as pixel positions in this picture, which holds at a
        // device pixel ratio of 1.
        const QImage shot = page.grab().toImage();
        int clear = 0;
        int ticked = 0;
        for (QPushButton *row : move->findChildren<QPushButton *>()) {
            // Rows are the buttons that hold a check box. The dialog's other buttons have none and
            // are passed over.
            auto *check = row->findChild<QCheckBox *>();
            if (!check || !check->isVisible())
                continue;
            SCOPED_TRACE(row->property("groupName").toString().toStdString());
            const QRect box(check->mapTo(&page, QPoint(0, 0)), check->size());
            // A minimum of 12 keeps at least 6 by 6 pixels after the inset of 3 on each side used
            // for the tick.
            ASSERT_GE(box.width(), 12);
            ASSERT_GE(box.height(), 12);
            // The row's own ground, just left of the box.
            const int ground = lookLightness(shot.pixel(box.left() - 3, box.center().y()));
            if (check->isChecked()) {
                ++ticked;
                // In a box of 16 by 16, for example, more than 102 of the 256 pixels must be near
                // the accent. Its inner 10 by 10 must have more than 5 near black, so a filled box
                // without a tick fails.
                EXPECT_GT(lookShareOf(shot, box, Theme::accent()), 0.4) << "a ticked box is filled with the accent";
                EXPECT_GT(lookShareOf(shot, box.adjusted(3, 3, -3, -3), Qt::black), 0.05) << "and shows its tick";
            } else {
                ++clear;
                // The ring at the box's left edge and its sunk middle.
                EXPECT_GE(lookLightness(shot.pixel(box.left(), box.center().y())) - ground, 50) << "the ring shows";
                EXPECT_LT(lookShareOf(shot, box, Theme::accent()), 0.05) << "a clear box holds no tick";
            }
        }
        // The counts also guard the loop itself: had it found no boxes, none of the checks inside
        // would have run.
        EXPECT_EQ(ticked, 1);
        EXPECT_EQ(clear, 2); // "全选" and 张三
        // The dialog is closed while its page still exists, since the page goes at the end of this
        // round.
        if (OverlayHost *overlay = OverlayHost::of(move))
            overlay->closeDialog(move);
        QApplication::processEvents();
    }
}

// The copy dialog's empty box shows its whole question.
TEST_F(SplitterScreens, CopyBoxShowsItsWholeQuestion)
{
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        QWidget page;
        host(&page);
        page.resize(size);
        GroupCopyDialog::open(&page, {});
        auto *copy = splitterDialog<GroupCopyDialog>();
        ASSERT_TRUE(copy);
        QApplication::processEvents();
        saveShot(&page, splitterShots + QStringLiteral("splitter_copy_dialog_%1.png").arg(size.width()));

        QLineEdit *box = copy->box();
        // A placeholder is drawn only in an empty box, so the measurement below would mean nothing
        // with text in it.
        ASSERT_TRUE(box->text().isEmpty());
        // The line a line edit draws its text on: the sheet's contents, less
        // the text margins and its own margin of 2 at each side; a longer
        // placeholder is cut with "…".
        QStyleOptionFrame option;
        option.initFrom(box);
        // initFrom() fills in the widget's whole rectangle, so this has to come after it to
        // measure from the contents.
        option.rect = box->contentsRect();
        option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
        const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
        // With a contents width of 200 and no text margins, for example, 196 would be left for the
        // text.
        const int line = contents.width() - box->textMargins().left() - box->textMargins().right() - 2 * 2;
        EXPECT_EQ(box->placeholderText(), QStringLiteral("需要将该分组复制多少份？"));
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->placeholderText()), line);
        // The whole box lies inside the dialog's panel, not cut by its edge.
        const QRect shown(box->mapTo(copy, QPoint(0, 0)), box->size());
        // The first check compares rectangles alone. The second uses the region really visible, so
        // it also fails when a parent clips the dialog.
        EXPECT_TRUE(copy->rect().contains(shown));
        EXPECT_TRUE(copy->visibleRegion().boundingRect().contains(shown));
        if (OverlayHost *overlay = OverlayHost::of(copy))
            overlay->closeDialog(copy);
        QApplication::processEvents();
    }
}

} // namespace
} // namespace vantrel::standin
