// How the project services and the stand-in behave beyond the wire: the
// refusal of titles that would split, the staff permission keys, paging and
// status counts of the seeded studio, and the records it answers.
#include "support/service_fixture.h"

#include "demo_data.h"

#include "service/photo_draft_service.h"
#include "service/project_group_service.h"
#include "service/project_order_service.h"
#include "service/project_service.h"

#include <QUrl>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

class ProjectsBehaviour : public ServiceFixture
{
};

TEST_F(ProjectsBehaviour, MemberTitlesHoldingACommaAreRefusedBeforeAnyRequest)
{
    signInAsMain();
    // Drops what the sign-in sent, so that the check for no create request sees only this call.
    requestLog().clear();
    auto answer = written<QList<ProjectSimple>>([](QObject *c, auto done) {
        ProjectGroupService().createProjects(1, {QStringLiteral("张三"), QStringLiteral("李四,王五")}, c, done);
    });
    EXPECT_EQ(answer.ending, WriteEnding::Refused);
    // A refused write carries no value, only an ending, a status code and the bar shown to the
    // user.
    EXPECT_FALSE(answer.value);
    EXPECT_EQ(answer.status.code, QString::fromLatin1(ProjectGroupService::kRefusedCode));
    EXPECT_TRUE(lastRequest(QStringLiteral("/project/group/create/batch")).path.isEmpty());
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars[0].content, ProjectGroupService::commaInTitleMessage());

    // Titles without one make exactly that many member projects.
    auto made = written<QList<ProjectSimple>>([](QObject *c, auto done) {
        ProjectGroupService().createProjects(1, {QStringLiteral("张三"), QStringLiteral("李四")}, c, done);
    });
    ASSERT_EQ(made.ending, WriteEnding::Done);
    ASSERT_TRUE(made.value);
    // Asserted before indexing, since the next lines read the second element.
    ASSERT_EQ(made.value->size(), 2);
    EXPECT_EQ((*made.value)[1].title, QStringLiteral("李四"));
    EXPECT_EQ((*made.value)[1].groupId, 1);
}

// A staff sign-in gets code 9992 for the refund and ends as Refused, and the user sees a bar whose
// title names the failed refund.
TEST_F(ProjectsBehaviour, StaffWithoutWalletKeysIsRefusedMoneyPaths)
{
    signInAsStaff();
    auto refund =
        awaitWrite<NoData>([](QObject *c, auto done) { ProjectOrderService().refund(QStringLiteral("VT1"), c, done); });
    EXPECT_EQ(refund.ending, WriteEnding::Refused);
    EXPECT_EQ(refund.status.code, QStringLiteral("9992"));
    ASSERT_FALSE(bars.isEmpty());
    EXPECT_EQ(bars.last().title, QStringLiteral("退款失败："));
}

TEST_F(ProjectsBehaviour, SeededStudioPagesAndCountsByStatus)
{
    signInAsMain();
    auto counts = call<QList<StatusCount>>([](QObject *c, auto done) { ProjectService().getCountGroupByStatus(c, done); });
    // Six statuses are expected, each with at least one project, so the seed data must keep every
    // status populated.
    ASSERT_EQ(counts.value->size(), 6);
    for (const StatusCount &count : *counts.value)
        EXPECT_GE(count.total, 1) << count.status;

    auto first = call<QList<Project>>([](QObject *c, auto done) { ProjectService().getListIgnoreType(0, 0, 0, c, done); });
    ASSERT_TRUE(first.status.ok());
    const auto total = call<qint64>([](QObject *c, auto done) { ProjectService().getCount(c, done); });
    // A page holds at most 20 rows: with 35 projects the first page has 20, with 7 it has 7. The
    // expected size follows the total, so adding seed projects does not break this check.
    EXPECT_EQ(first.value->size(), std::min<qint64>(20, *total.value));

    auto sent = call<QList<Project>>([](QObject *c, auto done) {
        ProjectService().search(QString(), 0, {.status = 2}, c, done);
    });
    // Checked first, because the loop below would pass on an empty list without testing the
    // filter.
    ASSERT_FALSE(sent.value->isEmpty());
    for (const Project &p : *sent.value)
        EXPECT_EQ(p.status, 2);

    auto removed = call<QList<Project>>([](QObject *c, auto done) { ProjectService().getListByRemoved(0, c, done); });
    ASSERT_EQ(removed.value->size(), 20); // the bin holds more than a page
    for (const Project &p : *removed.value)
        EXPECT_EQ(p.statusRemoved, 1);
}

TEST_F(ProjectsBehaviour, PicksAndTheirPhotosAreServed)
{
    signInAsMain();
    auto picks = call<QList<PhotoDraft>>([](QObject *c, auto done) {
        PhotoDraftService().getListBySelect(3, 0, 50, std::nullopt, c, done);
    });
    ASSERT_TRUE(picks.status.ok()) << picks.status.message.toStdString();
    ASSERT_FALSE(picks.value->isEmpty());
    // Only the path of the photo's address is requested; its host and query are left out.
    const HttpAnswer image = get(QUrl((*picks.value)[0].url).path());
    EXPECT_EQ(image.status, 200);
    EXPECT_FALSE(image.body.isEmpty());

    // "checkAll" twice: the second has nothing left to pick.
    auto all = written<bool>([](QObject *c, auto done) { PhotoDraftService().checkAll(3, c, done); });
    EXPECT_EQ(all.value, std::optional<bool>(true));
    auto again = written<bool>([](QObject *c, auto done) { PhotoDraftService().checkAll(3, c, done); });
    EXPECT_EQ(again.ending, WriteEnding::Done);
    // Nothing left to pick is not a failure: the write still ends as Done, and only its value
    // tells the two cases apart.
    EXPECT_EQ(again.value, std::optional<bool>(false));
}

TEST_F(ProjectsBehaviour, TodayIncomeArrivesAsTextAndIsReadAsCents)
{
    signInAsMain();
    // The seeded studio may already have income today, so the test compares the sums before and
    // after its own order instead of expecting a fixed total.
    auto before = call<qint64>([](QObject *c, auto done) { ProjectOrderService().sumToday(c, done); });
    ASSERT_TRUE(before.status.ok());
    EXPECT_GE(*before.value, 0);
    // An order paid now, of an amount no seeded sum ends in.
    const auto pid = standIn().database().scalar("SELECT id FROM projects ORDER BY id LIMIT 1");
    ASSERT_TRUE(pid);
    ASSERT_TRUE(standIn().database().insert("INSERT INTO project_orders (id, gid, project_id, amount, pay_time)"
                                            " VALUES ('TODAY1', ?, ?, 12345, ?)",
                                            {DemoData::studioId, *pid, standIn().clock().nowMs()}));
    auto after = call<qint64>([](QObject *c, auto done) { ProjectOrderService().sumToday(c, done); });
    ASSERT_TRUE(after.status.ok());
    // The stored amount must come back unscaled: a difference of 12345, not 123 or 123.45.
    EXPECT_EQ(*after.value - *before.value, 12345);
}

// Two plans of one customer name, each making its fast project in the same
// turn: each plan gets a project of its own (the second create does not
// join the first as if it were its repeat); the same plan pressed twice
// still sends once.
TEST_F(ProjectsBehaviour, PlansOfOneNameEachGetTheirOwnProject)
{
    signInAsMain();
    // Inserts a plan straight into the database and returns its id. A failed insert gives 0, which
    // the checks on first and second catch. Name and mobile are the same each time, so only the id
    // tells the plans apart.
    const auto plan = [&] {
        return standIn()
            .database()
            .insert("INSERT INTO plans (gid, name, mobile, time, price, address, status, pay_status, pay_amount,"
                    " remark, create_time, combo_id, customer_id) VALUES (?, '张三', '13812345678', ?, 0, NULL, 0, 0,"
                    " NULL, NULL, ?, NULL, NULL)",
                    {mainSession().gid, standIn().clock().nowMs(), standIn().clock().nowMs()})
            .value_or(0);
    };
    const qint64 first = plan();
    const qint64 second = plan();
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    requestLog().clear();
    QList<Written<Project>> heard;
    QObject context;
    // All three creates are started without waiting in between, so the repeat for the second plan
    // is made while its first create is still open. Awaiting each one would test something else.
    for (const qint64 planId : {first, second, second}) {
        ProjectService::Creation creation;
        creation.type = 3;
        creation.planId = planId;
        ProjectService().create(QStringLiteral("张三"), 0, creation, &context,
                                [&heard](const Written<Project> &w) { heard.append(w); });
    }
    // The callbacks write to heard by reference, so the test stays here until all three have
    // answered.
    ASSERT_TRUE(waitFor([&] { return heard.size() == 3; }));
    int sent = 0;
    for (const LoggedRequest &r : requestLog().all())
        sent += r.path == QStringLiteral("/project/create");
    EXPECT_EQ(sent, 2) << "one create per plan";
    for (const Written<Project> &w : heard)
        ASSERT_EQ(w.ending, WriteEnding::Done);
    // The checks below read heard by index, so they count on the answers arriving in the order of
    // the calls.
    ASSERT_TRUE(heard[0].value && heard[1].value && heard[2].value);
    EXPECT_NE(heard[0].value->id, heard[1].value->id);
    EXPECT_EQ(heard[1].value->id, heard[2].value->id) << "the second press of one plan joins its first";
    // Each plan's row must point at the project its own create returned. A missing row or an unset
    // project reads as 0 and fails the comparison.
    for (const auto &[planId, project] : {std::pair{first, heard[0].value->id}, std::pair{second, heard[1].value->id}})
        EXPECT_EQ(standIn().database().scalar("SELECT project_id FROM plans WHERE id = ?", {planId}).value_or(0).toLongLong(),
                  project);

    // A third plan of that name whose create's answer is lost: settled by its
    // own plan's project (not by the namesakes made above), and made once.
    const qint64 third = plan();
    // The create is carried out first and the connection closed afterwards, so the project exists
    // although the caller gets no answer.
    faults().add(QStringLiteral("/project/create"), Fault::afterApplying(Fault::closeConnection()), 1);
    requestLog().clear();
    auto lost = written<Project>([third](QObject *c, auto done) {
        ProjectService::Creation creation;
        creation.type = 3;
        creation.planId = third;
        ProjectService().create(QStringLiteral("张三"), 0, creation, c, done);
    });
    // Settled, not Done: the outcome was found out after the answer was lost. The single logged
    // create shows that this took no second send, and the project id on the plan's row shows that
    // the write did happen.
    EXPECT_EQ(lost.ending, WriteEnding::Settled);
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/project/create")).size(), 1);
    EXPECT_GT(standIn().database().scalar("SELECT project_id FROM plans WHERE id = ?", {third}).value_or(0).toLongLong(), 0);
}

} // namespace
