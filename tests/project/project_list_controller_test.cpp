// The paged project lists (the standard pane's, the one-status dialog's and
// the recycle bin's) against the in-process stand-in, on projects each test
// puts in the store itself.

#include "support/service_fixture.h"

#include "controller/dashboard/dashboard_controller.h"
#include "controller/fast_project/fast_project_controller.h"
#include "controller/project/project_controller.h"
#include "controller/project/project_list_controller.h"
#include "controller/project/recycle_controller.h"
#include "platform/event_bus.h"
#include "model/project_group_tag_event_type.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "routes/project_records.h"
#include "widget/info_bar.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace vantrel::standin {
namespace {

// Takes the date in the machine's local time zone, as the month groups do: 31 December 23:30 and 1
// January 00:30 must land in different months wherever the tests run. The default of noon keeps
// ordinary dates away from a day's edge.
qint64 plistLocalMs(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

// Gives the decoded text, or an empty string when the key is not in the query, so an isEmpty check
// passes both for a key left out and for one sent empty.
QString plistQueryValue(const LoggedRequest &request, const QString &key)
{
    return QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(key, QUrl::FullyDecoded);
}

// Keeps the order of the list, so comparing ids also checks sorting and catches duplicates.
QList<qint64> plistIds(const QList<Project> &projects)
{
    QList<qint64> ids;
    for (const Project &project : projects)
        ids.append(project.id);
    return ids;
}

class PlistControllerFixture : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function only; without this check
        // the lines below would run on a fixture that is half set up.
        if (HasFatalFailure())
            return;
        page = std::make_unique<QWidget>();
        page->resize(1318, 720);
        OverlayHost::install(page.get());
        page->show();
        // The context is a plain pointer to a widget owned by this fixture, so TearDown has to
        // clear it before the page goes.
        ViewUtil::setGlobalContext(page.get());
        signInAsMain();
        // Each test lays out the studio's projects and tags itself.
        db().exec(QStringLiteral("DELETE FROM project_tag_maps"));
        // Limited to the signed-in studio, unlike the tag maps above, which are emptied whole.
        db().exec(QStringLiteral("DELETE FROM projects WHERE gid = ?"), {mainSession().gid});
        db().exec(QStringLiteral("DELETE FROM project_tags WHERE gid = ?"), {mainSession().gid});
        // Signing in may have left requests in the log; tests count from an empty one.
        requestLog().clear();
    }

    void TearDown() override
    {
        // The order matters: first nothing points to the page any more, then the page is
        // destroyed, then posted events run while the base fixture is still up.
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        QApplication::processEvents();
        ServiceFixture::TearDown();
    }

    Database &db() { return standIn().database(); }

    // Inserts one row and returns its id. A lastUpdateTime of 0 means "same as createTime";
    // removed 1 puts the project into the bin, and type 3 makes it a fast project. A failed insert
    // is reported but does not stop the test, and the id is then 0.
    qint64 addProject(const QString &title, qint64 createTime, qint64 lastUpdateTime = 0, qint64 removed = 0,
                      qint64 type = 1, qint64 status = 1)
    {
        const auto id = db().insert(
            QStringLiteral("INSERT INTO projects (gid, type, title, status, status_removed, settings, create_time,"
                           " last_update_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {mainSession().gid, type, title, status, removed,
             QString::fromStdString(ProjectRecords::defaultSettings().dump()), createTime,
             lastUpdateTime ? lastUpdateTime : createTime});
        EXPECT_TRUE(id.has_value());
        return id.value_or(0);
    }

    // `count` projects, one hour apart, the newest first in the lists.
    QList<qint64> addProjects(int count, qint64 removed = 0, qint64 type = 1)
    {
        // Rows are created oldest first and their ids prepended, so the result has the order the
        // lists should show. With 25 projects the last is made 24 hours after the first; even 97
        // reach no further than 5 March, so all share one month.
        QList<qint64> newestFirst;
        const qint64 start = plistLocalMs(2025, 3, 1);
        for (int i = 0; i < count; ++i)
            newestFirst.prepend(addProject(QStringLiteral("项目%1").arg(i), start + i * 3600000LL, 0, removed, type));
        return newestFirst;
    }

    // Returns 0 if the insert fails, which is also the id the controllers use for "no tag chosen".
    qint64 addTag(const QString &title)
    {
        return db().insert(QStringLiteral("INSERT INTO project_tags (gid, title, order_num) VALUES (?, ?, 1)"),
                           {mainSession().gid, title}).value_or(0);
    }

    // Opens a controller and returns once its first page and the requests that follow are through.
    // The assertions leave this helper only, not the calling test.
    template <class C> void start(C &controller)
    {
        controller.onInit();
        // The first page's answer, then what follows from it: a quiet spell
        // alone can pass while the request is still on its way.
        ASSERT_TRUE(waitFor([&] { return !controller.isLoading(); }));
        settle();
        ASSERT_FALSE(controller.isLoading());
    }

    // Waits until no request has run for quietMs. Tests that expect no request at all pass a
    // shorter spell, such as 100, and those with delayed answers a longer one.
    void settle(int quietMs = 250) { settleRequests(quietMs, 8000); }

    // One entry for each request to the path, in the order sent, so a page asked for twice appears
    // twice.
    QStringList offsetsOf(const QString &path)
    {
        QStringList out;
        for (const LoggedRequest &request : requestLog().forPath(path))
            out.append(plistQueryValue(request, QStringLiteral("offset")));
        return out;
    }

    // Binds the base helper to this fixture's window. This name hides the base one, hence the
    // qualified call.
    QStringList takeInfoBars() { return ServiceFixture::takeInfoBars(page.get()); }

    std::unique_ptr<QWidget> page;
};

// ---- paging ------------------------------------------------------------------

enum class PlistKind { standard, fast, oneStatus, recycle };

// Hands the caller a controller that has not been started: start() must run before its list is
// read, and onClose() when the test is done with it.
std::unique_ptr<ProjectPagedList> plistMake(PlistKind kind)
{
    switch (kind) {
    case PlistKind::standard: return std::make_unique<ProjectController>();
    case PlistKind::fast: return std::make_unique<FastProjectController>();
    case PlistKind::oneStatus: return std::make_unique<ProjectListController>();
    case PlistKind::recycle: return std::make_unique<RecycleController>();
    }
    return nullptr;
}

// The two kinds of page judge "more" differently. A first page promises more when it is full: 20
// projects do, 19 don't. A next page promises more as long as it brought anything: with 25
// projects the second page brings 5 and hasMore stays true until offset 25 comes back empty.
// Reaching the end asks again even when hasMore is false, which is why the rows with 20 end in two
// requests at offset 20.
TEST_F(PlistControllerFixture, PagesOfTwentyEndOnAnEmptyPageAndAskAgainAtTheEnd)
{
    struct Row
    {
        PlistKind kind;
        const char *path;
        int count;
        bool moreAfterFirst;
        // hasMore after each of two arrivals at the end
        bool moreAfterSecond;
        bool moreAfterThird;
        // The offset is the number of projects already listed, so a list of 19 goes on from 19,
        // not from 20.
        QStringList offsets;
    };
    const QList<Row> rows = {
        {PlistKind::standard, "/project/list/search", 20, true, false, false, {"0", "20", "20"}},
        {PlistKind::standard, "/project/list/search", 19, false, false, false, {"0", "19", "19"}},
        {PlistKind::fast, "/project/list/search", 20, true, false, false, {"0", "20", "20"}},
        {PlistKind::fast, "/project/list/search", 19, false, false, false, {"0", "19", "19"}},
        {PlistKind::oneStatus, "/project/list/ignore", 20, true, false, false, {"0", "20", "20"}},
        {PlistKind::recycle, "/project/list/removed", 25, true, true, false, {"0", "20", "25"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.path) + " with " + std::to_string(row.count));
        // The rows share one database, so each starts by removing the projects of the row before
        // it.
        db().exec(QStringLiteral("DELETE FROM projects WHERE gid = ?"), {mainSession().gid});
        // The bin lists removed projects only and the fast list type 3 only, so the rows inserted
        // have to match the kind of list.
        const QList<qint64> expected =
            addProjects(row.count, row.kind == PlistKind::recycle ? 1 : 0, row.kind == PlistKind::fast ? 3 : 1);
        requestLog().clear();
        auto list = plistMake(row.kind);
        start(*list);
        EXPECT_EQ(list->projects().size(), qMin(row.count, 20));
        EXPECT_EQ(list->hasMore(), row.moreAfterFirst);

        list->scrolled(0, 0); // at the top: no page
        // Position 300 of 900 is short of the end, so no page may be asked for.
        list->scrolled(300, 900);
        settle(100);
        EXPECT_EQ(offsetsOf(QString::fromLatin1(row.path)).size(), 1);

        QSignalSpy appended(list.get(), &ProjectPagedList::listAppended);
        list->scrolled(900, 900);
        // Set before the request is answered; this is what turns away the second arrival on the
        // next line.
        EXPECT_TRUE(list->isLoadingMore());
        list->scrolled(900, 900); // one next page at a time
        ASSERT_TRUE(waitFor([&] { return !list->isLoadingMore(); }));
        EXPECT_EQ(list->hasMore(), row.moreAfterSecond);
        // Arrives at the end once more, for most rows after hasMore has already turned false.
        list->scrolled(900, 900);
        ASSERT_TRUE(waitFor([&] { return !list->isLoadingMore(); }));
        EXPECT_EQ(list->hasMore(), row.moreAfterThird);

        // The five scrolls above led to two requests after the first page: those at the top, in
        // the middle and during a pending page sent nothing.
        EXPECT_EQ(offsetsOf(QString::fromLatin1(row.path)), row.offsets);
        const LoggedRequest first = requestLog().forPath(QString::fromLatin1(row.path)).first();
        EXPECT_EQ(plistQueryValue(first, QStringLiteral("limit")), "20");
        if (row.kind == PlistKind::standard || row.kind == PlistKind::fast) {
            EXPECT_EQ(plistQueryValue(first, QStringLiteral("type")), row.kind == PlistKind::fast ? "3" : "1");
        }
        EXPECT_EQ(plistIds(list->projects()), expected);
        if (row.count > 20) {
            // Two next pages were answered, offsets 20 and 25, yet one signal came: an empty page
            // appends nothing and stays silent. Its argument is the length of the list before the
            // new projects, here 20.
            ASSERT_EQ(appended.size(), 1);
            EXPECT_EQ(appended.first().first().toInt(), 20);
        }
        list->onClose();
    }
}

// A next page that fails adds nothing and keeps "more to come": its failure
// is told, the grid keeps what it listed, and the next arrival at the end
// asks for the same page again.
TEST_F(PlistControllerFixture, AFailedNextPageKeepsMoreAndIsAskedForAgain)
{
    const struct
    {
        PlistKind kind;
        const char *path;
    } rows[] = {{PlistKind::standard, "/project/list/search"}, {PlistKind::recycle, "/project/list/removed"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        db().exec(QStringLiteral("DELETE FROM projects WHERE gid = ?"), {mainSession().gid});
        const QList<qint64> expected = addProjects(25, row.kind == PlistKind::recycle ? 1 : 0, 1);
        auto list = plistMake(row.kind);
        start(*list);
        ASSERT_EQ(list->projects().size(), 20);
        // From here on the log holds next pages only, so the offsets below don't start with 0.
        requestLog().clear();
        takeInfoBars();
        QSignalSpy appended(list.get(), &ProjectPagedList::listAppended);
        // A fault is used up by one request, so the second arrival gets a normal answer without
        // clearing anything.
        faults().add(QString::fromLatin1(row.path), Fault::httpStatus(503));
        list->scrolled(900, 900);
        ASSERT_TRUE(waitFor([&] { return !list->isLoadingMore(); }));
        EXPECT_TRUE(list->hasMore());
        EXPECT_EQ(list->projects().size(), 20);
        EXPECT_TRUE(appended.isEmpty());
        // The helper joins a bar's title and text with a bar sign.
        EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("失败：|系统繁忙")});

        list->scrolled(900, 900);
        ASSERT_TRUE(waitFor([&] { return !list->isLoadingMore(); }));
        // Both requests carry 20: the failed page did not move the offset, so no project is
        // skipped.
        EXPECT_EQ(offsetsOf(QString::fromLatin1(row.path)), (QStringList{"20", "20"}));
        EXPECT_EQ(plistIds(list->projects()), expected);
        EXPECT_TRUE(list->hasMore()) << "a page with projects: more may follow";
        list->onClose();
    }
}

// ---- month groups ------------------------------------------------------------

TEST(ProjectMonthGrouping, EachProjectJoinsItsOwnMonthInFirstSeenOrder)
{
    struct Row
    {
        const char *name;
        QList<qint64> times;
        QStringList keys;
        QList<int> sizes;
    };
    // The first row has two moments one hour apart on either side of New Year. The second has
    // January between two March dates, and March still forms a single group at the place where it
    // was first seen.
    const QList<Row> rows = {
        {"December then January", {plistLocalMs(2024, 12, 31, 23, 30), plistLocalMs(2025, 1, 1, 0, 30)},
         {"12-2024", "01-2025"}, {1, 1}},
        {"March, January, March",
         {plistLocalMs(2025, 3, 2), plistLocalMs(2025, 1, 9), plistLocalMs(2025, 3, 20)},
         {"03-2025", "01-2025"}, {2, 1}},
        {"nothing", {}, {}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QList<Project> projects;
        for (qint64 time : row.times) {
            Project project;
            project.id = projects.size() + 1;
            project.createTime = time;
            projects.append(project);
        }
        // The function passed in decides which time counts, so the same grouping can serve lists
        // that sort by another date.
        const auto groups = ProjectPagedList::groupByMonth(
            projects, [](const Project &p) { return ProjectMonthGroup::keyOf(p.createTime); });
        QStringList keys;
        QList<int> sizes;
        for (const ProjectMonthGroup &group : groups) {
            keys.append(group.key);
            sizes.append(int(group.projects.size()));
        }
        EXPECT_EQ(keys, row.keys);
        EXPECT_EQ(sizes, row.sizes);
    }
    // The two March projects keep their order inside their group.
    QList<Project> three(3);
    three[0].id = 1, three[0].createTime = plistLocalMs(2025, 3, 2);
    three[1].id = 2, three[1].createTime = plistLocalMs(2025, 1, 9);
    three[2].id = 3, three[2].createTime = plistLocalMs(2025, 3, 20);
    const auto groups = ProjectPagedList::groupByMonth(
        three, [](const Project &p) { return ProjectMonthGroup::keyOf(p.createTime); });
    // Projects 1 and 3 are joined although 2, from January, stands between them in the list.
    EXPECT_EQ(plistIds(groups.first().projects), (QList<qint64>{1, 3}));
}

TEST_F(PlistControllerFixture, TheBinGroupsByRemovalMonthTheListsByCreationMonth)
{
    // Made in December 2024, removed in the first minutes of 2025 (local time).
    addProject(QStringLiteral("旧"), plistLocalMs(2024, 12, 20), plistLocalMs(2025, 1, 1, 0, 10), 1);
    // Not removed, so this and the next project belong to the ordinary list and must not appear in
    // the bin.
    addProject(QStringLiteral("新"), plistLocalMs(2025, 1, 2), 0, 0);
    addProject(QStringLiteral("早"), plistLocalMs(2024, 12, 5), 0, 0);
    RecycleController bin;
    start(bin);
    ASSERT_EQ(bin.groups().size(), 1);
    // Grouped by the time of last update, 1 January 2025 00:10, not by the creation in December.
    EXPECT_EQ(bin.groups().first().key, "01-2025");

    ProjectListController list;
    start(list);
    ASSERT_EQ(list.groups().size(), 2);
    EXPECT_EQ(list.groups().at(0).key, "01-2025");
    EXPECT_EQ(list.groups().at(1).key, "12-2024");
    bin.onClose();
    list.onClose();
}

// ---- filters, keyword and condition texts ------------------------------------

TEST_F(PlistControllerFixture, ConditionTextsFollowTheFiltersAndTheAppliedKeyword)
{
    // Added before the controller starts, because the tag's title in the condition texts comes
    // from the list loaded then.
    const qint64 tag = addTag(QStringLiteral("婚纱"));
    addTag(QStringLiteral("亲子"));
    for (int i = 0; i < 25; ++i)
        addProject(QStringLiteral("婚礼%1").arg(i), plistLocalMs(2025, 2, 1) + i * 60000);
    ProjectController controller;
    start(controller);
    EXPECT_TRUE(controller.getSearchConditionHasNames().isEmpty());

    controller.changeStatus(2);
    controller.changeAuthorStatus(1);
    ProjectGroupTag chosen;
    // The id alone is set. The text "# 婚纱" expected below therefore has to be looked up by the
    // controller.
    chosen.id = tag;
    controller.selectTag(chosen);
    controller.applyKeyword(QStringLiteral("婚礼"));
    // The keyword comes last, so the search that carries it carries every
    // filter; a quiet spell alone can pass while it is still on its way.
    const auto lastWith = [this](const QString &path, const QString &key, const QString &value) {
        // Looks at the newest request to the path only; an earlier search with fewer filters
        // doesn't count.
        const QList<LoggedRequest> sent = requestLog().forPath(path);
        return !sent.isEmpty() && plistQueryValue(sent.last(), key) == value;
    };
    ASSERT_TRUE(waitFor([&] {
        return lastWith(QStringLiteral("/project/list/search"), QStringLiteral("keyword"), QStringLiteral("婚礼"))
               && lastWith(QStringLiteral("/project/names"), QStringLiteral("authorStatus"), QStringLiteral("1"));
    }));
    settle();
    // The order is status, author, tag, keyword, whatever order they were set in.
    EXPECT_EQ(controller.getSearchConditionHasNames(),
              (QStringList{"待选片", "我创建的", "# 婚纱", "婚礼"}));
    const LoggedRequest last = requestLog().forPath(QStringLiteral("/project/list/search")).last();
    EXPECT_EQ(plistQueryValue(last, "status"), "2");
    EXPECT_EQ(plistQueryValue(last, "authorStatus"), "1");
    EXPECT_EQ(plistQueryValue(last, "tagId"), QString::number(tag));
    EXPECT_EQ(plistQueryValue(last, "keyword"), "婚礼");
    // The names follow status and author, never the tag or the keyword.
    const LoggedRequest names = requestLog().forPath(QStringLiteral("/project/names")).last();
    EXPECT_EQ(plistQueryValue(names, "status"), "2");
    EXPECT_EQ(plistQueryValue(names, "authorStatus"), "1");
    EXPECT_TRUE(plistQueryValue(names, "keyword").isEmpty());
    EXPECT_TRUE(plistQueryValue(names, "tagId").isEmpty());
}

TEST_F(PlistControllerFixture, TypedTextIsNotSearchedUntilItIsAppliedOrCleared)
{
    for (int i = 0; i < 25; ++i)
        addProject(QStringLiteral("婚礼%1").arg(i), plistLocalMs(2025, 2, 1) + i * 60000);
    // Matches the letter typed below but not the applied keyword, so it would show up if the typed
    // text were ever searched.
    addProject(QStringLiteral("写真"), plistLocalMs(2025, 1, 1));
    ProjectController controller;
    start(controller);
    // Of the 26 projects 25 match, which leaves a second page of 5 for the paging check.
    controller.applyKeyword(QStringLiteral("婚礼"));
    settle();
    ASSERT_EQ(controller.projects().size(), 20);

    requestLog().clear();
    controller.setKeywordText(QStringLiteral("写"));
    settle(100);
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/project/list/search")).isEmpty());
    // Two values are kept: keyword() is what the shown list was searched with, keywordText() what
    // stands in the field. Requests and condition texts go by the first.
    EXPECT_EQ(controller.keyword(), "婚礼");
    EXPECT_EQ(controller.keywordText(), "写");
    EXPECT_EQ(controller.getSearchConditionHasNames(), QStringList{"婚礼"});

    // The next page belongs to the search shown.
    controller.scrolled(10, 10);
    settle();
    const LoggedRequest more = requestLog().forPath(QStringLiteral("/project/list/search")).last();
    EXPECT_EQ(plistQueryValue(more, "keyword"), "婚礼");
    // Goes on from the 20 listed, under the applied keyword; 20 and 5 make the 25 checked next.
    EXPECT_EQ(plistQueryValue(more, "offset"), "20");
    EXPECT_EQ(controller.projects().size(), 25);

    // An event's reload searches with the applied keyword too.
    bus().emitEvent(Events::projectCreated);
    settle();
    EXPECT_EQ(plistQueryValue(requestLog().forPath(QStringLiteral("/project/list/search")).last(), "keyword"),
              "婚礼");

    // Emptying the field needs no applyKeyword: it clears the applied keyword and searches again
    // by itself.
    controller.setKeywordText(QString());
    settle();
    EXPECT_TRUE(controller.keyword().isEmpty());
    EXPECT_TRUE(controller.getSearchConditionHasNames().isEmpty());
    EXPECT_TRUE(plistQueryValue(requestLog().forPath(QStringLiteral("/project/list/search")).last(), "keyword")
                    .isEmpty());
    controller.onClose();
}

TEST_F(PlistControllerFixture, TagListLeadsWithAllHoldingTheSum)
{
    ProjectController controller;
    start(controller);
    // With no tags in the studio the list still holds its leading entry "全部".
    ASSERT_EQ(controller.projectGroupTagList().size(), 1);
    EXPECT_EQ(controller.projectGroupTagList().first().title, "全部");
    EXPECT_EQ(controller.projectGroupTagList().first().count, 0);

    const qint64 a = addTag(QStringLiteral("婚纱"));
    const qint64 b = addTag(QStringLiteral("亲子"));
    // Projects 0 and 1 get the first tag and project 2 the second, so the counts are 2 and 1.
    for (int i = 0; i < 3; ++i)
        db().exec(QStringLiteral("INSERT INTO project_tag_maps (tag_id, pid) VALUES (?, ?)"),
                  {i < 2 ? a : b, addProject(QStringLiteral("p%1").arg(i), plistLocalMs(2025, 1, 2 + i))});
    bool done = false;
    // The rows went straight into the database and no event told of them, so the list has to be
    // loaded by hand.
    controller.loadProjectGroupTagList([&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    const auto &tags = controller.projectGroupTagList();
    ASSERT_EQ(tags.size(), 3);
    EXPECT_EQ(tags.at(0).id, 0);
    EXPECT_EQ(tags.at(0).count, 0);
    // The sum 2 + 1 stands in projectCount, while count stays 0 on this entry; the other tags
    // carry their numbers in count.
    EXPECT_EQ(tags.at(0).projectCount, 3);
    // Below the order number 1 that addTag writes, which keeps the entry in front when sorted by
    // it.
    EXPECT_EQ(tags.at(0).orderNum, -1);
    qint64 counted = 0;
    for (const ProjectGroupTag &tag : tags.mid(1))
        counted += tag.count;
    EXPECT_EQ(counted, 3);
    controller.onClose();
}

// ---- events ------------------------------------------------------------------

TEST_F(PlistControllerFixture, EventsReplaceRemoveAndResetInPlace)
{
    const qint64 tag = addTag(QStringLiteral("婚纱"));
    const qint64 other = addTag(QStringLiteral("亲子"));
    const qint64 march = addProject(QStringLiteral("三月"), plistLocalMs(2025, 3, 3));
    const qint64 february = addProject(QStringLiteral("二月"), plistLocalMs(2025, 2, 3));
    ProjectController controller;
    start(controller);
    ASSERT_EQ(controller.groups().size(), 2);

    QSignalSpy replaced(&controller, &ProjectPagedList::projectReplaced);
    QSignalSpy reset(&controller, &ProjectPagedList::listReset);
    // The row is changed without the controller knowing. The event below carries the id only, so
    // the new title has to come from reading that project.
    db().exec(QStringLiteral("UPDATE projects SET title = ? WHERE id = ?"), {QStringLiteral("三月改"), march});
    requestLog().clear();
    bus().emitEvent(Events::projectUpdated, QVariantMap{{QStringLiteral("value"), march}});
    settle();
    ASSERT_EQ(replaced.size(), 1);
    // The signal's argument is the position in the list; March is the newest and stands at 0.
    EXPECT_EQ(replaced.first().first().toInt(), 0);
    EXPECT_EQ(controller.projects().first().title, "三月改");
    // projects() and groups() both have to show the new record, or the grid would disagree with
    // the list.
    EXPECT_EQ(controller.groups().first().projects.first().title, "三月改");
    // One record was read; the list was neither searched again nor reset, so a view can keep its
    // place.
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/project/list/search")).isEmpty());
    EXPECT_EQ(reset.size(), 0);

    // Not listed: nothing changes.
    bus().emitEvent(Events::projectUpdated, QVariantMap{{QStringLiteral("value"), 999999}});
    settle();
    EXPECT_EQ(replaced.size(), 1);

    Project gone;
    // The id is enough for the list to find the project it has to drop.
    gone.id = february;
    bus().emitEvent(Events::projectDeleted, QVariant::fromValue(gone));
    // Checked without waiting: the removal happens while the event is being delivered.
    EXPECT_EQ(plistIds(controller.projects()), QList<qint64>{march});
    ASSERT_EQ(controller.groups().size(), 1); // its month went with it
    EXPECT_EQ(controller.groups().first().key, "03-2025");
    // Lets requests set off by the deletion finish, so they don't mix with those counted further
    // on.
    settle();

    // Deleting another tag reloads the tags only; the selected one resets the filter.
    ProjectGroupTag selected;
    selected.id = tag;
    controller.selectTag(selected);
    settle();
    // Selecting the tag has itself searched the list; that search must not count against the event
    // below.
    requestLog().clear();
    ProjectGroupTag otherTag;
    otherTag.id = other;
    bus().emitEvent(ProjectGroupTagEventType::deleted, QVariant::fromValue(otherTag));
    settle();
    EXPECT_EQ(controller.tagId(), tag);
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/project/list/search")).isEmpty());
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/project/group/tag/list")).size(), 1);

    bus().emitEvent(ProjectGroupTagEventType::deleted, QVariant::fromValue(selected));
    // The filter is reset during the event; the search that follows from it is waited for on the
    // next line.
    EXPECT_EQ(controller.tagId(), 0);
    settle();
    const auto searches = requestLog().forPath(QStringLiteral("/project/list/search"));
    ASSERT_EQ(searches.size(), 1);
    // A tagId of 0 is sent rather than left out, and stands for no tag filter.
    EXPECT_EQ(plistQueryValue(searches.first(), "tagId"), "0");
    controller.onClose();
}

TEST_F(PlistControllerFixture, ListenersAreGoneAfterClosing)
{
    const QList<EventKey> projectKeys = {Events::projectCreated, Events::projectUpdated, Events::projectDeleted,
                                         Events::projectUnDeleted};
    const QList<EventKey> tagKeys = {ProjectGroupTagEventType::created, ProjectGroupTagEventType::createAndMaped,
                                     ProjectGroupTagEventType::updated, ProjectGroupTagEventType::mapUpdated,
                                     ProjectGroupTagEventType::deleted, Events::projectTagsUpdated,
                                     Events::projectTagMapUpdated};
    // Listener counts in a fixed order, the four project events first and the seven tag events
    // after them; plus() relies on that order.
    const auto counts = [&] {
        QList<int> out;
        for (const EventKey &key : projectKeys + tagKeys)
            out.append(bus().listenerCount(key));
        return out;
    };
    // Taken before any controller exists, since others may listen on the same bus. The checks
    // compare with this, not with zero.
    const QList<int> before = counts();
    // The expected counts when each project event has gained the first number of listeners and
    // each tag event the second.
    const auto plus = [&](int projects, int tags) {
        QList<int> out = before;
        for (int i = 0; i < out.size(); ++i)
            out[i] += i < projectKeys.size() ? projects : tags;
        return out;
    };

    Registry registry;
    {
        // Taking the lease already starts the controller, so its listeners are there without a
        // call to onInit. The end of the block gives the lease back, and the counts must return to
        // where they were.
        auto lease = registry.leaseNew<ProjectController>();
        EXPECT_EQ(counts(), plus(1, 1));
        // Four project events and seven tag events, one listener for each.
        EXPECT_EQ(lease->listenerCount(), 11);
        settle();
    }
    EXPECT_EQ(counts(), before);
    {
        auto lease = registry.leaseNew<FastProjectController>();
        EXPECT_EQ(counts(), plus(1, 1));
        EXPECT_EQ(lease->listenerCount(), 11);
        settle();
    }
    EXPECT_EQ(counts(), before);
    {
        // The argument is the status the dialog shows; it is found again as status=2 in the
        // request below.
        auto lease = registry.leaseNew<ProjectListController>(2);
        // This list has no tag filter, so it listens to the four project events and to none of the
        // tag events.
        EXPECT_EQ(counts(), plus(1, 0));
        EXPECT_EQ(lease->listenerCount(), 4);
        settle();
        EXPECT_EQ(plistQueryValue(requestLog().forPath(QStringLiteral("/project/list/ignore")).last(), "status"),
                  "2");
    }
    EXPECT_EQ(counts(), before);
    {
        auto lease = registry.leaseNew<RecycleController>();
        EXPECT_EQ(counts(), plus(1, 0));
        settle();
    }
    EXPECT_EQ(counts(), before);

    // Nothing reaches the closed lists any more.
    requestLog().clear();
    // Either event would make a list still listening reload or look for a project to drop.
    bus().emitEvent(Events::projectCreated);
    bus().emitEvent(Events::projectDeleted, QVariant::fromValue(Project()));
    settle(150);
    EXPECT_EQ(requestLog().size(), 0);
}

// ---- late answers ------------------------------------------------------------

TEST_F(PlistControllerFixture, ALateFirstPageIsOvertakenByTheLaterLoad)
{
    addProject(QStringLiteral("婚礼"), plistLocalMs(2025, 2, 1));
    addProject(QStringLiteral("写真"), plistLocalMs(2025, 2, 2));
    // Used up by the first request, from onInit; the search with the keyword is answered without
    // delay and so overtakes it.
    faults().add(QStringLiteral("/project/list/search"), Fault::delay(500));
    ProjectController controller;
    QSignalSpy reset(&controller, &ProjectPagedList::listReset);
    controller.onInit();
    // Called while the first page is still on its way, which is the situation under test.
    controller.applyKeyword(QStringLiteral("婚礼"));
    ASSERT_TRUE(waitFor([&] { return reset.size() == 1; }));
    ASSERT_EQ(controller.projects().size(), 1);
    // The first, unfiltered page answers afterwards and is dropped.
    ASSERT_TRUE(settleHeldAnswers()) << "the late first page never came";
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/project/list/search")).size(), 2);
    // The dropped answer doesn't even emit listReset, so a view never flickers back to the
    // unfiltered list.
    EXPECT_EQ(reset.size(), 1);
    ASSERT_EQ(controller.projects().size(), 1);
    EXPECT_EQ(controller.projects().first().title, "婚礼");
    controller.onClose();
}

TEST_F(PlistControllerFixture, AReloadVoidsThePendingNextPage)
{
    const QList<qint64> ids = addProjects(30);
    ProjectListController list;
    start(list);
    // Added after start(), so that it delays the next page and not the first one.
    faults().add(QStringLiteral("/project/list/ignore"), Fault::delay(400));
    list.scrolled(50, 50);
    ASSERT_TRUE(list.isLoadingMore());
    bool reloaded = false;
    list.loadProjectList([&] { reloaded = true; });
    // The reload ends the pending page at once, before either answer is in, so a new arrival at
    // the end is not blocked by it.
    EXPECT_FALSE(list.isLoadingMore());
    ASSERT_TRUE(waitFor([&] { return reloaded; }));
    ASSERT_TRUE(settleHeldAnswers()) << "the late next page never came";
    // The late page held the other 10 projects; appending them would give 30.
    EXPECT_EQ(plistIds(list.projects()), ids.mid(0, 20));
    EXPECT_FALSE(list.isLoadingMore());
    list.onClose();
}

TEST_F(PlistControllerFixture, PagingThroughFailedAndLateAnswersLosesNothing)
{
    const QList<qint64> expected = addProjects(97);
    // Three answers in ten fail or come late, in a fixed pattern.
    const QString path = QStringLiteral("/project/list/ignore");
    for (int i = 0; i < 60; ++i) {
        // For i from 0 to 9 the value runs 0, 7, 4, 1, 8, 5, 2, 9, 6, 3: the third request gets a
        // 503, the fourth a refusal and the fifth a late answer, then the pattern repeats. The
        // default case queues a delay of 0, because each request takes one entry and the places
        // have to be kept.
        switch ((i * 7) % 10) {
        case 1: faults().add(path, Fault::bodyCode(QStringLiteral("0001"))); break;
        case 4: faults().add(path, Fault::httpStatus(503)); break;
        case 8: faults().add(path, Fault::delay(250)); break;
        default: faults().add(path, Fault::delay(0)); break;
        }
    }
    ProjectListController list;
    list.onInit();
    ASSERT_TRUE(waitFor([&] { return !list.isLoading(); }));
    bool reloadedOnce = false;
    // A bound instead of an endless loop. A round whose page fails adds nothing, and the next
    // round asks for the same page again.
    for (int round = 0; round < 80; ++round) {
        list.scrolled(1000, 1000);
        // Waits for a moment when at least two pages are listed and a further one is pending, so
        // the reload really cuts into a next page.
        if (!reloadedOnce && list.projects().size() >= 40 && list.isLoadingMore()) {
            // A refresh in the middle of a next page starts over.
            reloadedOnce = true;
            bool reloaded = false;
            list.loadProjectList([&] { reloaded = true; });
            ASSERT_TRUE(waitFor([&] { return reloaded; }));
        }
        ASSERT_TRUE(waitFor([&] { return !list.isLoadingMore(); }));
        // Having all 97 is not enough: hasMore turns false on a page without projects, so one more
        // request is needed after the last of them.
        if (list.projects().size() == expected.size() && !list.hasMore())
            break;
    }
    // Longer than the 250 ms of the delayed answers, so one voided by the reload has had its
    // chance to do damage before the list is compared.
    settle(350);
    EXPECT_TRUE(reloadedOnce);
    EXPECT_EQ(plistIds(list.projects()), expected);
    qsizetype grouped = 0;
    for (const ProjectMonthGroup &group : list.groups())
        grouped += group.projects.size();
    // The groups are filled page by page beside the list, so a project lost or doubled there would
    // show in this sum.
    EXPECT_EQ(grouped, expected.size());
    list.onClose();
}

TEST_F(PlistControllerFixture, ARefreshThatFailsKeepsTheListAndSaysWhy)
{
    // Three removed projects, which only the bin lists.
    const QList<qint64> ids = addProjects(3, 1);
    RecycleController bin;
    start(bin);
    ASSERT_EQ(plistIds(bin.projects()), ids);

    faults().add(QStringLiteral("/project/list/removed"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("服务繁忙")));
    std::optional<CallStatus> answered;
    // refresh() hands the status to its callback, unlike loadProjectList() below, whose callback
    // has no argument; there the outcome is read from lastLoadStatus().
    bin.refresh([&](const CallStatus &status) { answered = status; });
    ASSERT_TRUE(waitFor([&] { return answered.has_value(); }));
    EXPECT_FALSE(answered->ok());
    EXPECT_EQ(answered->message, "服务繁忙");
    EXPECT_EQ(plistIds(bin.projects()), ids);

    // A plain load of the same list that fails keeps it too, and says why.
    faults().add(QStringLiteral("/project/list/removed"), Fault::httpStatus(503));
    bool loaded = false;
    bin.loadProjectList([&] { loaded = true; });
    ASSERT_TRUE(waitFor([&] { return loaded; }));
    EXPECT_EQ(plistIds(bin.projects()), ids);
    EXPECT_FALSE(bin.lastLoadStatus().ok());
    // Three projects were less than a full page, and the failed load does not turn this to true.
    EXPECT_FALSE(bin.hasMore());
    bin.onClose();
}

// ---- creation ----------------------------------------------------------------

TEST_F(PlistControllerFixture, CreationAnnouncesInOrderAndBindsThePlan)
{
    const qint64 a = addTag(QStringLiteral("婚纱"));
    const qint64 b = addTag(QStringLiteral("亲子"));
    // Needs a plan of this studio that no project holds yet; the test stops here if there is none.
    const auto plan = db().scalar(QStringLiteral("SELECT id FROM plans WHERE gid = ? AND project_id IS NULL LIMIT 1"),
                                  {mainSession().gid});
    ASSERT_TRUE(plan.has_value());
    const auto setting = db().scalar(QStringLiteral("SELECT id FROM project_presets WHERE gid = ? LIMIT 1"),
                                     {mainSession().gid});
    ASSERT_TRUE(setting.has_value());

    ProjectController controller;
    // Grants this one right, which is enough to create a project.
    controller.setPermissionTest([](PermissionKey key) { return key == PermissionKeys::manageProject; });
    QStringList heard;
    QList<EventBus::ListenerId> ids;
    // The listeners write into locals of this test, so they are taken off again as soon as the
    // answer is in.
    ids << bus().on(Events::projectCreated, [&](const QVariant &) { heard << "projectCreated"; });
    ids << bus().on(Events::planUpdated, [&](const QVariant &) { heard << "planUpdated"; });
    ids << bus().on(ProjectGroupTagEventType::mapUpdated, [&](const QVariant &) { heard << "mapUpdated"; });

    std::optional<Project> created;
    bool answered = false;
    controller.createProject(plan->toLongLong(), setting->toLongLong(), QList<qint64>{a, b},
                             QStringLiteral("新项目"), [&](const CreatedProject &made) {
                                 created = made.project;
                                 answered = true;
                             });
    ASSERT_TRUE(waitFor([&] { return answered; }));
    for (EventBus::ListenerId id : ids)
        bus().off(id);
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->title, "新项目");
    // The screen's own news first, then what the create touched.
    EXPECT_EQ(heard, (QStringList{"mapUpdated", "projectCreated", "planUpdated"}));
    EXPECT_EQ(takeInfoBars(), QStringList{"创建成功|"});
    const auto body = nlohmann::json::parse(lastRequest(QStringLiteral("/project/create")).body.toStdString());
    EXPECT_EQ(body.value("type", 0), 1);
    // The type of the default decides the type returned: with 0LL the id is read as a 64-bit
    // number and not cut to an int.
    EXPECT_EQ(body.value("planId", 0LL), plan->toLongLong());
    EXPECT_EQ(body["tagIds"], nlohmann::json::array({a, b}));

    // Asks the backend itself for the project's plan, since the event and the request body alone
    // don't prove that it was bound.
    const HttpAnswer bound = get(QStringLiteral("/plan/info/project?projectId=%1").arg(created->id), &mainSession());
    ASSERT_TRUE(bound.json()["data"].is_object());
    EXPECT_EQ(bound.json()["data"]["id"].get<qint64>(), plan->toLongLong());

    // Without a plan or tags only the creation is announced.
    heard.clear();
    // The listeners of the first round are already off; the list is emptied so that the loop below
    // doesn't take them off twice.
    ids.clear();
    ids << bus().on(Events::projectCreated, [&](const QVariant &) { heard << "projectCreated"; });
    ids << bus().on(Events::planUpdated, [&](const QVariant &) { heard << "planUpdated"; });
    ids << bus().on(ProjectGroupTagEventType::mapUpdated, [&](const QVariant &) { heard << "mapUpdated"; });
    answered = false;
    // No plan is nullopt and no tags an empty list. Both planUpdated and mapUpdated then have
    // nothing to tell and stay out.
    controller.createProject(std::nullopt, setting->toLongLong(), QList<qint64>{}, QStringLiteral("另一个"),
                             [&](const CreatedProject &) { answered = true; });
    ASSERT_TRUE(waitFor([&] { return answered; }));
    for (EventBus::ListenerId id : ids)
        bus().off(id);
    EXPECT_EQ(heard, QStringList{"projectCreated"});
}

TEST_F(PlistControllerFixture, CreationWithoutTheRightIsRefusedAndSendsNothing)
{
    ProjectController controller;
    // The user may see projects but not manage them.
    controller.setPermissionTest([](PermissionKey key) { return key == PermissionKeys::viewProjects; });
    int created = 0;
    const auto id = bus().on(Events::projectCreated, [&](const QVariant &) { ++created; });
    bool answered = false;
    // Starts with a project in it, so finding it empty afterwards proves that the callback handed
    // over nothing, not merely that it never wrote.
    std::optional<Project> project{Project()};
    controller.createProject(std::nullopt, 1, std::nullopt, QStringLiteral("新项目"),
                             [&](const CreatedProject &made) {
                                 project = made.project;
                                 answered = true;
                             });
    bus().off(id);
    // No wait comes before this: the refusal is answered within the call, as nothing has to be
    // asked of the backend.
    EXPECT_TRUE(answered);
    EXPECT_FALSE(project.has_value());
    EXPECT_EQ(created, 0);
    EXPECT_EQ(takeInfoBars(), QStringList{"抱歉：|您没有该操作的权限，请联系管理员"});
    settle(100);
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/project/create")).isEmpty());
}

// ---- fast projects -------------------------------------------------------------

TEST_F(PlistControllerFixture, TheFastListKeepsToFastProjectsTheirStatusesAndColumns)
{
    const qint64 travel = addTag(QStringLiteral("旅拍"));
    const qint64 party = addTag(QStringLiteral("年会"));
    // Listed by last update, the months interleave: March, January, March.
    const qint64 a = addProject(QStringLiteral("大理旅拍"), plistLocalMs(2025, 3, 2), plistLocalMs(2025, 3, 30), 0, 3, 2);
    const qint64 b = addProject(QStringLiteral("三亚旅拍"), plistLocalMs(2025, 1, 9), plistLocalMs(2025, 3, 20), 0, 3, 2);
    const qint64 c = addProject(QStringLiteral("公司年会"), plistLocalMs(2025, 3, 5), plistLocalMs(2025, 3, 10), 0, 3, 6);
    // A standard project with the latest update of all: it would head the list if the type were
    // not part of the search.
    addProject(QStringLiteral("标准项目"), plistLocalMs(2025, 3, 6), plistLocalMs(2025, 3, 31), 0, 1, 2);
    for (const qint64 pid : {a, b})
        db().exec(QStringLiteral("INSERT INTO project_tag_maps (tag_id, pid) VALUES (?, ?)"), {travel, pid});
    db().exec(QStringLiteral("INSERT INTO project_tag_maps (tag_id, pid) VALUES (?, ?)"), {party, c});

    FastProjectController controller;
    // Known before the controller is started, so the status choices don't depend on any answer.
    EXPECT_EQ(controller.statusKeys(), (QList<int>{0, 1, 2, 6}));
    start(controller);
    ASSERT_EQ(plistIds(controller.projects()), (QList<qint64>{a, b, c}));
    ASSERT_EQ(controller.groups().size(), 2);
    EXPECT_EQ(controller.groups().at(0).key, "03-2025");
    EXPECT_EQ(plistIds(controller.groups().at(0).projects), (QList<qint64>{a, c})); // c joins its own month
    EXPECT_EQ(controller.groups().at(1).key, "01-2025");
    // The names offered for searching are limited to fast projects too.
    EXPECT_EQ(plistQueryValue(requestLog().forPath(QStringLiteral("/project/names")).last(), "type"), "3");

    // The chips count the columns' fast projects; "全部" counts nothing.
    const auto &tags = controller.projectGroupTagList();
    ASSERT_EQ(tags.size(), 3);
    EXPECT_EQ(tags.at(0).title, "全部");
    EXPECT_EQ(tags.at(0).count, 0);
    // Unlike the standard pane, where projectCount on this entry holds the sum, the fast list
    // leaves it at 0.
    EXPECT_EQ(tags.at(0).projectCount, 0);
    // Two projects were mapped to the first tag and one to the second.
    for (const ProjectGroupTag &tag : tags.mid(1))
        EXPECT_EQ(tag.count, tag.id == travel ? 2 : 1) << tag.title.toStdString();

    controller.changeStatus(2);
    controller.changeAuthorStatus(1);
    ProjectGroupTag chosen;
    chosen.id = travel;
    controller.selectTag(chosen);
    controller.applyKeyword(QStringLiteral("旅拍"));
    settle();
    // The tag and the keyword read alike here; the leading "# " tells them apart.
    EXPECT_EQ(controller.getSearchConditionHasNames(), (QStringList{"待选片", "我创建的", "# 旅拍", "旅拍"}));
    const LoggedRequest last = requestLog().forPath(QStringLiteral("/project/list/search")).last();
    EXPECT_EQ(plistQueryValue(last, "type"), "3");
    EXPECT_EQ(plistQueryValue(last, "tagId"), QString::number(travel));

    // Deleting the column filtered by resets the filter and reloads.
    requestLog().clear();
    // The log was cleared just before, so the one search found below is the reload caused by this
    // event.
    bus().emitEvent(ProjectGroupTagEventType::deleted, QVariant::fromValue(chosen));
    EXPECT_EQ(controller.tagId(), 0);
    settle();
    ASSERT_EQ(requestLog().forPath(QStringLiteral("/project/list/search")).size(), 1);
    EXPECT_EQ(plistQueryValue(requestLog().forPath(QStringLiteral("/project/list/search")).first(), "tagId"), "0");
    // The tag's text is gone, while status, author and keyword are still applied.
    EXPECT_EQ(controller.getSearchConditionHasNames(), (QStringList{"待选片", "我创建的", "旅拍"}));

    // A fast project is created as one.
    const auto setting = db().scalar(QStringLiteral("SELECT id FROM project_presets WHERE gid = ? LIMIT 1"),
                                     {mainSession().gid});
    ASSERT_TRUE(setting.has_value());
    // Grants every right, so the creation below is not stopped by the permission check.
    controller.setPermissionTest([](PermissionKey) { return true; });
    std::optional<Project> created;
    bool answered = false;
    // The same call as on the standard controller; the type 3 in the body and in the created
    // project comes from the controller, not from an argument.
    controller.createProject(std::nullopt, setting->toLongLong(), QList<qint64>{party}, QStringLiteral("厦门旅拍"),
                             [&](const CreatedProject &made) {
                                 created = made.project;
                                 answered = true;
                             });
    ASSERT_TRUE(waitFor([&] { return answered; }));
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->type, 3);
    const auto body = nlohmann::json::parse(lastRequest(QStringLiteral("/project/create")).body.toStdString());
    EXPECT_EQ(body.value("type", 0), 3);
    // Without a plan the key is left out of the body instead of being sent as 0 or null.
    EXPECT_FALSE(body.contains("planId"));
    controller.onClose();
}

} // namespace
} // namespace vantrel::standin
