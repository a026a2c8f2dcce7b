// On-site picking against the in-process stand-in: the page and its
// controller (ticks, refusals, overlapping and stale answers, tags,
// submission), the picked-photo controller's pages, the remark dialog's
// saves, the galleries' keys, comparison and unpicks, the slideshow, and the
// screens rendered to PNG.

#include "project/project_page_fixture.h"
#include "support/read_failures.h"

#include "routes/draft_seed.h"

#include "controller/onsite/onsite_rules.h"
#include "controller/onsite/project_local_select_controller.h"
#include "controller/onsite/project_local_selected_controller.h"
#include "page/onsite/masonry_photos_view.h"
#include "page/onsite/onsite_photo_remark_dialog.h"
#include "page/onsite/project_local_gallery_page.h"
#include "page/onsite/project_local_play_page.h"
#include "page/onsite/project_local_select_page.h"
#include "widget/photo_viewer_strip.h"
#include "widget/photo_viewer_zoom_view.h"
#include "service/photo_draft_service.h"
#include "widget/message_dialog.h"
#include "widget/my_drop_down_button.h"
#include "widget/read_failed_view.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>

#include <algorithm>

namespace vantrel::standin {

namespace {

// Delivers the press straight to the page, bypassing keyboard focus, and returns once the handler
// has run, so a test can check the result on the next line. No release is sent; autoRepeat marks
// the press as coming from a key held down.
void onsiteKey(QWidget *page, int key, bool autoRepeat = false)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(page, &press);
}

} // namespace

class OnsitePageTest : public ProjectPageFixture
{
protected:
    void SetUp() override
    {
        ProjectPageFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the code below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        // The builders take their arguments out of a QVariantMap by name. A missing index becomes
        // 0 and a missing tag an empty string, because that is what QVariant gives for them.
        router->addRoute(ProjectLocalSelectGalleryPage::routeName(), QStringLiteral("/local/gallery"),
                         [](const QVariantMap &a) {
                             return new ProjectLocalSelectGalleryPage(a.value(QStringLiteral("project")).value<Project>(),
                                                                      a.value(QStringLiteral("index")).toInt());
                         });
        router->addRoute(ProjectLocalSelectedGalleryPage::routeName(), QStringLiteral("/local/selected"),
                         [](const QVariantMap &a) {
                             return new ProjectLocalSelectedGalleryPage(
                                 a.value(QStringLiteral("project")).value<Project>(), a.value(QStringLiteral("index")).toInt(),
                                 a.value(QStringLiteral("tag")).toString());
                         });
        router->addRoute(ProjectLocalPlayPage::routeName(), QStringLiteral("/local/play"), [](const QVariantMap &a) {
            return new ProjectLocalPlayPage(a.value(QStringLiteral("project")).value<Project>());
        });
    }

    // The stand-in runs on this thread and paints each picture the grid
    // asks for first: a loaded machine can take long over a screen of them.
    void settle() { settleRequests(250, 60000); }
    [[nodiscard]] static bool waitLong(const std::function<bool()> &done) { return waitFor(done, 30000); }

    // A seeded on-site project read back as the project page holds it.
    Project onsiteProject(int count = 240, qint64 status = 2, qint64 statusTags = 1,
                          DraftSeed::OnsiteSizes sizes = DraftSeed::OnsiteSizes::usual)
    {
        const qint64 pid = DraftSeed::addOnsiteProject(standIn().context(), count, status, statusTags, sizes);
        // Not a fatal assertion, since those can't be used in a function that returns a value.
        EXPECT_GT(pid, 0);
        auto info = call<std::optional<Project>>([&](QObject *c, auto done) { ProjectService().getInfo(pid, c, done); });
        // Cleared so that the tests' request counts start from the page's own traffic, without
        // this read.
        requestLog().clear();
        // There are two layers to unwrap: whether the call gave a value, and whether that value
        // holds a project. If either is missing, an empty Project comes back.
        return info.value && *info.value ? **info.value : Project();
    }

    // Opens the page and lets its first requests come to rest, so that callers find the first
    // list, folders and tally already in. The result is null if the current page is of another
    // type.
    ProjectLocalSelectPage *openOnsite(const Project &project)
    {
        EXPECT_TRUE(ProjectLocalSelectPage::open(project));
        auto *page = qobject_cast<ProjectLocalSelectPage *>(router->currentPage());
        settle();
        return page;
    }

    // What the backend holds for a draft.
    qint64 backendStatus(qint64 pid, qint64 id)
    {
        // A missing status reads as -1, which equals neither the 0 of an unpicked photo nor the 1
        // of a picked one, so a comparison with either fails visibly.
        const HttpAnswer a = get(QStringLiteral("/photo/draft/info?pid=%1&id=%2").arg(pid).arg(id), &mainSession());
        return a.json()["data"].value("status", -1LL);
    }
    // Gives no value for a field that is missing, null or not text, which keeps an empty string
    // apart from no text at all.
    std::optional<QString> backendField(qint64 pid, qint64 id, const char *key)
    {
        const HttpAnswer a = get(QStringLiteral("/photo/draft/info?pid=%1&id=%2").arg(pid).arg(id), &mainSession());
        const auto value = a.json()["data"].value(key, nlohmann::ordered_json());
        if (!value.is_string())
            return std::nullopt;
        return QString::fromStdString(value.get<std::string>());
    }
    // The count the backend keeps itself, used to check the one the controller adjusts tick by
    // tick. It is -1 if the field is missing.
    qint64 backendPicks(qint64 pid)
    {
        return get(QStringLiteral("/project/info?id=%1").arg(pid), &mainSession()).json()["data"].value("draftPhotoSelectCount", -1LL);
    }
    QList<LoggedRequest> requestsFor(const QString &path) { return requestLog().forPath(path); }

    // Returns the list's own shared photo, not a copy, so a status the controller changes later
    // shows through the handle a test holds. When nothing matches the handle is null, which tests
    // check before using it.
    static OnsitePhoto firstWhere(const OnsitePhotos &photos, const std::function<bool(const PhotoDraft &)> &test)
    {
        for (const OnsitePhoto &p : photos)
            if (test(*p))
                return p;
        return {};
    }
};

TEST_F(OnsitePageTest, OpensOnAllDraftsWithFolderChipsCountsAndTheFirstPage)
{
    const Project project = onsiteProject();
    ProjectLocalSelectPage *page = openOnsite(project);
    ASSERT_TRUE(page);
    ProjectLocalSelectController *c = page->controller();
    ASSERT_TRUE(c);
    EXPECT_EQ(ProjectLocalSelectController::find(project.id), c);
    ASSERT_EQ(c->folders().size(), 4);
    EXPECT_EQ(c->folders().first().title, QStringLiteral("所有照片"));
    // The entry for all photos leads the row with order -1 and is requested as folderId 0, so four
    // entries mean three others beside it.
    EXPECT_EQ(c->folders().first().orderNum, -1);
    EXPECT_TRUE(page->folderRow()->isVisible());
    // Tag chips belong to the picks; they appear further down, once the condition is 1.
    EXPECT_FALSE(page->tagRow()->isVisible());
    EXPECT_EQ(c->photoList().size(), 50);
    const auto lists = requestsFor(QStringLiteral("/photo/draft/list/all"));
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(fieldOf(lists.first(), "limit"), QStringLiteral("50"));
    EXPECT_EQ(fieldOf(lists.first(), "folderId"), QStringLiteral("0"));
    EXPECT_TRUE(page->playButton()->isVisible());
    EXPECT_TRUE(page->countsLabel()->text().contains(QStringLiteral("可选 20 张")));
    EXPECT_EQ(page->submitButton()->text(), QStringLiteral("提交选片"));
    EXPECT_TRUE(page->submitButton()->isEnabled());
    // The view chooser's entries carry the two counts, the current one marked.
    const auto chooserEntries = [&] {
        // Each entry becomes its text, its count and a star if selected, so one list comparison
        // covers order, numbers and the marked entry.
        QStringList out;
        for (const MenuFlyoutItem &item : page->viewChooser()->items())
            out << item.text + QLatin1Char(' ') + item.trailing + (item.selected ? QStringLiteral(" *") : QString());
        return out;
    };
    EXPECT_EQ(chooserEntries(), (QStringList{QStringLiteral("全部底片 %1 *").arg(project.draftPhotoCount),
                                             QStringLiteral("已选照片 %1").arg(project.draftPhotoSelectCount)}));
    // Whole-number division: 1318 pixels of width at 300 a column gives 4 columns, and the rest is
    // left over.
    EXPECT_EQ(page->grid()->currentLayout().columns, 1318 / 300);
    savePng(page, QStringLiteral("onsite_all_drafts"));

    // A folder reloads from its first page; paging asks from the list's length.
    requestLog().clear();
    c->changeFolder(c->folders().at(2));
    settle();
    EXPECT_EQ(fieldOf(requestsFor(QStringLiteral("/photo/draft/list/all")).last(), "folderId"),
              QString::number(c->folders().at(2).id));
    // Called twice in a row, before any answer can arrive. With the folder's own reload that
    // leaves two requests in the log, not three.
    c->loadMore();
    c->loadMore();
    settle();
    const auto pages = requestsFor(QStringLiteral("/photo/draft/list/all"));
    ASSERT_EQ(pages.size(), 2) << "one page in flight at a time";
    // The offset is the number of photos already loaded, 50 after the first page, rather than a
    // page number.
    EXPECT_EQ(fieldOf(pages.last(), "offset"), QStringLiteral("50"));

    // The picks with their tag chips and the missing-tag hint.
    c->changeCondition(1);
    settle();
    EXPECT_FALSE(page->playButton()->isVisible());
    // The controller's project is asked here, not the local copy, because that is the one whose
    // count follows the ticks.
    EXPECT_EQ(chooserEntries().last(), QStringLiteral("已选照片 %1 *").arg(c->project().draftPhotoSelectCount));
    EXPECT_TRUE(page->tagRow()->isVisible());
    EXPECT_EQ(c->tagCounts().first().name, QStringLiteral("精修"));
    EXPECT_EQ(c->photoList().size(), c->project().draftPhotoSelectCount);
    c->changeTag(QStringLiteral("放大"));
    settle();
    EXPECT_EQ(fieldOf(requestsFor(QStringLiteral("/photo/draft/list/select")).last(), "tagName"), QStringLiteral("放大"));
    // A new tag starts its list over, so the offset returns to 0 instead of continuing from the
    // photos shown before.
    EXPECT_EQ(fieldOf(requestsFor(QStringLiteral("/photo/draft/list/select")).last(), "offset"), QStringLiteral("0"));
    for (const OnsitePhoto &p : c->filteredPhotos())
        EXPECT_TRUE(ProjectLocalSelectController::hasTag(*p, QStringLiteral("放大")));
    // The hint is tied to the controller's answer: shown when a necessary tag is still short,
    // hidden when none is.
    EXPECT_EQ(page->hintLabel()->isVisible(), c->selTagNewNecessary().has_value());
    savePng(page, QStringLiteral("onsite_picks"));
}

// Folders that could not be read are not "no folders": the row shows the
// failure with "重新加载" beside 所有照片, whose photos are listed.
TEST_F(OnsitePageTest, FoldersThatFailToLoadShowTheFailureInTheRow)
{
    const Project project = onsiteProject();
    for (const test::ReadFailure &f : test::readFailures()) {
        SCOPED_TRACE(f.how);
        // Empties the bars left from the previous turn, so that the reason awaited below can't be
        // matched by an old message.
        takeInfoBars();
        // The fault has to be in place before the page opens, because opening is what reads the
        // folders.
        faults().add(QStringLiteral("/photo/draft/folder/list"), f.fault);
        ProjectLocalSelectPage *page = openOnsite(project);
        ASSERT_TRUE(page);
        ASSERT_TRUE(test::awaitErrorBar([this] { return takeInfoBars(); }, f.reason));
        ProjectLocalSelectController *c = page->controller();
        // The photos come by a request of their own, so the failed folder read must not cost the
        // first page of 50.
        EXPECT_EQ(c->photoList().size(), 50);
        EXPECT_TRUE(page->folderRow()->isVisible());
        ReadFailedView *failed = nullptr;
        // The view is looked up again at each try, since the row may not have made it yet when the
        // waiting starts.
        ASSERT_TRUE(waitFor([&] {
            failed = page->folderRow()->findChild<ReadFailedView *>();
            return failed && failed->isVisible();
        }));
        EXPECT_EQ(failed->reason(), f.reason);
        auto *again = failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->text(), QStringLiteral("重新加载"));
        again->click();
        ASSERT_TRUE(waitFor([c] { return c->folders().size() == 4; }));
        // The row is made again: four chips shown, and the failure gone.
        EXPECT_TRUE(waitFor([page] {
            // Widgets are counted by visibility, not just by presence: a row made again can still
            // have old children waiting for their deferred deletion.
            const auto chips = page->folderRow()->findChildren<QPushButton *>(QStringLiteral("onsiteFolderChip"));
            const auto views = page->folderRow()->findChildren<ReadFailedView *>();
            return std::count_if(chips.cbegin(), chips.cend(), [](QPushButton *chip) { return chip->isVisible(); }) == 4
                   && std::none_of(views.cbegin(), views.cend(), [](ReadFailedView *v) { return v->isVisible(); });
        }));
        closePage();
        // Qt destroys objects given to deleteLater() when these events are handled. Doing so now
        // removes the closed page before the next turn opens the same project again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Photos that fail to load show the failure with "重新加载" in place of the
// grid, and nothing is submitted on them; a failed read again keeps what
// was shown.
TEST_F(OnsitePageTest, PhotosThatFailToLoadShowTheFailureNotAnEmptyGrid)
{
    const Project project = onsiteProject();
    for (const test::ReadFailure &f : test::readFailures()) {
        SCOPED_TRACE(f.how);
        takeInfoBars();
        faults().add(QStringLiteral("/photo/draft/list/all"), f.fault);
        ProjectLocalSelectPage *page = openOnsite(project);
        ASSERT_TRUE(page);
        ASSERT_TRUE(test::awaitErrorBar([this] { return takeInfoBars(); }, f.reason));
        ProjectLocalSelectController *c = page->controller();
        ReadFailedView *failed = page->photosFailedView();
        ASSERT_TRUE(waitFor([&] { return failed->isVisible(); }));
        EXPECT_EQ(failed->reason(), f.reason);
        EXPECT_FALSE(page->grid()->isVisible());
        // An empty list after a failed read must not look like a project without photos, so the
        // empty label stays hidden as well as the grid.
        EXPECT_FALSE(page->emptyLabel()->isVisible());
        EXPECT_FALSE(page->submitButton()->isEnabled());
        // One picture is enough, so it is taken for a single kind of failure. The wrappers compare
        // the text; two bare C strings would compare their addresses.
        if (QLatin1String(f.how) == QLatin1String("503"))
            savePng(page, QStringLiteral("onsite_photos_failed"));
        failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))->click();
        // Retrying has to bring back both the list and the grid: 50 photos in the controller alone
        // would not show that the page had swapped its views.
        ASSERT_TRUE(waitFor([&] { return c->photoList().size() == 50 && page->grid()->isVisible(); }));
        EXPECT_FALSE(failed->isVisible());
        EXPECT_FALSE(c->photosFailure());

        // A later read that fails keeps the grid shown; the bar tells.
        faults().add(QStringLiteral("/photo/draft/list/all"), f.fault);
        // The same read fails again, but now with 50 photos on screen. The failure view is for
        // having nothing to show, so this time the error bar is the one sign of it.
        c->loadPhotos();
        ASSERT_TRUE(test::awaitErrorBar([this] { return takeInfoBars(); }, f.reason));
        EXPECT_EQ(c->photoList().size(), 50);
        EXPECT_TRUE(page->grid()->isVisible());
        EXPECT_FALSE(failed->isVisible());
        closePage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A tick changes the photo and the count first and sends the request afterwards. The cases go
// through the ways it can end: refused, still on its way, carried out with the answer lost, and
// not allowed at all.
TEST_F(OnsitePageTest, ATickIsSavedAtOnceAndARefusalRestoresTheValueBeforeIt)
{
    const Project project = onsiteProject(60);
    ProjectLocalSelectPage *page = openOnsite(project);
    ProjectLocalSelectController *c = page->controller();
    const OnsitePhoto photo = firstWhere(c->photoList(), [](const PhotoDraft &p) { return p.status == 0; });
    ASSERT_TRUE(photo);
    const qint64 count = c->project().draftPhotoSelectCount;

    // A regular answer whose body carries an error code: the backend was reached and declined,
    // which is a different case from a lost connection.
    faults().add(QStringLiteral("/photo/draft/check"), Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("已截止")));
    std::optional<bool> answer;
    c->check(*photo, [&](bool ok) { answer = ok; });
    // Checked before any event is handled, so the change can't have come from an answer.
    EXPECT_EQ(photo->status, 1) << "flipped at once";
    EXPECT_EQ(c->project().draftPhotoSelectCount, count + 1);
    ASSERT_TRUE(waitLong([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    // The photo goes back to 0 and the count loses the one it gained; restoring just one of them
    // would leave the header disagreeing with the grid.
    EXPECT_EQ(photo->status, 0);
    EXPECT_EQ(c->project().draftPhotoSelectCount, count);
    EXPECT_EQ(backendStatus(project.id, photo->id), 0);

    // A second tick while the first is on its way is refused; the end agrees.
    faults().add(QStringLiteral("/photo/draft/check"), Fault::delay(200));
    requestLog().clear();
    c->check(*photo);
    c->check(*photo, [&](bool ok) { answer = ok; });
    EXPECT_FALSE(*answer);
    EXPECT_TRUE(c->isChecking(photo->id));
    settle();
    EXPECT_EQ(requestsFor(QStringLiteral("/photo/draft/check")).size(), 1);
    // The request carries the wanted state, 1, rather than asking for a switch, so its meaning
    // doesn't depend on what the backend held before.
    EXPECT_EQ(fieldOf(requestsFor(QStringLiteral("/photo/draft/check")).first(), "status"), QStringLiteral("1"));
    EXPECT_EQ(photo->status, 1);
    EXPECT_EQ(backendStatus(project.id, photo->id), 1);
    EXPECT_EQ(c->project().draftPhotoSelectCount, backendPicks(project.id));

    // A tick carried out whose answer is lost: looked for, it is found taken;
    // the photo is read again and shows the pick the backend holds, with its
    // count.
    const OnsitePhoto other = firstWhere(c->photoList(), [](const PhotoDraft &p) { return p.status == 0; });
    ASSERT_TRUE(other);
    // The id is kept because the photo is read again later, and the list may then hold a new
    // object in place of this one.
    const qint64 otherId = other->id;
    faults().add(QStringLiteral("/photo/draft/check"), Fault::afterApplying(Fault::closeConnection()));
    answer.reset();
    c->check(*other, [&](bool ok) { answer = ok; });
    ASSERT_TRUE(waitLong([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    // Looks the photo up by id in the current list at each call; -1 means it is not there at the
    // moment.
    const auto shownStatus = [&] {
        const OnsitePhoto shown = firstWhere(c->photoList(), [&](const PhotoDraft &p) { return p.id == otherId; });
        return shown ? shown->status : -1;
    };
    ASSERT_TRUE(waitLong([&] { return shownStatus() == 1; }));
    settle();
    EXPECT_EQ(backendStatus(project.id, otherId), 1);
    EXPECT_EQ(c->project().draftPhotoSelectCount, backendPicks(project.id));

    // A picked must-pick tile refuses its tick.
    const int locked = int(c->filteredPhotos().indexOf(
        firstWhere(c->filteredPhotos(), [](const PhotoDraft &p) { return p.status == 1 && p.lockStatus == 1; })));
    ASSERT_GE(locked, 0);
    takeInfoBars();
    requestLog().clear();
    page->tapTick(locked);
    EXPECT_EQ(awaitInfoBars(), QStringList{"必选照片不能取消|"});
    // The refusal is made on the page itself: the lock is known there, and nothing is sent.
    EXPECT_TRUE(requestsFor(QStringLiteral("/photo/draft/check")).isEmpty());
}

// Among all photos, a tick or untick of a tagged photo recounts the tally,
// so that the submission is judged by the picks as they stand.
TEST_F(OnsitePageTest, PickingATaggedPhotoAmongAllRecountsTheTally)
{
    const Project project = onsiteProject(60);
    ProjectLocalSelectPage *page = openOnsite(project);
    ProjectLocalSelectController *c = page->controller();
    ASSERT_EQ(c->condition(), 0);
    // A tag missing from the tally counts as 0. The zero is written as qint64 because a lambda's
    // return statements must all deduce the same type.
    const auto countOf = [c](const QString &tag) {
        for (const SelectedProjectSettingTag &t : c->tagCounts())
            if (t.name == tag)
                return t.selectedCount;
        return qint64(0);
    };
    // The photo must be picked, unlocked so that it can be unticked, and carry the tag. The tags
    // are one comma-separated text, split so that a longer tag containing the same characters
    // doesn't match.
    const OnsitePhoto photo = firstWhere(c->photoList(), [](const PhotoDraft &p) {
        return p.status == 1 && p.lockStatus != 1 && p.tags
               && p.tags->split(QLatin1Char(',')).contains(QStringLiteral("精修"));
    });
    ASSERT_TRUE(photo);
    const qint64 before = countOf(QStringLiteral("精修"));
    ASSERT_GT(before, 0);
    // The first turn unticks the photo and the second ticks it again: a tally of 3, for example,
    // must read 2 and then 3.
    for (const qint64 expected : {before - 1, before}) {
        SCOPED_TRACE(expected);
        c->check(*photo);
        settle();
        EXPECT_EQ(countOf(QStringLiteral("精修")), expected);
    }
}

// Fires ticks faster than they are answered, with some refused and some delayed, and checks the
// end state alone: each photo touched, the controller's count and the header must agree with the
// backend, in whatever order the answers came.
TEST_F(OnsitePageTest, QuickTicksWithRefusalsAndDelaysEndWithScreenCountsAndBackendAgreeing)
{
    const Project project = onsiteProject(60);
    ProjectLocalSelectPage *page = openOnsite(project);
    ProjectLocalSelectController *c = page->controller();
    // A fixed seed gives the same sequence in each run, so a failure can be repeated.
    QRandomGenerator random(17);
    for (int i = 0; i < 120; ++i) {
        // Out of 20 equally likely values one brings a refusal and one a delay, which is about six
        // of each over the 120 turns.
        const int roll = int(random.bounded(20));
        if (roll == 0)
            faults().add(QStringLiteral("/photo/draft/check"), Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("忙")));
        else if (roll == 1)
            faults().add(QStringLiteral("/photo/draft/check"), Fault::delay(int(random.bounded(30, 120))));
        // Drawing from the first 12 photos makes the 120 turns hit each about ten times, so ticks
        // on the same photo overlap.
        const OnsitePhoto photo = c->photoList().at(int(random.bounded(12)));
        if (photo->lockStatus == 1 && photo->status == 1)
            continue;
        c->check(*photo);
        // Events are handled on one turn in ten. In between the ticks pile up unanswered, and then
        // some answers arrive in the middle of the run.
        if (i % 10 == 0)
            QApplication::processEvents();
    }
    settle();
    for (int i = 0; i < 12; ++i) {
        const OnsitePhoto photo = c->photoList().at(i);
        EXPECT_EQ(photo->status, backendStatus(project.id, photo->id)) << photo->id;
    }
    EXPECT_EQ(c->project().draftPhotoSelectCount, backendPicks(project.id));
    // The number is matched with the markup characters around it, so a count of 5 isn't found
    // inside 15.
    EXPECT_TRUE(page->countsLabel()->text().contains(QStringLiteral(">%1<").arg(backendPicks(project.id))));
}

// Unlike the list of all photos, the list of picks loses a photo that is unticked. It must not go
// before the backend agrees, or a refusal would have to put it back in its place.
TEST_F(OnsitePageTest, InThePicksAnUntickLeavesTheGridOnlyOnceTheBackendTookIt)
{
    const Project project = onsiteProject(60);
    ProjectLocalSelectPage *page = openOnsite(project);
    ProjectLocalSelectController *c = page->controller();
    c->changeCondition(1);
    settle();
    // A locked pick can't be unticked, so an unlocked one is needed.
    const OnsitePhoto photo = firstWhere(c->filteredPhotos(), [](const PhotoDraft &p) { return p.lockStatus == 0; });
    ASSERT_TRUE(photo);
    const int before = int(c->filteredPhotos().size());
    faults().add(QStringLiteral("/photo/draft/check"), Fault::delay(150));
    c->check(*photo);
    EXPECT_EQ(c->filteredPhotos().size(), before) << "still shown while the answer is on its way";
    settle();
    EXPECT_EQ(c->filteredPhotos().size(), before - 1);
    // The photo has left the loaded list as well, not just the filtered view of it.
    EXPECT_FALSE(c->photoById(photo->id));
    EXPECT_EQ(backendStatus(project.id, photo->id), 0);
}

TEST_F(OnsitePageTest, ALaterAnswerToAnEarlierListIsDropped)
{
    const Project project = onsiteProject(120);
    ProjectLocalSelectPage *page = openOnsite(project);
    ProjectLocalSelectController *c = page->controller();
    // Holds back the second page of drafts until the list has changed to the picks, so its answer
    // arrives for a list that is no longer shown.
    faults().add(QStringLiteral("/photo/draft/list/all"), Fault::delay(300));
    c->loadMore();
    c->changeCondition(1);
    settle();
    // Drafts appended by the late answer would make the list longer than the pick count and bring
    // in photos with status 0.
    EXPECT_EQ(c->photoList().size(), c->project().draftPhotoSelectCount) << "the drafts page did not land in the picks";
    for (const OnsitePhoto &p : c->photoList())
        EXPECT_EQ(p->status, 1);
    // Dropping the answer must still end the loading state; left set, it would keep later pages
    // from being asked for.
    EXPECT_FALSE(c->isLoadingMore());

    // A failed tally read keeps the last tally and says so.
    const auto tally = c->tagCounts();
    ASSERT_FALSE(tally.isEmpty());
    faults().add(QStringLiteral("/photo/draft/list/selected/simple/has-tag"),
                 Fault::bodyCode(QStringLiteral("9999"), QStringLiteral("系统繁忙")));
    takeInfoBars();
    c->groupAllSeleteTagsWithNecessary();
    settle();
    EXPECT_EQ(c->tagCounts().size(), tally.size());
    EXPECT_EQ(c->tagCounts().first().selectedCount, tally.first().selectedCount);
    EXPECT_TRUE(takeInfoBars().contains(QStringLiteral("失败：|系统繁忙")));

    // An unpick of a pick this list has not loaded is still saved and counted.
    c->changeCondition(0);
    settle();
    // Narrowing the list to one folder leaves picks of other folders unloaded, which is the case
    // needed here.
    c->changeFolder(c->folders().at(1));
    settle();
    const HttpAnswer picks = get(QStringLiteral("/photo/draft/list/select?pid=%1&offset=0&limit=200").arg(project.id),
                                 &mainSession());
    PhotoDraft elsewhere;
    // Held in a named variable so that the rows looped over belong to an object that lives as long
    // as the loop.
    const auto answered = picks.json();
    for (const auto &row : answered["data"]) {
        const PhotoDraft d = PhotoDraft::fromJson(row);
        if (!c->photoById(d.id) && d.lockStatus == 0) {
            elsewhere = d;
            break;
        }
    }
    ASSERT_GT(elsewhere.id, 0);
    const qint64 count = c->project().draftPhotoSelectCount;
    std::optional<bool> answer;
    // The photo passed is a local object the controller has never listed. There is no tile to
    // change, yet the request must go out and the count drop by one.
    c->check(elsewhere, [&](bool ok) { answer = ok; });
    ASSERT_TRUE(waitLong([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_EQ(c->project().draftPhotoSelectCount, count - 1);
    EXPECT_EQ(backendStatus(project.id, elsewhere.id), 0);
}

// Submission passes two gates: unmet required tags end in an alert, and otherwise a confirmation
// must be accepted before anything is sent. Afterwards the project's status goes from 2 to 3,
// which both the button and closing the page depend on.
TEST_F(OnsitePageTest, TheSubmissionAsksForMetTagsThenMovesTheProjectToPicked)
{
    // Required tags unmet: the alert and nothing else.
    ProjectLocalSelectPage *page = openOnsite(onsiteProject(60));
    requestLog().clear();
    page->pressSubmit();
    auto *alert = qobject_cast<MessageDialog *>(topDialog(page));
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->findChild<QLabel *>() != nullptr);
    OverlayHost::of(page)->close(OverlayHost::of(page)->topmost());
    EXPECT_TRUE(requestsFor(QStringLiteral("/project/status/submit")).isEmpty());
    closePage();

    // Without tags nothing blocks: the confirmation, then the submission.
    const Project plain = onsiteProject(60, 2, 0);
    page = openOnsite(plain);
    ProjectLocalSelectController *c = page->controller();
    EXPECT_TRUE(c->tagCounts().isEmpty());
    // With tags off the tally is not even requested, so there is nothing whose failure could hold
    // up the submission.
    EXPECT_TRUE(requestsFor(QStringLiteral("/photo/draft/list/selected/simple/has-tag")).isEmpty());
    page->pressSubmit();
    auto *confirm = qobject_cast<MessageDialog *>(topDialog(page));
    ASSERT_TRUE(confirm);
    auto *lines = confirm->findChild<QLabel *>(QStringLiteral("onsiteConfirmLines"));
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->text().contains(QStringLiteral("项目可选照片 20 张")));
    // Emptied before confirming, so that the success message found below comes from this
    // submission.
    takeInfoBars();
    confirm->confirmButton()->click();
    ASSERT_TRUE(waitLong([&] { return c->project().status == 3; }));
    settle();
    EXPECT_EQ(requestsFor(QStringLiteral("/project/status/submit")).size(), 1);
    EXPECT_EQ(fieldOf(requestsFor(QStringLiteral("/project/status/submit")).first(), "pid"), QString::number(plain.id));
    EXPECT_EQ(page->submitButton()->text(), QStringLiteral("选片已提交"));
    EXPECT_FALSE(page->submitButton()->isEnabled());
    EXPECT_TRUE(takeInfoBars().contains(QStringLiteral("提交成功|")));
    // The confirmation must be gone as well, or it would keep covering a page that is already
    // submitted.
    EXPECT_FALSE(topDialog(page));
    // A second submission is refused by the backend.
    EXPECT_NE(postForm(QStringLiteral("/project/status/submit"), {{QStringLiteral("pid"), QString::number(plain.id)}},
                       &mainSession()).json()["code"], "0000");
    // Submitted, the page closes without asking.
    page->pressClose();
    // Checked right after the press, with no dialog to answer in between: at status 3 the picks
    // are final and there is nothing to ask about.
    EXPECT_NE(router->currentPage(), page);
}

TEST_F(OnsitePageTest, ClosingAskedUnlessSubmittedAndNoLateAnswerReachesAClosedPage)
{
    ProjectLocalSelectPage *page = openOnsite(onsiteProject(60));
    // Copied now because the page and its controller are gone when the id is needed.
    const qint64 pid = page->controller()->project().id;
    page->pressClose();
    auto *ask = qobject_cast<MessageDialog *>(topDialog(page));
    ASSERT_TRUE(ask);
    ask->confirmButton()->click();
    // The page is destroyed by a deferred event, so the lookup below would still find the
    // controller if that were not handled first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ProjectLocalSelectController::find(pid)) << "the controller goes with the page";

    page = openOnsite(onsiteProject(60));
    // Both answers are held back so that they arrive after the page has closed. Letting the
    // requests settle then delivers them with no page left, and a callback still touching the old
    // objects would show up here.
    faults().add(QStringLiteral("/photo/draft/check"), Fault::delay(200));
    faults().add(QStringLiteral("/photo/draft/list/all"), Fault::delay(200));
    page->controller()->check(*page->controller()->photoList().first());
    page->controller()->loadMore();
    closePage();
    settle();
    EXPECT_FALSE(ProjectLocalSelectController::find(pid));
}

// The picked gallery has its own list and controller beside those of the page behind it. The test
// follows where the shown index goes when the list is shorter than asked or loses a photo, and
// whether the page behind keeps the same count.
TEST_F(OnsitePageTest, ThePickedGalleryPagesFromTheStartAndUnpicksAfterAsking)
{
    const Project project = onsiteProject(240);
    ProjectLocalSelectPage *page = openOnsite(project);
    const int picks = int(page->controller()->project().draftPhotoSelectCount);
    ASSERT_GT(picks, 6);

    // Opened at 73, the first page asks for 83; shorter, it shows its last photo.
    requestLog().clear();
    // The first request must reach past the wanted photo: index 73 plus 10 gives a limit of 83.
    // With fewer picks than that the index is cut to the last one, picks - 1.
    ASSERT_TRUE(ProjectLocalSelectedGalleryPage::open(project, 73, QStringLiteral("全部")));
    auto *gallery = qobject_cast<ProjectLocalSelectedGalleryPage *>(router->currentPage());
    ASSERT_TRUE(gallery);
    settle();
    const auto asked = requestsFor(QStringLiteral("/photo/draft/list/select"));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(fieldOf(asked.first(), "limit"), QStringLiteral("83"));
    EXPECT_EQ(gallery->currentIndex(), picks - 1);
    EXPECT_FALSE(gallery->thumbnailsShown());
    closePage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ProjectLocalSelectedController::find(project.id)) << "its controller goes with it";

    // Unpicks: the first keeps its place, a later one shows the one before.
    ASSERT_TRUE(ProjectLocalSelectedGalleryPage::open(project, 2, QStringLiteral("全部")));
    gallery = qobject_cast<ProjectLocalSelectedGalleryPage *>(router->currentPage());
    // Becomes null if the gallery closes and is destroyed while its first page loads, so the check
    // after settling doesn't touch a dead page.
    QPointer<ProjectLocalSelectedGalleryPage> alive(gallery);
    settle();
    ASSERT_TRUE(alive) << "a gallery with picks to show stays open";
    OnsitePhoto shownPhoto = gallery->currentPhoto();
    ASSERT_TRUE(shownPhoto);
    // The photo at index 2 may be a locked one, which refuses to be unpicked. That refusal is
    // checked when it occurs, and the test then moves on to the next photo.
    if (shownPhoto->lockStatus == 1) {
        takeInfoBars();
        onsiteKey(gallery, Qt::Key_Space);
        EXPECT_TRUE(takeInfoBars().contains(QStringLiteral("必选照片不能取消|")));
        gallery->toNext();
        shownPhoto = gallery->currentPhoto();
    }
    const int at = gallery->currentIndex();
    onsiteKey(gallery, Qt::Key_Space);
    auto *ask = qobject_cast<MessageDialog *>(topDialog(gallery));
    ASSERT_TRUE(ask);
    // A repeat from the held key arrives while the question is open. It must not count as an
    // answer or ask again: one photo fewer is expected at the end.
    onsiteKey(gallery, Qt::Key_Space, true);
    ask->confirmButton()->click();
    settle();
    // From index 2 the gallery goes to 1, from 3 to 2, and from 0 it stays at 0.
    EXPECT_EQ(gallery->currentIndex(), std::max(0, at - 1));
    EXPECT_EQ(gallery->shown().size(), picks - 1);
    EXPECT_EQ(backendStatus(project.id, shownPhoto->id), 0);
    EXPECT_EQ(page->controller()->project().draftPhotoSelectCount, picks - 1) << "the page behind counts it";

    // From a compare cell: two compared end the comparison on the current photo's place.
    gallery->toNext();
    const OnsitePhoto current = gallery->currentPhoto();
    OnsitePhoto other = firstWhere(gallery->shown(), [&](const PhotoDraft &p) {
        return p.id != current->id && p.lockStatus == 0 && gallery->shown().indexOf(gallery->currentPhoto()) >= 0;
    });
    ASSERT_TRUE(other);
    const int currentAt = gallery->currentIndex();
    const int otherAt = int(gallery->shown().indexOf(other));
    gallery->checkToCompare(other);
    // One call gives two entries, because the photo on screen joins the comparison by itself.
    ASSERT_EQ(gallery->compareList().size(), 2);
    // Unlike the space key above, an unpick from a compare cell is not followed here by answering
    // a question; the request just has to settle.
    gallery->unpick(other, true);
    settle();
    EXPECT_FALSE(gallery->isComparing());
    EXPECT_EQ(gallery->currentPhoto(), current) << "the index follows the photo it showed";
    // Removing a photo ahead of the current one moves it down a place. With the current photo at
    // 2, removing index 0 leaves it at 1, while removing index 4 leaves it at 2.
    EXPECT_EQ(gallery->currentIndex(), otherAt < currentAt ? currentAt - 1 : currentAt);
    savePng(gallery, QStringLiteral("onsite_picked_gallery"));
}

// A failed read of the picks is told on the error bar: a first page that
// failed closes the gallery back onto the page, and a later one adds
// nothing and is asked for again.
TEST_F(OnsitePageTest, ThePickedGalleryTellsAFailedReadOfItsPicks)
{
    const Project project = onsiteProject(240);
    ProjectLocalSelectPage *page = openOnsite(project);
    const QString path = QStringLiteral("/photo/draft/list/select");
    for (const test::ReadFailure &f : test::readFailures()) {
        SCOPED_TRACE(f.how);
        takeInfoBars();
        faults().add(path, f.fault);
        // Opening succeeds even though the read will fail: the page is put up first and closes
        // itself once the failure arrives.
        ASSERT_TRUE(ProjectLocalSelectedGalleryPage::open(project, 0, QStringLiteral("全部")));
        ASSERT_TRUE(test::awaitErrorBar([this] { return takeInfoBars(); }, f.reason));
        ASSERT_TRUE(waitFor([&] { return router->currentPage() == page; })) << "back on the page it was opened from";

        ASSERT_TRUE(ProjectLocalSelectedGalleryPage::open(project, 0, QStringLiteral("全部")));
        auto *gallery = qobject_cast<ProjectLocalSelectedGalleryPage *>(router->currentPage());
        ASSERT_TRUE(gallery);
        settle();
        ProjectLocalSelectedController *c = gallery->controller();
        // Remembered to show that a failed page neither adds nor removes photos.
        const qsizetype held = c->photoList().size();
        ASSERT_GT(held, 0);
        takeInfoBars();
        faults().add(path, f.fault);
        c->loadMore();
        ASSERT_TRUE(test::awaitErrorBar([this] { return takeInfoBars(); }, f.reason));
        settle();
        EXPECT_EQ(c->photoList().size(), held);
        EXPECT_FALSE(c->isLoadingMore());
        requestLog().clear();
        // Two things must hold after the failure: the loading state has ended, or no request would
        // go out, and the offset still equals the photos held, or a stretch of picks would be
        // skipped.
        c->loadMore();
        settle();
        ASSERT_FALSE(requestsFor(path).isEmpty());
        EXPECT_EQ(fieldOf(requestsFor(path).first(), "offset"), QString::number(held));
        closePage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The compare cells show their pictures with rounded corners; the viewer's stay square.
TEST(OnsiteCompareCellLook, ThePictureIsRoundedOnlyWhenAsked)
{
    QImage red(400, 300, QImage::Format_RGB32);
    red.fill(Qt::red);
    for (const qreal radius : {0.0, 8.0}) {
        SCOPED_TRACE(radius);
        PhotoZoomView view;
        // At 500 x 300 the 400 x 300 picture fits at its own size, with 50 pixels free on the left
        // and right.
        view.resize(500, 300); // the picture fitted with room beside it
        view.setImage(QStringLiteral("red"), red);
        view.setCornerRadius(radius);
        QImage shot(view.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents. Starting from transparent lets the alpha of a pixel
        // tell whether anything was painted there.
        shot.fill(Qt::transparent);
        // Leaving out the window background flag keeps the widget's own backdrop from filling the
        // picture, which would hide a cut corner.
        view.render(&shot, {}, {}, QWidget::DrawChildren);
        const QRect fitted = view.fittedRect().toRect();
        ASSERT_EQ(fitted, QRect(50, 0, 400, 300));
        for (const QPoint corner : {fitted.topLeft(), fitted.topRight(), fitted.bottomLeft(), fitted.bottomRight()})
            EXPECT_EQ(qAlpha(shot.pixel(corner)), radius > 0 ? 0 : 255) << corner.x() << "," << corner.y();
        EXPECT_EQ(shot.pixelColor(fitted.center()), QColor(Qt::red));
        // The middle of the left edge must still be full red: rounding takes away the corners and
        // doesn't shrink the picture.
        EXPECT_EQ(shot.pixelColor(fitted.left(), fitted.center().y()), QColor(Qt::red));
        EXPECT_EQ(qAlpha(shot.pixel(10, 150)), 0) << "nothing beside the picture";
    }
}

// A 6000 x 4000 photo in the gallery's area: decoded no larger than shown,
// in full once zoomed in; one decoded ahead shows at once when stepped onto.
TEST_F(OnsitePageTest, TheZoomAreaDecodesAtTheShownSizeInFullWhenZoomedAndAhead)
{
    const Project project = onsiteProject(60, 2, 1, DraftSeed::OnsiteSizes::someHuge);
    ProjectLocalSelectPage *page = openOnsite(project);
    QStringList huge;
    for (const OnsitePhoto &photo : page->controller()->photoList())
        if (photo->url.contains(QStringLiteral("-6000x4000-")))
            huge << photo->url;
    ASSERT_GE(huge.size(), 2);

    PhotoZoomView zoom;
    zoom.resize(600, 400);
    // Sizes on screen are in logical pixels and decoded pictures in device pixels: at a ratio of
    // 2, a 600-wide view may hold 1200 pixels.
    const qreal dpr = zoom.devicePixelRatioF();
    zoom.setUrl(huge.at(0), 2000);
    ASSERT_TRUE(waitLong([&] { return zoom.isLoaded(); }));
    EXPECT_LE(zoom.image().width(), qCeil(600 * dpr));
    EXPECT_LE(zoom.image().height(), qCeil(400 * dpr));
    // 6000 by 4000 is 1.5; the tolerance covers the rounding of the reduced size to whole pixels.
    EXPECT_NEAR(zoom.image().width() / qreal(zoom.image().height()), 1.5, 0.01);
    EXPECT_NEAR(zoom.fittedRect().width(), 600, 1.0);

    zoom.setViewTransform(zoom.centredZoom(2.0));
    EXPECT_TRUE(zoom.isLoaded()) << "the fitted picture stays on view until the sharper one is in";
    // Full here means 2000 wide, the size given with the URL, not the 6000 of the file itself.
    ASSERT_TRUE(waitLong([&] { return zoom.image().width() == 2000; })) << zoom.image().width();

    PhotoZoomView next;
    next.resize(600, 400);
    next.prefetch(huge.at(1), 2000);
    bool shown = false;
    // Connected before the URL is set, since the signal is expected during that very call.
    QObject::connect(&next, &PhotoZoomView::imageLoaded, &next, [&shown] { shown = true; });
    // The test waits on no signal from the prefetch itself, so a second view of the same picture
    // is used to find out when it has been decoded.
    PhotoZoomView warm;
    warm.resize(600, 400);
    warm.setUrl(huge.at(1), 2000); // in once the prefetch is
    ASSERT_TRUE(waitLong([&] { return warm.isLoaded(); }));
    next.setUrl(huge.at(1), 2000);
    // No events are handled between setting the URL and this line, so the picture must have come
    // from what was already decoded.
    EXPECT_TRUE(shown && next.isLoaded()) << "decoded ahead: shown without waiting";
}

// Walks through the pick gallery in one session: stepping, picking, zooming, comparing and paging.
// Later parts build on the position left by earlier ones, above all index 2, which the comparison
// must return to, so steps can't be reordered freely.
TEST_F(OnsitePageTest, ThePickGalleryStepsComparesFourAndTakesEveryKey)
{
    // Nothing here looks at the pixels, and the steps below fetch some fifty
    // pictures at the gallery's size: small ones keep that cheap.
    const Project project = onsiteProject(60, 2, 1, DraftSeed::OnsiteSizes::quarter);
    ProjectLocalSelectPage *page = openOnsite(project);
    ProjectLocalSelectController *c = page->controller();

    // A recommended photo carries a small label on the title bar's middle line.
    const auto recommended = std::find_if(c->photoList().cbegin(), c->photoList().cend(),
                                          [](const OnsitePhoto &p) { return p->isRecommend > 0; });
    ASSERT_NE(recommended, c->photoList().cend());
    ASSERT_TRUE(ProjectLocalSelectGalleryPage::open(project, int(recommended - c->photoList().cbegin())));
    auto *gallery = qobject_cast<ProjectLocalSelectGalleryPage *>(router->currentPage());
    ASSERT_TRUE(gallery);
    settle();
    const QRect badge = gallery->recommendLabel()->geometry();
    EXPECT_FALSE(gallery->recommendLabel()->isHidden());
    EXPECT_LT(badge.height(), OnsiteRules::kTitleBarHeight / 2) << "a label, not a block of the bar's height";
    // Both values are in the parent's coordinates, so the label's middle can be compared with half
    // the parent's height; 2 pixels are allowed for rounding.
    EXPECT_NEAR(badge.center().y(), gallery->recommendLabel()->parentWidget()->height() / 2, 2);
    closePage();

    ASSERT_TRUE(ProjectLocalSelectGalleryPage::open(project, 0));
    gallery = qobject_cast<ProjectLocalSelectGalleryPage *>(router->currentPage());
    ASSERT_TRUE(gallery);
    settle();
    EXPECT_FALSE(gallery->prevArrow()->isVisible());
    // The total is the 50 photos loaded so far, not the project's 60.
    EXPECT_TRUE(gallery->positionLabel()->text().contains(QStringLiteral(" / 50")));
    onsiteKey(gallery, Qt::Key_Left);
    // Stepping back from the first photo stays there; it doesn't wrap round to the end.
    EXPECT_EQ(gallery->currentIndex(), 0);
    onsiteKey(gallery, Qt::Key_Right);
    onsiteKey(gallery, Qt::Key_Right, true);
    EXPECT_EQ(gallery->currentIndex(), 2) << "arrows repeat";

    // Space picks once however long it is held.
    const OnsitePhoto photo = gallery->currentPhoto();
    const qint64 before = photo->status;
    // A locked pick would refuse the untick, and the status checks below would then fail for the
    // wrong reason.
    ASSERT_FALSE(photo->lockStatus == 1 && before == 1);
    onsiteKey(gallery, Qt::Key_Space);
    onsiteKey(gallery, Qt::Key_Space, true);
    onsiteKey(gallery, Qt::Key_Space, true);
    settle();
    // One press and two repeats change the status once. If the repeats counted as well, the result
    // would depend on how long the key was held.
    EXPECT_NE(photo->status, before);
    EXPECT_EQ(backendStatus(project.id, photo->id), photo->status);

    // Zoom from the buttons follows the transform.
    gallery->zoom(true);
    // The new scale is waited for instead of read at once, and compared with a tolerance because
    // it is a floating-point value.
    ASSERT_TRUE(waitFor([&] { return std::abs(gallery->scale() - 2) < 1e-6; }, 10000));
    gallery->zoom(false);
    ASSERT_TRUE(waitFor([&] { return std::abs(gallery->scale() - 1) < 1e-6; }, 10000));
    // A scale of 1 is the lower end, so the button that would go below it is disabled.
    EXPECT_FALSE(gallery->zoomOutButton()->isEnabled());

    savePng(gallery, QStringLiteral("onsite_pick_gallery"));
    // Four compared; a fifth is refused; keys do nothing meanwhile.
    for (int i : {3, 4, 5})
        gallery->checkToCompare(c->photoList().at(i));
    // Photos 3, 4 and 5 plus the one on screen, index 2, make four.
    EXPECT_EQ(gallery->compareList().size(), 4);
    takeInfoBars();
    gallery->checkToCompare(c->photoList().at(6));
    EXPECT_EQ(gallery->compareList().size(), 4);
    EXPECT_TRUE(takeInfoBars().contains(QStringLiteral("最多只能对比4张照片|")));
    EXPECT_EQ(gallery->compareLabel()->text(), QStringLiteral("正在对比4张照片"));
    onsiteKey(gallery, Qt::Key_Escape);
    onsiteKey(gallery, Qt::Key_Right);
    // Escape would otherwise leave the gallery and the right arrow would step on; during a
    // comparison both are ignored.
    EXPECT_EQ(router->currentPage(), gallery);
    EXPECT_EQ(gallery->currentIndex(), 2);
    ASSERT_TRUE(waitFor([&] { return !gallery->compareRow()->findChildren<QWidget *>(QStringLiteral("onsiteCompareCell")).isEmpty(); }, 10000));
    settle();
    savePng(gallery, QStringLiteral("onsite_pick_gallery_compare"));
    // Passing a photo that is already compared takes it out again. After the three are removed
    // just index 2 is left, and a single photo is no comparison.
    for (int i : {3, 4, 5})
        gallery->checkToCompare(c->photoList().at(i));
    EXPECT_FALSE(gallery->isComparing());
    EXPECT_EQ(gallery->currentIndex(), 2) << "the photo left alone";

    // Stepping onto the last loaded photo fetches the next page.
    requestLog().clear();
    // Starts from index 2 and stops at 49, the last of the first 50 photos; reaching it triggers
    // the next request.
    while (gallery->currentIndex() < 49)
        gallery->toNext();
    settle();
    EXPECT_EQ(fieldOf(requestsFor(QStringLiteral("/photo/draft/list/all")).last(), "offset"), QStringLiteral("50"));
    // The second page brings the remaining 10 of the 60 drafts.
    EXPECT_EQ(c->photoList().size(), 60);
    onsiteKey(gallery, Qt::Key_Escape);
    EXPECT_EQ(router->currentPage(), page);
}

// Saving sends the tags and remark first, and a pick follows if there was anything in them and the
// save went through. The cases differ in what was entered and whether the save is refused, and
// look at which requests went out as well as at the photo.
TEST_F(OnsitePageTest, TheRemarkDialogSavesInOrderAndPicksOnlyWhatGotATagOrARemark)
{
    const Project project = onsiteProject(60);
    ProjectLocalSelectPage *page = openOnsite(project);
    ProjectLocalSelectController *c = page->controller();
    // Finds an unpicked photo without tags, passing over the first skip matches. The counter
    // stands last in the condition, so it goes up for photos that meet the other two tests and for
    // no others.
    auto unpicked = [&](int skip) {
        int seen = 0;
        return firstWhere(c->photoList(), [&](const PhotoDraft &p) { return p.status == 0 && !p.tags && seen++ == skip; });
    };

    // A remark of spaces is a remark: the photo is picked.
    OnsitePhoto photo = unpicked(0);
    ASSERT_TRUE(photo);
    DialogHandle handle = OnsitePhotoRemarkDialog::open(page, photo, c->project(), false);
    // The handle gives the surrounding overlay dialog; the remark form is a child inside it.
    auto *dialog = handle.dialog()->findChild<OnsitePhotoRemarkDialog *>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitFor([&] { return dialog->isVisible(); }, 5000));
    settle();
    savePng(handle.dialog(), QStringLiteral("onsite_remark_dialog"));
    dialog->remarkBox()->setPlainText(QStringLiteral("   "));
    requestLog().clear();
    dialog->save();
    settle();
    EXPECT_FALSE(handle.isOpen());
    const auto remark = requestsFor(QStringLiteral("/photo/draft/remark"));
    ASSERT_EQ(remark.size(), 1);
    EXPECT_EQ(fieldOf(remark.first(), "remark"), QStringLiteral("   "));
    EXPECT_EQ(photo->status, 1);
    EXPECT_EQ(backendStatus(project.id, photo->id), 1);
    // The spaces are kept as typed. Trimming them would turn the remark into an empty one and lose
    // the reason for the pick.
    EXPECT_EQ(photo->remark, QStringLiteral("   "));

    // Clearing both sends empty texts and picks nothing.
    OnsitePhoto second = unpicked(0);
    handle = OnsitePhotoRemarkDialog::open(page, second, c->project(), false);
    dialog = handle.dialog()->findChild<OnsitePhotoRemarkDialog *>();
    requestLog().clear();
    dialog->save();
    settle();
    EXPECT_EQ(fieldOf(requestsFor(QStringLiteral("/photo/draft/remark")).first(), "tags"), QString());
    EXPECT_EQ(fieldOf(requestsFor(QStringLiteral("/photo/draft/remark")).first(), "remark"), QString());
    EXPECT_TRUE(requestsFor(QStringLiteral("/photo/draft/check")).isEmpty());
    EXPECT_EQ(second->status, 0);
    // Saving with nothing entered leaves the tags unset, not set to an empty text.
    EXPECT_FALSE(second->tags);

    // A failed save changes nothing and keeps the dialog open.
    handle = OnsitePhotoRemarkDialog::open(page, second, c->project(), false);
    dialog = handle.dialog()->findChild<OnsitePhotoRemarkDialog *>();
    dialog->checkTag(QStringLiteral("黑白"));
    EXPECT_EQ(dialog->selectedTags(), QStringList{"黑白"});
    faults().add(QStringLiteral("/photo/draft/remark"), Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("不行")));
    requestLog().clear();
    dialog->save();
    settle();
    EXPECT_TRUE(handle.isOpen());
    EXPECT_FALSE(second->tags);
    EXPECT_EQ(second->status, 0);
    // The pick depends on the save, so after a refusal no tick may be sent.
    EXPECT_TRUE(requestsFor(QStringLiteral("/photo/draft/check")).isEmpty());
    // The tag at its limit is refused on a photo without it.
    const auto full = std::find_if(c->tagCounts().cbegin(), c->tagCounts().cend(), [](const SelectedProjectSettingTag &t) {
        // A tag is full when it has a limit above 0 and that many picks, for example 3 of 3. The
        // first test also makes sure the limit is set before it is dereferenced; a tag without a
        // limit is never full.
        return t.count.value_or(0) > 0 && t.selectedCount >= *t.count;
    });
    // Whether a tag is full depends on the seeded picks, so the check is passed over when there is
    // none.
    if (full != c->tagCounts().cend()) {
        dialog->checkTag(full->name);
        EXPECT_FALSE(dialog->selectedTags().contains(full->name));
    }
    // Saving for real writes the tag, picks the photo and counts the tally again.
    requestLog().clear();
    // The same dialog is used again: it stayed open after the failure with its tag still ticked,
    // so a second save needs nothing entered anew.
    dialog->save();
    settle();
    EXPECT_FALSE(handle.isOpen());
    EXPECT_EQ(second->tags, QStringLiteral("黑白"));
    EXPECT_EQ(second->status, 1);
    EXPECT_EQ(backendField(project.id, second->id, "tags"), QStringLiteral("黑白"));
    // The new tag changes how many picks carry it, so the tally is read again.
    EXPECT_FALSE(requestsFor(QStringLiteral("/photo/draft/list/selected/simple/has-tag")).isEmpty());
}

TEST_F(OnsitePageTest, TheSlideshowLoadsAllDraftsPlaysPausesAndDrawsEachEffect)
{
    const Project project = onsiteProject(60);
    ASSERT_TRUE(ProjectLocalPlayPage::open(project));
    auto *play = qobject_cast<ProjectLocalPlayPage *>(router->currentPage());
    ASSERT_TRUE(play);
    // Checked before any event is handled, while the request can't have been answered yet.
    EXPECT_TRUE(play->isLoading());
    settle();
    // The slideshow asks for its photos in one large request instead of paging by 50, since it
    // runs through the whole list unattended.
    EXPECT_EQ(fieldOf(requestsFor(QStringLiteral("/photo/draft/list/all")).first(), "limit"), QStringLiteral("5000"));
    EXPECT_EQ(play->photos().size(), 60);
    EXPECT_TRUE(play->isAdvancing());
    EXPECT_GE(play->preloaded().size(), 7) << "the seven around the photo on screen";
    EXPECT_FALSE(play->controlsVisible()) << "nothing covers the photos until the pointer moves";

    play->togglePlay();
    EXPECT_FALSE(play->isPlaying());
    EXPECT_FALSE(play->isAdvancing());
    // Pausing brings the controls up without any pointer movement.
    EXPECT_TRUE(play->controlsVisible());
    const int effect = play->effectIndex();
    const int index = play->photoIndex();
    play->togglePlay();
    EXPECT_TRUE(play->isPlaying());
    EXPECT_TRUE(play->isAdvancing());
    // Effects go round in fives and photos in sixties: effect 4 is followed by 0, and photo 59 by
    // photo 0.
    EXPECT_EQ(play->effectIndex(), (effect + 1) % 5) << "resuming moves on at once";
    EXPECT_EQ(play->photoIndex(), (index + 1) % 60);
    EXPECT_EQ(play->effect(), OnsiteRules::effects().at((effect + 1) % 5));

    // Frames of each effect at 0.25, 0.5 and 0.75 of a move.
    QImage sheet(3 * 320, 5 * 180, QImage::Format_RGB32);
    sheet.fill(Qt::darkGray);
    QImage a(play->size(), QImage::Format_RGB32);
    a.fill(QColor(0x2F, 0x6E, 0x9B));
    QImage b(play->size(), QImage::Format_RGB32);
    b.fill(QColor(0xC9, 0x8B, 0x5E));
    // Two photos are enough for one move. Their pictures are replaced with plain colours under the
    // same URLs, so the two sides of an effect are easy to tell apart.
    play->setPhotos(play->photos().mid(0, 2));
    play->setPicture(play->photos().at(0).url, a);
    play->setPicture(play->photos().at(1).url, b);
    QPainter sheetPainter(&sheet);
    for (int e = 0; e < 5; ++e) {
        play->setEffectIndex(e);
        int column = 0;
        for (qreal d : {0.25, 0.5, 0.75}) {
            // Positions are counted in photos: 0.25 is a quarter of the way from photo 0 to photo
            // 1. Setting them by hand makes the frames independent of timing.
            play->setPagerPosition(d);
            const QImage frame = play->grab().toImage();
            sheetPainter.drawImage(QRect(column++ * 320, e * 180, 316, 176), frame);
        }
    }
    // The painter must let go of the image before it is saved.
    sheetPainter.end();
    sheet.save(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/onsite_slideshow_effects.png"));

    // Esc leaves the full-window slideshow, as its close button does.
    QPointer<ProjectLocalPlayPage> shown = play;
    onsiteKey(play, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return router->currentPage() != shown.data(); }));
    EXPECT_FALSE(shown && shown->isAdvancing()) << "its timers end with it";
}

// A slideshow whose drafts could not be read says so, with "重新加载",
// instead of "没有任何照片可以播放"; the retry plays them.
TEST_F(OnsitePageTest, TheSlideshowShowsAFailedReadNotNoPhotos)
{
    const Project project = onsiteProject(6);
    for (const test::ReadFailure &f : test::readFailures()) {
        SCOPED_TRACE(f.how);
        takeInfoBars();
        faults().add(QStringLiteral("/photo/draft/list/all"), f.fault);
        ASSERT_TRUE(ProjectLocalPlayPage::open(project));
        auto *play = qobject_cast<ProjectLocalPlayPage *>(router->currentPage());
        ASSERT_TRUE(play);
        ASSERT_TRUE(test::awaitErrorBar([this] { return takeInfoBars(); }, f.reason));
        auto *failed = play->findChild<ReadFailedView *>();
        ASSERT_TRUE(failed);
        EXPECT_TRUE(failed->isVisible());
        EXPECT_EQ(failed->reason(), f.reason);
        // A failed read must end the loading state too, or the page would look busy for good.
        EXPECT_FALSE(play->isLoading());
        EXPECT_FALSE(play->isAdvancing());
        // The controls are hidden while photos play, but with nothing to play the way out has to
        // be visible.
        EXPECT_TRUE(play->closeButton()->isVisible());
        auto *again = failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->text(), QStringLiteral("重新加载"));
        again->click();
        // The retry reads the same list; the page then holds all six drafts and starts advancing
        // without a further press.
        ASSERT_TRUE(waitFor([play] { return play->photos().size() == 6; }));
        EXPECT_FALSE(failed->isVisible());
        EXPECT_TRUE(play->isAdvancing());
        play->closeButton()->click();
        // The old pointer is compared and not followed, so it doesn't matter whether the page has
        // been destroyed yet.
        EXPECT_NE(router->currentPage(), play);
    }
}

} // namespace vantrel::standin
