/*
 * Fills the demo studio with plans, a booking setting, day overrides and reservations, dated
 * around the day the context's clock shows. seed goes from the setting through the plans and
 * reservations to seedMonths, handing over the slot text and one package id. It looks up showcase
 * packages, customers and projects, so those have to be in the database before it runs. The loop
 * index picks names, states and amounts, so the same clock and database give the same rows.
 */
#include "routes/schedule_seed.h"

#include "clock.h"
#include "database.h"
#include "demo_data.h"
#include "routes/schedule_records.h"
#include "stand_in_context.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace vantrel::standin {

namespace {

// The number of names is the number of plans in seed's first loop, and the last three stay undated
// there. The names also find customers by nickname, so a changed spelling loses that link.
// seedMonths reuses the list.
const char *const kPlanNames[] = {"林小雨", "陈思远", "王梓涵", "张一诺", "刘嘉怡", "赵子墨", "黄诗琪",
                                  "周沐阳", "吴欣然", "徐浩然", "孙雨桐", "马若曦", "朱晨曦", "胡可欣"};
const char *const kReservationNames[] = {"苏小晴", "叶知秋", "江一帆", "沈梦瑶", "白子轩", "顾念", "秦雨萱", "陆星辰"};

} // namespace

bool ScheduleSeed::seed(StandInContext &context)
{
    const Database &db = context.database;
    const qint64 gid = DemoData::studioId;
    const qint64 now = context.clock.nowMs();
    const QDate today = QDateTime::fromMSecsSinceEpoch(now).date();
    const QDate first(today.year(), today.month(), 1);
    const QVariant noInteger(QMetaType(QMetaType::LongLong));
    const QVariant noText(QMetaType(QMetaType::QString));

    // The plans' packages are the showcase's.
    struct
    {
        qint64 id;
        qint64 price;
    } combos[3] = {};
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT id, price FROM showcase_items WHERE gid = ? AND kind = 'combo'"
                                             " AND status = 1 ORDER BY id LIMIT 3"),
                              {gid});
        for (auto &c : combos) {
            // Fewer than three active packages end the seeding here, before anything has been
            // written.
            if (!q.next())
                return false;
            c.id = q.value(0).toLongLong();
            c.price = q.value(1).toLongLong();
        }
    }

    // The limits 3, 3 and 2 add up to the setting's plan_limit of 8. seedMonths repeats these
    // limits and fits its plans into these times for its full day, so change both together.
    const nlohmann::ordered_json slotList = {
        {{"startTime", ScheduleRecords::timeOfDay(9, 0)}, {"endTime", ScheduleRecords::timeOfDay(12, 0)}, {"planLimit", 3}},
        {{"startTime", ScheduleRecords::timeOfDay(13, 30)}, {"endTime", ScheduleRecords::timeOfDay(17, 30)}, {"planLimit", 3}},
        {{"startTime", ScheduleRecords::timeOfDay(18, 30)}, {"endTime", ScheduleRecords::timeOfDay(20, 30)}, {"planLimit", 2}},
    };
    // In the rows seeded here, open_type 2 comes with this text and open_type 1 with NULL.
    const QString slotText = QString::fromStdString(slotList.dump());
    // Closed on Mondays.
    if (!db.insert(QStringLiteral("INSERT INTO schedule_settings (gid, reservable, plan_limit, open_days, open_type,"
                                  " remind_time, open_times) VALUES (?, 1, 8, '0,2,3,4,5,6', 2, 24, ?)"),
                   {gid, slotText}))
        return false;
    // A holiday closed in the middle of the month, and one busy Monday opened.
    db.exec(QStringLiteral("INSERT INTO schedule_days (gid, time, plan_limit, open_type, is_open, open_times)"
                           " VALUES (?, ?, 8, 2, 0, ?)"),
            {gid, first.addDays(14).startOfDay().toMSecsSinceEpoch(), slotText});
    // Finds the first Monday, from the 1st to the 7th. The one opened is a week later, from the
    // 8th to the 14th, so it cannot replace the holiday on the 15th.
    QDate monday = first;
    while (monday.dayOfWeek() != Qt::Monday)
        monday = monday.addDays(1);
    db.exec(QStringLiteral("INSERT OR REPLACE INTO schedule_days (gid, time, plan_limit, open_type, is_open, open_times)"
                           " VALUES (?, ?, 4, 1, 1, NULL)"),
            {gid, monday.addDays(7).startOfDay().toMSecsSinceEpoch()});

    const int days = first.daysInMonth();
    const int planCount = int(std::size(kPlanNames));
    for (int i = 0; i < planCount; ++i) {
        // Steps of five days spread the plans, and the remainder keeps them in the month: with 30
        // days, plan 5 falls on the 28th and plan 6 on the 3rd, like plan 0.
        const QDate day = first.addDays((i * 5 + 2) % days);
        const bool pending = i >= planCount - 3; // no time fixed yet
        const QTime at = i % 3 == 0 ? QTime(9, 30) : i % 3 == 1 ? QTime(14, 0) : QTime(19, 0);
        const qint64 time = QDateTime(day, at).toMSecsSinceEpoch();
        const bool past = !pending && time < now;
        const qint64 price = combos[i % 3].price;
        const qint64 payStatus = i % 3;
        const auto customerId = db.scalar(QStringLiteral("SELECT id FROM customers WHERE gid = ? AND nickname = ?"),
                                          {gid, QString::fromUtf8(kPlanNames[i])});
        // A plan in the past gets status 2 or 1 in turn, others 0. Pay status 0 has no amount, 1 a
        // fifth of the price, 2 the whole: a price of 50000 gives 10000 or 50000. Creation lies 30
        // to 17 days back; without the qint64, 30 days in milliseconds would overflow a 32-bit
        // int.
        const auto id = db.insert(
            QStringLiteral("INSERT INTO plans (gid, name, mobile, time, price, address, status, pay_status, pay_amount,"
                           " remark, create_time, combo_id, customer_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {gid, QString::fromUtf8(kPlanNames[i]), QStringLiteral("1390013%1").arg(1000 + i * 37),
             pending ? noInteger : QVariant(time), price,
             i % 4 == 0 ? QVariant(QStringLiteral("一号棚")) : noText, past ? (i % 2 == 0 ? 2 : 1) : 0, payStatus,
             payStatus == 0 ? noInteger : QVariant(payStatus == 1 ? price / 5 : price),
             i % 5 == 0 ? QVariant(QStringLiteral("客户希望多拍外景")) : noText, now - qint64(30 - i) * 86400000,
             combos[i % 3].id, customerId ? customerId->toLongLong() : noInteger});
        if (!id)
            return false;
        db.exec(QStringLiteral("INSERT INTO plan_participants (plan_id, staff_id, is_main, is_head, position)"
                               " VALUES (?, ?, 1, ?, 0)"),
                {*id, gid, i % 2 == 0 ? 1 : 0});
        // Each plan ends up with one person in charge: the main account for even i, the staff
        // member for odd i, who must therefore be added for those. Plan 6 has both with the main
        // account in charge, plan 2 the main account alone.
        if (i % 2 == 1 || i % 3 == 0)
            db.exec(QStringLiteral("INSERT INTO plan_participants (plan_id, staff_id, is_main, is_head, position)"
                                   " VALUES (?, ?, 0, ?, 1)"),
                    {*id, DemoData::staffId, i % 2 == 1 ? 1 : 0});
    }

    // Today and tomorrow hold plans in every state for the project drawer's
    // plan choice; one of today's is bound to a picked project.
    const struct
    {
        int dayOffset;
        const char *name;
        int hour; // -1: no time fixed yet
        qint64 status;
        qint64 payStatus;
        int combo; // -1: none
        qint64 price; // 0: none
        // True adds the staff member as the person in charge; false leaves the plan without
        // participants.
        bool head;
        // Title of the project to bind, or nullptr. If no project has that title, the plan is made
        // without a binding.
        const char *boundProject;
    } dayPlans[] = {
        {0, "林晓晓", 9, 0, 1, 0, 59900, true, nullptr},
        {0, "郭子航", 11, 1, 2, 1, 89900, true, nullptr},
        {0, "何静怡", 13, 2, 2, 2, 599900, false, nullptr},
        {0, "陈同学", 15, 0, 1, 0, 59900, true, "陈同学 个人写真"},
        {0, "曹雨萌", -1, 0, 0, -1, 19900, false, nullptr},
        {1, "罗一鸣", 10, 0, 0, 1, 0, true, nullptr},
        {1, "邓佳琪", 16, 2, 2, -1, 0, false, nullptr},
    };
    for (const auto &d : dayPlans) {
        const QDate day = today.addDays(d.dayOffset);
        // The plan starts at half past the hour, so 9 means 9:30.
        const QVariant time = d.hour < 0 ? noInteger : QVariant(QDateTime(day, QTime(d.hour, 30)).toMSecsSinceEpoch());
        const auto bound = d.boundProject ? db.scalar(QStringLiteral("SELECT id FROM projects WHERE gid = ? AND title = ?"),
                                                      {gid, QString::fromUtf8(d.boundProject)})
                                          : std::nullopt;
        const auto id = db.insert(
            QStringLiteral("INSERT INTO plans (gid, name, mobile, time, price, status, pay_status, create_time,"
                           " combo_id, project_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {gid, QString::fromUtf8(d.name), QStringLiteral("1380013%1").arg(4000 + d.hour + d.dayOffset * 31), time,
             d.price > 0 ? QVariant(d.price) : noInteger, d.status, d.payStatus, now - 5 * 86400000LL,
             d.combo < 0 ? noInteger : QVariant(combos[d.combo].id), bound ? *bound : noInteger});
        if (!id)
            return false;
        // The link is stored on both sides; the project's half has to wait for the plan's id.
        if (bound)
            db.exec(QStringLiteral("UPDATE projects SET plan_id = ? WHERE id = ?"), {*id, *bound});
        if (d.head)
            db.exec(QStringLiteral("INSERT INTO plan_participants (plan_id, staff_id, is_main, is_head, position)"
                                   " VALUES (?, ?, 0, 1, 0)"),
                    {*id, DemoData::staffId});
    }

    const int reservationCount = int(std::size(kReservationNames));
    for (int i = 0; i < reservationCount; ++i) {
        // The eight days run from two days ago to five days ahead.
        const QDate day = today.addDays(i - 2);
        const nlohmann::ordered_json &slot = slotList.at(size_t(i % 3));
        const QTime start = QDateTime::fromMSecsSinceEpoch(slot["startTime"].get<qint64>()).time();
        // The states run 0, 0, 0, 1, 1, 2, -1, -1 while the payments repeat every four, so
        // bookings of the same state differ in payment.
        const qint64 status = i < 3 ? 0 : i < 5 ? 1 : i == 5 ? 2 : -1;
        const qint64 payStatus = i % 4 == 0 ? -1 : i % 4 == 1 ? 1 : i % 4 == 2 ? 2 : 0;
        // The test for an amount above 0 governs order number, amount and time of payment below,
        // so a booking has the three together or none of them.
        const qint64 amount = payStatus == 1 ? 10000 : payStatus == 2 ? 59900 : 0;
        const qint64 created = now - qint64(reservationCount - i) * 5 * 3600000;
        const QVariant paid = amount > 0 ? QVariant(created + 60000) : noInteger;
        if (!db.insert(QStringLiteral("INSERT INTO reservations (gid, order_id, user_id, name, mobile, time, slot_start,"
                                      " slot_end, slot_limit, status, pay_status, amount, pay_time, remark, combo_id,"
                                      " create_time, withdrawn) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {gid, amount > 0 ? QVariant(QStringLiteral("VT%1%2").arg(created).arg(i)) : noText,
                        qint64(50001 + i), QString::fromUtf8(kReservationNames[i]),
                        QStringLiteral("1360013%1").arg(2000 + i * 41), QDateTime(day, start).toMSecsSinceEpoch(),
                        slot["startTime"].get<qint64>(), slot["endTime"].get<qint64>(), slot["planLimit"].get<qint64>(),
                        status, payStatus, amount > 0 ? QVariant(amount) : noInteger, paid,
                        i % 3 == 0 ? QVariant(QStringLiteral("想拍汉服主题")) : noText, combos[i % 3].id, created,
                        i == 1 ? 1 : 0}))
            return false;
    }
    // A year of bookings besides: every state and payment, midnight with a
    // slot, 14:30 without one, undated with and without a slot, a variant
    // with photo counts, a negotiable package, one with a plan.
    const auto negotiable = db.scalar(QStringLiteral("SELECT id FROM showcase_items WHERE gid = ? AND kind = 'combo'"
                                                     " AND status = 1 ORDER BY id DESC LIMIT 1 OFFSET 0"),
                                      {gid});
    // With exactly three active packages the last one is combos[2], and then no package is marked
    // here.
    if (negotiable && negotiable->toLongLong() != combos[2].id)
        db.exec(QStringLiteral("UPDATE showcase_items SET price_discuss = 1 WHERE id = ?"), {*negotiable});
    const char *const yearNames[] = {"方若曦", "唐一鸣", "宋雨桐", "许嘉言", "韩梦琪", "冯子安", "邵欣然", "孟浩宇",
                                     "谢婉清", "罗星河", "梁晓彤", "蒋思源", "袁可馨", "杜明哲", "程雅静", "彭俊熙",
                                     "曾诗涵", "吕天佑", "潘语嫣", "田野", "范悠然", "夏知远"};
    // Both tables have eleven entries and share the index, so state and payment form fixed pairs.
    // The 22 names pass through them twice, and since 11 is no multiple of 4, a pair meets another
    // kind of time on the second pass.
    const qint64 statuses[] = {0, 0, 0, 0, 1, 1, 1, 2, 2, -1, -1};
    const qint64 pays[] = {0, 1, 2, -1, 1, 2, 3, 2, 0, 3, -1};
    for (int i = 0; i < int(std::size(yearNames)); ++i) {
        // Months run from twelve back to one ahead, plus up to eight days: entry 0 lies a year
        // ago, entry 13 in the next month's range, entry 14 about a year ago again.
        const QDate day = today.addMonths(i % 14 - 12).addDays(i % 9);
        const int kind = i % 4; // 0 midnight with a slot, 1 14:30, 2 undated with a slot, 3 undated
        const nlohmann::ordered_json &slot = slotList.at(size_t(i % 3));
        const bool withSlot = kind == 0 || kind == 2;
        const QVariant time = kind == 0 ? QVariant(day.startOfDay().toMSecsSinceEpoch())
                              : kind == 1 ? QVariant(QDateTime(day, QTime(14, 30)).toMSecsSinceEpoch())
                                          : noInteger;
        const qint64 status = statuses[i % std::size(statuses)];
        const qint64 payStatus = pays[i % std::size(pays)];
        const qint64 amount = payStatus == 1 ? 20000 : payStatus >= 2 ? 125050 : 0;
        // Booked (and paid) three days before the day, and never later
        // than now: a booking for next month was made already.
        const qint64 created = std::min(day.addDays(-3).startOfDay().toMSecsSinceEpoch() + qint64(10 + i % 8) * 3600000,
                                        now - qint64(i + 1) * 3600000);
        // 0 stands for no package, as for entries 4, 9, 14 and 19. Entries 3, 10 and 17 take the
        // last active package, the rest one of the first three.
        const qint64 comboId = i % 5 == 4 ? 0 : (i % 7 == 3 && negotiable ? negotiable->toLongLong() : combos[i % 3].id);
        const auto rid = db.insert(
            QStringLiteral("INSERT INTO reservations (gid, order_id, user_id, name, mobile, time, slot_start, slot_end,"
                           " slot_limit, status, pay_status, amount, pay_time, remark, combo_id, create_time, withdrawn)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {gid, amount > 0 ? QVariant(QStringLiteral("VY%1%2").arg(created).arg(i)) : noText, qint64(70001 + i),
             QString::fromUtf8(yearNames[i]), QStringLiteral("1370013%1").arg(3000 + i * 53), time,
             withSlot ? QVariant(slot["startTime"].get<qint64>()) : noInteger,
             withSlot ? QVariant(slot["endTime"].get<qint64>()) : noInteger,
             withSlot ? QVariant(slot["planLimit"].get<qint64>()) : noInteger, status, payStatus,
             amount > 0 ? QVariant(amount) : noInteger, amount > 0 ? QVariant(created + 120000) : noInteger,
             i % 3 == 1 ? QVariant(QStringLiteral("带宠物一起拍，可以吗？")) : noText,
             comboId > 0 ? QVariant(comboId) : noInteger, created, i == 6 ? 1 : 0});
        if (!rid)
            return false;
        // Entries 1, 7 and 13 get a variant; entry 19 is left out because it has no package. The
        // two arg calls fill in the variant's id, 801 for entry 1, and the package's id.
        if (i % 6 == 1 && comboId > 0)
            db.exec(QStringLiteral("INSERT INTO wallet_reservation_skus (reservation_id, sku) VALUES (?, ?)"),
                    {*rid, QStringLiteral("{\"id\":%1,\"cid\":%2,\"price\":39900,\"isDefault\":0,\"status\":1,\"spec\":["
                                          "{\"specId\":1,\"specTitle\":\"底片/精修\",\"isCount\":1,\"isSystem\":1,"
                                          "\"val\":\"30,10\"}]}")
                               .arg(800 + i)
                               .arg(comboId)});
        // Entries 4 and 16 meet both conditions. Their plan is made an hour after the booking and
        // still in the past, as the booking is at least five hours old. If the plan cannot be
        // inserted, the reservation simply stays without one.
        if (status == 1 && i % 4 == 0) {
            const auto plan = db.insert(QStringLiteral("INSERT INTO plans (gid, name, mobile, time, status, pay_status,"
                                                       " create_time, combo_id) VALUES (?, ?, ?, ?, 0, 0, ?, ?)"),
                                        {gid, QString::fromUtf8(yearNames[i]), QStringLiteral("1370013%1").arg(3000 + i * 53),
                                         time.isNull() ? noInteger : time, created + 3600000,
                                         comboId > 0 ? QVariant(comboId) : noInteger});
            if (plan)
                db.exec(QStringLiteral("UPDATE reservations SET plan_id = ? WHERE id = ?"), {*plan, *rid});
        }
    }
    return seedMonths(context, slotText, combos[0].id);
}

bool ScheduleSeed::seedMonths(StandInContext &context, const QString &slotText, qint64 comboId)
{
    // Three months of plans from this month on, on most open days, leaving
    // today and tomorrow to the plans above; a busy day of 24 plans, a day
    // whose slots are all full, a whole-day override at its limit.
    const Database &db = context.database;
    const qint64 gid = DemoData::studioId;
    const qint64 now = context.clock.nowMs();
    const QDate today = QDateTime::fromMSecsSinceEpoch(now).date();
    const QDate first(today.year(), today.month(), 1);
    const QDate next = first.addMonths(1);
    const QVariant noInteger(QMetaType(QMetaType::LongLong));
    const QVariant noText(QMetaType(QMetaType::QString));
    // Mondays are closed: each special day is the first other day from its date.
    const auto notMonday = [](QDate day) { return day.dayOfWeek() == Qt::Monday ? day.addDays(1) : day; };
    // The three days cannot meet: they fall on the 10th or 11th, the 12th or 13th, and the 14th or
    // 15th. Being that far into next month, they are never today or tomorrow either.
    const QDate busy = notMonday(QDate(next.year(), next.month(), 10));
    const QDate fullSlots = notMonday(QDate(next.year(), next.month(), 12));
    const QDate wholeDay = notMonday(QDate(next.year(), next.month(), 14));
    // Counts the plans across calls of the lambda, which derives their contents from it, so
    // reordering the loops below changes which day gets which plan.
    int serial = 0;
    // Inserts one plan and tells whether that worked. The day and time are used only when dated is
    // true, so an undated plan may pass an invalid QTime.
    const auto plan = [&](const QDate &day, const QTime &at, bool dated) {
        const int i = serial++;
        // Every fourth plan has no price, the others 29900 to 69900. Pay status 1 means a fifth is
        // paid, so plan 1 has 39900 and 7980; a paid plan without a price, such as plan 7, gets
        // 10000.
        const qint64 price = i % 4 == 3 ? 0 : 29900 + (i % 5) * 10000;
        const qint64 payStatus = i % 3;
        const auto id = db.insert(
            QStringLiteral("INSERT INTO plans (gid, name, mobile, time, price, address, status, pay_status, pay_amount,"
                           " remark, create_time, combo_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {gid, QString::fromUtf8(kPlanNames[i % std::size(kPlanNames)]) + QString::fromUtf8(i % 2 ? "" : "（复拍）"),
             QStringLiteral("1350013%1").arg(1000 + i), dated ? QVariant(QDateTime(day, at).toMSecsSinceEpoch()) : noInteger,
             price > 0 ? QVariant(price) : noInteger, i % 3 == 0 ? QVariant(QStringLiteral("二号棚")) : noText,
             dated && QDateTime(day, at).toMSecsSinceEpoch() < now ? 1 : 0, payStatus,
             payStatus == 0 ? noInteger : QVariant(price > 0 ? price / (payStatus == 1 ? 5 : 1) : 10000),
             i % 4 == 1 ? QVariant(QStringLiteral("带两套服装")) : noText, now - qint64(i % 20) * 86400000,
             i % 3 == 2 ? noInteger : QVariant(comboId)});
        if (id && i % 2 == 0)
            db.exec(QStringLiteral("INSERT INTO plan_participants (plan_id, staff_id, is_main, is_head, position)"
                                   " VALUES (?, ?, 0, 1, 0)"),
                    {*id, DemoData::staffId});
        return id.has_value();
    };
    const QTime times[] = {QTime(9, 30), QTime(14, 0), QTime(19, 0)};
    for (QDate day = first; day < first.addMonths(3); day = day.addDays(1)) {
        // The last test leaves out the 3rd, 10th, 17th, 24th and 31st, so this loop keeps some
        // open days empty.
        if (day == today || day == today.addDays(1) || day.dayOfWeek() == Qt::Monday || day == busy
            || day == fullSlots || day == wholeDay || day.day() % 7 == 3)
            continue;
        // One to three plans by the day's number: the 6th gets one, the 5th three. The remainder
        // keeps k within the three times.
        for (int k = 0; k < 1 + day.day() % 3; ++k)
            if (!plan(day, times[k], true))
                return false;
    }
    // Half-hour steps from 8:00 to 19:30; k = 5 gives 10:30.
    for (int k = 0; k < 24; ++k)
        if (!plan(busy, QTime(8 + k / 2 % 12, k % 2 * 30), true))
            return false;
    // The counts equal the planLimits of seed's slots, and the plans start ten minutes apart
    // inside them: 9:00, 9:10 and 9:20 in the first. The day gets no override here, so it is full
    // only by the global setting's slots.
    for (const auto &[at, count] : {std::pair{QTime(9, 0), 3}, std::pair{QTime(14, 0), 3}, std::pair{QTime(19, 0), 2}})
        for (int k = 0; k < count; ++k)
            if (!plan(fullSlots, at.addSecs(k * 600), true))
                return false;
    // A limit of 30 leaves the busy day room beyond its 24 plans.
    db.exec(QStringLiteral("INSERT OR REPLACE INTO schedule_days (gid, time, plan_limit, open_type, is_open, open_times)"
                           " VALUES (?, ?, 30, 2, 1, ?)"),
            {gid, busy.startOfDay().toMSecsSinceEpoch(), slotText});
    // The limit of 3 equals the number of plans added next, and this override has no slots.
    db.exec(QStringLiteral("INSERT OR REPLACE INTO schedule_days (gid, time, plan_limit, open_type, is_open, open_times)"
                           " VALUES (?, ?, 3, 1, 1, NULL)"),
            {gid, wholeDay.startOfDay().toMSecsSinceEpoch()});
    for (int k = 0; k < 3; ++k)
        if (!plan(wholeDay, times[k], true))
            return false;
    for (int k = 0; k < 2; ++k)
        if (!plan(today, QTime(), false))
            return false;
    return true;
}

} // namespace vantrel::standin
