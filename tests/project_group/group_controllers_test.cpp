// The group projects' controllers against the in-process stand-in: the
// pane's paged list and its events, the tag dialog's order, the group
// page's members (order, readiness, merged reloads, private picking, tag
// links) and the folder scans for new members.

#include "support/service_fixture.h"

#include "controller/project_group/group_tag_controller.h"
#include "controller/project_group/photo_splitter_controller.h"
#include "controller/project_group/project_group_controller.h"
#include "controller/project_group/project_group_detail_controller.h"
#include "controller/splitter/splitter_model.h"
#include "model/project_simple.h"
#include "page/project/project_group_tag_edit_dialog.h"
#include "platform/event_bus.h"
#include "model/project_group_tag_event_type.h"
#include "platform/overlay_host.h"
#include "routes/project_records.h"
#include "service/base_service.h"
#include "service/project_group_service.h"
#include "service/project_service.h"
#include "service/write_runner.h"
#include "widget/loading_dialog.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace vantrel::standin {
namespace {

// Noon keeps the date clear of midnight on both sides. addGroups steps on from here by 24 hours at
// a time, and a clock change of an hour would move the time to 11 or 13 but leave the day as
// meant.
qint64 gctlLocalMs(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0)).toMSecsSinceEpoch();
}

// A key that is absent gives an empty string, just like a key without a value, so a comparison
// with an empty string cannot tell the two apart.
QString gctlQuery(const LoggedRequest &request, const QString &key)
{
    return QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(key, QUrl::FullyDecoded);
}

// Keeps the order of the list, so comparing the result checks the order as well as which groups
// are there.
QList<qint64> gctlIds(const QList<ProjectGroup> &groups)
{
    QList<qint64> ids;
    for (const ProjectGroup &g : groups)
        ids.append(g.id);
    return ids;
}

QList<qint64> gctlMemberIds(const QList<Project> &members)
{
    QList<qint64> ids;
    for (const Project &p : members)
        ids.append(p.id);
    return ids;
}

// Gives the controllers what they need without a real page: a signed-in account, a bare widget on
// which their info bars and dialogs appear, and tables holding just what a test adds. The add
// helpers write straight to the database, so they send no request and no event; a controller
// learns of such rows by its next read.
class GroupCtlFixture : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be asked
        // for here before the rest is built on it.
        if (HasFatalFailure())
            return;
        page = std::make_unique<QWidget>();
        page->resize(1318, 720);
        OverlayHost::install(page.get());
        page->show();
        // Set after the overlay host is installed and the widget shown, so whatever a controller
        // raises from here on finds a place to appear.
        ViewUtil::setGlobalContext(page.get());
        signInAsMain();
        // Rows already present would shift the page sizes, counts and orders that the tests
        // compare with fixed numbers.
        for (const char *table : {"project_tag_maps", "project_groups", "projects", "project_tags", "project_orders",
                                  "project_photos"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        requestLog().clear();
    }

    void TearDown() override
    {
        // The context is cleared before the widget goes, so nothing can reach a deleted one
        // through it. Events still queued are then delivered while the base fixture's services are
        // up, which is why its TearDown comes last.
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        QApplication::processEvents();
        ServiceFixture::TearDown();
    }

    Database &db() { return standIn().database(); }

    // Returns 0 when the insert fails. Both times are set to createTime, which decides the group's
    // place in the pane and its month.
    qint64 addGroup(const QString &title, qint64 createTime)
    {
        return db().insert(QStringLiteral("INSERT INTO project_groups (gid, title, settings, create_time, last_update_time)"
                                          " VALUES (?, ?, ?, ?, ?)"),
                           {mainSession().gid, title, QString::fromStdString(ProjectRecords::defaultSettings().dump()),
                            createTime, createTime})
            .value_or(0);
    }

    // `count` groups a day apart, the newest first in the list.
    QList<qint64> addGroups(int count)
    {
        QList<qint64> newestFirst;
        // Prepending turns the order of creation into the order of the list: with 25 groups, i = 0
        // is 1 January and ends up last, i = 24 is 25 January and comes first. The LL suffix keeps
        // the product in 64 bits; as a 32-bit int it would overflow from i = 25, at 2,160,000,000.
        for (int i = 0; i < count; ++i)
            newestFirst.prepend(addGroup(QStringLiteral("团体%1").arg(i), gctlLocalMs(2025, 1, 1) + i * 86400000LL));
        return newestFirst;
    }

    // Members get the same creation time, so `sort` is what sets their order. Returns 0 when the
    // insert fails.
    qint64 addMember(qint64 group, const QString &title, qint64 status, int sort)
    {
        return db().insert(QStringLiteral("INSERT INTO projects (gid, type, group_id, title, status, settings, sort_num,"
                                          " create_time, last_update_time) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?)"),
                           {mainSession().gid, group, title, status,
                            QString::fromStdString(ProjectRecords::defaultSettings().dump()), sort, 1, 1})
            .value_or(0);
    }

    qint64 addTag(const QString &title, int order)
    {
        return db().insert(QStringLiteral("INSERT INTO project_tags (gid, title, order_num) VALUES (?, ?, ?)"),
                           {mainSession().gid, title, order})
            .value_or(0);
    }

    // The path must match exactly. The log's order is kept, so first() and last() of the result
    // are the earliest and the latest request.
    QList<LoggedRequest> requestsTo(const QString &path)
    {
        QList<LoggedRequest> out;
        for (const LoggedRequest &r : requestLog().all())
            if (r.path == path)
                out.append(r);
        return out;
    }

    void settle() { settleRequests(250, 8000); }

    std::unique_ptr<QWidget> page;
};

// ---- the pane's list ---------------------------------------------------------

TEST_F(GroupCtlFixture, PaneHasMoreFollowsPageSizes)
{
    const struct
    {
        int groups;
        bool ringAfterFirst;
        // By these rows a first read promises more when it brings a full page of 20, while a next
        // page does so when it brings anything at all. 25 groups give 20 and then 5, and stay
        // true; 20 give 20 and then none, and turn false; 19 fall short at once.
        bool ringAfterMore;
    } rows[] = {{20, true, false}, {19, false, false}, {25, true, true}, {0, false, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.groups);
        db().exec(QStringLiteral("DELETE FROM project_groups"));
        addGroups(row.groups);
        requestLog().clear();
        ProjectGroupController c;
        c.onInit();
        settle();
        EXPECT_FALSE(c.isLoading());
        EXPECT_EQ(c.hasMore(), row.ringAfterFirst);
        EXPECT_EQ(c.projectGroupList().size(), std::min(row.groups, 20));
        c.scrolled(300, 300); // the end of the list
        settle();
        const auto searches = requestsTo(QStringLiteral("/project/group/list/search"));
        // Two searches in each row, even where hasMore was already false: reaching the end asks
        // regardless. The offset is the number of groups held, so 19 groups ask from 19 and an
        // empty list asks from 0 again.
        ASSERT_EQ(searches.size(), 2);
        EXPECT_EQ(gctlQuery(searches.last(), QStringLiteral("offset")), QString::number(std::min(row.groups, 20)));
        EXPECT_EQ(gctlQuery(searches.first(), QStringLiteral("status")), QStringLiteral("0"));
        EXPECT_EQ(gctlQuery(searches.first(), QStringLiteral("keyword")), QString());
        EXPECT_EQ(c.hasMore(), row.ringAfterMore);
        c.scrolled(0, 300); // the top is no end
        settle();
        EXPECT_EQ(requestsTo(QStringLiteral("/project/group/list/search")).size(), 2);
        // Takes the controller's listeners off the bus before it is destroyed at the end of this
        // pass. Without it they would still be there when the next row runs.
        c.onClose();
    }
}

// A next page that fails adds nothing and keeps "more to come": its failure
// is told and the next arrival at the end asks for the same page again.
TEST_F(GroupCtlFixture, PaneKeepsMoreAfterAFailedNextPageAndAsksForItAgain)
{
    addGroups(25);
    ProjectGroupController c;
    c.onInit();
    settle();
    ASSERT_EQ(c.projectGroupList().size(), 20);
    const QString path = QStringLiteral("/project/group/list/search");
    // Log and info bars are emptied after the first page, so the two searches and the single
    // failure bar below come from the scrolls.
    requestLog().clear();
    takeInfoBars(page.get());
    faults().add(path, Fault::httpStatus(503));
    c.scrolled(300, 300);
    ASSERT_TRUE(waitFor([&] { return !c.isLoadingMore(); }, 8000));
    EXPECT_TRUE(c.hasMore());
    EXPECT_EQ(c.projectGroupList().size(), 20);
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("失败：|系统繁忙")});

    // The fault was used up by the first try. Both requests must ask from offset 20: had the
    // failed page moved the offset on to 40, the groups 21 to 25 would be lost for good.
    c.scrolled(300, 300);
    ASSERT_TRUE(waitFor([&] { return !c.isLoadingMore(); }, 8000));
    const auto searches = requestsTo(path);
    ASSERT_EQ(searches.size(), 2);
    EXPECT_EQ(gctlQuery(searches.first(), QStringLiteral("offset")), QStringLiteral("20"));
    EXPECT_EQ(gctlQuery(searches.last(), QStringLiteral("offset")), QStringLiteral("20"));
    EXPECT_EQ(c.projectGroupList().size(), 25);
    c.onClose();
}

TEST_F(GroupCtlFixture, PaneSectionsKeepEachGroupInItsOwnMonth)
{
    const auto group = [](qint64 id, int month, int day) {
        ProjectGroup g;
        g.id = id;
        g.createTime = gctlLocalMs(2024, month, day);
        return g;
    };
    // Newest first, then a page that arrives out of order.
    const QList<ProjectGroup> groups{group(1, 3, 20), group(2, 3, 2), group(3, 2, 15), group(4, 3, 1)};
    // Group 4, of 1 March, comes after February's group 3. Sections cut wherever the month changes
    // would give three, with March twice; here it joins the March section already made. The
    // sections themselves stand in the order in which their months first appear.
    const QList<ProjectGroupSection> sections = ProjectGroupController::sectionsOf(groups);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections.at(0).key, QStringLiteral("03-2024"));
    EXPECT_EQ(gctlIds(sections.at(0).groups), (QList<qint64>{1, 2, 4}));
    EXPECT_EQ(sections.at(1).key, QStringLiteral("02-2024"));
    EXPECT_EQ(gctlIds(sections.at(1).groups), (QList<qint64>{3}));
}

TEST_F(GroupCtlFixture, PaneEventsCauseTheirRequests)
{
    const QList<qint64> ids = addGroups(3);
    const qint64 tag = addTag(QStringLiteral("毕业照"), 1);
    ProjectGroupController c;
    c.onInit();
    settle();
    ProjectGroupTag deleted;
    deleted.id = tag;
    Project member;
    // No such project is in the database. The pane goes by the group id in the event, so the
    // member itself need not exist.
    member.id = 99;
    member.groupId = ids.at(1);
    const struct
    {
        const char *name;
        std::function<void()> emitIt;
        // The full set of requests the event may cause. An empty list means none at all: an
        // updated project without a group id does not concern the pane, while one with a group id
        // costs a read of that group and not of the whole list.
        QStringList paths;
    } rows[] = {
        {"group created", [] { bus().emitEvent(Events::projectGroupCreated); }, {"/project/group/list/search"}},
        {"group updated", [&] { bus().emitEvent(Events::projectGroupUpdated, QVariantMap{{"value", ids.at(0)}}); },
         {"/project/group/info"}},
        {"member created", [&] { bus().emitEvent(Events::projectCreated, QVariant::fromValue(member)); },
         {"/project/group/info"}},
        {"batch created", [&] { bus().emitEvent(Events::projectCreated, QVariantMap{{"isGroup", true}, {"groupId", ids.at(2)}}); },
         {"/project/group/info"}},
        {"project updated without group", [] { bus().emitEvent(Events::projectUpdated, QVariantMap{{"value", 5}}); }, {}},
        {"member updated", [&] { bus().emitEvent(Events::projectUpdated, QVariantMap{{"value", 99}, {"groupId", ids.at(1)}}); },
         {"/project/group/info"}},
        {"member deleted", [&] { bus().emitEvent(Events::projectDeleted, QVariant::fromValue(member)); },
         {"/project/group/info"}},
        {"tag created", [] { bus().emitEvent(ProjectGroupTagEventType::created); }, {"/project/group/tag/list"}},
        {"tag map updated", [] { bus().emitEvent(ProjectGroupTagEventType::mapUpdated); },
         {"/project/group/tag/list", "/project/group/list/search"}},
        {"tags written", [] { bus().emitEvent(Events::projectTagsUpdated); }, {"/project/group/tag/list"}},
        {"filings written", [] { bus().emitEvent(Events::projectTagMapUpdated); },
         {"/project/group/tag/list", "/project/group/list/search"}},
        // Sent after every delete that reached the backend: the group is
        // read again, and leaves the list once it is in the recycle bin.
        {"group deleted",
         [&] {
             db().exec(QStringLiteral("UPDATE project_groups SET status_removed = 1 WHERE id = ?"), {ids.at(0)});
             bus().emitEvent(Events::projectGroupDeleted, QVariantMap{{"value", ids.at(0)}});
         },
         {"/project/group/info"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        requestLog().clear();
        row.emitIt();
        settle();
        QStringList paths;
        for (const LoggedRequest &r : requestLog().all())
            paths.append(r.path);
        // Sorted on both sides because two requests caused by one event may arrive in either
        // order. Repeats are kept, so a path asked for twice where one request is expected fails
        // the row.
        paths.sort();
        QStringList expected = row.paths;
        expected.sort();
        EXPECT_EQ(paths, expected);
    }
    EXPECT_FALSE(gctlIds(c.projectGroupList()).contains(ids.at(0)));

    // Deleting the selected tag returns the filter to "全部".
    c.selectTag(deleted);
    settle();
    // Selecting the tag searches too. That request is dropped here, so the one search counted
    // below is the one the deletion caused.
    requestLog().clear();
    bus().emitEvent(ProjectGroupTagEventType::deleted, QVariant::fromValue(deleted));
    settle();
    EXPECT_EQ(c.tagId(), 0);
    ASSERT_EQ(requestsTo(QStringLiteral("/project/group/list/search")).size(), 1);
    EXPECT_EQ(gctlQuery(requestsTo(QStringLiteral("/project/group/list/search")).first(), QStringLiteral("tagId")),
              QStringLiteral("0"));
    c.onClose();
    // The controller's own count could reach zero with a listener left behind on the bus, so the
    // bus is asked as well. Zero can be expected there because nothing else in this fixture
    // listens for that event.
    EXPECT_EQ(c.listenerCount(), 0);
    EXPECT_EQ(bus().listenerCount(Events::projectGroupUpdated), 0);
}

TEST_F(GroupCtlFixture, PaneDropsALoadMoreOfTheOldFilter)
{
    addGroups(25);
    ProjectGroupController c;
    c.onInit();
    settle();
    // Goes to the next request for this path, which has to be the second page of the old filter.
    faults().add(QStringLiteral("/project/group/list/search"), Fault::delay(600));
    c.loadMore();
    // Lets the load-more request leave before the filter changes. If the new filter's request went
    // first, it would take the delay and the late answer would be the wrong one.
    QApplication::processEvents();
    c.changeAuthorStatus(1); // groups of the signed-in main account: all 25, first page
    // The held page must really arrive before the list is looked at. It carries the remaining 5
    // groups, so appending it would show as 25 in place of 20; without this wait the test would
    // pass with nothing tested.
    ASSERT_TRUE(settleHeldAnswers()) << "the old filter's late page never came";
    EXPECT_EQ(c.authorStatus(), 1);
    EXPECT_EQ(c.projectGroupList().size(), 20) << "the old filter's second page is not appended";
    EXPECT_FALSE(c.isLoadingMore());
    c.onClose();
}

TEST_F(GroupCtlFixture, PaneCreatesOnlyWithPermissionAndAnnounces)
{
    const qint64 tag = addTag(QStringLiteral("活动"), 1);
    ProjectGroupController c;
    c.onInit();
    settle();
    c.setPermissionTest([](PermissionKey) { return false; });
    std::optional<ProjectGroup> made;
    c.createProjectGroup(std::nullopt, 0, QList<qint64>{tag}, QStringLiteral("毕业季"),
                         [&](const Written<ProjectGroup> &w) { made = w.value; });
    settle();
    EXPECT_FALSE(made);
    EXPECT_TRUE(requestsTo(QStringLiteral("/project/group/create")).isEmpty());

    // Grants this one key and refuses the others, which shows that it is the permission being
    // asked for.
    c.setPermissionTest([](PermissionKey key) { return key == PermissionKeys::manageProject; });
    int created = 0;
    // Counted apart from the creation: the new group is filed under a tag in the same step, so the
    // change of filings has to be announced as well.
    int mapped = 0;
    const auto a = bus().on(Events::projectGroupCreated, [&](const QVariant &) { ++created; });
    const auto b = bus().on(Events::projectTagMapUpdated, [&](const QVariant &) { ++mapped; });
    c.createProjectGroup(std::nullopt, 0, QList<qint64>{tag}, QStringLiteral("毕业季"),
                         [&](const Written<ProjectGroup> &w) { made = w.value; });
    settle();
    // Taken off before the assertions: a failing ASSERT returns at once, and these listeners would
    // stay on the bus with references to locals that are gone.
    bus().off(a);
    bus().off(b);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->title, QStringLiteral("毕业季"));
    EXPECT_EQ(created, 1);
    EXPECT_EQ(mapped, 1);
    EXPECT_TRUE(gctlIds(c.projectGroupList()).contains(made->id)) << "the list reloaded";
    c.onClose();
}

// ---- the tag dialog ----------------------------------------------------------

TEST_F(GroupCtlFixture, TagReorderShiftsLocallyAndMovesIntoPlace)
{
    const struct
    {
        int from, to;
        // The moved tag is taken out first and then put in at index `to`: from A B C, moving 0 to
        // 2 leaves B C and places A behind them.
        QStringList shown;
    } rows[] = {{0, 2, {"B", "C", "A"}}, {2, 0, {"C", "A", "B"}}, {1, 1, {"A", "B", "C"}}};
    for (const auto &row : rows) {
        // Both indexes in one number: 0 to 2 is traced as 2, 2 to 0 as 20 and 1 to 1 as 11.
        SCOPED_TRACE(row.from * 10 + row.to);
        db().exec(QStringLiteral("DELETE FROM project_tags"));
        const QList<qint64> ids{addTag("A", 1), addTag("B", 2), addTag("C", 3)};
        GroupTagController c(2);
        c.onInit();
        settle();
        requestLog().clear();
        c.reorder(row.from, row.to);
        QStringList shown;
        for (const ProjectGroupTag &t : c.tagList())
            shown.append(t.title);
        EXPECT_EQ(shown, row.shown) << "at once";
        settle();
        const LoggedRequest sent = lastRequest(QStringLiteral("/project/group/tag/reorder"));
        // newId is the tag that stood at the target place before the move, so 0 to 2 sends the ids
        // of A and C. Moving a tag onto itself still sends a request, with the same id twice; the
        // members' reorder on the group page does not.
        EXPECT_EQ(wire(sent), QStringLiteral("oldId=%1&newId=%2").arg(ids.at(row.from)).arg(ids.at(row.to)).toUtf8());
        shown.clear();
        for (const ProjectGroupTag &t : c.tagList())
            shown.append(t.title);
        EXPECT_EQ(shown, row.shown) << "the backend's order after the reload";
    }
}

TEST_F(GroupCtlFixture, TagRefusedReorderAndCountsByType)
{
    const qint64 a = addTag("A", 1);
    addTag("B", 2);
    const qint64 group = addGroup(QStringLiteral("团"), gctlLocalMs(2025, 5, 1));
    db().exec(QStringLiteral("INSERT INTO project_tag_maps (tag_id, pgid) VALUES (?, ?)"), {a, group});
    // The one filing is that of a group project. `count` follows the controller's type and is 1
    // for type 2 alone, while groupProjectCount is 1 whatever the type.
    for (const auto &[type, expected] : std::initializer_list<std::pair<std::optional<int>, qint64>>{
             {1, 0}, {2, 1}, {3, 0}, {std::nullopt, 0}}) {
        GroupTagController c(type);
        c.onInit();
        settle();
        ASSERT_EQ(c.tagList().size(), 2);
        EXPECT_EQ(c.tagList().first().count, expected);
        EXPECT_EQ(c.tagList().first().groupProjectCount, 1);
    }
    GroupTagController c(2);
    c.onInit();
    settle();
    faults().add(QStringLiteral("/project/group/tag/reorder"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("不可移动")));
    c.reorder(0, 1);
    EXPECT_EQ(c.tagList().first().title, QStringLiteral("B"));
    settle();
    EXPECT_EQ(c.tagList().first().title, QStringLiteral("A")) << "a refusal shows the backend's order again";
}

// ---- the group page ----------------------------------------------------------

class GroupPageCtlFixture : public GroupCtlFixture
{
protected:
    // Starts from a group with three members whose first read has ended and is no longer in the
    // log. Tests can therefore compare with `members` at once and count requests from zero.
    void SetUp() override
    {
        GroupCtlFixture::SetUp();
        if (HasFatalFailure())
            return;
        groupId = addGroup(QStringLiteral("毕业季"), gctlLocalMs(2025, 6, 1));
        // Statuses 2, 3 and 4 at sort places 1, 2 and 3. As no two share a status, a filter by
        // status picks out exactly one member.
        for (int i = 0; i < 3; ++i)
            members.append(addMember(groupId, QStringLiteral("成员%1").arg(i), 2 + i, i + 1));
        // Carries nothing but the id. Title, settings and members must come from the reads that
        // onInit starts, so a test that sees the title knows the group was read.
        ProjectGroup group;
        group.id = groupId;
        c = std::make_unique<ProjectGroupDetailController>(group);
        c->onInit();
        settle();
        requestLog().clear();
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp returned early, and then there is no controller. It is
        // closed and destroyed before the base fixture removes the widget it reports to.
        if (c)
            c->onClose();
        c.reset();
        GroupCtlFixture::TearDown();
    }
    // Asked of the database and not of the controller, so it shows whether a write really took
    // effect. Members in the recycle bin are left out.
    int memberCount()
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM projects WHERE group_id = ? AND status_removed = 0"),
                           {groupId})
            ->toInt();
    }
    // The order the backend holds, to compare with what the controller shows. Equal sort numbers
    // are settled by id, which keeps the result fixed.
    QList<qint64> storedOrder()
    {
        QList<qint64> ids;
        QSqlQuery rows = db().exec(QStringLiteral("SELECT id FROM projects WHERE group_id = ? AND status_removed = 0"
                                                  " ORDER BY sort_num, id"),
                                   {groupId});
        while (rows.next())
            ids.append(rows.value(0).toLongLong());
        return ids;
    }
    qint64 groupId = 0;
    QList<qint64> members;
    std::unique_ptr<ProjectGroupDetailController> c;
};

TEST_F(GroupPageCtlFixture, ReorderShowsAtOnceAndUndoesARefusal)
{
    ASSERT_EQ(gctlMemberIds(c->projects()), members);
    c->reorder(2, 0);
    EXPECT_EQ(gctlMemberIds(c->projects()), (QList<qint64>{members[2], members[0], members[1]})) << "before the answer";
    settle();
    const LoggedRequest sent = lastRequest(QStringLiteral("/project/ext/reorder"));
    // newId names the member that stood at the target index before the move, here the first one.
    EXPECT_EQ(wire(sent), QStringLiteral("pgid=%1&oldId=%2&newId=%3").arg(groupId).arg(members[2]).arg(members[0]).toUtf8());

    // Taken after the accepted move, so it reads 2, 0, 1 and not the order of the start. The next
    // move, 0 to 2, leads back to 0, 1, 2. An undo that fell back to the order first loaded would
    // therefore be caught.
    const QList<qint64> before = gctlMemberIds(c->projects());
    faults().add(QStringLiteral("/project/ext/reorder"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("失败")));
    c->reorder(0, 2);
    EXPECT_NE(gctlMemberIds(c->projects()), before);
    settle();
    EXPECT_EQ(gctlMemberIds(c->projects()), before) << "the refused move is undone";
}

// "刷新" says "已刷新" only when the group and its members were read; a
// failed read shows why and keeps the group and its members as shown.
TEST_F(GroupPageCtlFixture, ARefreshThatFailsKeepsTheMembersAndIsNotCalledRefreshed)
{
    ASSERT_EQ(gctlMemberIds(c->projects()), members);
    ASSERT_EQ(c->projectGroup().title, QStringLiteral("毕业季"));
    const struct
    {
        const char *name;
        const char *failing; // nullptr: both are read
    } cases[] = {
        {"the group's read fails", "/project/group/info"},
        {"the members' read fails", "/project/group/project/list"},
        {"both are read", nullptr},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // A refresh makes two reads, and each is failed alone in turn, so that neither one's
        // success can cover up the other's failure.
        if (row.failing)
            faults().add(QString::fromLatin1(row.failing), Fault::httpStatus(503));
        std::optional<bool> answered;
        c->refreshData([&answered](bool ok) { answered = ok; });
        ASSERT_TRUE(waitFor([&] { return answered.has_value(); }));
        // The callback can come before the other read has ended. Settling gathers all info bars of
        // this row and keeps a late read from taking the fault queued for the next one.
        settle();
        const QStringList shown = takeInfoBars(page.get());
        // These three checks move together: with no failing path the answer is true, "已刷新" is
        // shown and the failure is not; with one it is the reverse.
        EXPECT_EQ(*answered, !row.failing);
        EXPECT_EQ(shown.contains(QStringLiteral("已刷新|")), !row.failing) << shown.join(u',').toStdString();
        EXPECT_EQ(shown.contains(QStringLiteral("失败：|系统繁忙")), row.failing != nullptr) << shown.join(u',').toStdString();
        EXPECT_EQ(gctlMemberIds(c->projects()), members);
        EXPECT_EQ(c->projectGroup().title, QStringLiteral("毕业季"));
    }
}

TEST_F(GroupPageCtlFixture, ReorderToTopOnlyMovesLaterMembers)
{
    // Three calls with nothing to do: the member is first already, the id belongs to no member,
    // and the target is the member's own place. None may send a request, or the backend would be
    // asked to move nothing.
    c->reorderToTop(members[0]);
    c->reorderToTop(123456);
    c->reorder(1, 1);
    settle();
    EXPECT_TRUE(requestsTo(QStringLiteral("/project/ext/reorder")).isEmpty());
    c->reorderToTop(members[1]);
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/ext/reorder")).size(), 1);
    EXPECT_EQ(c->projects().first().id, members[1]);
}

TEST_F(GroupPageCtlFixture, FiltersSummaryAndReadiness)
{
    EXPECT_EQ(c->summaryText(), QStringLiteral("3个子项目，共0张照片"));
    // The blanks are there on purpose. The summary repeats the keyword as typed, while the names
    // of the search conditions below hold it trimmed.
    c->setKeyword(QStringLiteral(" 成员1 "));
    EXPECT_EQ(c->summaryText(), QStringLiteral("“ 成员1 ”  中找到以下项目：")) << "the keyword as typed";
    settle();
    EXPECT_TRUE(requestsTo(QStringLiteral("/project/group/project/list")).isEmpty()) << "typing does not search";
    // Changing the status is what starts the read, and it takes the waiting keyword along. Both
    // conditions fit the second member alone: status 3 and the name 成员1.
    c->changeStatus(3);
    settle();
    EXPECT_EQ(c->getSearchConditionHasNames(), (QStringList{QStringLiteral("已选片"), QStringLiteral("成员1")}));
    EXPECT_EQ(gctlMemberIds(c->projects()), (QList<qint64>{members[1]}));

    // The bottom tools count every member, whatever the filter shows.
    std::optional<QList<Project>> all;
    // Asks the backend anew and not the list on screen, which holds one member at this point. Its
    // request carries no status, so it gets all three.
    c->loadAllMembers([&](const QList<Project> &m, const CallStatus &status) {
        EXPECT_TRUE(status.ok());
        all = m;
    });
    settle();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 3);
    EXPECT_EQ(ProjectGroupDetailController::notSubmittedCount(*all), 1);
    EXPECT_EQ(gctlQuery(requestsTo(QStringLiteral("/project/group/project/list")).last(), QStringLiteral("status")),
              QString());

    // A failed reload keeps what is shown; the tools hear of the failure.
    faults().add(QStringLiteral("/project/group/project/list"), Fault::httpStatus(503), 2);
    // The fault was queued for two requests because this call and the next read the same path, and
    // both have to fail. With one, the second read would succeed and the tools would hear of no
    // failure.
    c->loadProjects();
    bool failed = false;
    c->loadAllMembers([&](const QList<Project> &, const CallStatus &status) { failed = !status.ok(); });
    settle();
    EXPECT_EQ(gctlMemberIds(c->projects()), (QList<qint64>{members[1]}));
    EXPECT_TRUE(failed);
}

TEST_F(GroupPageCtlFixture, EventBurstsMergeMemberReads)
{
    // Holds the first read open, so anything the burst adds has to wait behind a read that is
    // still running.
    faults().add(QStringLiteral("/project/group/project/list"), Fault::delay(300));
    for (int i = 0; i < 50; ++i)
        bus().emitEvent(Events::projectUpdated, QVariantMap{{"value", members[0]}});
    settle();
    ASSERT_TRUE(settleHeldAnswers()) << "the late reads never came";
    // The 50 events are sent in one go, so they may cost one running read and one more after it
    // for what changed meanwhile. The lower bound makes sure that merging does not drop the read
    // altogether.
    EXPECT_LE(requestsTo(QStringLiteral("/project/group/project/list")).size(), 2);
    EXPECT_GE(requestsTo(QStringLiteral("/project/group/project/list")).size(), 1);
    c->onClose();
    EXPECT_EQ(c->listenerCount(), 0);
    EXPECT_EQ(bus().listenerCount(Events::projectUpdated), 0);
}

TEST_F(GroupPageCtlFixture, PrivatePickingAndTagLinksAreUndoneOnRefusal)
{
    faults().add(QStringLiteral("/project/group/change/name-check-enter"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("不可")));
    c->changeNameCheckEnter(true);
    EXPECT_TRUE(c->isNameCheckEnter()) << "shown at once";
    settle();
    EXPECT_FALSE(c->isNameCheckEnter()) << "a refusal restores the switch";
    // The same call as before, accepted now that the fault is used up. It also shows that the undo
    // left the switch free to be turned again.
    c->changeNameCheckEnter(true);
    settle();
    EXPECT_TRUE(c->isNameCheckEnter());
    EXPECT_EQ(c->projectGroup().nameCheckEnter, 1) << "the group was read again";

    // Filing the group under columns needs "manageProject", which the main account holds.
    c->setPermissionTest([](PermissionKey key) { return key == PermissionKeys::manageProject; });
    ProjectGroupTag tag;
    tag.id = addTag(QStringLiteral("毕业照"), 1);
    tag.title = QStringLiteral("毕业照");
    faults().add(QStringLiteral("/project/group/tag/map/add/v2"), Fault::bodyCode(QStringLiteral("0001")));
    // The controller adds the tag to the group it holds before the answer comes, so the count
    // reads 1 here and 0 once the refusal has arrived. The next attach runs without a fault and
    // stays.
    c->attachTag(tag);
    EXPECT_EQ(c->projectGroup().groupTags.size(), 1);
    settle();
    EXPECT_TRUE(c->projectGroup().groupTags.isEmpty());
    c->attachTag(tag);
    settle();
    ASSERT_EQ(c->projectGroup().groupTags.size(), 1);
    faults().add(QStringLiteral("/project/group/tag/remove/map"), Fault::bodyCode(QStringLiteral("0001")));
    c->detachTag(tag);
    EXPECT_TRUE(c->projectGroup().groupTags.isEmpty());
    settle();
    EXPECT_EQ(c->projectGroup().groupTags.size(), 1) << "a refused detach puts it back";
}

// "私密选片" switched under "close applied": the switch stays as switched,
// nothing says it failed, and the group is read again to what the backend
// holds; switched back while the backend refuses, it returns.
TEST_F(GroupPageCtlFixture, PrivatePickingOfUnknownOutcomeShowsWhatTheBackendHolds)
{
    // The backend carries out the change and then drops the connection. The client sees a broken
    // call and cannot know whether it took effect; reading the group again is what tells it.
    faults().add(QStringLiteral("/project/group/change/name-check-enter"), Fault::afterApplying(Fault::closeConnection()));
    bars.clear();
    warnings.clear();
    std::optional<bool> answered;
    c->changeNameCheckEnter(true, [&](bool on) { answered = on; });
    EXPECT_TRUE(c->isNameCheckEnter()) << "shown at once";
    ASSERT_TRUE(waitFor([&] { return answered.has_value(); }));
    settle();
    // The callback gets the state the switch ended in, not whether the call went well. It is true
    // here although no answer ever arrived.
    EXPECT_TRUE(*answered);
    EXPECT_TRUE(c->isNameCheckEnter());
    EXPECT_EQ(c->projectGroup().nameCheckEnter, 1) << "the group was read again";
    EXPECT_EQ(warnings, QStringList{WriteRunner::settledMessage()});
    EXPECT_TRUE(bars.isEmpty()) << "never told as failed";
}

TEST_F(GroupPageCtlFixture, DirectCreationNeedsManageDraft)
{
    c->setPermissionTest([](PermissionKey) { return false; });
    std::optional<Project> made;
    c->createProject(QStringLiteral("新成员"), [&](auto p, const CallStatus &) { made = p; });
    settle();
    EXPECT_TRUE(requestsTo(QStringLiteral("/project/create")).isEmpty());
    // Just this one key is granted. Creating a member asks for another permission than creating a
    // group, which needs manageProject.
    c->setPermissionTest([](PermissionKey key) { return key == PermissionKeys::manageDraft; });
    c->createProject(QStringLiteral("新成员"), [&](auto p, const CallStatus &) { made = p; });
    settle();
    ASSERT_TRUE(made);
    const QByteArray body = wire(lastRequest(QStringLiteral("/project/create")));
    // Compared as text, so the order of the fields is part of the check. The type 1 sent is the
    // one addMember stores for the members made by hand.
    EXPECT_EQ(body, QStringLiteral(R"({"type":1,"title":"新成员","settingId":0,"groupId":%1})").arg(groupId).toUtf8());
    // The three members of the fixture and the new one. Nothing here reloads the list by hand.
    EXPECT_EQ(c->projects().size(), 4) << "the creation event reloaded the members";
}

// ---- member names and writes of unknown outcome ------------------------------

// Every path that makes members refuses a name the group holds, compared as
// customers type it, and says which; the backend gets no create.
TEST_F(GroupPageCtlFixture, MemberNamesStayUniqueInEveryPathThatMakesMembers)
{
    const struct
    {
        const char *collision;
        // All three come down to 成员1, which the group holds. A plain comparison of the strings
        // would let the last two through.
        const char *typed;
    } collisions[] = {{"exact", "成员1"}, {"trailing blank", "成员1 "}, {"comma variant", "成员,1"}};
    c->setPermissionTest([](PermissionKey) { return true; });
    ProjectGroup group;
    group.id = groupId;
    for (const auto &row : collisions) {
        SCOPED_TRACE(row.collision);
        const QString typed = QString::fromUtf8(row.typed);
        requestLog().clear();
        takeInfoBars(page.get());

        // By hand ("直接创建").
        std::optional<CallStatus> refused;
        c->createProject(typed, [&](std::optional<Project> made, const CallStatus &status) {
            EXPECT_FALSE(made);
            refused = status;
        });
        ASSERT_TRUE(waitFor([&] { return refused.has_value(); }));
        // Creation by hand repeats the name as typed, apart from blanks at its ends, so the third
        // row names 成员,1. The batch below names 成员1 in each row, because its names have been
        // cleaned beforehand.
        EXPECT_EQ(refused->message, QStringLiteral("分组内已有同名子项目：“%1”").arg(typed.trimmed()));
        EXPECT_TRUE(takeInfoBars(page.get()).contains(QStringLiteral("创建失败：|") + refused->message));

        // Batch creation: folders split into groups and named copies reach
        // the backend this way, their names cleaned as the splitter does.
        PhotoSplitterController splitter(group, QString(), QStringList());
        splitter.setUploadSink([](const QList<UploadItemPtr> &) { ADD_FAILURE() << "nothing may be queued"; });
        // A free name next to the taken one. The batch is refused as a whole: 新同学 is not made
        // either, and both groups stay in the model.
        for (const QString &name : {QStringLiteral("新同学"), SplitterModel::cleanName(typed)}) {
            auto photoGroup = std::make_shared<PhotoGroup>();
            photoGroup->name = name;
            splitter.model()->groups.append(photoGroup);
        }
        std::optional<PhotoSplitterController::Outcome> outcome;
        splitter.createProjects(80, 2'000'000, [&](PhotoSplitterController::Outcome o) { outcome = o; });
        ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
        EXPECT_FALSE(outcome->created);
        EXPECT_EQ(outcome->taken, QStringList{QStringLiteral("成员1")});
        EXPECT_TRUE(outcome->message.startsWith(QStringLiteral("分组内已有同名子项目：“成员1”")))
            << outcome->message.toStdString();
        EXPECT_EQ(splitter.model()->groups.size(), 2) << "the groups stay for renaming";

        // Both creation paths are checked: the refusal has to come from the client, not from a
        // request that the backend turned down.
        EXPECT_TRUE(requestsTo(QStringLiteral("/project/create")).isEmpty());
        EXPECT_TRUE(requestsTo(QStringLiteral("/project/group/create/batch")).isEmpty());
    }
    EXPECT_EQ(memberCount(), 3);

    // The stand-in holds the same rule, for a client that does not.
    const struct
    {
        const char *name;
        QStringList titles;
    } batches[] = {{"a name held", {QStringLiteral("新同学"), QStringLiteral("成员2 ")}},
                   {"a name twice", {QStringLiteral("新同学"), QStringLiteral(" 新同学")}}};
    // Blanks are put at the end of one name and at the start of the other, so the backend must
    // trim before it compares: with the names the group holds in the first batch, and within the
    // batch itself in the second.
    for (const auto &row : batches) {
        SCOPED_TRACE(row.name);
        std::optional<CallStatus> answer;
        // Calls the service directly, past the name check of the controllers, so that it is the
        // backend that has to refuse.
        ProjectGroupService().createProjects(groupId, row.titles, context(),
                                             [&](const Written<QList<ProjectSimple>> &w) { answer = w.status; });
        ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->outcome, CallOutcome::Refused);
        EXPECT_TRUE(answer->message.startsWith(QStringLiteral("同一分组内子项目名称不能重复："))) << answer->message.toStdString();
    }
    ProjectService::Creation creation;
    creation.groupId = groupId;
    std::optional<CallStatus> single;
    ProjectService().create(QStringLiteral(" 成员0"), 0, creation, context(),
                            [&](const Written<Project> &w) { single = w.status; });
    ASSERT_TRUE(waitFor([&] { return single.has_value(); }));
    EXPECT_EQ(single->message, QStringLiteral("同一分组内子项目名称不能重复：成员0"));
    EXPECT_EQ(memberCount(), 3);
}

// A member create, a batch create and a reorder whose answers were lost (to
// a close after the backend applied them, or never sent): one press ends
// with what the backend holds shown, told as unknown, and a second press
// makes no twin.
TEST_F(GroupPageCtlFixture, MemberWritesOfUnknownOutcomeShowWhatTheBackendHolds)
{
    using namespace std::chrono_literals;
    const struct
    {
        const char *name;
        Fault fault;
    } faultRows[] = {{"close applied", Fault::afterApplying(Fault::closeConnection())}, {"lost", Fault::lostAnswer()}};
    c->setPermissionTest([](PermissionKey) { return true; });
    ProjectGroup group;
    group.id = groupId;
    // Members made so far over both rows, which also keeps the names apart. The first row makes
    // 新成员0, 甲1 and 乙1 and leaves 3; the second makes 新成员3, 甲4 and 乙4 and leaves 6, so the group
    // ends with nine.
    int made = 0;
    for (const auto &row : faultRows) {
        SCOPED_TRACE(row.name);
        // Shortened so that a call whose answer is lost gives up soon. The waits of 8000 ms below
        // leave room for this timeout and for the read that follows it.
        BaseService::setRequestTimeout(600ms);
        warnings.clear();

        // "直接创建": found in the fresh read, it ends as created.
        const QString title = QStringLiteral("新成员%1").arg(made);
        faults().add(QStringLiteral("/project/create"), row.fault);
        // Two layers: the outer one tells whether the callback has run, the inner one whether it
        // brought a member. A plain optional could not tell "not answered yet" from "answered
        // without a member".
        std::optional<std::optional<Project>> created;
        c->createProject(title, [&](std::optional<Project> p, const CallStatus &) { created = p; });
        ASSERT_TRUE(waitFor([&] { return created.has_value(); }, 8000));
        ASSERT_TRUE(created->has_value()) << "the member made is found";
        EXPECT_EQ((*created)->title, title);
        ++made;
        settle();
        EXPECT_TRUE(warnings.contains(WriteRunner::settledMessage()));
        EXPECT_EQ(memberCount(), 3 + made);
        EXPECT_EQ(c->projects().size(), 3 + made) << "the grid shows what the backend holds";
        std::optional<CallStatus> second;
        // The fault is used up, so nothing but the name check can stop this press. It finds the
        // member of the first press and hands back none.
        c->createProject(title, [&](std::optional<Project> p, const CallStatus &s) {
            EXPECT_FALSE(p);
            second = s;
        });
        ASSERT_TRUE(waitFor([&] { return second.has_value(); }));
        EXPECT_EQ(memberCount(), 3 + made) << "a second press makes no twin";

        // "批量创建子项目": the members found are paired and queued.
        PhotoSplitterController splitter(group, QString(), QStringList());
        QList<UploadItemPtr> queued;
        splitter.setUploadSink([&](const QList<UploadItemPtr> &items) { queued += items; });
        const QStringList names{QStringLiteral("甲%1").arg(made), QStringLiteral("乙%1").arg(made)};
        for (const QString &name : names) {
            auto photoGroup = std::make_shared<PhotoGroup>();
            photoGroup->name = name;
            splitter.model()->groups.append(photoGroup);
        }
        faults().add(QStringLiteral("/project/group/create/batch"), row.fault);
        std::optional<PhotoSplitterController::Outcome> outcome;
        splitter.createProjects(80, 2'000'000, [&](PhotoSplitterController::Outcome o) { outcome = o; });
        ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }, 8000));
        EXPECT_TRUE(outcome->created);
        // Groups whose member was found leave the model, which is why the second try has to build
        // them again from the same names.
        EXPECT_TRUE(splitter.model()->groups.isEmpty()) << "both groups got their member";
        made += 2;
        EXPECT_EQ(memberCount(), 3 + made);
        // A second try of the same names makes nothing.
        for (const QString &name : names) {
            auto photoGroup = std::make_shared<PhotoGroup>();
            photoGroup->name = name;
            splitter.model()->groups.append(photoGroup);
        }
        // Emptied first, or the wait below would be over at once with the outcome of the first
        // try.
        outcome.reset();
        splitter.createProjects(80, 2'000'000, [&](PhotoSplitterController::Outcome o) { outcome = o; });
        ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
        EXPECT_FALSE(outcome->created);
        EXPECT_EQ(outcome->taken, names);
        EXPECT_EQ(memberCount(), 3 + made);

        // A reorder the backend kept stays as moved.
        settle();
        // Read after settling, so that reloads caused by the batch are over. One still under way
        // would raise the count taken next, and the wait for the reorder's own read would end too
        // early.
        const QList<qint64> before = gctlMemberIds(c->projects());
        const qsizetype reads = requestsTo(QStringLiteral("/project/group/project/list")).size();
        faults().add(QStringLiteral("/project/ext/reorder"), row.fault);
        c->reorder(0, 1);
        const QList<qint64> moved = gctlMemberIds(c->projects());
        ASSERT_NE(moved, before);
        ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/project/group/project/list")).size() > reads; }, 8000))
            << "the order is read again";
        settle();
        // Both comparisons are needed. The first alone would hold if the move had been undone on
        // both sides, the second alone if the list had simply not been read again.
        EXPECT_EQ(gctlMemberIds(c->projects()), storedOrder()) << "the list shows the backend's order";
        EXPECT_EQ(gctlMemberIds(c->projects()), moved);
        // The next row starts with an empty log and with no fault left over from this one.
        requestLog().clear();
        faults().clear();
    }
}

// The first read of the members failing, or carrying a member that cannot
// be read, is a failure and never an empty group.
TEST_F(GroupPageCtlFixture, AFailedFirstReadOfTheMembersIsNoEmptyGroup)
{
    const struct
    {
        const char *name;
        // The last row mixes a good member with one whose id and title have the wrong types. The
        // whole answer counts as failed; showing just the good one would pass off a part as the
        // full group.
        Fault fault;
    } rows[] = {{"503", Fault::httpStatus(503)},
                {"not json", Fault::notJson()},
                {"one bad member", Fault::successWith(R"([{"id":1,"title":"甲","status":2},{"id":"x","title":7}])")}};
    ProjectGroup group;
    group.id = groupId;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        faults().add(QStringLiteral("/project/group/project/list"), row.fault);
        // The fixture's own controller has read its members already and would keep them after a
        // failure. A first read needs a controller that holds nothing yet.
        ProjectGroupDetailController fresh(group);
        fresh.onInit();
        settle();
        EXPECT_TRUE(fresh.membersFailed());
        EXPECT_FALSE(fresh.isLoading());
        EXPECT_FALSE(fresh.membersReadStatus().message.isEmpty());
        fresh.loadProjects(); // "重新加载"
        settle();
        // A reload that succeeds clears the failure, and the three members appear although the
        // first read brought none.
        EXPECT_FALSE(fresh.membersFailed());
        EXPECT_EQ(fresh.projects().size(), 3);
        fresh.onClose();
    }
}

// "栏目管理": a failed read is no "no columns"; a column created whose answer
// was lost, or refused as existing on the retry, is read again and shown.
TEST_F(GroupCtlFixture, ColumnsReadFailingAndCreatesOfUnknownOutcome)
{
    for (const Fault &fault : {Fault::httpStatus(503), Fault::notJson()}) {
        faults().add(QStringLiteral("/project/group/tag/list"), fault);
        GroupTagController tags(2);
        tags.onInit();
        settle();
        EXPECT_TRUE(tags.loadFailed());
        // The fault is used up, so the same controller reads again and must drop its failed state.
        tags.loadTagList();
        settle();
        EXPECT_FALSE(tags.loadFailed());
    }
    addTag(QStringLiteral("毕业照"), 1);
    // Counts the rows with this title: 1 means made once, 2 would be a twin.
    const auto tagCount = [this] {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM project_tags WHERE title = ?"), {QStringLiteral("新栏目")})
            ->toInt();
    };
    // Made, its answer lost: found in the read after it, the dialog closes
    // as after a save and the lists read the columns again.
    {
        int heard = 0;
        const auto listener = bus().on(Events::projectTagsUpdated, [&](const QVariant &) { ++heard; });
        faults().add(QStringLiteral("/project/group/tag/create"), Fault::afterApplying(Fault::closeConnection()));
        std::optional<QVariant> closed;
        ProjectGroupTagEditDialog::open(page.get(), 0, 0, [&](const QVariant &r) { closed = r; });
        auto *dialog = page->findChild<ProjectGroupTagEditDialog *>();
        ASSERT_NE(dialog, nullptr);
        dialog->box()->setText(QStringLiteral("新栏目"));
        dialog->confirm();
        dialog->confirm(); // a second press while it runs sends nothing
        ASSERT_TRUE(waitFor([&] { return closed.has_value(); }, 8000)) << "found: the dialog closes as after a save";
        // Checked at the backend: the dialog closing by itself says nothing of how many columns
        // were made.
        EXPECT_EQ(tagCount(), 1);
        EXPECT_EQ(requestsTo(QStringLiteral("/project/group/tag/create")).size(), 1);
        EXPECT_EQ(heard, 1) << "the lists hear of it once";
        EXPECT_EQ(warnings, QStringList{WriteRunner::settledMessage()});
        bus().off(listener);
        requestLog().clear();
        faults().clear();
    }
    // Sent anew for a name the studio holds: a refusal, told as one; the
    // dialog stays as typed and nothing is made.
    {
        bars.clear();
        std::optional<QVariant> closed;
        ProjectGroupTagEditDialog::open(page.get(), 0, 0, [&](const QVariant &r) { closed = r; });
        auto *dialog = page->findChild<ProjectGroupTagEditDialog *>();
        ASSERT_NE(dialog, nullptr);
        dialog->box()->setText(QStringLiteral("新栏目"));
        dialog->confirm();
        // Waits for the info bar and not for the dialog, which must stay open after a refusal and
        // so gives no sign that the answer has come.
        ASSERT_TRUE(waitFor([&] { return !bars.isEmpty(); }, 8000));
        EXPECT_EQ(bars.last().content, QStringLiteral("栏目名称已存在"));
        settle();
        EXPECT_FALSE(closed);
        EXPECT_EQ(dialog->box()->text(), QStringLiteral("新栏目"));
        EXPECT_EQ(tagCount(), 1);
    }
}

// "栏目管理" → "新增栏目" → "确定" whose answer never comes: the wait offers
// "停止等待"; stopped, the dialog stays as typed and "取消" closes it. Once
// the write has ended, the list shows the column the backend holds, with no
// bar over whatever is on screen then; a second "新增" of the name looks
// first and makes no twin.
TEST_F(GroupCtlFixture, AColumnWhoseAnswerNeverCameIsListedAfterCancel)
{
    using namespace std::chrono_literals;
    BaseService::setRequestTimeout(800ms);
    // The offer has to appear well before the request times out after 800 ms, so that the click
    // below stops a write that is still under way.
    LoadingDialog::setStopOfferMs(50);
    const QString title = QStringLiteral("迟到的栏目");
    // A count and not a yes or no, so a twin shows up as 2.
    const auto holds = [&](const QList<ProjectGroupTag> &tags) {
        return int(std::count_if(tags.cbegin(), tags.cend(), [&](const ProjectGroupTag &t) { return t.title == title; }));
    };
    GroupTagController tags(2);
    tags.onInit();
    settle();
    // One press of "新增" as a user makes it: open, type, confirm. `closed` is held by reference
    // until the dialog closes, so it has to outlive the dialog. Returns null when no dialog is
    // found, and then nothing is confirmed.
    const auto edit = [&](std::optional<QVariant> &closed) -> ProjectGroupTagEditDialog * {
        ProjectGroupTagEditDialog::open(page.get(), 0, 0, [&closed](const QVariant &r) { closed = r; });
        auto *dialog = page->findChild<ProjectGroupTagEditDialog *>();
        if (dialog) {
            dialog->box()->setText(title);
            dialog->confirm();
        }
        return dialog;
    };
    // The backend makes the column and then says nothing, so the client gets neither an answer nor
    // a broken connection until its timeout.
    faults().add(QStringLiteral("/project/group/tag/create"), Fault::afterApplying(Fault::silence()));
    std::optional<QVariant> closed;
    ProjectGroupTagEditDialog *dialog = edit(closed);
    ASSERT_NE(dialog, nullptr);
    LoadingDialog *loading = nullptr;
    ASSERT_TRUE(waitFor([&] {
        loading = page->findChild<LoadingDialog *>();
        return loading && loading->stopButton()->isVisible();
    }));
    QTest::mouseClick(loading->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return warnings.contains(CallStatus::stoppedUnknownMessage()); }));
    EXPECT_FALSE(closed) << "the dialog stays as typed";
    EXPECT_EQ(dialog->box()->text(), title);
    dialog->cancel();
    ASSERT_TRUE(waitFor([&] { return closed.has_value(); }));
    // Stopping ends the wait, not the write. The list is read again when the request has timed
    // out, so this wait has to cover those 800 ms and the read itself.
    ASSERT_TRUE(waitFor([&] { return holds(tags.tagList()) == 1; }, 8000)) << "the list shows what the backend holds";
    settle();
    // Compared as a whole list: a warning or an info bar raised when the write ends later would
    // belong to a dialog the user has closed.
    EXPECT_EQ(warnings, QStringList{CallStatus::stoppedUnknownMessage()}) << "no late bar";
    EXPECT_TRUE(bars.isEmpty());

    // Emptied so that the next wait ends with the second dialog and not with the cancel of the
    // first.
    closed.reset();
    edit(closed);
    ASSERT_TRUE(waitFor([&] { return closed.has_value(); }, 8000)) << "found: the dialog closes as after a save";
    settle();
    // The log has not been cleared since the start, so this 1 is the create of the first press.
    // The second press found the column before sending anything.
    EXPECT_EQ(requestsTo(QStringLiteral("/project/group/tag/create")).size(), 1);
    EXPECT_EQ(holds(tags.tagList()), 1);
    // The setting is shared by the whole process, so it must be put back for the tests that run
    // after this one.
    LoadingDialog::setStopOfferMs(LoadingDialog::kStopOfferMs);
}

// A card's rename and delete whose answers were lost read the group again:
// the backend's state is what the screen hears, told as done.
TEST_F(GroupCtlFixture, GroupRenameAndDeleteOfUnknownOutcomeEndAsTheBackendHolds)
{
    using namespace std::chrono_literals;
    const struct
    {
        const char *name;
        Fault fault;
    } rows[] = {{"close applied", Fault::afterApplying(Fault::closeConnection())}, {"lost", Fault::lostAnswer()}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        BaseService::setRequestTimeout(600ms);
        // A new group for each row, as the one before it ends in the recycle bin.
        const qint64 id = addGroup(QStringLiteral("旧名"), gctlLocalMs(2025, 3, 1));
        QList<qint64> updated;
        QList<qint64> deleted;
        const auto onUpdated = bus().on(Events::projectGroupUpdated, [&](const QVariant &v) {
            updated.append(v.toMap().value(QStringLiteral("value")).toLongLong());
        });
        const auto onDeleted = bus().on(Events::projectGroupDeleted, [&](const QVariant &v) {
            deleted.append(v.toMap().value(QStringLiteral("value")).toLongLong());
        });
        faults().add(QStringLiteral("/project/group/rename"), row.fault);
        std::optional<bool> renamed;
        // Called without a controller, the way a card does it. What the rest of the screen learns
        // comes through the bus, so the two lists of ids stand for the listeners there.
        ProjectGroupController::renameGroup(id, QStringLiteral("新名"), context(),
                                            [&](WriteEnding ending) { renamed = carriedOut(ending); });
        ASSERT_TRUE(waitFor([&] { return renamed.has_value(); }, 8000));
        EXPECT_TRUE(*renamed) << "the fresh read holds the new name";
        // Exactly one event with this id: none would leave the old name on screen, and two would
        // read the group twice.
        EXPECT_EQ(updated, QList<qint64>{id});
        // The lost answer is cleared up by reading, not by sending the rename again.
        EXPECT_EQ(requestsTo(QStringLiteral("/project/group/rename")).size(), 1);

        faults().add(QStringLiteral("/project/group/remove"), row.fault);
        std::optional<bool> removed;
        ProjectGroupController::removeGroup(id, context(), [&](WriteEnding ending) { removed = carriedOut(ending); });
        ASSERT_TRUE(waitFor([&] { return removed.has_value(); }, 8000));
        EXPECT_TRUE(*removed) << "the group is in the recycle bin";
        EXPECT_EQ(deleted, QList<qint64>{id});
        // Deleting marks the row and keeps it, so the flag is what proves that the delete took
        // effect.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT status_removed FROM project_groups WHERE id = ?"), {id})->toInt(), 1);
        bus().off(onUpdated);
        bus().off(onDeleted);
        requestLog().clear();
    }
    // A refusal is told as one and changes nothing.
    const qint64 id = addGroup(QStringLiteral("旧名"), gctlLocalMs(2025, 3, 2));
    // Here the answer does arrive, so the outcome is known: the ending counts as not carried out,
    // and the database must still hold the old name.
    faults().add(QStringLiteral("/project/group/rename"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("名称不可用")));
    std::optional<bool> renamed;
    ProjectGroupController::renameGroup(id, QStringLiteral("新名"), context(),
                                        [&](WriteEnding ending) { renamed = carriedOut(ending); });
    ASSERT_TRUE(waitFor([&] { return renamed.has_value(); }));
    EXPECT_FALSE(*renamed);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT title FROM project_groups WHERE id = ?"), {id})->toString(),
              QStringLiteral("旧名"));
}

// ---- folder scans ------------------------------------------------------------

TEST(GroupPhotoScan, CollectsOneLevelDownInListingOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    // Makes the folders first, as opening a file for writing does not create them. The files stay
    // empty, so the scan can go by their names alone.
    const auto touch = [](const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    // One name for each rule: endings match in either case, while .heic, .txt and names starting
    // with a dot are passed over. sub/d.jpeg lies one level down and counts, sub/deeper/e.jpg lies
    // two levels down and does not.
    for (const char *name : {"a.JPG", "b.Png", "c.heic", ".x.jpg", "sub/d.jpeg", "sub/deeper/e.jpg", "t.txt"})
        touch(root + QLatin1Char('/') + QLatin1String(name));
    // Paths relative to the root, so the expected lists do not depend on where the temporary
    // folder lies.
    const auto names = [&root](const QStringList &paths) {
        QStringList out;
        for (const QString &p : paths)
            out.append(QDir(root).relativeFilePath(p));
        return out;
    };
    EXPECT_EQ(names(ProjectGroupDetailController::collectPhotos(root)),
              (QStringList{"a.JPG", "b.Png", "sub/d.jpeg"}));

    const struct
    {
        const char *name;
        QStringList dropped;
        QString source;
        // The folders row drops sub and sub/deeper, which overlap: e.jpg is one level below the
        // first and directly in the second, yet it is listed once. A single dropped folder is its
        // own source, while for photos and for these two folders the source is the root that holds
        // them.
        QStringList photos;
    } drops[] = {
        {"one folder", {root}, root, {"a.JPG", "b.Png", "sub/d.jpeg"}},
        {"one photo", {root + "/b.Png"}, root, {"b.Png"}},
        {"two folders", {root + "/sub", root + "/sub/deeper"}, root, {"sub/d.jpeg", "sub/deeper/e.jpg"}},
        {"photos and others", {root + "/c.heic", root + "/a.JPG", root + "/.x.jpg"}, root, {"a.JPG"}},
    };
    for (const auto &drop : drops) {
        SCOPED_TRACE(drop.name);
        const GroupPhotoCollection found = ProjectGroupDetailController::collectDropped(drop.dropped);
        // Both sides go through QDir, so a difference in how the same folder is written, such as a
        // trailing slash, does not count.
        EXPECT_EQ(QDir(found.sourceFolder).absolutePath(), QDir(drop.source).absolutePath());
        EXPECT_EQ(names(found.photos), drop.photos);
    }
}

} // namespace
} // namespace vantrel::standin
