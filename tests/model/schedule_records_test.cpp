// Plans, participants, reservations and the booking settings of days.
#include "fixtures.h"

#include "model/plan.h"
#include "model/plan_enums.h"
#include "model/record_error.h"
#include "model/reservation.h"
#include "model/reservation_enums.h"
#include "model/schedule_day.h"
#include "model/schedule_setting.h"

#include <QSet>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::with;
using test::without;

// Plans, participants, reservations and booking days are read from JSON, and the tests check the
// texts, colours and comparisons derived from them. The records differ in how they take times: a
// plan accepts text or an integer and treats unreadable text as no time, while a reservation and a
// day insist on text. Days are also written back, which ties key order, equality and hash
// together. The expected clock texts hold only at UTC+8, since 1709620200000 is 06:30 UTC and is
// shown as 14:30.
TEST(Plan, TimeIsLenientAboutTextButNeverInvents1970)
{
    struct Case
    {
        Json time; // a missing key is written as the text "<missing>"
        std::optional<qint64> read;
        const char *hours, *date;
    };
    // The same instant is given as text and as an integer and must read alike. Text that is no
    // number, null and a missing key all give an empty time, shown as undecided; a fallback to 0
    // would show a date in 1970.
    const Case cases[] = {
        {"1709620200000", 1709620200000, "14:30", "2024年03月05日  14:30"},
        {1709620200000, 1709620200000, "14:30", "2024年03月05日  14:30"},
        {"tomorrow", std::nullopt, "待定", "待定"},
        {nullptr, std::nullopt, "待定", "待定"},
        {"<missing>", std::nullopt, "待定", "待定"},
    };
    for (const Case &c : cases) {
        const Json json = c.time == "<missing>" ? without(test::planJson(), "time")
                                                : with(test::planJson(), "time", c.time);
        const Plan plan = Plan::fromJson(json);
        EXPECT_EQ(plan.time, c.read) << c.time.dump();
        EXPECT_EQ(plan.hourFormat(), QString::fromUtf8(c.hours)) << c.time.dump();
        EXPECT_EQ(plan.timeFormat(), QString::fromUtf8(c.date)) << c.time.dump();
    }
    // The leniency covers text only. A fraction, an object or a boolean still fails the whole
    // plan.
    for (const Json &time : {Json(1.5), Json::object(), Json(true)})
        EXPECT_THROW(Plan::fromJson(with(test::planJson(), "time", time)), RecordError) << time.dump();
    // createTime accepts digits in a text but, unlike time, does not forgive a text that is no
    // number.
    EXPECT_THROW(Plan::fromJson(with(test::planJson(), "createTime", "yesterday")), RecordError);
    EXPECT_EQ(Plan::fromJson(with(test::planJson(), "createTime", "1700000000000")).createTime, 1700000000000);
}

TEST(Plan, HeadAndTheOthers)
{
    const Plan plan = Plan::fromJson(test::planJson());
    ASSERT_TRUE(plan.head().has_value());
    // In the fixture the head stands at index 1, as the participant test below relies on, so it
    // has to be found by its flag and not by position. The others keep their original order.
    EXPECT_EQ(plan.head()->staffId, 7);
    const QList<PlanParticipant> others = plan.participantsNoHead();
    ASSERT_EQ(others.size(), 2);
    EXPECT_EQ(others[0].staffId, 100);
    EXPECT_EQ(others[1].staffId, 8);

    // A plan without a participant list must answer both questions with nothing instead of
    // dereferencing the empty optional.
    const Plan alone = Plan::fromJson(without(test::planJson(), "participants"));
    EXPECT_FALSE(alone.head().has_value());
    EXPECT_TRUE(alone.participantsNoHead().isEmpty());
}

TEST(Plan, StatusFollowsTheBoundProject)
{
    struct Case
    {
        std::optional<qint64> projectStatus; // none: no project bound
        bool bound;
        qint64 planStatus;
        const char *desc;
        QRgb color;
    };
    // A bound project wins over the plan's own status: in the first row the plan is at 2, yet the
    // project's status 1 decides text and colour. The third row has a project without a status,
    // which gives the empty fallback and does not return to the plan's status 0. Only the unbound
    // rows show the plan's own states, with 3 as an unknown one.
    const Case cases[] = {
        {1, true, 2, "待发送选片", 0xFF89FAB2},
        {4, true, 0, "已分片", 0xFFD69AFF},
        {std::nullopt, true, 0, "", 0x33FFFFFF},
        {std::nullopt, false, 0, "待拍摄", 0xFFFF9676},
        {std::nullopt, false, 1, "已拍摄", 0xFFFFE976},
        {std::nullopt, false, 2, "已结束", 0xFF555555},
        {std::nullopt, false, 3, "", 0x33FFFFFF},
    };
    for (const Case &c : cases) {
        Plan plan;
        plan.status = c.planStatus;
        if (c.bound) {
            // The optional must hold a project before its status can be set through the arrow.
            plan.project.emplace();
            plan.project->status = c.projectStatus;
        }
        EXPECT_EQ(plan.statusDesc(), QString::fromUtf8(c.desc));
        EXPECT_EQ(plan.statusColor().rgba(), c.color) << c.desc;
    }
    EXPECT_EQ(planPayStatusText(1), "已付定金");
    EXPECT_EQ(planPayStatusText(5), "");
}

TEST(PlanParticipant, EqualByStaffAndMainFlagAndWrittenForTheForm)
{
    const Plan plan = Plan::fromJson(test::planJson());
    PlanParticipant a = plan.participants->at(1);
    PlanParticipant b = a;
    b.nickname = QStringLiteral("别名");
    b.isHead = 0;
    // Nickname and head flag differ at this point, yet the two are equal, because only the staff
    // id and the main flag count. Hashes have to agree whenever values do, or the QSet below would
    // keep duplicates.
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.isMain = 1;
    EXPECT_NE(a, b);
    // The repeated `a` collapses into one entry, while `b` stays separate because its main flag is
    // now 1.
    EXPECT_EQ(QSet<PlanParticipant>({a, b, a}).size(), 2);

    // A missing planId is written as null and not left out, and display fields such as the
    // nickname are not written.
    EXPECT_EQ(a.toJson().dump(), R"({"planId":null,"staffId":7,"isMain":0,"isHead":1})");
    EXPECT_FALSE(a.roles.has_value());
}

TEST(Reservation, TimesMustBeTextsExceptCreation)
{
    const Reservation r = Reservation::fromJson(test::reservationJson());
    EXPECT_EQ(r.time, 1709620200000);
    EXPECT_EQ(r.createTime, 1708000000000);
    EXPECT_EQ(r.timeFormat(), "2024年03月05日  14:30");
    ASSERT_TRUE(r.openTime && r.combo && r.comboSku && r.plan);
    EXPECT_EQ(r.combo->status, 1);
    EXPECT_EQ(r.plan->id, 1);

    // This is the very instant the fixture holds, so the refusal is about its kind, a number where
    // text is required. createTime does accept a number, as the check with 1 shows.
    EXPECT_THROW(Reservation::fromJson(with(test::reservationJson(), "time", 1709620200000)), RecordError);
    EXPECT_THROW(Reservation::fromJson(with(test::reservationJson(), "payTime", 1709000000000)), RecordError);
    EXPECT_THROW(Reservation::fromJson(without(test::reservationJson(), "userId")), RecordError);
    EXPECT_EQ(Reservation::fromJson(with(test::reservationJson(), "createTime", 1)).createTime, 1);
    const Reservation open = Reservation::fromJson(without(test::reservationJson(), "time"));
    EXPECT_EQ(open.timeFormat(), "待定");
}

TEST(Reservation, StatusTextsAndColours)
{
    struct Case
    {
        qint64 status;
        const char *desc;
        QRgb color;
    };
    // Here -1 is a known state with its own text and colour, so a test for negative values must
    // not treat it as unknown. 5 is the unknown one.
    const Case cases[] = {{0, "待处理", 0xFF00E64B}, {1, "已接受", 0xFF51BEFF}, {2, "已拒绝", 0xFFFF5050},
                          {-1, "已取消", 0xFF999999}, {5, "", 0x33FFFFFF}};
    for (const Case &c : cases) {
        Reservation r;
        r.status = c.status;
        EXPECT_EQ(r.statusDesc(), QString::fromUtf8(c.desc));
        EXPECT_EQ(r.statusColor().rgba(), c.color) << c.status;
    }
    // The payment states start at -1, so each text sits at index pay + 1: -1 reads index 0, and
    // the unknown state 4 reads the empty text at index 5.
    const char *payTexts[] = {"无需付款", "待付款", "已付定金", "已付全款", "已退款", ""};
    for (qint64 pay = -1; pay <= 4; ++pay)
        EXPECT_EQ(reservationPayStatusText(pay), QString::fromUtf8(payTexts[pay + 1])) << pay;
}

TEST(Reservation, SkuDetails)
{
    const Reservation r = Reservation::fromJson(test::reservationJson());
    EXPECT_EQ(r.skuDetails(), "A，底片30张|精修10张");

    Json json = test::reservationJson();
    // With the second entry's value changed to the text "10", one part disappears from the line
    // and the other stays. The read itself does not fail.
    json["comboSku"]["spec"][1]["val"] = "10";
    EXPECT_EQ(Reservation::fromJson(json).skuDetails(), "A，精修10张");
    EXPECT_EQ(Reservation::fromJson(without(test::reservationJson(), "comboSku")).skuDetails(), "");
}

TEST(ScheduleDay, WrittenAndReadBackIsEqual)
{
    const ScheduleDay day = ScheduleDay::fromJson(test::scheduleDayJson());
    EXPECT_EQ(day.time, 1709568000000);
    // The day's time is written as text while the slot times stay numbers. fromJson refuses a day
    // whose time is a number, so writing it any other way would break the round trip below.
    EXPECT_EQ(day.toJson().dump(), R"({"photogId":100,"planLimit":3,"time":"1709568000000","openType":2,)"
                                   R"("openTimes":[{"startTime":31599000000,"endTime":31606200000,"planLimit":2},)"
                                   R"({"startTime":31606200000,"endTime":31613400000,"planLimit":1}],"isOpen":1})");
    const ScheduleDay back = ScheduleDay::fromJson(day.toJson());
    EXPECT_EQ(back, day);
    EXPECT_EQ(qHash(back), qHash(day));

    ASSERT_EQ(back.openTimes.value_or(QList<OpenTime>()).size(), 2);
    ScheduleDay edited = back;
    // value_or returns a copy of the list, so changing a limit leaves `back` untouched and the
    // edited list must be assigned. Equality has to look inside the slots to notice it.
    QList<OpenTime> limits = back.openTimes.value_or(QList<OpenTime>());
    limits[1].planLimit = 5;
    edited.openTimes = limits;
    EXPECT_NE(edited, day);

    ScheduleDay swapped = back;
    QList<OpenTime> order = back.openTimes.value_or(QList<OpenTime>());
    // The same two slots in another order make a different day, so the comparison must not treat
    // them as a set.
    std::swap(order[0], order[1]);
    swapped.openTimes = order;
    EXPECT_NE(swapped, day);
}

TEST(ScheduleDay, NoSlotsIsOneThing)
{
    const ScheduleDay empty = ScheduleDay::fromJson(with(test::scheduleDayJson(), "openTimes", Json::array()));
    const ScheduleDay null = ScheduleDay::fromJson(with(test::scheduleDayJson(), "openTimes", nullptr));
    // An empty list and null both end up as no list at all, which lets the two days compare equal
    // and hash alike.
    EXPECT_FALSE(empty.openTimes.has_value());
    EXPECT_EQ(empty, null);
    EXPECT_EQ(qHash(empty), qHash(null));
    EXPECT_TRUE(empty.toJson().at("openTimes").is_null());

    ScheduleDay made = null;
    // An empty list set in memory bypasses the reader, so the writer has to turn it into null as
    // well. Otherwise the same day would have two written forms.
    made.openTimes = QList<OpenTime>();
    EXPECT_TRUE(made.toJson().at("openTimes").is_null());
    EXPECT_EQ(ScheduleDay::fromJson(made.toJson()), null);
}

TEST(ScheduleDay, DayMustBeTextOfAnInteger)
{
    // The first value is the fixture's own day given as a number, the second is a text that is not
    // an integer, and null is not accepted either.
    for (const Json &time : {Json(1709568000000), Json("2024-03-05"), Json(nullptr)})
        EXPECT_THROW(ScheduleDay::fromJson(with(test::scheduleDayJson(), "time", time)), RecordError) << time;
    Json json = test::scheduleDayJson();
    // A slot missing one key fails the whole day; it is not dropped from the list.
    json["openTimes"][0].erase("planLimit");
    EXPECT_THROW(ScheduleDay::fromJson(json), RecordError);
}

TEST(OpenTime, ValueEqualityAndWriter)
{
    const OpenTime a = OpenTime::fromJson(Json::parse(R"({"planLimit": 2, "endTime": 20, "startTime": 10})"));
    // The keys were read in the reverse order, so the writer alone decides the order of the
    // output.
    EXPECT_EQ(a.toJson().dump(), R"({"startTime":10,"endTime":20,"planLimit":2})");
    OpenTime b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.endTime = 21;
    EXPECT_NE(a, b);
}

TEST(ScheduleSetting, KeepsAnEmptySlotListAndTellsOpenWeekdays)
{
    const ScheduleSetting s = ScheduleSetting::fromJson(with(test::scheduleSettingJson(), "openTimes", Json::array()));
    // Unlike a ScheduleDay, a setting keeps an empty slot list apart from a missing one, so the
    // two must not be merged here.
    ASSERT_TRUE(s.openTimes.has_value());
    EXPECT_TRUE(s.openTimes->isEmpty());
    EXPECT_FALSE(ScheduleSetting::fromJson(without(test::scheduleSettingJson(), "openTimes")).openTimes.has_value());
    EXPECT_FALSE(ScheduleSetting::fromJson(without(test::scheduleSettingJson(), "remindTime")).remindTime);

    const bool open[] = {false, true, true, true, true, true, false};
    for (int weekday = 0; weekday < 7; ++weekday)
        EXPECT_EQ(s.isWeekdayOpen(weekday), open[weekday]) << weekday;
    ScheduleSetting everyDay = s;
    // The open days are weekday numbers separated by commas, on the same 0 to 6 scale that
    // isWeekdayOpen takes. "0,6" opens just the two days the fixture keeps closed.
    everyDay.openDays = QStringLiteral("0,6");
    EXPECT_TRUE(everyDay.isWeekdayOpen(0));
    EXPECT_FALSE(everyDay.isWeekdayOpen(1));
    everyDay.openDays = QString();
    EXPECT_FALSE(everyDay.isWeekdayOpen(0));
}

} // namespace
} // namespace vantrel
