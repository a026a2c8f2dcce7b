/*
 * Tests drive a WaitSelectController, which holds one project's draft photos and folders, against
 * a local backend and compare three things: the requests logged, the state left in the controller
 * and the bars shown. A typical test seeds a project, leases a controller, clears the log, acts,
 * lets the requests settle and reads the results back. Faults queued by path delay, refuse or lose
 * an answer, so they have to be queued before the action that should meet them. Uploads reach the
 * controller over the event bus and not through a request. The folder order arithmetic is tested
 * apart, on a static function that needs neither window nor backend.
 */
#include "support/read_failures.h"
#include "support/service_fixture.h"
#include "support/top_dialog.h"

#include "controller/photo/wait_select_controller.h"
#include "controller/project/project_detail_controller.h"
#include "platform/events.h"
#include "platform/event_bus.h"
#include "platform/registry.h"
#include "page/photo/draft_folder_bar.h"
#include "routes/draft_seed.h"
#include "service/write_runner.h"
#include "widget/read_failed_view.h"
#include "widget/info_bar.h"
#include "widget/view_util.h"

#include <QPushButton>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vantrel::standin {
namespace {

// A dark window as the global context (bars and loading dialogs show
// there), a demo project of drafts in three folders, and its drafts
// controller leased as the tab leases it.
class DraftsControllerTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so it has to be
        // looked for here before a window and a sign-in are built on a failed start.
        if (HasFatalFailure())
            return;
        window = std::make_unique<QWidget>();
        window->resize(1318, 720);
        window->show();
        ViewUtil::setGlobalContext(window.get());
        signInAsMain();
    }

    // Runs after a failed assertion too, so it releases whatever a test left open. Controllers go
    // first, while the window some of them were given and the services still exist; the global
    // context is unset before the window is destroyed, so that it does not point at a dead widget.
    void TearDown() override
    {
        leases.clear();
        details.clear();
        ViewUtil::setGlobalContext(nullptr);
        window.reset();
        ServiceFixture::TearDown();
    }

    // A project of `count` drafts: a quarter in no folder, the rest in three folders.
    qint64 makeProject(int count) { return DraftSeed::addProject(standIn().context(), count); }

    // The returned pointer is borrowed: the lease kept in `leases` holds the controller, so the
    // pointer is good until that lease is released or the vector cleared. The wait lets the
    // requests made on opening finish, so callers find the first page and the folders already
    // read, unless a fault was queued for them.
    WaitSelectController *open(qint64 pid)
    {
        leases.push_back(std::make_unique<Lease<WaitSelectController>>(
            Registry::shared().leaseTagged<WaitSelectController>(WaitSelectController::tagOf(pid), pid)));
        WaitSelectController *controller = leases.back()->get();
        // The lambda reads `permitted` when it is called, not when it is installed, so a test can
        // withdraw the permission after opening. The key is ignored: all permissions switch
        // together.
        controller->setPermissionTest([this](PermissionKey) { return permitted; });
        settleRequests(250);
        return controller;
    }

    // The project's page controller, leased as the page leases it, until the test ends.
    ProjectDetailController *openDetail(qint64 pid)
    {
        // Only the id is filled in. The counts come from a read of the project, which is why
        // callers wait for a count before they rely on one.
        Project project;
        project.id = pid;
        details.push_back(std::make_unique<Lease<ProjectDetailController>>(Registry::shared().leaseTagged<ProjectDetailController>(
            ProjectDetailController::tagOf(pid), window.get(), project)));
        return details.back()->get();
    }

    // Page reads of the drafts since the log was last cleared, in any folder. Reads of the picks
    // use another path and are not among them.
    QList<LoggedRequest> lists() { return requestLog().forPath(QStringLiteral("/photo/draft/list/all")); }
    // Parses the query, so the order of the parameters does not matter; an absent key gives an
    // empty string.
    static QString param(const LoggedRequest &request, const char *key)
    {
        return QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(QString::fromLatin1(key));
    }
    // Folder ids in the order the drafts are shown. A draft in no folder gives 0, which is also
    // the id of "全部", so 0 here does not mean a real folder.
    static QList<qint64> folderIdsOf(const WaitSelectController *c)
    {
        QList<qint64> ids;
        for (const PhotoRecordPtr &r : c->photos())
            ids << draftOf(*r)->folderId.value_or(0);
        return ids;
    }
    // Gives -1 for a folder missing from the bar, to tell it from an empty folder, whose count is
    // 0.
    static qint64 countOf(const WaitSelectController *c, qint64 folderId)
    {
        for (const PhotoDraftFolder &f : c->folders())
            if (f.id == folderId)
                return f.photoCount;
        return -1;
    }
    QStringList takeBars() { return takeInfoBars(window.get()); }
    // `folder` is nullopt for a draft in no folder. Fields not set here keep their defaults.
    static PhotoDraft uploaded(qint64 id, qint64 pid, std::optional<qint64> folder)
    {
        PhotoDraft d;
        d.id = id;
        d.projectId = pid;
        d.folderId = folder;
        d.url = QStringLiteral("http://127.0.0.1/draft/x-100x100-.jpg");
        return d;
    }
    // Tells the listeners in this process and stores nothing in the backend. An announced draft is
    // therefore known to the controller alone, and tests take a new base figure after a step that
    // reads the list again.
    static void announce(const PhotoDraft &photo)
    {
        bus().emitEvent(Events::uploadDraftSuccess, QVariantMap{{QStringLiteral("projectId"), photo.projectId},
                                                                 {QStringLiteral("photo"), QVariant::fromValue(photo)}});
    }

    // Parent of the bars and of the detail controllers, so it has to outlive both vectors below.
    // Its place before them gives that order in destruction as well, since members are destroyed
    // in reverse.
    std::unique_ptr<QWidget> window;
    // In order of opening, so front() is the controller a test opened first.
    std::vector<std::unique_ptr<Lease<WaitSelectController>>> leases;
    std::vector<std::unique_ptr<Lease<ProjectDetailController>>> details;
    bool permitted = true;
};

// The next offset is the number of drafts held, not a multiple of the page size: 50, then 100,
// then 120 once the last page has brought only 20.
TEST_F(DraftsControllerTest, PagesThroughAHundredAndTwentyDraftsOnePageAtATime)
{
    const qint64 pid = makeProject(120);
    WaitSelectController *c = open(pid);
    ASSERT_EQ(c->count(), 50);
    EXPECT_FALSE(c->isLoading());
    ASSERT_EQ(lists().size(), 1);
    EXPECT_EQ(QString::fromUtf8(lists().first().query),
              QStringLiteral("pid=%1&offset=0&limit=50&folderId=0").arg(pid));
    // Entry 0 is "全部" with id 0; the three seeded folders follow at 1 to 3. The other tests
    // address folders by these positions.
    ASSERT_EQ(c->folders().size(), 4);
    EXPECT_EQ(c->folders().first().title, QStringLiteral("全部"));
    EXPECT_EQ(c->currentFolderId(), 0);

    requestLog().clear();
    c->loadMore();
    c->loadMore(); // one page in flight at a time
    settleRequests(250);
    EXPECT_EQ(lists().size(), 1);
    EXPECT_EQ(param(lists().last(), "offset"), QStringLiteral("50"));
    EXPECT_EQ(c->count(), 100);
    c->loadMore();
    settleRequests(250);
    EXPECT_EQ(c->count(), 120);
    c->loadMore(); // the end asks once more and adds nothing
    settleRequests(250);
    EXPECT_EQ(c->count(), 120);
    // The log holds the reads at offsets 50, 100 and 120; the second call made while a page was
    // under way left no trace.
    EXPECT_EQ(lists().size(), 3);
    EXPECT_EQ(param(lists().last(), "offset"), QStringLiteral("120"));

    // Ids are distinct: no page overlapped another.
    QSet<qint64> ids;
    for (const PhotoRecordPtr &r : c->photos())
        ids.insert(photoOf(*r).id);
    EXPECT_EQ(ids.size(), 120);
}

// A refresh replaces what is loaded with one read from offset 0, so its limit has to cover all the
// pages scrolled through, or the list would shrink under the user.
TEST_F(DraftsControllerTest, RefreshAsksOnceForWhatIsLoadedAndAtLeastFifty)
{
    const qint64 pid = makeProject(130);
    WaitSelectController *c = open(pid);
    // The rows build on one another, on the same controller. It starts with 50 held; one more page
    // makes 100; then two more calls make 130, the second of them finding nothing further. The
    // limits expected are those totals.
    struct Row { int pages; const char *limit; };
    for (const Row row : {Row{0, "50"}, Row{1, "100"}, Row{2, "130"}}) {
        for (int i = 0; i < row.pages; ++i) {
            c->loadMore();
            settleRequests(200);
        }
        // Cleared after the paging, so that only the refresh is counted.
        requestLog().clear();
        c->refreshPhotos();
        settleRequests(200);
        ASSERT_EQ(lists().size(), 1) << row.limit;
        EXPECT_EQ(param(lists().first(), "offset"), QStringLiteral("0"));
        EXPECT_EQ(param(lists().first(), "limit"), QLatin1String(row.limit));
    }
    EXPECT_EQ(c->count(), 130);
}

TEST_F(DraftsControllerTest, UploadsAreShownInTheirFolderAndCountedOnce)
{
    const qint64 pid = makeProject(40);
    WaitSelectController *c = open(pid);
    ASSERT_EQ(c->folders().size(), 4);
    // Copies taken before any upload: their photoCount stays at the old figure and serves as the
    // base for the sums below.
    const PhotoDraftFolder first = c->folders().at(1);
    const PhotoDraftFolder second = c->folders().at(2);
    c->changeFolder(first);
    settleRequests(250);
    const int shown = c->count();
    const qint64 allBefore = countOf(c, 0);
    requestLog().clear();

    announce(uploaded(900001, pid, second.id)); // another folder: counted, not shown
    EXPECT_EQ(c->count(), shown);
    EXPECT_EQ(countOf(c, second.id), second.photoCount + 1);

    announce(uploaded(900002, pid, first.id)); // the folder on view: shown
    announce(uploaded(900002, pid, first.id)); // the same photo again: nothing more
    // Both events carried id 900002. The list and the folder's count each grow by one, so a repeat
    // is recognised for the count as well as for the list.
    EXPECT_EQ(c->count(), shown + 1);
    EXPECT_EQ(countOf(c, first.id), first.photoCount + 1);

    announce(uploaded(900003, pid + 1000, first.id)); // another project's
    EXPECT_EQ(c->count(), shown + 1);
    // "全部" is the project record's count, not one of its own.
    EXPECT_EQ(countOf(c, 0), allBefore);
    EXPECT_TRUE(requestLog().all().isEmpty()) << "an upload needs no request";

    // While "全部" is on view every upload is shown, in a folder or not.
    c->changeFolder(c->folders().first());
    settleRequests(250);
    // Taken after "全部" has been read, so the drafts announced earlier, which the backend does not
    // hold, do not enter the sum.
    const int all = c->count();
    announce(uploaded(900004, pid, second.id));
    announce(uploaded(900005, pid, std::nullopt));
    EXPECT_EQ(c->count(), all + 2);
}

// The figure of "全部" and totalCount() have to follow the project record held by the page's
// controller. That controller is opened first and its read awaited, so both sides start from 12.
TEST_F(DraftsControllerTest, CountsOfThePageAgreeWhileUploadsCome)
{
    const qint64 pid = makeProject(12);
    ProjectDetailController *d = openDetail(pid);
    ASSERT_TRUE(waitFor([d] { return d->project().draftPhotoCount == 12; }, 5000));
    WaitSelectController *c = open(pid);
    const PhotoDraftFolder folder = c->folders().at(1);
    EXPECT_EQ(countOf(c, 0), 12);
    EXPECT_EQ(c->totalCount(), 12);
    // A photo the project held already by name is announced as such: nothing is counted.
    const PhotoDraft held = uploaded(c->photos().isEmpty() ? 1 : draftOf(*c->photos().first())->id, pid, folder.id);
    // Same event as announce() sends, with `existing` added. The flag alone must keep the folder's
    // count still, even when the draft is not among those loaded.
    bus().emitEvent(Events::uploadDraftSuccess, QVariantMap{{QStringLiteral("projectId"), pid},
                                                             {QStringLiteral("photo"), QVariant::fromValue(held)},
                                                             {QStringLiteral("existing"), true}});
    EXPECT_EQ(countOf(c, folder.id), folder.photoCount);
    // A new photo counts in its folder; "全部" and the page's other counts move together, with the project.
    announce(uploaded(910001, pid, folder.id));
    EXPECT_EQ(countOf(c, folder.id), folder.photoCount + 1);
    // Compared with the project's figure, not with 13: what matters is that the figures agree,
    // whichever number the project holds at that moment.
    EXPECT_EQ(countOf(c, 0), d->project().draftPhotoCount);
    EXPECT_EQ(c->totalCount(), d->project().draftPhotoCount);
    // The project read again: still one figure.
    requestLog().clear();
    bus().emitEvent(Events::projectUpdated, QVariantMap{{QStringLiteral("value"), pid}});
    // Waits until a request has gone out. Settling straight after the event could end before the
    // read began, and the comparison would then run on the old figures.
    ASSERT_TRUE(waitFor([this] { return !requestLog().all().isEmpty(); }, 3000));
    settleRequests(250);
    EXPECT_EQ(countOf(c, 0), d->project().draftPhotoCount);
    EXPECT_EQ(c->totalCount(), d->project().draftPhotoCount);
    leases.clear();
}

// Whatever the answer, the drafts are read again once the deletion has
// ended; what the backend kept stays shown, and stays selected.
TEST_F(DraftsControllerTest, DeletionFollowsTheAnswerCode)
{
    const qint64 pid = makeProject(60);
    struct Row
    {
        const char *name;
        bool withPicked;             // the selection holds a picked draft
        std::optional<QString> code; // a scripted answer, else the stand-in's
        const char *bar;             // "title|content"
        int kept;                    // of the sent, the last ones the backend keeps
    };
    // The rows share one project, so deletions add up: the first takes three drafts, the second
    // two, the refused one none. Each row leases the controller anew and so reads what the row
    // before left.
    const Row rows[] = {
        {"deleted", false, std::nullopt, "已删除|", 0},
        {"partly: picked ones stay", true, std::nullopt, "删除失败：|1张照片已被客户选中，无法删除", 1},
        {"refused", false, QStringLiteral("0102"), "删除失败：|不能删除", 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        leases.clear();
        WaitSelectController *c = open(pid);
        ASSERT_GE(c->count(), 10);
        // Picked drafts are those with status 1; pick three unpicked ones, or two and a picked one.
        QList<int> chosen;
        // A picked draft is taken only once two unpicked ones are chosen, so it comes last in the
        // selection. The check of kept ids below depends on that place. Without withPicked, picked
        // drafts are passed over.
        for (int i = 0; i < c->count() && chosen.size() < 3; ++i) {
            const bool picked = draftOf(*c->photos().at(i))->status > 0;
            if (!picked && (chosen.size() < 2 || !row.withPicked))
                chosen << i;
            else if (picked && row.withPicked && chosen.size() == 2)
                chosen << i;
        }
        ASSERT_EQ(chosen.size(), 3);
        c->select(chosen[0]);
        c->selectMulti(chosen[1]);
        c->selectMulti(chosen[2]);
        const QList<qint64> sent = c->selectedIds();
        // Only the refused row scripts an answer; in the others the backend decides for itself,
        // which is how a picked draft comes to be kept.
        if (row.code)
            faults().add(QStringLiteral("/photo/draft/remove"), Fault::bodyCode(*row.code, QStringLiteral("不能删除")));
        takeBars();
        bars.clear();
        requestLog().clear();
        c->removeSelected();
        settleRequests(300);
        // value(0) gives an empty request if none was logged, so a missing deletion shows as a
        // failed comparison and not as a read past the end.
        const LoggedRequest removal = requestLog().forPath(QStringLiteral("/photo/draft/remove")).value(0);
        QStringList sentText;
        for (qint64 id : sent)
            sentText << QString::number(id);
        // The commas between ids arrive encoded as %2C. The ids have to be the last argument put
        // in: a further arg() would take the "%2" of an inserted "%2C" for a place marker.
        EXPECT_EQ(QString::fromUtf8(removal.body),
                  QStringLiteral("pid=%1&ids=%2").arg(pid).arg(sentText.join(QStringLiteral("%2C"))));
        // A message can turn up as a bar in the window or in the fixture's `bars`, so both are
        // gathered in the form "title|content" before the search. The expected text is matched as
        // a prefix.
        QStringList shown = takeBars();
        for (const Bar &bar : std::as_const(bars))
            shown << bar.title + QLatin1Char('|') + bar.content;
        EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [&](const QString &b) { return b.startsWith(QString::fromUtf8(row.bar)); }))
            << shown.join(QLatin1Char(';')).toStdString();
        EXPECT_EQ(lists().size(), 1) << "read again once it has ended";
        // Takes the last row.kept ids. Of three sent, 0 gives an empty list, 1 gives the picked
        // draft chosen last, and 3 gives them all.
        const QList<qint64> kept = sent.mid(sent.size() - row.kept);
        for (qint64 id : sent)
            EXPECT_EQ(c->indexOfId(id) >= 0, kept.contains(id)) << id;
        EXPECT_EQ(c->selectedIds(), kept);
        // A fault left unused must not meet a request of the next row.
        faults().clear();
    }
}

TEST_F(DraftsControllerTest, ASlowPageIsOvertakenByAFolderChange)
{
    const qint64 pid = makeProject(80);
    WaitSelectController *c = open(pid);
    const PhotoDraftFolder folder = c->folders().at(2);
    // The next page of "全部" is slow; the folder's first page overtakes it.
    faults().add(QStringLiteral("/photo/draft/list/all"), Fault::delay(500));
    c->loadMore();
    c->changeFolder(folder);
    settleRequests(700);
    // An empty list would let the loop over folder ids pass without checking anything.
    ASSERT_GT(c->count(), 0);
    EXPECT_EQ(c->count(), folder.photoCount);
    for (qint64 id : folderIdsOf(c))
        EXPECT_EQ(id, folder.id);

    // A slow first page of one folder is dropped when another was chosen since.
    faults().add(QStringLiteral("/photo/draft/list/all"), Fault::delay(400));
    // The same race between two first pages: the folder at 1 takes the 400 ms delay and its answer
    // arrives when the folder at 3 is already on view.
    c->changeFolder(c->folders().at(1));
    c->changeFolder(c->folders().at(3));
    settleRequests(600);
    for (qint64 id : folderIdsOf(c))
        EXPECT_EQ(id, c->folders().at(3).id);
    EXPECT_EQ(c->count(), c->folders().at(3).photoCount);
}

// The order numbers stay with the places and the folders move through them. Moving 1 to 3 turns
// 11, 12, 13 into 12, 13, 11, while the numbers still read 5, 4, 3 from left to right.
TEST(DraftsFolderOrder, ReorderShiftsOrderNumbersAsTheBarShows)
{
    // Builds a new list for each row, because reorderFolders changes the list it is given.
    auto bar = [] {
        QList<PhotoDraftFolder> folders;
        for (const auto &[id, order] : QList<QPair<qint64, qint64>>{{0, 999999}, {11, 5}, {12, 4}, {13, 3}}) {
            PhotoDraftFolder f;
            f.id = id;
            f.orderNum = order;
            folders << f;
        }
        return folders;
    };
    struct Row
    {
        int from, to;
        // nullopt when the move is made. With a warning, the list has to come back as it was.
        std::optional<QString> warning;
        QList<qint64> ids;    // the bar's order afterwards
        QList<qint64> orders; // their order numbers
        // The folder moved, and the one that stood at the target before the move: for 1 to 3 these
        // are 11 and 13. Both stay 0 when the move is turned down.
        qint64 oldId, newId;
    };
    // Valid places run from 1 to 3. Place 0 belongs to "全部", which can be neither moved nor
    // displaced, and 4 is just past the end of the bar.
    const Row rows[] = {
        {1, 3, std::nullopt, {0, 12, 13, 11}, {999999, 5, 4, 3}, 11, 13},
        {3, 1, std::nullopt, {0, 13, 11, 12}, {999999, 5, 4, 3}, 13, 11},
        {2, 3, std::nullopt, {0, 11, 13, 12}, {999999, 5, 4, 3}, 12, 13},
        {1, 0, QStringLiteral("不可移动「全部」"), {0, 11, 12, 13}, {999999, 5, 4, 3}, 0, 0},
        {0, 2, QStringLiteral("不可移动「全部」"), {0, 11, 12, 13}, {999999, 5, 4, 3}, 0, 0},
        {4, 1, QStringLiteral("不可移动"), {0, 11, 12, 13}, {999999, 5, 4, 3}, 0, 0},
        {2, 4, QStringLiteral("不可移动"), {0, 11, 12, 13}, {999999, 5, 4, 3}, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(row.from).arg(row.to).toStdString());
        QList<PhotoDraftFolder> folders = bar();
        qint64 oldId = 0, newId = 0;
        EXPECT_EQ(WaitSelectController::reorderFolders(folders, row.from, row.to, &oldId, &newId), row.warning);
        QList<qint64> ids, orders;
        for (const PhotoDraftFolder &f : folders) {
            ids << f.id;
            orders << f.orderNum;
        }
        EXPECT_EQ(ids, row.ids);
        EXPECT_EQ(orders, row.orders);
        EXPECT_EQ(oldId, row.oldId);
        EXPECT_EQ(newId, row.newId);
    }
}

TEST_F(DraftsControllerTest, TheStandInKeepsTheBarsOrderAndARefusalRestoresIt)
{
    const qint64 pid = makeProject(8);
    WaitSelectController *c = open(pid);
    auto barIds = [c] {
        QList<qint64> ids;
        for (const PhotoDraftFolder &f : c->folders())
            ids << f.id;
        return ids;
    };
    const QList<qint64> start = barIds();
    ASSERT_EQ(start.size(), 4);
    c->reorderCat(1, 3);
    // Read before the requests settle: the bar changes at once, without waiting for the answer.
    const QList<qint64> moved = barIds();
    EXPECT_EQ(moved, (QList<qint64>{0, start[2], start[3], start[1]}));
    settleRequests(250);
    EXPECT_EQ(QString::fromUtf8(requestLog().forPath(QStringLiteral("/photo/draft/folder/reorder")).value(0).body),
              QStringLiteral("pid=%1&oldId=%2&newId=%3").arg(pid).arg(start[1]).arg(start[3]));
    // Replaces the bar's own order with the one the backend stored, which shows that the two ids
    // sent are enough for it to arrive at the same order.
    c->loadFolders();
    settleRequests(250);
    EXPECT_EQ(barIds(), moved) << "the stand-in lists them as the bar shows";

    faults().add(QStringLiteral("/photo/draft/folder/reorder"), Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("不行")));
    c->reorderCat(3, 1);
    // The move shows first and is taken back only when the refusal arrives. The order restored is
    // the one before this move, not the one at opening.
    EXPECT_NE(barIds(), moved);
    settleRequests(250);
    EXPECT_EQ(barIds(), moved) << "a refused move goes back";
    EXPECT_EQ(bars.value(0).title, QStringLiteral("排序失败："));

    requestLog().clear();
    // A move of "全部" is turned down before anything is sent, so the warning is there without a
    // wait and the log stays empty.
    c->reorderCat(0, 2);
    EXPECT_EQ(takeBars(), QStringList{QStringLiteral("不可移动「全部」|")});
    EXPECT_TRUE(requestLog().all().isEmpty());
}

TEST_F(DraftsControllerTest, FolderWritesKeepTheBarInStep)
{
    const qint64 pid = makeProject(20);
    WaitSelectController *c = open(pid);
    // Names of new folders are trimmed, and one that is blank after trimming is dropped.
    c->addFolder(QStringLiteral("  新分类  "));
    c->addFolder(QStringLiteral("   "));
    settleRequests(250);
    const auto creates = requestLog().forPath(QStringLiteral("/photo/draft/folder/create"));
    ASSERT_EQ(creates.size(), 1) << "a blank name is not sent";
    EXPECT_TRUE(creates.first().body.endsWith("title=%E6%96%B0%E5%88%86%E7%B1%BB")) << creates.first().body.constData();
    EXPECT_EQ(c->folders().last().title, QStringLiteral("新分类"));
    c->loadFolders();
    settleRequests(250);
    EXPECT_EQ(c->folders().last().title, QStringLiteral("新分类")) << "a new folder comes last";

    const PhotoDraftFolder renamed = c->folders().at(1);
    // A rename is sent as typed, unlike a new name: the spaces at both ends survive, as "+" in the
    // body, and show in the bar.
    c->updateCat(renamed.id, QStringLiteral(" 外景 2 "));
    settleRequests(250);
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/photo/draft/folder/update")).value(0).body.endsWith("title=+%E5%A4%96%E6%99%AF+2+"));
    EXPECT_EQ(c->folders().at(1).title, QStringLiteral(" 外景 2 "));

    // The folder on view stays through a reload; when it goes, "全部" with its photos.
    const PhotoDraftFolder shown = c->folders().at(2);
    c->changeFolder(shown);
    settleRequests(250);
    c->loadFolders();
    settleRequests(250);
    EXPECT_EQ(c->currentFolderId(), shown.id);
    // Removes the folder behind the controller's back, so that it learns of it only at the next
    // loadFolders(). With removePhotos at 0 the drafts stay, and "全部" still lists all 20. The log
    // is cleared afterwards to leave this request out.
    postForm(QStringLiteral("/photo/draft/folder/remove"),
             {{QStringLiteral("pid"), QString::number(pid)}, {QStringLiteral("id"), QString::number(shown.id)},
              {QStringLiteral("removePhotos"), QStringLiteral("0")}},
             &mainSession());
    requestLog().clear();
    c->loadFolders();
    settleRequests(250);
    EXPECT_EQ(c->currentFolderId(), 0);
    ASSERT_EQ(lists().size(), 1);
    EXPECT_EQ(param(lists().first(), "folderId"), QStringLiteral("0"));
    EXPECT_EQ(c->count(), 20);

    // Deleting a folder alone puts "全部" on view.
    c->changeFolder(c->folders().at(1));
    settleRequests(250);
    // A selection made in the folder must not outlive it, so there has to be one to lose.
    c->select(0);
    c->removeCat(c->folders().at(1));
    settleRequests(250);
    EXPECT_EQ(c->currentFolderId(), 0);
    EXPECT_TRUE(c->selectedIds().isEmpty());
    EXPECT_EQ(c->count(), 20);
}

// Looks for a visible view, since one may exist while hidden. A widget inside a hidden parent is
// not visible either, so the bar has to be shown before this is asked. Null when no failure is on
// show.
ReadFailedView *shownFailure(const QWidget *root)
{
    for (ReadFailedView *view : root->findChildren<ReadFailedView *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

// A failed reload of the folders keeps the bar's folders and the folder on
// view with its photos; only the error bar tells.
TEST_F(DraftsControllerTest, AFailedFolderReloadKeepsTheBarAndTheFolderOnView)
{
    const qint64 pid = makeProject(20);
    WaitSelectController *c = open(pid);
    DraftFolderBar bar(c, window.get());
    bar.show();
    c->changeFolder(c->folders().at(2));
    settleRequests(250);
    const QList<PhotoDraftFolder> before = c->folders();
    const qint64 shown = c->currentFolderId();
    const int held = c->count();
    ASSERT_GT(held, 0);
    for (const test::ReadFailure &f : test::readFailures()) {
        SCOPED_TRACE(f.how);
        // Bars of the round before are taken away first, or the wait below could be met by an old
        // message.
        takeBars();
        requestLog().clear();
        faults().add(QStringLiteral("/photo/draft/folder/list"), f.fault);
        c->loadFolders();
        ASSERT_TRUE(test::awaitErrorBar([this] { return takeBars(); }, f.reason));
        settleRequests(250);
        // Fatal, because the loop reads the new list by positions of the old one.
        ASSERT_EQ(c->folders().size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            EXPECT_EQ(c->folders().at(i).id, before.at(i).id);
            EXPECT_EQ(c->folders().at(i).photoCount, before.at(i).photoCount);
            ASSERT_TRUE(bar.pillAt(i));
            EXPECT_TRUE(bar.pillAt(i)->isVisible());
        }
        EXPECT_EQ(c->currentFolderId(), shown);
        EXPECT_TRUE(lists().isEmpty()) << "the photos of the folder on view are not read again";
        EXPECT_EQ(c->count(), held);
        EXPECT_FALSE(shownFailure(&bar));
    }
}

// With no folders read, the bar shows the failed state in place of a bar
// of "全部" alone, and "重新加载" reads the folders.
TEST_F(DraftsControllerTest, AFolderBarWithNoFoldersReadShowsTheFailure)
{
    const qint64 pid = makeProject(20);
    for (const test::ReadFailure &f : test::readFailures()) {
        SCOPED_TRACE(f.how);
        // Queued before open(), since the folders are read on opening; afterwards it would meet a
        // later read instead.
        faults().add(QStringLiteral("/photo/draft/folder/list"), f.fault);
        WaitSelectController *c = open(pid);
        DraftFolderBar bar(c, window.get());
        bar.show();
        ASSERT_TRUE(waitFor([&] { return shownFailure(&bar) != nullptr; }));
        EXPECT_EQ(shownFailure(&bar)->reason(), f.reason);
        EXPECT_FALSE(bar.pillAt(0)) << "no bar of 全部 alone";
        EXPECT_EQ(c->count(), 20) << "the drafts are listed all the same";
        auto *again = shownFailure(&bar)->findChild<QPushButton *>(QStringLiteral("readFailedRetry"));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->text(), QStringLiteral("重新加载"));
        again->click();
        // The fault was spent on the first read, so the retry gets through. Place 3 is the last of
        // the four entries, so its presence shows that the folders came and not just "全部".
        ASSERT_TRUE(waitFor([&] { return bar.pillAt(3) && bar.pillAt(0)->isVisible(); }));
        EXPECT_FALSE(shownFailure(&bar));
        // Gives up the controller that now has folders, so the next round opens on one that has
        // read none.
        leases.clear();
        takeBars();
    }
}

// Quick extraction works from the picks: a failed read of them opens no
// tool on an empty list.
TEST_F(DraftsControllerTest, QuickExtractionOpensOnlyOnPicksRead)
{
    const qint64 pid = makeProject(20);
    ProjectDetailController *d = openDetail(pid);
    ASSERT_TRUE(waitFor([d] { return d->project().draftPhotoSelectCount > 0; }, 5000));
    WaitSelectController *c = open(pid);
    // Tells a tool not opened, nullopt, from one opened on an empty list, which is the case the
    // test is there to catch.
    std::optional<QList<PhotoDraft>> opened;
    // From here on this name hides the fixture's open(), so the controller has to be leased above
    // it.
    const auto open = [&opened](const QList<PhotoDraft> &picks) { opened = picks; };
    for (const test::ReadFailure &f : test::readFailures()) {
        SCOPED_TRACE(f.how);
        takeBars();
        faults().add(QStringLiteral("/photo/draft/list/select"), f.fault);
        c->quickExtraction(open);
        ASSERT_TRUE(test::awaitErrorBar([this] { return takeBars(); }, f.reason));
        settleRequests(250);
        EXPECT_FALSE(opened.has_value());
    }
    c->quickExtraction(open);
    ASSERT_TRUE(waitFor([&] { return opened.has_value(); }));
    EXPECT_EQ(opened->size(), d->project().draftPhotoSelectCount);
    // The callback refers to a local variable, so the controller is released while that variable
    // still exists and not in TearDown.
    leases.clear();
}

// A new draft folder waits behind the loading dialog; made, its answer
// lost and its read failing too, a second "新建" of the name looks first:
// one folder, shown once in the bar.
TEST_F(DraftsControllerTest, ANewFolderIsLookedForBeforeItIsSentAgain)
{
    const qint64 pid = makeProject(10);
    WaitSelectController *c = open(pid);
    const QString title = QStringLiteral("新文件夹甲");
    // Counts entries by title: 0 before the folder is read, 1 when all is well, 2 if it were added
    // twice.
    const auto shown = [&] {
        return int(std::count_if(c->folders().cbegin(), c->folders().cend(),
                                 [&](const PhotoDraftFolder &f) { return f.title == title; }));
    };
    // The folder is made in the backend and then the connection closes without an answer, so the
    // caller cannot tell whether the write took effect.
    faults().add(QStringLiteral("/photo/draft/folder/create"), Fault::afterApplying(Fault::closeConnection()));
    // The look after the lost answer fails; the bar's own read after it does not.
    faults().add(QStringLiteral("/photo/draft/folder/list"), Fault::httpStatus(503));
    warnings.clear();
    requestLog().clear();
    c->addFolder(title);
    // Checked right after the call, so the dialog has to open before addFolder() returns.
    EXPECT_TRUE(test::topDialog(window.get())) << "the create waits behind the loading dialog";
    ASSERT_TRUE(waitFor([&] { return !warnings.isEmpty(); }, 8000));
    EXPECT_EQ(warnings, QStringList{WriteRunner::stillUnknownMessage()});
    ASSERT_TRUE(waitFor([&] { return shown() == 1; }, 8000)) << "the bar reads the folders again";

    c->addFolder(title);
    settleRequests(300);
    // The log has not been cleared since the first call, so this covers both: the second found the
    // folder by a read and sent no create.
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/photo/draft/folder/create")).size(), 1) << "never sent twice";
    EXPECT_EQ(shown(), 1);
    // Asks the database itself, which would show a double that neither the log nor the bar gave
    // away.
    EXPECT_EQ(standIn().database().scalar(QStringLiteral("SELECT COUNT(*) FROM project_draft_folders WHERE project_id = ?"
                                                         " AND title = ?"),
                                          {pid, title})
                  ->toInt(),
              1);
    leases.clear();
}

TEST_F(DraftsControllerTest, MarksChangeTheRecordsInPlaceAndNeedThePermission)
{
    const qint64 pid = makeProject(10);
    WaitSelectController *c = open(pid);
    // The range includes both ends: places 2, 3 and 4.
    c->selectRange(2, 4);
    EXPECT_FALSE(c->isAllLocked());
    requestLog().clear();
    c->recommendPhotos();
    settleRequests(250);
    EXPECT_TRUE(c->isAllRecommend());
    EXPECT_EQ(lists().size(), 1) << "the drafts are read again once the write has ended";
    EXPECT_TRUE(takeBars().contains(QStringLiteral("已推荐|")));

    const QList<qint64> selected = c->selectedIds();
    QList<qint64> order;
    for (const PhotoRecordPtr &r : c->photos())
        order << photoOf(*r).id;
    requestLog().clear();
    c->lockPhotos(); // must-pick: the records change in place; the order and the selection stay
    settleRequests(250);
    EXPECT_EQ(c->selectedIds(), selected);
    EXPECT_EQ(lists().size(), 1);
    QList<qint64> after;
    for (const PhotoRecordPtr &r : c->photos())
        after << photoOf(*r).id;
    EXPECT_EQ(after, order);
    EXPECT_TRUE(c->isAllLocked());
    // Place 3 lies inside the selected range and the order has not changed, so it is still one of
    // the locked drafts.
    EXPECT_EQ(draftOf(*c->photos().at(3))->lockStatus, 1);

    takeBars();
    permitted = false;
    // With everything selected, the calls below cannot stay silent merely for want of a selection;
    // the missing permission is what stops them.
    c->selectAll();
    requestLog().clear();
    c->unRecommendPhotos();
    c->setCover();
    c->removeSelected();
    c->reorderCat(1, 2);
    c->addFolder(QStringLiteral("x"));
    settleRequests(200);
    EXPECT_TRUE(requestLog().all().isEmpty()) << "nothing is sent without the permission";
    EXPECT_TRUE(takeBars().contains(QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")));
}

// ---- reliability -----------------------------------------------------------

TEST_F(DraftsControllerTest, FolderSwitchesWithRandomDelaysEndOnTheLastFolder)
{
    const qint64 pid = makeProject(120);
    WaitSelectController *c = open(pid);
    // A fixed seed makes the delays and the choice of folders the same on each run, so a failure
    // can be repeated.
    QRandomGenerator random(15);
    const QList<PhotoDraftFolder> folders = c->folders();
    for (int i = 0; i < 12; ++i)
        faults().add(QStringLiteral("/photo/draft/list/all"), Fault::delay(int(random.bounded(0, 300))));
    PhotoDraftFolder last;
    for (int i = 0; i < 12; ++i) {
        last = folders.at(int(random.bounded(folders.size())));
        c->changeFolder(last);
        // Runs at i = 1, 4, 7 and 10, so there can be more requests than the 12 delays, and later
        // ones may be answered at once. The final step, 11, asks for no further page, which is why
        // one page is expected at the end.
        if (i % 3 == 1)
            c->loadMore();
        // Shorter than many of the delays, so answers to earlier folders keep arriving after later
        // choices.
        test::letTimersPass(50);
    }
    settleRequests(500);
    EXPECT_EQ(c->currentFolderId(), last.id);
    // One page at most: 50 for "全部" with its 120 drafts, or the whole folder if it holds fewer.
    EXPECT_EQ(c->count(), std::min<qint64>(50, last.id == 0 ? 120 : last.photoCount));
    for (qint64 id : folderIdsOf(c))
        if (last.id != 0) {
            EXPECT_EQ(id, last.id);
        }
}

TEST_F(DraftsControllerTest, ADeletionDuringAPageRequestBringsNothingBack)
{
    const qint64 pid = makeProject(60);
    WaitSelectController *c = open(pid);
    // Only drafts that are not picked: the backend keeps picked ones, and they would rightly still
    // be shown.
    QList<qint64> gone;
    for (int i = 0; i < c->count() && gone.size() < 3; ++i)
        if (draftOf(*c->photos().at(i))->status == 0)
            gone << photoOf(*c->photos().at(i)).id;
    // The refresh is answered with what was there when it was asked: the
    // deletion is made only once the stand-in has taken the refresh (and
    // made its answer), else it could overtake it on its own connection.
    faults().add(QStringLiteral("/photo/draft/list/all"), Fault::delay(400));
    requestLog().clear();
    c->refreshPhotos();
    ASSERT_TRUE(waitFor([this] { return !lists().isEmpty(); }, 5000)) << "the refresh never reached the stand-in";
    c->select(c->indexOfId(gone[0]));
    c->selectMulti(c->indexOfId(gone[1]));
    c->selectMulti(c->indexOfId(gone[2]));
    c->removeSelected();
    // Outlasts the 400 ms delay, so the refresh that still lists the three drafts has been
    // answered before the check.
    settleRequests(700);
    for (qint64 id : gone)
        EXPECT_LT(c->indexOfId(id), 0) << id;
    // Read again once the deletion has ended: a full first page of the 57 left.
    EXPECT_EQ(c->count(), 50);
}

TEST_F(DraftsControllerTest, FiveHundredUploadsLeaveExactCounts)
{
    const qint64 pid = makeProject(8);
    WaitSelectController *c = open(pid);
    const PhotoDraftFolder shown = c->folders().at(1);
    c->changeFolder(shown);
    settleRequests(250);
    const int before = c->count();
    const qint64 all = countOf(c, 0);
    QHash<qint64, qint64> counts;
    // The figures expected, kept apart from the controller's. "全部" is noted too but not raised
    // below, as uploads do not count there without the project's page controller.
    for (const PhotoDraftFolder &f : c->folders())
        counts[f.id] = f.photoCount;
    int expectedShown = 0;
    for (int i = 0; i < 500; ++i) {
        // Goes round the four entries, so each gets 125 of the 500 uploads; those for "全部" are
        // sent with no folder. Every fifth is announced twice and must count once.
        const PhotoDraftFolder &into = c->folders().at(i % 4);
        const std::optional<qint64> folder = into.id == 0 ? std::nullopt : std::optional<qint64>(into.id);
        announce(uploaded(800000 + i, pid, folder));
        if (i % 5 == 0)
            announce(uploaded(800000 + i, pid, folder)); // repeated
        // Adds 1 for the folder on view and 0 otherwise, 125 in all. Uploads in no folder do not
        // show here.
        expectedShown += into.id == shown.id;
        if (into.id != 0)
            ++counts[into.id];
        if (i % 50 == 0)
            c->loadMore(); // scrolling meanwhile
    }
    settleRequests(300);
    EXPECT_EQ(c->count(), before + expectedShown);
    EXPECT_EQ(countOf(c, 0), all);
    for (const PhotoDraftFolder &f : c->folders())
        if (f.id != 0) {
            EXPECT_EQ(f.photoCount, counts[f.id]) << f.title.toStdString();
        }
}

TEST_F(DraftsControllerTest, ClosingMidRequestRunsNoLateCallback)
{
    const qint64 pid = makeProject(60);
    WaitSelectController *c = open(pid);
    c->select(0);
    faults().add(QStringLiteral("/photo/draft/list/all"), Fault::delay(300));
    // The deletion is answered only after the controller has gone.
    faults().add(QStringLiteral("/photo/draft/remove"), Fault::delay(600));
    c->loadMore();
    c->removeSelected();
    // The release has to fall between the sending of the deletion and its answer; without this
    // wait the controller could go before anything was sent.
    ASSERT_TRUE(waitFor([&] { return !requestLog().forPath(QStringLiteral("/photo/draft/remove")).isEmpty(); }))
        << "the deletion was not sent";
    leases.clear();
    requestLog().clear();
    ASSERT_TRUE(settleHeldAnswers()) << "the late answers never came";
    // A check made at once would pass even if a recount were still due; the wait gives it time to
    // show itself.
    test::letTimersPass(2500);
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/photo/draft/folder/list")).isEmpty())
        << "the later folder count died with the controller";
    EXPECT_EQ(bus().listenerCount(Events::uploadDraftSuccess), 0);
}

TEST_F(DraftsControllerTest, AClosedControllerHearsNothingAnotherProjectsDoes)
{
    const qint64 first = makeProject(6);
    const qint64 second = makeProject(6);
    open(first);
    WaitSelectController *other = open(second);
    // Taken as a base and compared by difference, since this event may have other listeners than
    // the two controllers.
    const int listening = bus().listenerCount(Events::refreshProject);
    // Ends the first lease but leaves its entry in the vector. The second controller is untouched,
    // so the events checked next have exactly one listener left.
    leases.front()->release();
    EXPECT_EQ(bus().listenerCount(Events::refreshProject), listening - 1);
    for (EventName name : {Events::columnNumChanged, Events::uploadDraftSuccess, Events::itemUpdated})
        EXPECT_EQ(bus().listenerCount(name), 1) << name.toString().toStdString();
    requestLog().clear();
    bus().emitEvent(Events::refreshProject, first);
    bus().emitEvent(Events::refreshProject, second);
    bus().emitEvent(Events::columnNumChanged, QVariantMap{{QStringLiteral("position"), 100}});
    settleRequests(250);
    for (const LoggedRequest &r : requestLog().all())
        EXPECT_EQ(param(r, "pid"), QString::number(second)) << r.path.toStdString();
    // Guards the loop above, which would pass on an empty log: the second project has to have been
    // read, and once only.
    EXPECT_EQ(lists().size(), 1);
    EXPECT_EQ(other->columnNum(), 2);
}

} // namespace
} // namespace vantrel::standin
