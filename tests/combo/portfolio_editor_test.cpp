// The portfolio editor's controller against the in-process stand-in: the
// save form, the category test after a save, photo moves and selection,
// and what a reload keeps while there are unsaved edits.

#include "support/service_fixture.h"

#include "controller/portfolio/portfolio_detail_controller.h"
#include "controller/combo/showcase_order.h"
#include "platform/event_bus.h"
#include "platform/app_settings.h"
#include "platform/registry.h"
#include "qiniu/storage/qn_storage.h"
#include "service/portfolio_service.h"
#include "service/write_runner.h"
#include "support/stop_waiting.h"
#include "widget/loading_dialog.h"
#include "widget/view_util.h"

#include "fault.h"
#include "widget/read_failed_view.h"
#include "fault_script.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

// Drives the portfolio editor's controller against the in-process backend, with a visible page to
// catch the notices it raises. A test picks a seeded work with byTitle(), leases a controller for
// it with open(), changes the form or the photo list, and then compares the last request, the
// notices and the controller's state. open() empties the request log and the notices once loading
// has settled, so later checks see what the test itself caused. The later fixtures for categories
// and for whole screens derive from this one and share its page and its permission switch.
class PortfolioEditorTest : public ServiceFixture
{
protected:
    // The base fixture goes first because signing in talks to the backend it prepares. The page
    // has to exist and be shown before it becomes the global context for notices.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        signInAsMain();
        page = std::make_unique<QWidget>();
        page->resize(1318, 720);
        // Global notices go on this page: shown, as the user would see them.
        page->show();
        ViewUtil::setGlobalContext(page.get());
    }

    void TearDown() override
    {
        // The order matters: the controller goes while the page and the backend are still there,
        // and the global context is cleared before the page it points to is destroyed. The base
        // fixture comes down last.
        editorLease.release();
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        ServiceFixture::TearDown();
    }

    // Reads the list afresh on each call, so it shows what the backend holds now and not what an
    // editor has in its form. A failed read gives an empty list, which byTitle() then reports as a
    // missing title.
    QList<Portfolio> all()
    {
        auto list = call<QList<Portfolio>>([](QObject *c, auto done) { PortfolioService().getList(0, 0, 0, 9999, c, done); });
        return list.value.value_or(QList<Portfolio>());
    }

    // Takes the first work whose title matches exactly. A missing title is recorded as a failure
    // but does not stop the test, which goes on with a default Portfolio.
    Portfolio byTitle(const QString &title)
    {
        for (const Portfolio &p : all())
            if (p.title == title)
                return p;
        ADD_FAILURE() << title.toStdString();
        return {};
    }

    // The returned pointer belongs to editorLease: it is good until the lease is released or
    // another open() replaces it. The waits use EXPECT because ASSERT macros cannot be used in a
    // function that returns a value.
    PortfolioDetailController *open(const Portfolio &portfolio)
    {
        editorLease = Registry::shared().leaseTagged<PortfolioDetailController>(
            Registry::tagFor(QString::number(portfolio.id)), portfolio);
        PortfolioDetailController *editor = editorLease.get();
        // The test reads the member at the moment of asking, so setting allowed to false after
        // open() affects the next write.
        editor->setPermissionTest([this](PermissionKey) { return allowed; });
        // Uploads ask for their storage region first; this sends that query to the test's own
        // backend instead of the public service.
        editor->setStorageSetup([this](Storage &storage) {
            storage.config().defaultHostProvider()->setRegionQueryEndpoint(baseUrl().toString() + "/qiniu-uc");
        });
        EXPECT_TRUE(waitFor([editor] { return !editor->isLoading(); }));
        // Settling comes before the clearing. A request from loading that arrived after the log
        // was emptied would otherwise be taken for one the test caused.
        settleRequests(300);
        requestLog().clear();
        takeInfoBars(page.get());
        return editor;
    }

    // Turns the last request's form into "key=value" strings in the order sent. An item with no
    // value is still listed, as "cats=", so a test can tell an empty item from an absent one.
    QStringList sent(const QString &path)
    {
        QStringList items;
        for (const auto &[key, value] : lastRequest(path).formItems())
            items << key + QLatin1Char('=') + value;
        return items;
    }

    // Runs a save to its end and answers true for WriteEnding::Done alone. A save refused before
    // anything is sent must call back too, or the wait in here fails.
    bool saveAndWait(PortfolioDetailController *editor)
    {
        bool finished = false;
        bool saved = false;
        editor->save([&](WriteEnding ending) {
            finished = true;
            saved = ending == WriteEnding::Done;
        });
        EXPECT_TRUE(waitFor([&] { return finished; }));
        return saved;
    }

    // The ids in list order, so comparing two of these lists checks the order of the photos as
    // well as which ones are there.
    QList<qint64> photoIds(PortfolioDetailController *editor)
    {
        QList<qint64> ids;
        for (const PhotoPort &photo : editor->photos())
            ids << photo.id;
        return ids;
    }

    // Read by the permission tests that open() and openCats() install; true unless a test turns it
    // off.
    bool allowed = true;
    std::unique_ptr<QWidget> page;
    // Owns the controller that open() hands out as a plain pointer.
    Lease<PortfolioDetailController> editorLease;
};

// One move in a list of four: the record at index from goes to index to, both counted from 0 at
// the top.
struct PortfolioOrderRow
{
    int from;
    int to;
    const char *expected; // titles after the move, highest first
};

TEST(PortfolioOrderRules, MovesShiftTheRecordsBetween)
{
    struct Shot
    {
        qint64 id;
        qint64 orderNum;
        char name;
    };
    // For 0 to 2, A leaves the top, B and C each go up one and A lands third: BCAD. For 3 to 1, D
    // comes up and pushes B and C down: ADBC. The row 1 to 1 shows that a move onto its own place
    // changes nothing.
    const PortfolioOrderRow rows[] = {{0, 2, "BCAD"}, {3, 1, "ADBC"}, {1, 1, "ABCD"}, {0, 3, "BCDA"}};
    for (const PortfolioOrderRow &row : rows) {
        QList<Shot> shots{{1, 5, 'A'}, {2, 4, 'B'}, {3, 3, 'C'}, {4, 2, 'D'}};
        // The order numbers belong to the places and not to the records. After 0 to 2 the list
        // reads B=5, C=4, A=3, D=2, so A has given up its 5 and took the number of the place it
        // landed on.
        ShowcaseOrder::move(shots, row.from, row.to);
        QString names;
        for (const Shot &s : shots)
            names += QLatin1Char(s.name);
        EXPECT_EQ(names, QLatin1String(row.expected)) << row.from << "->" << row.to;
        // Numbers stay 5..2 from the top.
        for (int i = 0; i < shots.size(); ++i)
            EXPECT_EQ(shots[i].orderNum, 5 - i);
    }
}

TEST_F(PortfolioEditorTest, SaveSendsTheFormInItsOrderAndEchoesCapture)
{
    // A seeded work with screenshot protection and no mark.
    Portfolio protectedWork = byTitle(QStringLiteral("百天宝宝纪念"));
    // The seeded work has to carry the protection already, or captureCheck=1 further down would
    // not show that the record's own value is echoed.
    ASSERT_GT(protectedWork.statusCapture, 0);
    PortfolioDetailController *editor = open(protectedWork);
    EXPECT_TRUE(editor->captureCheck);
    EXPECT_FALSE(editor->watermarkCheck);
    editor->title = QStringLiteral("百天纪念");
    // Assigning the title field directly does not go through an input box, so the edit is flagged
    // by hand. The isEdited() check after the save then shows that a finished save clears the
    // flag.
    editor->markEdited();
    ASSERT_TRUE(saveAndWait(editor));
    QStringList keys;
    for (const auto &[key, value] : lastRequest("/portfolio/setting/save/v2").formItems())
        keys << key;
    // The comparison is exact, so it checks the order and also what is left out: with the mark off
    // neither its type, its opacity nor its key is sent.
    EXPECT_EQ(keys, (QStringList{"id", "title", "desc", "watermarkCheck", "captureCheck", "publicCheck", "downEnable",
                                 "displayMode", "cats", "tags"}));
    EXPECT_TRUE(sent("/portfolio/setting/save/v2").contains("captureCheck=1"));
    EXPECT_TRUE(sent("/portfolio/setting/save/v2").contains("watermarkCheck=0"));
    EXPECT_FALSE(editor->isEdited());

    // Mark on without an upload: type and opacity, no key.
    editor->setWatermarkCheck(true);
    editor->watermarkType = 2;
    editor->watermarkOpacity = 45;
    ASSERT_TRUE(saveAndWait(editor));
    const QStringList on = sent("/portfolio/setting/save/v2");
    EXPECT_TRUE(on.contains("watermarkType=2"));
    EXPECT_TRUE(on.contains("watermarkOpacity=45"));
    // The search for "watermark=" does not trip over watermarkCheck=, watermarkType= or
    // watermarkOpacity=, because in those a letter follows the word and not the equals sign.
    EXPECT_FALSE(on.join('&').contains("watermark="));
    // The backend gives the work the default mark, so it opens with it on.
    EXPECT_TRUE(editor->portfolio().watermark.value_or(QString()).contains("default_watermark"));

    // An uploaded mark goes with the next save; off forgets it.
    QTemporaryDir dir;
    // The odd size is there to be recognised: 40 by 16 has to turn up as "-40x16-" in the storage
    // key checked below.
    QImage mark(40, 16, QImage::Format_ARGB32);
    mark.fill(Qt::white);
    const QString path = dir.path() + "/mark.png";
    ASSERT_TRUE(mark.save(path, "PNG"));
    bool done = false;
    bool ok = false;
    // The upload stores the file and sets the editor's key and file path; the work itself gets the
    // mark with the save that follows.
    editor->uploadWatermark(path, [&](bool good) {
        ok = good;
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }, 10000));
    ASSERT_TRUE(ok);
    ASSERT_TRUE(editor->watermark.has_value());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^image/watermark/portfolio-%1-\\d+-40x16-\\.png$").arg(protectedWork.id))
                    .match(*editor->watermark)
                    .hasMatch())
        << editor->watermark->toStdString();
    EXPECT_EQ(editor->watermarkFile, path);
    ASSERT_TRUE(saveAndWait(editor));
    EXPECT_TRUE(sent("/portfolio/setting/save/v2").contains("watermark=" + *editor->watermark));
    // A later save that uploads nothing (another session) keeps that mark.
    const QString uploaded = *editor->watermark;
    // Dropping the key leaves the editor like one in which nothing was uploaded. The save then
    // sends no key, and the record must still have the earlier one.
    editor->watermark.reset();
    editor->markEdited();
    ASSERT_TRUE(saveAndWait(editor));
    // Compared by its ending, so whatever the record puts in front of the storage key does not
    // matter.
    EXPECT_TRUE(editor->portfolio().watermark.value_or(QString()).endsWith(uploaded))
        << editor->portfolio().watermark.value_or(QString()).toStdString();
    // Switching off puts type and opacity back to 1 and 30, from the 2 and 45 set earlier, and
    // drops the key, so switching on again does not bring the old choices back.
    editor->setWatermarkCheck(false);
    EXPECT_FALSE(editor->watermark.has_value());
    EXPECT_EQ(editor->watermarkType, 1);
    EXPECT_EQ(editor->watermarkOpacity, 30);
}

TEST_F(PortfolioEditorTest, MarkUploadFailuresKeepTheOldKey)
{
    PortfolioDetailController *editor = open(byTitle(QStringLiteral("海岛婚纱旅拍")));
    // This work carries a custom mark: its fields come from the record.
    EXPECT_TRUE(editor->watermarkCheck);
    // A known key is put in place first, so that a failed upload which cleared or replaced it
    // would show.
    editor->watermark = QStringLiteral("image/watermark/old");
    QTemporaryDir dir;
    QImage mark(20, 10, QImage::Format_ARGB32);
    mark.fill(Qt::white);
    const QString png = dir.path() + "/m.png";
    ASSERT_TRUE(mark.save(png, "PNG"));
    const QString gif = dir.path() + "/m.gif";
    // The bytes are still a good PNG and the name alone says gif, so this case turns on the file's
    // name and not on its content.
    ASSERT_TRUE(QFile::copy(png, gif));
    QFile broken(dir.path() + "/broken.jpg");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The reverse of the gif case: an ordinary picture name over bytes that do not decode. The
    // file is closed afterwards so that the text is on disk before the upload reads it.
    broken.write("not a picture");
    broken.close();
    struct Case
    {
        QString file;
        const char *fault; // path made to fail, or none
    };
    // Each case stops the upload for a different reason: the token is refused, the file type is
    // not taken, the picture cannot be read. The outcome for the user has to be the same in all
    // three.
    const Case cases[] = {{png, "/qiniu/token"}, {gif, nullptr}, {broken.fileName(), nullptr}};
    for (const Case &c : cases) {
        if (c.fault)
            faults().add(c.fault, Fault::bodyCode("1001", "忙"));
        bool done = false;
        // Starts as true, so the check below passes because the callback reported false and not
        // because the variable was never written.
        bool ok = true;
        editor->uploadWatermark(c.file, [&](bool good) {
            ok = good;
            done = true;
        });
        ASSERT_TRUE(waitFor([&] { return done; }, 10000));
        EXPECT_FALSE(ok) << c.file.toStdString();
        EXPECT_EQ(editor->watermark.value_or(QString()), "image/watermark/old");
        EXPECT_TRUE(editor->watermarkFile.isEmpty());
        EXPECT_TRUE(takeInfoBars(page.get()).contains("|水印上传失败")) << c.file.toStdString();
        // The token fault is removed before the next case, which has to fail because of its file
        // alone.
        faults().clear();
    }
}

TEST_F(PortfolioEditorTest, CategoriesTagsAndTheCatChangedTest)
{
    // The first seeded work is filed under the wedding category with a tag.
    PortfolioDetailController *editor = open(byTitle(QStringLiteral("海边的誓言")));
    // The categories and their tags are filled in separately from the record, so both are awaited
    // before the ticked ids are compared.
    ASSERT_TRUE(waitFor([editor] { return !editor->tagList().isEmpty() && !editor->catList().isEmpty(); }));
    ASSERT_EQ(editor->catIds().size(), 1);
    const qint64 wedding = editor->catIds().first();
    ASSERT_EQ(editor->tagIds().size(), 1);
    const qint64 tag = editor->tagIds().first();
    int catEvents = 0;
    // The listener writes to a local counter, while the page it is tied to lives on until
    // TearDown. That is why it is taken off the bus at the end of the test.
    const auto listener = bus().on(Events::catChanged, [&](const QVariant &) { ++catEvents; }, page.get());

    // Same categories: no event.
    editor->title = QStringLiteral("海边的誓言");
    editor->markEdited();
    ASSERT_TRUE(saveAndWait(editor));
    EXPECT_EQ(catEvents, 0);

    // Unticked: its tags stay ticked but are not sent; ticked again, they go.
    editor->changeCategory(wedding);
    settleRequests(300);
    EXPECT_TRUE(editor->tagIds().contains(tag));
    EXPECT_TRUE(editor->tagList().isEmpty());
    ASSERT_TRUE(saveAndWait(editor));
    // These match the whole item, so "cats=" means an item sent with an empty value. Sending it
    // empty is how the save tells the backend that no category is left.
    EXPECT_TRUE(sent("/portfolio/setting/save/v2").contains("cats="));
    EXPECT_TRUE(sent("/portfolio/setting/save/v2").contains("tags="));
    EXPECT_EQ(catEvents, 1);
    settleRequests(400); // the reload of the saved record
    editor->changeCategory(wedding);
    ASSERT_TRUE(waitFor([editor] { return !editor->tagList().isEmpty(); }));
    EXPECT_FALSE(editor->tagIds().contains(tag)); // the reload took the saved record
    // The previous save stored no tags and the reload took that over, so ticking the category
    // again brings back the list of tags but not the tick.
    editor->changeTag(tag);
    // Two categories, sent in an order the backend files otherwise.
    const qint64 second = editor->catList().first().id; // listed highest first: before the wedding one
    editor->changeCategory(second);
    settleRequests(300);
    ASSERT_TRUE(saveAndWait(editor));
    // The ids go out in the order they were ticked, the wedding category first, although the other
    // one stands above it in the list.
    EXPECT_TRUE(sent("/portfolio/setting/save/v2").contains(QStringLiteral("cats=%1,%2").arg(wedding).arg(second)));
    EXPECT_TRUE(sent("/portfolio/setting/save/v2").contains(QStringLiteral("tags=%1").arg(tag)));
    // Adding a category counts as one change for the whole save: the counter goes from 1 to 2.
    EXPECT_EQ(catEvents, 2);
    bus().off(listener);
}

TEST_F(PortfolioEditorTest, ValidatorsAndPermissionStopTheSave)
{
    PortfolioDetailController *editor = open(byTitle(QStringLiteral("城市夜色")));
    struct Case
    {
        QString title;
        QString desc;
        const char *refusal;
    };
    // Blank means empty after trimming, so three spaces or a space with a line break are refused
    // like an empty text. The first row has a good description, the other two a good title, so one
    // rule is tested at a time.
    const Case cases[] = {{"   ", "简介", "输入作品名称"}, {"名称", "", "输入作品简介"}, {"名称", " \n ", "输入作品简介"}};
    for (const Case &c : cases) {
        editor->title = c.title;
        editor->desc = c.desc;
        // formRefusal() gives the reason without sending anything. It holds no value for a good
        // form, which would come out here as an empty text and fail the comparison.
        EXPECT_EQ(editor->formRefusal().value_or(QString()), QString::fromUtf8(c.refusal));
        EXPECT_FALSE(saveAndWait(editor));
    }
    // The form is made valid first, so the missing permission is the one reason left for a
    // refusal.
    editor->title = QStringLiteral("名称");
    editor->desc = QStringLiteral("简介");
    allowed = false;
    EXPECT_FALSE(saveAndWait(editor));
    EXPECT_TRUE(takeInfoBars(page.get()).contains("抱歉：|您没有该操作的权限，请联系管理员"));
    // A request sent wrongly could still be on its way, so the log is read after a short wait. It
    // has not been cleared since open(), so the check covers all four attempts.
    settleRequests(150);
    EXPECT_TRUE(requestLog().forPath("/portfolio/setting/save/v2").isEmpty());
}

TEST_F(PortfolioEditorTest, AReloadWhileEditedKeepsTheEdits)
{
    const Portfolio work = byTitle(QStringLiteral("城市漫步"));
    PortfolioDetailController *editor = open(work);
    editor->title = QStringLiteral("改过的名字");
    editor->publicCheck = !editor->publicCheck;
    editor->markEdited();
    // The flipped value is kept aside: a reload that took the record's value would turn it back.
    const bool shownPublic = editor->publicCheck;
    ASSERT_TRUE(waitFor([editor] { return !editor->photos().isEmpty(); }));
    const PhotoPort first = editor->photos().first();
    // Another editor's cover change reloads this one.
    bool done = false;
    // Setting the cover is a write of its own that does not save the form. It makes the editor
    // read its record again while the title and the public switch are still unsaved.
    editor->setCover(editor->photos().last(), [&](WriteEnding) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    settleRequests(300);
    EXPECT_EQ(editor->title, "改过的名字");
    EXPECT_EQ(editor->publicCheck, shownPublic);
    EXPECT_TRUE(editor->isEdited());
    // The two halves of the reload side by side: the record's cover is the new one, while the form
    // fields above kept the unsaved values.
    EXPECT_EQ(editor->portfolio().firstCover(), editor->photos().last().url);
    // A photo the list holds already is not added twice.
    const int count = editor->photoCount();
    editor->addPhotoItem(first);
    EXPECT_EQ(editor->photoCount(), count);
}

// A read for the count and cover (the upload queue's flush) keeps the form
// as built; a record changed elsewhere rebuilds it with the new values.
TEST_F(PortfolioEditorTest, AReloadRebuildsTheFormOnlyWhenTheRecordChangedIt)
{
    const Portfolio work = byTitle(QStringLiteral("城市漫步"));
    PortfolioDetailController *editor = open(work);
    // At least two photos are needed, so that the last one is not also the first.
    ASSERT_TRUE(waitFor([editor] { return editor->photos().size() > 1; }));
    int rebuilt = 0;
    // Counts how often the form is told to build itself anew, which is what would disturb someone
    // typing in it.
    QObject::connect(editor, &ShowcaseEditorController::formReloaded, editor, [&] { ++rebuilt; });
    bool done = false;
    editor->setCover(editor->photos().last(), [&](WriteEnding) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    settleRequests(300);
    EXPECT_EQ(rebuilt, 0);
    EXPECT_EQ(editor->portfolio().firstCover(), editor->photos().last().url);

    // The body is taken from the editor's own form with just the title replaced, so the title is
    // the one form value the reload can find changed.
    Json body = editor->saveBody();
    body["title"] = "别处改的名字";
    // Saved elsewhere: the save touches "portfolioUpdated".
    std::optional<WriteEnding> saved;
    // Saved through the service and not through the editor, so the editor learns of it as of a
    // change made elsewhere.
    PortfolioService().save(body, context(), [&](const Written<Portfolio> &w) { saved = w.ending; });
    ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
    ASSERT_EQ(saved, WriteEnding::Done);
    ASSERT_TRUE(waitFor([&] { return rebuilt > 0; }));
    // One change gives one rebuild. This editor has no unsaved edits, so it takes the new title;
    // an edited one keeps its own.
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(editor->title, "别处改的名字");
    EXPECT_EQ(editor->portfolio().title, "别处改的名字");
}

TEST_F(PortfolioEditorTest, PhotosListSelectMoveAndDelete)
{
    PortfolioDetailController *editor = open(byTitle(QStringLiteral("樱花季情侣写真")));
    ASSERT_TRUE(waitFor([editor] { return editor->photoCount() > 0; }));
    // The list holds the first 1000 photos, while the record counts all 1050. Code that needs the
    // total has to use the record's number and not the length of the list.
    EXPECT_EQ(editor->photoCount(), 1000);
    EXPECT_EQ(editor->portfolio().photoCount, 1050);

    // Shift on the fifth with none selected: the first five.
    editor->selectContinuously(4);
    EXPECT_EQ(editor->selectedIds(), photoIds(editor).mid(0, 5));
    // Picking index 7 makes it the starting point of the next range. Going back to index 2 selects
    // 2 to 7, six photos, and drops 0 and 1 from the earlier selection.
    editor->selectMulti(7);
    editor->selectContinuously(2);
    EXPECT_EQ(editor->selectedIds(), photoIds(editor).mid(2, 6));

    // A move sends the two ids; a refused one moves back.
    const QList<qint64> before = photoIds(editor).mid(0, 4);
    // The list changes at once, before the backend answers: the photo at 0 goes to place 2 and the
    // two it passes move up.
    editor->reorder(0, 2);
    EXPECT_EQ(photoIds(editor).mid(0, 4), (QList<qint64>{before[1], before[2], before[0], before[3]}));
    ASSERT_TRUE(waitFor([this] { return !requestLog().forPath("/photo/port/reorder").isEmpty(); }));
    // oldId is the photo being moved and newId the one that stood at the target place before the
    // move, here the third. The ids therefore have to be taken from the list as it was before it
    // was changed.
    EXPECT_EQ(wire(lastRequest("/photo/port/reorder")),
              QStringLiteral("pid=%1&oldId=%2&newId=%3").arg(editor->portfolioId()).arg(before[0]).arg(before[2]).toUtf8());
    settleRequests(200);
    // The order after the successful move is the one a refused move has to return to.
    const QList<qint64> moved = photoIds(editor).mid(0, 4);
    faults().add("/photo/port/reorder", Fault::bodyCode("1001", "不能移动"));
    editor->reorder(3, 1);
    settleRequests(300);
    EXPECT_EQ(photoIds(editor).mid(0, 4), moved);
    faults().clear();

    // "置顶" of the first sends nothing.
    requestLog().clear();
    // The photo is already first, so there is nothing to move. The log was emptied just before, so
    // the earlier moves do not count here.
    editor->reorderToTop(moved[0]);
    settleRequests(100);
    EXPECT_TRUE(requestLog().forPath("/photo/port/reorder").isEmpty());

    // Deleting the selection, re-resolved by id after a reload.
    editor->select(1);
    // The id is noted before the reload because the reload replaces the photos in the list. The
    // selection has to find its photo again by this id.
    const qint64 doomed = editor->photos()[1].id;
    editor->loadPhotos();
    settleRequests(400);
    ASSERT_EQ(editor->selectedIds(), QList<qint64>{doomed});
    bool done = false;
    editor->deleteSelected([&](WriteEnding) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(wire(lastRequest("/photo/port/remove")),
              QStringLiteral("pid=%1&ids=%2").arg(editor->portfolioId()).arg(doomed).toUtf8());
    EXPECT_FALSE(photoIds(editor).contains(doomed));
    EXPECT_TRUE(editor->selectedIds().isEmpty());
    EXPECT_TRUE(takeInfoBars(page.get()).contains("|已删除"));
}

// --- category and tag management -------------------------------------------------

} // namespace

#include "controller/combo/showcase_category_controller.h"
#include "page/combo/showcase_category_dialog.h"

namespace {

// Covers the category lists of packages and portfolios, which share one controller base.
// openCats() makes the controller of either kind and finished() runs one write and waits for the
// reading that follows it. The page and the permission switch come from the editor's fixture, so
// notices and refusals work the same way here.
class ShowcaseCategoryTest : public PortfolioEditorTest
{
protected:
    // The caller owns the lease, and the returned pointer is good as long as that lease is. As in
    // open(), the log and the notices are emptied after loading has settled.
    template <class T> T *openCats(Lease<T> &lease)
    {
        lease = Registry::shared().leaseNew<T>();
        T *cats = lease.get();
        cats->setPermissionTest([this](PermissionKey) { return allowed; });
        cats->setStorageSetup([this](Storage &storage) {
            storage.config().defaultHostProvider()->setRegionQueryEndpoint(baseUrl().toString() + "/qiniu-uc");
        });
        // Cover keys carry the studio's id, so this 77 comes back in the key checked after an
        // upload.
        cats->setStudioId(77);
        EXPECT_TRUE(waitFor([cats] { return !cats->isLoading(); }));
        settleRequests(200);
        requestLog().clear();
        takeInfoBars(page.get());
        return cats;
    }

    static QStringList titles(const ShowcaseCategoryController *cats)
    {
        QStringList names;
        for (const ShowcaseCategoryRow &row : cats->rows())
            names << row.category.title;
        return names;
    }

    // Hands the write a callback, waits for its ending and then lets requests settle, because a
    // write is followed by a fresh read of the rows and by events. Checking straight after the
    // callback could still see the old rows.
    bool finished(const std::function<void(ShowcaseCategoryController::Ended)> &write)
    {
        bool done = false;
        bool result = false;
        write([&](WriteEnding ending) {
            done = true;
            result = ending == WriteEnding::Done;
        });
        EXPECT_TRUE(waitFor([&] { return done; }));
        settleRequests(300);
        return result;
    }
};

TEST(ShowcaseCategoryRules, CoverLimitAndKeys)
{
    // The limit itself is already too large: 2027999 bytes pass and 2028000 do not. The third
    // value, 2097151 less 70000, is 2027151 and so lies below the limit.
    EXPECT_TRUE(ShowcaseCategoryDialog::coverFileAccepted(2027999));
    EXPECT_FALSE(ShowcaseCategoryDialog::coverFileAccepted(2028000));
    EXPECT_TRUE(ShowcaseCategoryDialog::coverFileAccepted(2097151 - 70000));
    // The kind chooses the folder; the rest of the key has the same form for both, so the folder
    // keeps the covers of packages and portfolios apart.
    EXPECT_EQ(ShowcaseCategoryController::coverKey(ShowcaseCategoryController::Kind::combo, 7, 123),
              "image/combo/cat/7-123.jpg");
    EXPECT_EQ(ShowcaseCategoryController::coverKey(ShowcaseCategoryController::Kind::portfolio, 7, 123),
              "image/portfolio/cat/7-123.jpg");
}

TEST_F(ShowcaseCategoryTest, CategoriesListWithTheirTagsAndMove)
{
    Lease<PortfolioCategoryController> lease;
    PortfolioCategoryController *cats = openCats(lease);
    // The order of the three is the starting point for the moves below, which speak of places and
    // not of names.
    ASSERT_EQ(titles(cats), (QStringList{"儿童", "个人写真", "婚纱"}));
    EXPECT_TRUE(cats->rows()[0].tags.isEmpty());
    EXPECT_EQ(cats->rows()[2].tags.size(), 8);
    EXPECT_GT(cats->rows()[2].category.count, 0);
    int catEvents = 0;
    const auto listener = bus().on(Events::catChanged, [&](const QVariant &) { ++catEvents; }, page.get());
    const qint64 kids = cats->rows()[0].category.id;
    const qint64 portrait = cats->rows()[1].category.id;
    const qint64 wedding = cats->rows()[2].category.id;

    // Dragged to 1, then (from the last place) to 0.
    cats->reorder(0, 1);
    EXPECT_EQ(titles(cats), (QStringList{"个人写真", "儿童", "婚纱"}));
    // The event comes once the backend has answered, so waiting for it also ensures that the
    // request is in the log. The settling after it lets the rows be read again before the next
    // move.
    ASSERT_TRUE(waitFor([&] { return catEvents == 1; }));
    EXPECT_EQ(wire(lastRequest("/portfolio/category/reorder")),
              QStringLiteral("oldId=%1&newId=%2").arg(kids).arg(portrait).toUtf8());
    settleRequests(300);
    // The wedding category goes from the last place to the first. newId is the portrait category
    // because that one held place 0 after the previous move, not the one that was first at the
    // start.
    cats->reorder(2, 0);
    ASSERT_TRUE(waitFor([&] { return catEvents == 2; }));
    settleRequests(300);
    EXPECT_EQ(wire(lastRequest("/portfolio/category/reorder")),
              QStringLiteral("oldId=%1&newId=%2").arg(wedding).arg(portrait).toUtf8());
    EXPECT_EQ(titles(cats), (QStringList{"婚纱", "个人写真", "儿童"}));

    // A refused move, and one whose answer is lost after it was carried
    // out: the rows are read again and stand as the backend holds them.
    faults().add("/portfolio/category/reorder", Fault::bodyCode("1001", "不能移动"));
    cats->reorder(0, 2);
    // The rows show the wanted order first and return to the backend's order once they have been
    // read again. The wait below has to follow this check, or the short-lived order would be
    // missed.
    EXPECT_EQ(titles(cats), (QStringList{"个人写真", "儿童", "婚纱"}));
    ASSERT_TRUE(waitFor([&] { return titles(cats) == QStringList{"婚纱", "个人写真", "儿童"}; }));
    settleRequests(300);
    EXPECT_EQ(titles(cats), (QStringList{"婚纱", "个人写真", "儿童"}));
    EXPECT_EQ(catEvents, 3) << "the lists beside it read the categories again too";
    faults().clear();
    // The backend carries out the move and then drops the connection. Simply undoing the move
    // would show the wrong order, so the rows have to come from a new read.
    faults().add("/portfolio/category/reorder", Fault::afterApplying(Fault::closeConnection()));
    cats->reorder(0, 2);
    ASSERT_TRUE(waitFor([&] { return catEvents == 4; }));
    settleRequests(300);
    EXPECT_EQ(titles(cats), (QStringList{"个人写真", "儿童", "婚纱"}));
    // Puts the wedding category back on top, since the tag move below works on the tags of the
    // first row.
    cats->reorder(2, 0);
    ASSERT_TRUE(waitFor([&] { return catEvents == 5; }));
    settleRequests(300);
    EXPECT_EQ(titles(cats), (QStringList{"婚纱", "个人写真", "儿童"}));

    // A tag move reloads but announces nothing.
    const QList<ShowcaseTag> tags = cats->rows()[0].tags;
    // The first number is the category's row, the other two are places among its tags. The tag at
    // 0 goes to 2, and the request names the tag that stood there.
    cats->reorderTag(0, 0, 2);
    ASSERT_TRUE(waitFor([this] { return !requestLog().forPath("/portfolio/tag/reorder").isEmpty(); }));
    settleRequests(300);
    EXPECT_EQ(wire(lastRequest("/portfolio/tag/reorder")),
              QStringLiteral("oldId=%1&newId=%2").arg(tags[0].id).arg(tags[2].id).toUtf8());
    EXPECT_EQ(cats->rows()[0].tags[2].id, tags[0].id);
    EXPECT_EQ(catEvents, 5);
    bus().off(listener);
}

TEST_F(ShowcaseCategoryTest, WritesSendNamesAsTypedAndCoversOnlyWhenUploaded)
{
    Lease<ComboCategoryController> lease;
    ComboCategoryController *cats = openCats(lease);
    int catEvents = 0;
    const auto listener = bus().on(Events::catChanged, [&](const QVariant &) { ++catEvents; }, page.get());
    // The spaces around the name are sent as typed. With no cover given the title is the sole item
    // of the request: there is no empty cover item that might clear one.
    ASSERT_TRUE(finished([&](auto done) { cats->createCat(QStringLiteral(" 旅拍 "), std::nullopt, done); }));
    EXPECT_EQ(sent("/combo/category/create"), QStringList{"title= 旅拍 "});
    EXPECT_EQ(catEvents, 1);
    EXPECT_TRUE(takeInfoBars(page.get()).contains("|创建成功"));
    // The new id is looked up by name since creating does not hand it back here. The names are
    // trimmed for the comparison, so it works whether or not the backend kept the spaces. The 0 is
    // written as qint64 because both returns of the lambda must have the same type.
    const qint64 created = [&] {
        for (const ShowcaseCategoryRow &row : cats->rows())
            if (row.category.title.trimmed() == QStringLiteral("旅拍"))
                return row.category.id;
        return qint64(0);
    }();
    ASSERT_GT(created, 0);

    // A cover put, then the update with it.
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    // The JPEG is written to memory, as uploadCover() takes bytes and not a file. The buffer must
    // be open for writing before the picture is saved into it.
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    std::optional<QString> key;
    bool done = false;
    cats->uploadCover(jpeg, [&](std::optional<QString> k) {
        key = k;
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }, 10000));
    ASSERT_TRUE(key.has_value());
    EXPECT_TRUE(QRegularExpression("^image/combo/cat/77-\\d+\\.jpg$").match(*key).hasMatch()) << key->toStdString();
    // Uploading puts the picture into storage but does not touch the category; passing the key to
    // the update is what attaches it.
    ASSERT_TRUE(finished([&](auto d) { cats->updateCat(created, QStringLiteral("旅拍"), key, d); }));
    EXPECT_TRUE(sent("/combo/category/update").contains("cover=" + *key));
    EXPECT_EQ(catEvents, 2);

    // The token refused: the indicator goes, "封面上传失败", no key.
    faults().add("/qiniu/token", Fault::bodyCode("1001", "忙"));
    done = false;
    cats->uploadCover(jpeg, [&](std::optional<QString> k) {
        key = k;
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }, 10000));
    // The key still held the value of the first upload, so an empty one here shows that the
    // callback really reported the failure.
    EXPECT_FALSE(key.has_value());
    EXPECT_TRUE(takeInfoBars(page.get()).contains("|封面上传失败"));
    faults().clear();

    // Tags: created and renamed as typed; no category event.
    ASSERT_TRUE(finished([&](auto d) { cats->createTag(created, QStringLiteral("海边 日落"), d); }));
    EXPECT_TRUE(sent("/combo/tag/create").contains(QStringLiteral("cid=%1").arg(created)));
    EXPECT_TRUE(sent("/combo/tag/create").contains("title=海边 日落"));
    EXPECT_EQ(catEvents, 2);

    // Removing the category unfiles it; a refused removal changes nothing,
    // and what it touched is read again.
    faults().add("/combo/category/remove", Fault::bodyCode("1001", "不能删除"));
    EXPECT_FALSE(finished([&](auto d) { cats->remove(created, d); }));
    // The refused removal raises the event too, since the rows are read again after a refusal. The
    // counter therefore goes to 3 although nothing was removed.
    EXPECT_EQ(catEvents, 3);
    EXPECT_TRUE(std::any_of(cats->rows().cbegin(), cats->rows().cend(),
                            [&](const ShowcaseCategoryRow &row) { return row.category.id == created; }));
    faults().clear();
    ASSERT_TRUE(finished([&](auto d) { cats->remove(created, d); }));
    EXPECT_EQ(catEvents, 4);
    for (const ShowcaseCategoryRow &row : cats->rows())
        EXPECT_NE(row.category.id, created);

    // Without the permission nothing is sent.
    allowed = false;
    requestLog().clear();
    // The callback still comes when the permission is missing, which is what lets finished() end
    // with false.
    EXPECT_FALSE(finished([&](auto d) { cats->createCat(QStringLiteral("x"), std::nullopt, d); }));
    EXPECT_TRUE(requestLog().forPath("/combo/category/create").isEmpty());
    bus().off(listener);
}

// --- screens -------------------------------------------------------------------------

} // namespace

#include "controller/combo/photo_combo_upload_controller.h"
#include "page/combo/combo_phone_view.h"
#include "page/combo/combo_uploading_dialog.h"
#include "page/portfolio/portfolio_page.h"
#include "page/combo/combo_page.h"
#include "controller/combo/combo_detail_controller.h"
#include "service/combo_service.h"
#include "page/project/project_cover_cache.h"
#include "constants/my_strings.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QTest>

namespace {

// The two literals are joined by the compiler, so the macro has to be a string literal and not an
// expression.
const QString kPortfolioShots = QStringLiteral(VANTREL_SOURCE_DIR "/build/shots/");

// Puts real pages and dialogs into the fixture's page, works them through their widgets and saves
// pictures of them. show() makes the page the parent and remembers the widget in content, so
// whatever a test leaves open is deleted before the page and the backend go. Apart from the
// pictures, the tests check the widgets and controllers directly.
class PortfolioScreensTest : public PortfolioEditorTest
{
protected:
    void SetUp() override
    {
        PortfolioEditorTest::SetUp();
        useApplicationLook();
    }

    void TearDown() override
    {
        // The guarded pointer is null when the test has already deleted the widget, and deleting
        // null does nothing.
        delete content;
        PortfolioEditorTest::TearDown();
    }

    // Takes the widget over: the page becomes its parent. Changing the parent hides a widget, so
    // it is shown again after that. It then waits for the requests and for short timers, so
    // pictures and checks see a settled screen.
    void show(QWidget *widget, QSize size)
    {
        content = widget;
        widget->setParent(page.get());
        page->resize(size);
        widget->setGeometry(QRect(QPoint(0, 0), size));
        page->show();
        widget->show();
        settleRequests(500, 8000);
        test::letTimersPass(300);
    }

    void shot(const QString &name)
    {
        // Pending layout and paint events are handled first, so the picture shows the current
        // state.
        QApplication::processEvents();
        saveShot(page.get(), kPortfolioShots + name + QStringLiteral(".png"));
    }

    // Points to the widget shown last; a second show() replaces it without deleting the one
    // before.
    QPointer<QWidget> content;
};

TEST_F(PortfolioScreensTest, EditorNarrowWideAndTheTiledMark)
{
    // A work with a custom mark laid tiled.
    const Portfolio marked = byTitle(QStringLiteral("海岛婚纱旅拍"));
    ASSERT_EQ(marked.watermarkType, 2);
    auto *editorPage = new PortfolioPage(marked);
    show(editorPage, QSize(1318, 720));
    PortfolioDetailController *editor = editorPage->controller();
    ASSERT_FALSE(editor->isLoading());
    ASSERT_TRUE(waitFor([editor] { return editor->photoCount() > 0; }));
    PortfolioDetailPane *pane = editorPage->pane();
    // The label shows the record's count and not the number of photos in the grid, which can be
    // smaller for a large work.
    EXPECT_EQ(pane->phone()->countLabel()->text(),
              QStringLiteral("共%1张照片，可拖动排序").arg(editor->portfolio().photoCount));
    shot(QStringLiteral("portfolio_editor_narrow"));
    // One event toggles between narrow and wide. It is sent a second time below, so the rest of
    // the test runs in the narrow form again.
    bus().emitEvent(Events::portfolioExpandChanged);
    settleRequests(200);
    EXPECT_TRUE(pane->isExpanded());
    EXPECT_EQ(pane->settings()->width(), 620);
    EXPECT_EQ(pane->phone()->grid()->columns(), 4);
    shot(QStringLiteral("portfolio_editor_wide"));
    bus().emitEvent(Events::portfolioExpandChanged);

    // Typed characters & = / \ ? are dropped; the trimmed text is kept.
    auto *name = editorPage->findChild<QLineEdit *>(QStringLiteral("portfolioNameBox"));
    ASSERT_TRUE(name);
    // Two steps in one example: the box drops the slash, the question mark, the ampersand and the
    // equals sign but keeps the outer spaces, and the editor's title is then trimmed as well.
    // Trimming the box itself would make it impossible to type a space between words.
    name->setText(QStringLiteral(" 海岛/旅拍?&= "));
    EXPECT_EQ(name->text(), QStringLiteral(" 海岛旅拍 "));
    EXPECT_EQ(editor->title, QStringLiteral("海岛旅拍"));
    EXPECT_TRUE(editor->isEdited());
    EXPECT_TRUE(editorPage->saveButton()->isVisible());
    auto *desc = editorPage->findChild<QPlainTextEdit *>(QStringLiteral("portfolioDescBox"));
    // The text is one backslash between a and b, written double for the compiler.
    desc->setPlainText(QStringLiteral("a\\b"));
    EXPECT_EQ(editor->desc, QStringLiteral("ab"));

    // The category menu stays open while toggling.
    const qsizetype filed = editor->catIds().size();
    QWidget *menu = pane->settings()->openCategoryMenu();
    ASSERT_TRUE(menu);
    settleRequests(100);
    const QList<QCheckBox *> boxes = menu->findChildren<QCheckBox *>();
    // One box for each seeded category, so the clicks below can go by position.
    ASSERT_EQ(boxes.size(), 3);
    boxes[0]->click();
    boxes[2]->click();
    settleRequests(300);
    EXPECT_TRUE(menu->isVisible());
    // Clicking toggles, so the count rises by two because neither of these categories was ticked
    // before.
    EXPECT_EQ(editor->catIds().size(), filed + 2);
    shot(QStringLiteral("portfolio_editor_categories"));
    // Deleting the page also clears content, so TearDown does not delete it a second time.
    delete editorPage;
}

TEST_F(PortfolioScreensTest, PreviewEmptyAndFullAndTheUploadDialog)
{
    struct Row
    {
        const char *title;
        int photos;
        const char *shotName;
    };
    const Row rows[] = {{"毕业季学士服", 0, "portfolio_preview_0"}, {"百天宝宝纪念", 60, "portfolio_preview_60"}};
    for (const Row &row : rows) {
        auto *editorPage = new PortfolioPage(byTitle(QString::fromUtf8(row.title)));
        show(editorPage, QSize(1318, 720));
        PortfolioDetailController *editor = editorPage->controller();
        // For the work without photos there is nothing to wait for, and the wait would run into
        // its time limit.
        if (row.photos > 0) {
            ASSERT_TRUE(waitFor([editor] { return editor->photoCount() > 0; }));
        }
        EXPECT_EQ(editor->photoCount(), row.photos);
        // The grid has one row more than there are photos, so even an empty work shows one. Code
        // that goes from a row to a photo has to allow for it.
        EXPECT_EQ(editorPage->pane()->phone()->grid()->model()->rowCount(), row.photos + 1);
        shot(QString::fromUtf8(row.shotName));
        if (row.photos > 0) {
            // Files named like held photos are left out.
            QTemporaryDir dir;
            QStringList files;
            // The first name is that of a photo the work already holds, the other two are new.
            // Three files go in, so two are left and the notice speaks of one.
            for (const QString &name : {editor->photos()[0].originalName, QStringLiteral("NEW_0001.jpg"),
                                        QStringLiteral("NEW_0002.jpg")}) {
                QImage image(600, 400, QImage::Format_RGB32);
                image.fill(name.startsWith("NEW_0001") ? Qt::darkGreen : Qt::darkRed);
                image.save(dir.path() + "/" + name, "JPG");
                files << dir.path() + "/" + name;
            }
            editorPage->pane()->phone()->showUploadingDialog(files);
            auto *dialog = page->findChild<ComboUploadingDialog *>();
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->controller()->files().size(), 2);
            EXPECT_TRUE(takeInfoBars(page.get()).contains("|已为你过滤掉1张重复照片"));
            auto *first = dialog->findChild<QLabel *>(QStringLiteral("uploadFirstPicture"));
            ASSERT_TRUE(first);
            // The front photo of the illustration takes the first file's green.
            ASSERT_TRUE(waitFor([first] {
                // The label may still be empty or show something else, so a missing picture counts
                // as not yet. Dark green is 0, 128, 0 and the second file is 128, 0, 0; the limits
                // tell them apart and leave room for JPEG losses.
                const QImage shown = first->pixmap().toImage();
                const QColor middle = shown.isNull() ? QColor() : QColor(shown.pixel(shown.width() / 2, shown.height() / 2));
                return middle.isValid() && middle.green() > 80 && middle.red() < 60;
            }));
            settlePictures();
            shot(QStringLiteral("portfolio_upload_dialog"));
            // "立即上传" hands kind-3 items over.
            QList<UploadItemPtr> handed;
            // The hand-over is shared by all upload controllers and writes to a local list. It is
            // reset right after the upload, before that list goes out of scope.
            ShowcaseUploadController::setHandOver([&](const QList<UploadItemPtr> &items) { handed = items; });
            EXPECT_TRUE(dialog->controller()->upload());
            ShowcaseUploadController::setHandOver({});
            ASSERT_EQ(handed.size(), 2);
            EXPECT_EQ(handed[0]->type, 3);
            EXPECT_EQ(handed[0]->target.id, editor->portfolioId());
            EXPECT_EQ(handed[0]->name, "NEW_0001.jpg");
        }
        delete editorPage;
    }
}

TEST_F(PortfolioScreensTest, CategoryDialog)
{
    auto *dialog = new ShowcaseCategoryDialog(true);
    show(dialog, QSize(800, 640));
    ASSERT_TRUE(waitFor([dialog] { return !dialog->controller()->isLoading(); }));
    settleRequests(300);
    EXPECT_EQ(dialog->findChildren<QWidget *>(QStringLiteral("showcaseCatRow")).size(), 3);
    // The nine chips are the eight tags of the wedding category and one more; the first category
    // has none.
    EXPECT_EQ(dialog->findChildren<QWidget *>(QStringLiteral("showcaseTagChip")).size(), 9);
    shot(QStringLiteral("portfolio_category_dialog"));
    // The edit dialog shows the category's stored cover once it arrives.
    ASSERT_TRUE(dialog->controller()->rows().first().category.cover);
    // A row number opens that category for editing; without a number the same box makes a new one.
    dialog->editCat(0);
    // The box is searched for from the page, since it need not be a child of the list dialog.
    auto *square = page->findChild<QLabel *>(QStringLiteral("showcaseCatCover"));
    ASSERT_TRUE(square);
    ASSERT_TRUE(waitFor([square] { return !square->pixmap().isNull(); }));
    EXPECT_FALSE(square->pixmap().isNull());
    shot(QStringLiteral("portfolio_category_edit"));
}

TEST_F(PortfolioScreensTest, NewCategoryStaysOpenWithItsNameUntilTheBackendTakesIt)
{
    auto *dialog = new ShowcaseCategoryDialog(true);
    show(dialog, QSize(800, 640));
    dialog->controller()->setPermissionTest([](PermissionKey) { return true; });
    ASSERT_TRUE(waitFor([dialog] { return !dialog->controller()->isLoading(); }));
    settleRequests(300);
    const qsizetype rows = dialog->controller()->rows().size();
    dialog->editCat(std::nullopt);
    // A guarded pointer, because the box may be deleted once the backend accepts the name. A plain
    // one could not be tested afterwards.
    QPointer<QWidget> edit = page->findChild<QWidget *>(QStringLiteral("showcaseCatEdit"));
    ASSERT_TRUE(edit);
    auto *name = edit->findChild<QLineEdit *>(QStringLiteral("showcaseCatName"));
    auto *confirm = edit->findChild<QPushButton *>(QStringLiteral("showcaseCatConfirm"));
    ASSERT_TRUE(name && confirm);
    name->setText(QStringLiteral("街头纪实"));
    faults().add(QStringLiteral("/portfolio/category/create"),
                 Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("分类名称重复")));
    confirm->click();
    ASSERT_TRUE(waitFor([this] { return !requestLog().forPath("/portfolio/category/create").isEmpty(); }));
    settleRequests(200);
    // Refused: the form stays with the name typed.
    ASSERT_TRUE(edit);
    EXPECT_EQ(name->text(), QStringLiteral("街头纪实"));
    // The refusal was meant for one request and is used up, so the same button now succeeds with
    // the name still in the box.
    confirm->click();
    // Closing may delete the box or merely hide it; either counts as closed.
    ASSERT_TRUE(waitFor([&] { return edit.isNull() || !edit->isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return dialog->controller()->rows().size() == rows + 1; }));
    // One refused request and one accepted: the second press really sent the name again.
    EXPECT_EQ(requestLog().forPath("/portfolio/category/create").size(), 2);
}

// 新建分类 whose answer is lost, on the package and the portfolio side: the
// dialog closes and the list shows the category once; a second press, while
// it runs or after the wait was stopped and the dialog closed, makes no
// second one.
TEST_F(PortfolioScreensTest, ANewCategoryWhoseAnswerIsLostIsListedOnceAndNeverMadeTwice)
{
    // A request that gets no answer would otherwise hold the test up for the usual time limit.
    BaseService::setRequestTimeout(std::chrono::milliseconds(1500));
    const int stopOffer = LoadingDialog::stopOfferMs();
    // The button to stop waiting appears almost at once. The previous delay is kept above and put
    // back at the end, because the setting is shared by all loading dialogs.
    LoadingDialog::setStopOfferMs(50);
    struct Case
    {
        const char *name;
        bool portfolio;
        bool stopped; // "lost": never answered, 停止等待 pressed, the dialog closed
    } cases[] = {
        {"packages, close applied", false, false},
        {"portfolios, close applied", true, false},
        {"packages, lost then stopped", false, true},
        {"portfolios, lost then stopped", true, true},
    };
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = c.portfolio ? QStringLiteral("/portfolio/category") : QStringLiteral("/combo/category");
        // A new name for each case, since the backend still holds the categories of the cases
        // before and the counts below go by name.
        const QString title = QStringLiteral("街头纪实%1").arg(++made);
        // What the backend holds, read past the application.
        const auto held = [&] {
            int n = 0;
            // Asks the backend directly, so the count does not depend on what the dialog has read
            // or remembers.
            const Json answer = get(root + QStringLiteral("/list"), &mainSession()).json();
            for (const Json &cat : answer["data"])
                n += QString::fromStdString(cat.value("title", "")) == title ? 1 : 0;
            return n;
        };
        const auto open = [&] {
            auto *dialog = new ShowcaseCategoryDialog(c.portfolio);
            show(dialog, QSize(800, 640));
            dialog->controller()->setPermissionTest([](PermissionKey) { return true; });
            EXPECT_TRUE(waitFor([dialog] { return !dialog->controller()->isLoading(); }));
            return dialog;
        };
        // Types the name in 新建分类 and answers its box and its 确定.
        const auto typeNew = [&](ShowcaseCategoryDialog *dialog) -> std::pair<QPointer<QWidget>, QPushButton *> {
            dialog->editCat(std::nullopt);
            QPointer<QWidget> edit = page->findChild<QWidget *>(QStringLiteral("showcaseCatEdit"));
            if (!edit)
                return {nullptr, nullptr};
            edit->findChild<QLineEdit *>(QStringLiteral("showcaseCatName"))->setText(title);
            return {edit, edit->findChild<QPushButton *>(QStringLiteral("showcaseCatConfirm"))};
        };
        const auto listed = [&](ShowcaseCategoryDialog *dialog) {
            int n = 0;
            for (const ShowcaseCategoryRow &row : dialog->controller()->rows())
                n += row.category.title == title ? 1 : 0;
            return n;
        };
        requestLog().clear();
        warnings.clear();
        ShowcaseCategoryDialog *dialog = open();
        auto [edit, confirm] = typeNew(dialog);
        ASSERT_TRUE(edit && confirm);
        if (!c.stopped) {
            // The backend creates the category and closes the connection without answering. The
            // application must find out by reading the list and must not send the name again.
            faults().add(root + QStringLiteral("/create"), Fault::afterApplying(Fault::closeConnection()));
            confirm->click();
            // The second press comes while the first is still running and must not become a second
            // request; the count at the end of the case shows that.
            confirm->click();
            ASSERT_TRUE(waitFor([&] { return !edit || !edit->isVisible(); }));
            ASSERT_TRUE(waitFor([&] { return listed(dialog) == 1; }));
            EXPECT_TRUE(warnings.contains(WriteRunner::settledMessage())) << warnings.join(" / ").toStdString();
        } else {
            // The category is created here too, but no answer comes at all, so the request stays
            // open until it times out or the wait is stopped.
            faults().add(root + QStringLiteral("/create"), Fault::afterApplying(Fault::silence()));
            confirm->click();
            ASSERT_TRUE(test::pressStopWaiting(page.get()));
            // Not known: the form stays as typed.
            ASSERT_TRUE(edit && edit->isVisible());
            EXPECT_EQ(edit->findChild<QLineEdit *>(QStringLiteral("showcaseCatName"))->text(), title);
            EXPECT_TRUE(warnings.contains(CallStatus::stoppedUnknownMessage()));
            // Both dialogs closed while the request is still on its way.
            for (QPushButton *b : edit->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("取消"))
                    b->click();
            // The dialog goes while its write is still running, so the write has to end without
            // it. The wait below lasts until the runner has nothing left, so that the new dialog
            // starts after the first attempt is over.
            delete content.data();
            ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 10000));
            // A new dialog, the same name: it looks first and finds it.
            dialog = open();
            ASSERT_TRUE(waitFor([&] { return listed(dialog) == 1; }));
            auto again = typeNew(dialog);
            edit = again.first;
            ASSERT_TRUE(edit && again.second);
            // The name is confirmed a second time, yet the log must still hold one request: the
            // earlier category is recognised and the box closes as after a success.
            again.second->click();
            ASSERT_TRUE(waitFor([&] { return !edit || !edit->isVisible(); }));
        }
        settleRequests(300);
        EXPECT_EQ(listed(dialog), 1);
        EXPECT_EQ(requestLog().forPath(root + QStringLiteral("/create")).size(), 1) << "never sent twice";
        EXPECT_EQ(held(), 1) << "the backend holds one";
        faults().clear();
        // content points to the dialog opened last, which in the stopped case is the second one.
        delete content.data();
    }
    LoadingDialog::setStopOfferMs(stopOffer);
}

// The package's and the portfolio's editor saved under "close applied": the
// fresh read finds the save carried out, the title bar shows the saved
// name, "保存" goes, and closing asks nothing about unsaved changes.
TEST_F(PortfolioScreensTest, AnEditorSaveWhoseAnswerIsLostShowsTheSavedNameAndClosesWithoutAsking)
{
    const auto comboOf = [this](qint64 id) {
        // The result is an optional within an optional: the outer one says whether the call
        // succeeded, the inner one whether the package exists. Both are checked before they are
        // unwrapped, and a default Combo stands for either failure.
        auto combo = call<std::optional<Combo>>([id](QObject *c, auto done) { ComboService().getInfo(id, c, done); });
        return combo.value && *combo.value ? **combo.value : Combo();
    };
    struct Case
    {
        const char *name;
        const char *path;
        // A function and not a finished page, so that each page is made when its case begins and
        // not while the previous one is on screen.
        std::function<ShowcaseEditorPage *()> open;
        // The two controllers keep the title in different places, so each case casts to its own
        // type. The cast is not checked at run time: rename has to fit the page that open made.
        std::function<void(ShowcaseEditorController *, const QString &)> rename;
        const char *titleBar;
    } cases[] = {
        {"package", "/combo/setting/save/v2", [&] { return new ComboPage(comboOf(1)); },
         [](ShowcaseEditorController *e, const QString &title) { static_cast<ComboDetailController *>(e)->form().title = title; },
         "comboPageTitle"},
        {"portfolio", "/portfolio/setting/save/v2", [&] { return new PortfolioPage(byTitle(QStringLiteral("城市漫步"))); },
         [](ShowcaseEditorController *e, const QString &title) { static_cast<PortfolioDetailController *>(e)->title = title; },
         "portfolioPageTitle"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShowcaseEditorPage *editorPage = c.open();
        show(editorPage, QSize(1318, 720));
        ShowcaseEditorController *editor = editorPage->editor();
        editor->setPermissionTest([](PermissionKey) { return true; });
        ASSERT_TRUE(waitFor([editor] { return !editor->isLoading(); }));
        settleRequests(300);
        auto *title = editorPage->findChild<QLabel *>(QLatin1String(c.titleBar));
        ASSERT_TRUE(title);
        const QString renamed = QStringLiteral("改过的名字");
        c.rename(editor, renamed);
        editor->markEdited();
        ASSERT_TRUE(editorPage->saveButton()->isVisible());
        // The title bar follows the saved record and not the form, so the new name must not be
        // there yet. Without this check the wait below could pass before anything was saved.
        EXPECT_NE(title->text(), renamed);
        warnings.clear();
        faults().add(QLatin1String(c.path), Fault::afterApplying(Fault::closeConnection()));
        editorPage->requestSave();
        ASSERT_TRUE(waitFor([&] { return title->text() == renamed && !editorPage->saveButton()->isVisible(); }));
        EXPECT_FALSE(editor->isEdited());
        EXPECT_TRUE(warnings.contains(WriteRunner::settledMessage())) << warnings.join(" / ").toStdString();
        // The outcome was settled by reading, so the save was sent once. The two cases use
        // different paths, so the log does not have to be emptied between them.
        EXPECT_EQ(requestLog().forPath(QLatin1String(c.path)).size(), 1);
        // 关闭: no question about unsaved changes.
        editorPage->requestClose();
        // Gives a question box the chance to appear before the labels are searched; without it the
        // check could pass too early.
        QApplication::processEvents();
        for (const QLabel *label : page->findChildren<QLabel *>())
            EXPECT_FALSE(label->isVisible() && label->text().contains(QStringLiteral("但尚未保存")))
                << label->text().toStdString();
        faults().clear();
        // Closing may already have deleted the page; content is null then and nothing happens.
        delete content.data();
        settleRequests(200);
    }
}

// In a window of the smallest size the list stands whole, its icon buttons
// have room for their signs and the chips sit level with the row's title.
TEST_F(PortfolioScreensTest, CategoryDialogFitsASmallWindow)
{
    page->resize(1318, 720);
    page->show();
    // Opened the way the application does it and not with show(), because where the dialog places
    // itself is what is tested.
    ASSERT_TRUE(ShowcaseCategoryDialog::openPortfolio(page.get()));
    auto *dialog = page->findChild<ShowcaseCategoryDialog *>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitFor([dialog] { return !dialog->controller()->isLoading(); }));
    settleRequests(300);
    // The dialog's corner is converted to the page's coordinates, as its own position is relative
    // to whatever its parent is.
    const QRect placed(dialog->mapTo(page.get(), QPoint()), dialog->size());
    EXPECT_TRUE(page->rect().contains(placed)) << placed.y() << "+" << placed.height();
    const QStringList icons{"showcaseCatClose", "showcaseCatEditButton", "showcaseCatAddTag", "showcaseCatRemove"};
    for (const QString &name : icons) {
        auto *button = dialog->findChild<QPushButton *>(name);
        ASSERT_TRUE(button) << name.toStdString();
        // A button narrower than its size hint would cut off its sign.
        EXPECT_LE(button->sizeHint().width(), button->width()) << name.toStdString();
    }
    QHash<QWidget *, QRect> chipsOfRow;
    for (QWidget *chip : dialog->findChildren<QWidget *>(QStringLiteral("showcaseTagChip"))) {
        // A chip sits two levels below its row, so this relies on the nesting of the dialog's
        // widgets.
        QWidget *row = chip->parentWidget()->parentWidget();
        // Grows one rectangle around all chips of a row. The first lookup gives an empty
        // rectangle, and uniting that with a chip's gives just the chip's.
        chipsOfRow[row] |= QRect(chip->mapTo(row, QPoint()), chip->size());
    }
    ASSERT_FALSE(chipsOfRow.isEmpty());
    for (auto it = chipsOfRow.cbegin(); it != chipsOfRow.cend(); ++it)
        EXPECT_NEAR(it.value().center().y(), it.key()->height() / 2, 3) << it.key()->property("rowIndex").toInt();
    shot(QStringLiteral("portfolio_category_small_window"));
}

// --- viewers, presets, codes ---------------------------------------------------------

} // namespace

#include "controller/combo/showcase_setting_controller.h"
#include "page/combo/combo_share_dialogs.h"
#include "page/combo/showcase_code_dialog.h"
#include "page/combo/showcase_gallery_page.h"
#include "page/combo/showcase_setting_dialog.h"
#include "widget/photo_viewer_zoom_view.h"
#include "service/photo_combo_service.h"
#include "support/wait.h"

namespace {

TEST(ShowcaseCodeRules, FileNamesCoverFramesAndSizes)
{
    // Letters of any script, digits, underscore, hyphen and dot stay; the slash, the space and the
    // exclamation mark are dropped. The flag picks the word in front, false for packages and true
    // for portfolios.
    EXPECT_EQ(ShowcaseCodeDialog::fileName(false, QStringLiteral("春日/写真 2024!")), "套系-春日写真2024.png");
    EXPECT_EQ(ShowcaseCodeDialog::fileName(true, QStringLiteral("a_b-c.d？")), "作品-a_b-c.d.png");
    struct Row
    {
        const char *cover;
        int height;
        QSize size;
    };
    // The size is read from the file name, between hyphens just before the extension. A size in a
    // folder or host name, a missing width and a width of 0 do not count and give 720 by 720. Of
    // several covers separated by commas the first decides.
    const Row rows[] = {
        {"https://cdn.example.com/photo/port/1_ab-1080x1920-.jpg", 425, {1080, 1920}},
        {"https://cdn.example.com/photo/port/1_ab-1920x1080-.jpg", 240, {1920, 1080}},
        {"https://cdn.example.com/photo/port/cover.jpg", 240, {720, 720}},
        {"https://my-cdn.example-host.com/a.jpg", 240, {720, 720}},
        {"https://cdn.example.com/1080x1920-host/a-x1920-.jpg", 240, {720, 720}},
        {"https://cdn.example.com/a-0x1920-.jpg", 240, {720, 720}},
        {"https://cdn.example.com/a-1080x1920-.jpg,https://cdn.example.com/b-1920x1080-.jpg", 425, {1080, 1920}},
        {"", 240, {720, 720}},
    };
    for (const Row &row : rows) {
        // Covers taller than wide get a frame of 425, the others 240, including those without a
        // readable size. This function takes the whole list of covers, while sizeOf() below is
        // given the first one.
        EXPECT_EQ(ShowcaseCodeDialog::coverHeight(QString::fromUtf8(row.cover)), row.height) << row.cover;
        EXPECT_EQ(ShowcaseGalleryPage::sizeOf(QString::fromUtf8(row.cover).section(',', 0, 0)), row.size) << row.cover;
    }
}

TEST_F(PortfolioScreensTest, AMarkPreviewFitsTheWholeMarkWhereCoversAreCropped)
{
    // The default mark is a wide word: fitted into the preview's 90 x 90 it
    // keeps its shape; a cover of the same size is cropped to fill the box.
    // The default mark from this test's stand-in, not the one the build
    // points at (the fixture resets the setting afterwards).
    ASSERT_TRUE(AppSettings::shared().setCdnBaseUrl(baseUrl().toString() + QStringLiteral("/cdn/")));
    ProjectCoverCache &cache = ProjectCoverCache::shared();
    const QString mark = MyStrings::defaultWatermark();
    QPixmap whole;
    QPixmap cover;
    // The cache answers with an empty picture until the file has arrived, so both variants are
    // asked for again and again.
    ASSERT_TRUE(waitFor([&] {
        // Address, box and third value are the same in both calls and just the last flag differs,
        // so the cache has to keep the fitted and the cropped picture apart.
        whole = cache.picture(mark, QSize(90, 90), 200, true);
        cover = cache.picture(mark, QSize(90, 90), 200);
        return !whole.isNull() && !cover.isNull();
    }, 10000));
    ASSERT_FALSE(whole.isNull());
    // The width fills the box and the height follows from the shape: under 60 of 90. A cropped
    // mark would be 90 high and lose its ends.
    EXPECT_EQ(whole.width(), 90);
    EXPECT_LT(whole.height(), 60);
    EXPECT_EQ(cover.size(), QSize(90, 90));
}

TEST_F(PortfolioScreensTest, CodeDialogsWaitForTheCodeAndCaptureThePosterAlone)
{
    const Portfolio portrait = byTitle(QStringLiteral("樱花季情侣写真"));
    auto *dialog = new ShowcaseCodeDialog(
        {true, portrait.id, portrait.title, portrait.desc.value_or(QString()), portrait.firstCover()});
    show(dialog, QSize(360, 760));
    ASSERT_TRUE(waitFor([dialog] { return dialog->hasCode(); }));
    ASSERT_TRUE(dialog->hasCode());
    EXPECT_EQ(wire(lastRequest("/portfolio/mini/code")), QStringLiteral("width=375&pid=%1").arg(portrait.id).toUtf8());
    for (const qreal ratio : {1.0, 2.0, 4.0}) {
        const QImage image = ComboShareDialogs::capture(dialog->poster(), ratio);
        // The picture is made at three times the size or more. Ratios 1 and 2 both give 3 and so
        // 1080 pixels for a width of 360; ratio 4 gives 1440.
        const qreal used = std::max<qreal>(ratio, 3);
        EXPECT_EQ(image.width(), int(360 * used)) << ratio;
        // Shorter than the whole dialog at the same scale, which shows that the poster was
        // captured without the part below it.
        EXPECT_LT(image.height(), int(dialog->height() * used)) << "the buttons are not in it";
    }
    shot(QStringLiteral("portfolio_poster_portrait"));
    // Bad answers: no code, and the buttons say so.
    for (const char *bad : {"no comma here", "data:image/png;base64,!!!!", "data:image/png;base64,/9j/4AAQSkZJRg=="}) {
        // The dialog still had the good code from before, so this also shows that a bad answer
        // clears the earlier code and does not leave it standing.
        dialog->setCode(QString::fromLatin1(bad));
        EXPECT_FALSE(dialog->hasCode()) << bad;
    }
    dialog->copy();
    EXPECT_TRUE(takeInfoBars(page.get()).contains("|小程序码加载失败"));
    delete dialog;

    // A landscape package poster; a code that never answers runs nothing
    // once the dialog has gone.
    faults().add("/combo/mini/code", Fault::delay(400));
    // The frame's height comes from the size in the cover's name, 1920 by 1080, so it is right
    // even though the picture itself cannot be loaded.
    auto *combo = new ShowcaseCodeDialog({false, 1, QStringLiteral("浪漫外景婚纱套系"), QString(),
                                          QStringLiteral("http://127.0.0.1:1/a-1920x1080-.jpg")});
    show(combo, QSize(360, 560));
    shot(QStringLiteral("combo_poster_landscape"));
    delete combo;
    settleRequests(600);
}

TEST_F(PortfolioScreensTest, ViewerPagesZoomsAndKeepsItsIndex)
{
    // The package of 120 photos, opened with its first 50.
    auto page50 = call<QList<PhotoCombo>>([](QObject *c, auto done) { PhotoComboService().getList(9, 0, 50, c, done); });
    QList<PhotoCombo> first = page50.value.value_or(QList<PhotoCombo>());
    qint64 owner = 9;
    // The package with many photos is known by its content and not by a fixed id. If number 9 does
    // not have 50, the others are tried until one fills the page.
    if (first.size() < 50) {
        // Find the package seeded with 120 photos.
        for (qint64 id = 1; id < 60 && first.size() < 50; ++id) {
            owner = id;
            first = call<QList<PhotoCombo>>([id](QObject *c, auto done) { PhotoComboService().getList(id, 0, 50, c, done); })
                        .value.value_or(QList<PhotoCombo>());
        }
    }
    ASSERT_EQ(first.size(), 50);
    ShowcaseGalleryArgs args;
    args.portfolio = false;
    args.ownerId = owner;
    for (const PhotoCombo &p : first)
        args.photos << p;
    // Counted from 0, so this is the second to last of the 50 photos handed over, one step before
    // more are needed.
    args.start = 48;
    args.total = 120;
    auto *viewer = new ShowcaseGalleryPage(args);
    show(viewer, QSize(1318, 720));
    // A page that fails adds nothing and says so; the fetch after it asks
    // for the same page.
    takeInfoBars(page.get());
    faults().add(QStringLiteral("/photo/combo/list"), Fault::httpStatus(503));
    bool fetched = false;
    // The callback comes after a failed page as well, so a caller waiting for it is not left
    // hanging.
    viewer->loadMore([&] { fetched = true; });
    ASSERT_TRUE(waitFor([&] { return fetched; }));
    EXPECT_EQ(viewer->photos().size(), 50);
    // Taking the notices removes them from the page, so they are collected over the rounds of the
    // wait; the message then also shows what had appeared if it fails.
    QStringList shown;
    EXPECT_TRUE(waitFor([&] { return (shown << takeInfoBars(page.get())).contains("失败：|系统繁忙"); }))
        << shown.join(' ').toStdString();
    requestLog().clear();
    // Index 49 is the last photo loaded, and stepping onto it starts the next fetch. The offset is
    // still 50: the failed attempt must not have moved it on, or 50 photos would be skipped.
    viewer->toNext();
    EXPECT_EQ(viewer->currentIndex(), 49);
    ASSERT_TRUE(waitFor([viewer] { return viewer->photos().size() == 100; }));
    EXPECT_EQ(wire(lastRequest("/photo/combo/list")), QStringLiteral("pid=%1&offset=50&limit=50").arg(owner).toUtf8());
    // The label counts from 1 and uses the package's total, not the 100 photos loaded so far.
    EXPECT_EQ(viewer->positionLabel()->text(), "50 / 120");

    // The keys reach the viewer from the start and after a click on a button
    // of its bar (a button keeps no focus to swallow them).
    page->activateWindow();
    // Keyboard focus is given to a widget of the active window, so the checks on focus have to
    // wait for that.
    EXPECT_TRUE(QTest::qWaitForWindowActive(page.get(), test::kWaitMs)) << "the window never became active";
    EXPECT_EQ(QApplication::focusWidget(), viewer);
    QTest::mouseClick(viewer->findChild<QPushButton *>(QStringLiteral("galleryHelp")), Qt::LeftButton);
    // Keys are sent to whichever widget has the focus, as a keyboard would do. If the button had
    // kept it, the arrow key would not reach the viewer.
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Left);
    EXPECT_EQ(viewer->currentIndex(), 48);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(viewer->currentIndex(), 49);

    // Two zoom-ins, the next photo (fitted), one more: straight to 4x.
    viewer->zoom(true);
    viewer->zoom(true);
    // The viewer keeps its own zoom step apart from the picture's transform. The next photo starts
    // fitted, but the step stays at 3, so one more zoom-in goes to 4 and not to 2.
    EXPECT_EQ(viewer->scale(), 3);
    viewer->toNext();
    EXPECT_TRUE(viewer->zoomView()->viewTransform().isIdentity());
    EXPECT_EQ(viewer->scale(), 3);
    viewer->zoom(true);
    // The zoom is animated, so the scale is read after it has come to rest, and with a small
    // tolerance.
    ASSERT_TRUE(waitFor([viewer] { return !viewer->zoomView()->isAnimating(); }));
    EXPECT_NEAR(viewer->zoomView()->scale(), 4.0, 0.01);
    viewer->toggleDetails();
    settleRequests(300);
    shot(QStringLiteral("showcase_viewer_details"));

    // Deleting the last, a middle one, the only one.
    struct Row
    {
        int count;
        int at;
        int removed;
        int expected; // index after, -1: the list is empty
    };
    // Deleting the last of three at index 2 steps back to 1. Deleting at 1 or 0 keeps the index,
    // and the photo after it moves into the place. With one photo nothing is left to show, marked
    // by -1.
    const Row rows[] = {{3, 2, 2, 1}, {3, 1, 1, 1}, {3, 0, 0, 0}, {1, 0, 0, -1}};
    for (const Row &row : rows) {
        ShowcaseGalleryArgs small = args;
        small.photos = args.photos.mid(0, row.count);
        small.start = row.at;
        ShowcaseGalleryPage three(small);
        // The id of the photo after the removed one, or 0 when there is none. It is taken before
        // the removal, while the places still match.
        const qint64 next = row.removed + 1 < row.count ? small.photos[row.removed + 1].id : 0;
        three.removeFromList(small.photos[row.removed].id);
        if (row.expected < 0) {
            EXPECT_TRUE(three.photos().isEmpty());
            // An empty list has no current photo, so the checks on the index are left out.
            continue;
        }
        EXPECT_EQ(three.currentIndex(), row.expected) << row.count << " " << row.removed;
        if (next) {
            EXPECT_EQ(three.photos()[three.currentIndex()].id, row.removed == row.at ? next : three.photos()[row.expected].id);
        }
    }
    delete viewer;
}

// The arrows sit 10 in from the sides of the photo area, halfway down, as
// the details panel opens beside it and closes again.
TEST_F(PortfolioScreensTest, TheViewersArrowsFollowThePhotoAreaAsTheDetailsOpenAndClose)
{
    const auto listed = call<QList<PhotoCombo>>([](QObject *c, auto done) { PhotoComboService().getList(9, 0, 3, c, done); });
    ShowcaseGalleryArgs args;
    args.portfolio = false;
    args.ownerId = 9;
    for (const PhotoCombo &p : listed.value.value_or(QList<PhotoCombo>()))
        args.photos << p;
    ASSERT_EQ(args.photos.size(), 3);
    // The middle one of three, so there is a photo on either side and both arrows have to be
    // visible.
    args.start = 1;
    args.total = 3;
    auto *viewer = new ShowcaseGalleryPage(args);
    show(viewer, QSize(1318, 720));
    auto *prev = viewer->findChild<QPushButton *>(QStringLiteral("galleryPrev"));
    auto *next = viewer->findChild<QPushButton *>(QStringLiteral("galleryNext"));
    ASSERT_TRUE(prev && next);
    // Both arrows are placed in the coordinates of the photo area, their parent, so its width is
    // the one that counts and not the viewer's.
    QWidget *area = next->parentWidget();
    // The second false matters: it shows that the arrows go back out when the panel closes and do
    // not stay where it had pushed them.
    for (const bool open : {false, true, false}) {
        SCOPED_TRACE(open);
        if (viewer->detailsOpen() != open)
            viewer->toggleDetails();
        QApplication::processEvents();
        // The open panel takes 210 of the 1318, which leaves 1108. The right arrow then starts at
        // 1098 less its own width.
        EXPECT_EQ(area->width(), open ? 1318 - 210 : 1318);
        EXPECT_EQ(prev->geometry().topLeft(), QPoint(10, (area->height() - prev->height()) / 2));
        EXPECT_EQ(next->geometry().topLeft(),
                  QPoint(area->width() - 10 - next->width(), (area->height() - next->height()) / 2));
        EXPECT_TRUE(prev->isVisible() && next->isVisible());
    }
    delete viewer;
}

TEST_F(PortfolioEditorTest, PresetFormsInTheirOrder)
{
    Lease<GlobalPortSettingController> portLease = Registry::shared().leaseNew<GlobalPortSettingController>();
    GlobalPortSettingController *port = portLease.get();
    port->setPermissionTest([](PermissionKey) { return true; });
    ASSERT_TRUE(waitFor([port] { return port->isLoaded(); }));
    ASSERT_TRUE(port->isLoaded());
    EXPECT_FALSE(port->markCheck());
    bool done = false;
    bool ok = false;
    // Used for both kinds of preset, as they share the controller base. done is reset on each
    // call, or the second wait would end at once with the result of the first.
    const auto save = [&](ShowcaseSettingController *c) {
        done = false;
        c->save([&](WriteEnding ending) {
            ok = ending == WriteEnding::Done;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return ok;
    };
    ASSERT_TRUE(save(port));
    // Off: no type, opacity or key; the seeded password goes as typed.
    EXPECT_EQ(sent("/portfolio/global/setting/save"),
              (QStringList{"watermarkCheck=0", "captureCheck=0", "hiddenDisplay=2", "hiddenPassword=sample 2026"}));
    // On with an absent type: opacity only.
    port->changeMarkCheck(true);
    // Without a type the item is left out and not sent empty, while the opacity still goes along.
    port->values().watermarkType.reset();
    ASSERT_TRUE(save(port));
    EXPECT_EQ(sent("/portfolio/global/setting/save"),
              (QStringList{"watermarkCheck=1", "captureCheck=0", "hiddenDisplay=2", "watermarkOpacity=50",
                           "hiddenPassword=sample 2026"}));
    // Spaces only are refused; spaces inside are kept; none while "隐藏".
    port->values().hiddenPassword = QStringLiteral("   ");
    requestLog().clear();
    EXPECT_FALSE(save(port));
    EXPECT_TRUE(takeInfoBars(page.get()).contains("|请填写访问密码"));
    EXPECT_TRUE(requestLog().forPath("/portfolio/global/setting/save").isEmpty());
    port->values().hiddenPassword = QStringLiteral(" a b ");
    ASSERT_TRUE(save(port));
    EXPECT_TRUE(sent("/portfolio/global/setting/save").contains("hiddenPassword= a b "));
    // With this display the password is not sent, although the form still holds it.
    port->values().hiddenDisplay = 1;
    ASSERT_TRUE(save(port));
    EXPECT_FALSE(sent("/portfolio/global/setting/save").join('&').contains("hiddenPassword"));

    Lease<GlobalComboSettingController> comboLease = Registry::shared().leaseNew<GlobalComboSettingController>();
    GlobalComboSettingController *combo = comboLease.get();
    combo->setPermissionTest([](PermissionKey) { return true; });
    ASSERT_TRUE(waitFor([combo] { return combo->isLoaded(); }));
    ASSERT_TRUE(save(combo));
    EXPECT_EQ(sent("/combo/global/setting/save"),
              (QStringList{"watermarkCheck=0", "captureCheck=0", "needPay=2", "payRate=20"}));
    // A missing rate is sent as 10, unlike the missing mark type above, which is left out.
    combo->values().payRate.reset();
    ASSERT_TRUE(save(combo));
    EXPECT_TRUE(sent("/combo/global/setting/save").contains("payRate=10"));
    // With this value no rate applies, so the item is missing altogether and the fallback of 10 is
    // not used.
    combo->values().needPay = 3;
    ASSERT_TRUE(save(combo));
    EXPECT_FALSE(sent("/combo/global/setting/save").join('&').contains("payRate"));
    // Both kinds store their marks in one folder. The portfolio's key begins with the given id
    // 4321, the package's with the word combo in its place. After that both have the number 5, the
    // size 2 by 3 and the file's extension.
    EXPECT_EQ(ShowcaseSettingController::watermarkKey(ShowcaseSettingController::Kind::portfolio, 4321, "/a/m.png", 5, 2, 3),
              "image/watermark/4321-5-2x3-.png");
    EXPECT_EQ(ShowcaseSettingController::watermarkKey(ShowcaseSettingController::Kind::combo, 4321, "/a/m.png", 5, 2, 3),
              "image/watermark/combo-5-2x3-.png");
}

TEST_F(PortfolioScreensTest, PresetDialogs)
{
    for (const bool portfolio : {false, true}) {
        auto *dialog = new ShowcaseSettingDialog(portfolio);
        // The dialog keeps its own size and the page is fitted to it, so the picture has no empty
        // margin.
        show(dialog, dialog->size());
        ASSERT_TRUE(waitFor([dialog] { return dialog->controller()->isLoaded(); }));
        // Switched on so that the settings of the mark are open in the picture.
        dialog->controller()->changeMarkCheck(true);
        settleRequests(300);
        shot(portfolio ? QStringLiteral("portfolio_presets") : QStringLiteral("combo_presets"));
        delete dialog;
    }
}

TEST_F(PortfolioScreensTest, APresetThatCouldNotBeReadSaysSoAndReadsAgain)
{
    for (const bool portfolio : {false, true}) {
        SCOPED_TRACE(portfolio);
        const QString path = portfolio ? QStringLiteral("/portfolio/global/setting") : QStringLiteral("/combo/global/setting");
        // The fault holds for up to five requests, so a repeated read within the application does
        // not get through by itself.
        faults().add(path, Fault::httpStatus(503), 5);
        auto *dialog = new ShowcaseSettingDialog(portfolio);
        show(dialog, dialog->size());
        ASSERT_TRUE(waitFor([dialog] { return dialog->findChild<ReadFailedView *>(QStringLiteral("presetReadFailed")); }));
        auto *failed = dialog->findChild<ReadFailedView *>(QStringLiteral("presetReadFailed"));
        EXPECT_TRUE(failed->isVisible());
        EXPECT_FALSE(dialog->controller()->isLoaded());
        // Cleared before the button is pressed, otherwise the second read would fail as well.
        faults().clear();
        auto *again = failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"));
        ASSERT_TRUE(again);
        again->click();
        ASSERT_TRUE(waitFor([dialog] { return dialog->controller()->isLoaded(); }));
        QApplication::processEvents();
        // The form is looked up after the successful read, since while the failure is shown it
        // need not exist.
        QWidget *form = dialog->findChild<QWidget *>(QStringLiteral("presetForm"));
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->isVisible());
        delete dialog;
    }
}

TEST_F(PortfolioEditorTest, AFailedSubReadLeavesTheEditorUnsavableUntilReadAgain)
{
    const Portfolio work = byTitle(QStringLiteral("城市夜色"));
    struct Case
    {
        const char *path;
        Fault fault;
    };
    // The editor is built from three reads: the record, the categories and the photos. Each of
    // them is made to fail, some with an error status and some with a body that cannot be parsed,
    // and either way the editor must not save.
    const QList<Case> cases{
        {"/portfolio/info/v2", Fault::httpStatus(503)},
        {"/portfolio/info/v2", Fault::notJson()},
        {"/portfolio/category/list", Fault::httpStatus(503)},
        {"/photo/port/list", Fault::notJson()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // The old controller is let go first, so that the lease below starts loading anew for the
        // same work.
        editorLease.release();
        faults().clear();
        // The fault has to be in place before the lease, because the controller begins to read as
        // soon as it exists.
        faults().add(QString::fromLatin1(c.path), c.fault, 5);
        editorLease = Registry::shared().leaseTagged<PortfolioDetailController>(
            Registry::tagFor(QString::number(work.id)), work);
        PortfolioDetailController *editor = editorLease.get();
        editor->setPermissionTest([](PermissionKey) { return true; });
        ASSERT_TRUE(waitFor([editor] { return editor->readFailed(); }));
        settleRequests(200);
        requestLog().clear();
        editor->title = QStringLiteral("不应保存");
        editor->markEdited();
        // The title is filled in and the permission is given, so the failed read is what stops the
        // save. Saving now could overwrite the record with values that were never read.
        EXPECT_FALSE(saveAndWait(editor));
        EXPECT_TRUE(requestLog().forPath("/portfolio/setting/save/v2").isEmpty());
        faults().clear();
        // Reads again what had failed; when it is done the editor no longer counts as failed.
        editor->reloadFailed();
        ASSERT_TRUE(waitFor([editor] { return !editor->isReloading(); }));
        EXPECT_FALSE(editor->readFailed());
    }
    // Read anew from the backend: none of the four refused saves changed the title there.
    EXPECT_EQ(byTitle(QStringLiteral("城市夜色")).title, QStringLiteral("城市夜色"));
}

} // namespace
