/*
 * Answers requests about shooting plans, the booking setting and the day overrides from the
 * database. ScheduleRoutes::install ties each path to a staff key and a handler, which checks its
 * parameters, passes the session's gid to its queries and replies with JSON, mostly read back
 * through ScheduleRecords. The plan lists share planList, which turns a condition builder into a
 * handler: the builder returns SQL text and appends one value for each question mark, in the order
 * of the text. Saves finish their checks before the first write; bad input ends in a ParamError or
 * a not-found reply.
 */
#include "routes/schedule_routes.h"

#include "api_code.h"
#include "clock.h"
#include "database.h"
#include "routes/route_helpers.h"
#include "routes/route_module.h"
#include "routes/schedule_records.h"
#include "stand_in_context.h"

#include <QDateTime>
#include <QRegularExpression>

namespace vantrel::standin {

namespace {

using Json = nlohmann::ordered_json;
using P = RouteHelpers;
using R = ScheduleRecords;

// The orders of plan lists: by time, plans without one first; the latest
// first; the newest first.
const QString kByTime = QStringLiteral("p.time IS NULL, p.time, p.id");
// IS NULL yields 0 for a plan with a time and 1 for one without, and that key ascends in both
// orders, so undated plans come after the dated ones even while the times run backwards. The id
// settles equal times, so the order is the same for each page.
const QString kByTimeDesc = QStringLiteral("p.time IS NULL, p.time DESC, p.id DESC");
const QString kNewest = QStringLiteral("p.create_time DESC, p.id DESC");

// Blank text is stored as NULL.
QVariant optionalText(const std::optional<QString> &value)
{
    // Trimming serves the test alone: two spaces become NULL, while " a " is passed on with its
    // spaces.
    return P::orNull(value && !value->trimmed().isEmpty() ? value : std::nullopt);
}

// The slotList of a JSON text field, checked: each start before its end, a
// plan limit of at least 1. The normalised JSON text, or a null value.
QVariant readSlots(const RouteRequest &request)
{
    // A missing field gives a null value, an empty list the text "[]". The setting save stores the
    // two as they are, the day save turns "[]" into NULL.
    const auto text = P::text(request, QStringLiteral("openTimes"));
    if (!text)
        return QVariant(QMetaType(QMetaType::QString));
    // With exceptions switched off, broken JSON comes back as a discarded value, which is no
    // array, so bad syntax and a wrong type end in the same error.
    const Json slotList = Json::parse(text->toStdString(), nullptr, false);
    if (!slotList.is_array())
        throw ParamError(QStringLiteral("参数错误：openTimes"));
    Json clean = Json::array();
    for (const Json &slot : slotList) {
        if (!slot.is_object())
            throw ParamError(QStringLiteral("参数错误：openTimes"));
        const auto start = P::jsonInteger(slot, "startTime");
        const auto end = P::jsonInteger(slot, "endTime");
        const auto limit = P::jsonInteger(slot, "planLimit");
        if (!start || !end || !limit || *start >= *end || *limit < 1)
            throw ParamError(QStringLiteral("场次时间或数量不正确"));
        // The slot is rebuilt from its three numbers, so other keys the client sent are not
        // stored.
        clean.push_back({{"startTime", *start}, {"endTime", *end}, {"planLimit", *limit}});
    }
    return QString::fromStdString(clean.dump());
}

qint64 planLimitOf(const RouteRequest &request)
{
    const qint64 limit = P::required(request, QStringLiteral("planLimit"));
    // Zero is allowed here, unlike in a slot's planLimit, which starts at 1.
    if (limit < 0 || limit > 1000)
        throw ParamError(QStringLiteral("参数错误：planLimit"));
    return limit;
}

bool planExists(const Database &db, qint64 gid, qint64 id)
{
    // The gid belongs in the condition: another studio's plan must look the same as one that does
    // not exist. Callers ask first because an UPDATE or DELETE that meets no row is no error in
    // SQL.
    return db.scalar(QStringLiteral("SELECT 1 FROM plans WHERE gid = ? AND id = ?"), {gid, id}).has_value();
}

// The participants of a plan save: the JSON text of {planId, staffId,
// isMain, isHead}; each must be the studio's main account or one of its staff.
struct Participant
{
    // The studio's gid when isMain is 1, otherwise an id from the staff table. A person is
    // therefore identified by staffId and isMain together.
    qint64 staffId = 0;
    qint64 isMain = 0;
    qint64 isHead = 0;
};

// A request without "participants" gives an empty list, and savePlan then removes the plan's
// stored participants. A client that wants to keep them must send them again.
QList<Participant> readParticipants(const Database &db, qint64 gid, const RouteRequest &request)
{
    QList<Participant> list;
    const auto text = P::text(request, QStringLiteral("participants"));
    if (!text)
        return list;
    const Json items = Json::parse(text->toStdString(), nullptr, false);
    if (!items.is_array())
        throw ParamError(QStringLiteral("参数错误：participants"));
    bool headTaken = false;
    for (const Json &item : items) {
        if (!item.is_object())
            throw ParamError(QStringLiteral("参数错误：participants"));
        // Missing numbers count as 0, so an entry with just a staffId is a staff member who is not
        // in charge.
        Participant p{P::jsonInteger(item, "staffId").value_or(0), P::jsonInteger(item, "isMain").value_or(0),
                      P::jsonInteger(item, "isHead").value_or(0)};
        const bool known = p.isMain == 1
                               ? p.staffId == gid
                               : db.scalar(QStringLiteral("SELECT 1 FROM staff WHERE gid = ? AND id = ?"),
                                           {gid, p.staffId})
                                     .has_value();
        if (!known)
            throw ParamError(QStringLiteral("参与人员不存在"));
        // One person in charge at most: the first one counts.
        p.isHead = p.isHead == 1 && !headTaken ? 1 : 0;
        headTaken = headTaken || p.isHead == 1;
        // A repeated person is kept once, from the first entry. isMain is compared too, because a
        // staff id could equal the gid.
        const bool twice = std::any_of(list.cbegin(), list.cend(), [&](const Participant &o) {
            return o.staffId == p.staffId && o.isMain == p.isMain;
        });
        if (!twice)
            list.append(p);
    }
    return list;
}

// Creates a plan, or changes one when the request has an id. The checks and lookups run before the
// transaction begins, so leaving early there has nothing to undo. A change keeps the plan's
// status, project and creation time, since the UPDATE does not name them.
RouteReply savePlan(const Database &db, const Clock &clock, const CloudSettings &cloud, const RouteRequest &r)
{
    const qint64 gid = r.session->gid;
    const QString name = P::text(r, QStringLiteral("name")).value_or(QString()).trimmed();
    if (name.isEmpty())
        throw ParamError(QStringLiteral("请填写客户姓名"));
    const QString mobile = P::text(r, QStringLiteral("mobile")).value_or(QString()).trimmed();
    const qint64 payStatus = P::oneOf(r, QStringLiteral("payStatus"), {0, 1, 2});
    const auto id = P::checkedInteger(r, QStringLiteral("id"));
    if (id && !planExists(db, gid, *id))
        return P::notFound(QStringLiteral("计划"));
    const auto reservationId = P::checkedInteger(r, QStringLiteral("reservationId"));
    if (reservationId
        && !db.scalar(QStringLiteral("SELECT 1 FROM reservations WHERE gid = ? AND id = ?"), {gid, *reservationId}))
        return P::notFound(QStringLiteral("预约"));
    const auto customerId = P::checkedInteger(r, QStringLiteral("customerId"));
    if (customerId && !db.scalar(QStringLiteral("SELECT 1 FROM customers WHERE gid = ? AND id = ?"), {gid, *customerId}))
        return P::notFound(QStringLiteral("客户"));
    const auto comboId = P::checkedInteger(r, QStringLiteral("comboId"));
    const auto price = P::checkedInteger(r, QStringLiteral("price"));
    const auto payAmount = P::checkedInteger(r, QStringLiteral("payAmount"));
    if ((price && *price < 0) || (payAmount && *payAmount < 0))
        throw ParamError(QStringLiteral("金额不能为负数"));
    const QList<Participant> participants = readParticipants(db, gid, r);
    // Both statements below draw on this list, so its order must match their columns from name to
    // customer_id. The UPDATE adds gid and plan id at the end for its WHERE; the INSERT puts gid
    // in front and the creation time last. A new column needs the same position in the list and in
    // both statements.
    const QVariantList fields{name,
                              mobile,
                              P::orNull(P::checkedInteger(r, QStringLiteral("time"))),
                              P::orNull(price),
                              optionalText(P::text(r, QStringLiteral("address"))),
                              payStatus,
                              P::orNull(payAmount),
                              optionalText(P::text(r, QStringLiteral("remark"))),
                              P::orNull(comboId),
                              P::orNull(customerId)};

    // Plan, participants and the reservation's link are written in one transaction, so they take
    // effect together. A return added between here and the commit needs a rollback, like the one
    // for the failed INSERT.
    QSqlDatabase handle = db.handle();
    handle.transaction();
    qint64 planId = 0;
    if (id) {
        planId = *id;
        QVariantList values = fields;
        values << gid << planId;
        db.exec(QStringLiteral("UPDATE plans SET name = ?, mobile = ?, time = ?, price = ?, address = ?, pay_status = ?,"
                               " pay_amount = ?, remark = ?, combo_id = ?, customer_id = ? WHERE gid = ? AND id = ?"),
                values);
    } else {
        QVariantList values{gid};
        values += fields;
        values << clock.nowMs();
        const auto created = db.insert(
            QStringLiteral("INSERT INTO plans (gid, name, mobile, time, price, address, pay_status, pay_amount, remark,"
                           " combo_id, customer_id, create_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values);
        if (!created) {
            handle.rollback();
            return RouteReply::failure(ApiCode::busy, QStringLiteral("系统繁忙"));
        }
        planId = *created;
    }
    // Participants are replaced as a whole: the old rows go, and the list is written again with
    // its index as position, which keeps the order the client sent.
    db.exec(QStringLiteral("DELETE FROM plan_participants WHERE plan_id = ?"), {planId});
    for (qsizetype i = 0; i < participants.size(); ++i) {
        const Participant &p = participants.at(i);
        db.exec(QStringLiteral("INSERT INTO plan_participants (plan_id, staff_id, is_main, is_head, position)"
                               " VALUES (?, ?, ?, ?, ?)"),
                {planId, p.staffId, p.isMain, p.isHead, i});
    }
    // Without a reservationId, a link that a reservation already has to this plan stays as it is.
    if (reservationId)
        db.exec(QStringLiteral("UPDATE reservations SET plan_id = ? WHERE gid = ? AND id = ?"),
                {planId, gid, *reservationId});
    handle.commit();
    return RouteReply::success(R::plan(db, gid, P::objectUrl(r, cloud, QString()), planId));
}

// A plan list whose condition the handler builds.
using PlanQuery = std::function<QString(const RouteRequest &, QVariantList &)>;

// install calls this once for each list route, and the returned handler runs for each request. The
// lambda holds its own copies of query and order, so the reference parameter need not outlive the
// call.
RouteModule::Handler planList(PlanQuery query, qint64 defaultLimit = 1000, const QString &order = kByTime)
{
    return [query = std::move(query), defaultLimit, order](StandInContext &context, const RouteRequest &r) {
        QVariantList values;
        // The query fills values as a side effect, so it must run in a statement of its own before
        // R::plans receives both.
        const QString condition = query(r, values);
        const auto page = P::checkedPage(r, defaultLimit);
        return RouteReply::success(R::plans(context.database, r.session->gid, P::objectUrl(r, context.cloud, QString()),
                                            condition, values, order, page.offset, page.limit));
    };
}

QString dayCondition(const RouteRequest &r, QVariantList &values)
{
    const qint64 day = P::required(r, QStringLiteral("dayTime"));
    // The range includes its start and excludes the next day's, so a plan at midnight belongs to
    // one day only. These values go in before optionCondition gets the list, as their question
    // marks come first.
    values << day << R::nextDay(day);
    QString condition = QStringLiteral("p.time >= ? AND p.time < ?");
    // Without optionStatus this list gets no such filter, whereas the month, search, pending and
    // status lists pass 0 instead.
    if (const auto option = P::checkedInteger(r, QStringLiteral("optionStatus")))
        condition += QStringLiteral(" AND ") + R::optionCondition(*option, *r.session, values);
    return condition;
}

// "keyword" matched against the name ("searchType" 1) or the number (2).
QString searchCondition(const RouteRequest &r, QVariantList &values)
{
    // Here the option's text comes first, so optionCondition has to receive the list before the
    // keyword is appended.
    QString condition = R::optionCondition(P::checkedIntegerOr(r, QStringLiteral("optionStatus"), 0), *r.session, values);
    const QString keyword = P::text(r, QStringLiteral("keyword")).value_or(QString()).trimmed();
    if (!keyword.isEmpty()) {
        const qint64 type = P::checkedIntegerOr(r, QStringLiteral("searchType"), 1);
        // A searchType other than 2 searches the name. The SQL declares the backslash as LIKE's
        // escape character, so a % or _ behind one in the pattern stands for itself.
        condition += type == 2 ? QStringLiteral(" AND p.mobile LIKE ? ESCAPE '\\'")
                               : QStringLiteral(" AND p.name LIKE ? ESCAPE '\\'");
        values << P::likeContains(keyword);
    }
    return condition;
}

// The plans of the month that "startTime" opens.
QString monthCondition(const RouteRequest &r, QVariantList &values)
{
    const qint64 month = P::required(r, QStringLiteral("startTime"));
    values << month << R::nextMonth(month);
    return QStringLiteral("p.time >= ? AND p.time < ? AND ")
           + R::optionCondition(P::checkedIntegerOr(r, QStringLiteral("optionStatus"), 0), *r.session, values);
}

QString customerCondition(const RouteRequest &r, QVariantList &values)
{
    values << P::required(r, QStringLiteral("customerId"));
    return QStringLiteral("p.customer_id = ?");
}

// Plans without a time yet.
QString pendingCondition(const RouteRequest &r, QVariantList &values)
{
    // Borrows the search condition, so "optionStatus", "keyword" and "searchType" work here too.
    // The IS NULL test has no question mark and does not shift the values.
    return QStringLiteral("p.time IS NULL AND ") + searchCondition(r, values);
}

// The status strip's stages: 0 and 1 are the states of plans without a
// project, 2 to 7 the project's state (0 to 5) of a bound plan.
QString stageCondition(const RouteRequest &r, QVariantList &values)
{
    const qint64 stage = P::oneOf(r, QStringLiteral("status"), {0, 1, 2, 3, 4, 5, 6, 7});
    QString condition;
    // The first two stages require that no project is bound. Once one is, the project's state
    // places the plan and its own status no longer counts.
    if (stage <= 1) {
        values << stage;
        condition = QStringLiteral("p.project_id IS NULL AND p.status = ? AND ");
    } else {
        values << stage - 1;
        condition = QStringLiteral("p.project_id IN (SELECT id FROM projects WHERE gid = p.gid AND status = ?) AND ");
    }
    return condition + R::optionCondition(P::checkedIntegerOr(r, QStringLiteral("optionStatus"), 0), *r.session, values);
}

// A change of one of the plan's two states ("status", "pay_status") to 0, 1 or 2.
RouteModule::Handler stateChange(const char *column)
{
    // The lambda keeps just the pointer, so column must point to text that lives as long as the
    // handler; install passes string literals. The request field is called "status" for both
    // columns.
    return [column](StandInContext &context, const RouteRequest &r) {
        const Database &db = context.database;
        const qint64 id = P::required(r, QStringLiteral("id"));
        const qint64 status = P::oneOf(r, QStringLiteral("status"), {0, 1, 2});
        if (!planExists(db, r.session->gid, id))
            return P::notFound(QStringLiteral("计划"));
        // A column name cannot be bound as a value, so it is put into the text. It must come from
        // install and not from a request.
        db.exec(QStringLiteral("UPDATE plans SET %1 = ? WHERE gid = ? AND id = ?").arg(QLatin1String(column)),
                {status, r.session->gid, id});
        return RouteReply::success(true);
    };
}

RouteReply planInfo(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const CloudSettings &cloud = context.cloud;
    const Json plan =
        R::plan(db, r.session->gid, P::objectUrl(r, cloud, QString()), P::required(r, QStringLiteral("id")));
    return plan.is_null() ? P::notFound(QStringLiteral("计划")) : RouteReply::success(plan);
}

// A project without a plan is answered without data.
RouteReply planInfoProject(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const CloudSettings &cloud = context.cloud;
    // Should several plans name the project, the order by id and the limit of 1 pick the lowest
    // id.
    const Json list = R::plans(db, r.session->gid, P::objectUrl(r, cloud, QString()),
                               QStringLiteral("p.project_id = ?"),
                               {P::required(r, QStringLiteral("projectId"))}, QStringLiteral("p.id"), 0, 1);
    return RouteReply::success(list.empty() ? Json(nullptr) : list.front());
}

RouteReply planCountCustomer(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    Clock &clock = context.clock;
    const qint64 customerId = P::required(r, QStringLiteral("customerId"));
    const qint64 today = QDateTime::fromMSecsSinceEpoch(clock.nowMs()).date().startOfDay().toMSecsSinceEpoch();
    // The two fixed values go in front of those for the extra condition, and the last one
    // prepended ends up first: {today, tomorrow} becomes {gid, customerId, today, tomorrow}, the
    // order of the question marks.
    const auto count = [&](const QString &extra, QVariantList values) {
        values.prepend(customerId);
        values.prepend(r.session->gid);
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM plans WHERE gid = ? AND customer_id = ?") + extra, values)
            .value_or(0)
            .toLongLong();
    };
    return RouteReply::success(
        {{"total", count({}, {})},
         {"totalToday", count(QStringLiteral(" AND time >= ? AND time < ?"), {today, R::nextDay(today)})}});
}

// Counts the studio's undated plans without a filter, while the pending list also applies
// "optionStatus" and a keyword, so the two numbers may differ.
RouteReply planCountPending(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    return RouteReply::success(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM plans WHERE gid = ? AND time IS NULL"), {r.session->gid})
            .value_or(0)
            .toLongLong());
}

RouteReply planSave(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    Clock &clock = context.clock;
    const CloudSettings &cloud = context.cloud;
    return savePlan(db, clock, cloud, r);
}

// Action 2 also deletes the bound picking project; the projects live in
// their own area, so here the binding goes with the plan.
RouteReply planDelete(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const qint64 id = P::required(r, QStringLiteral("id"));
    // The value is checked and then dropped: 1 and 2 lead to the same steps here, and another
    // value is refused.
    P::oneOf(r, QStringLiteral("action"), {1, 2});
    if (!planExists(db, r.session->gid, id))
        return P::notFound(QStringLiteral("计划"));
    // Reservations let go of the plan first, so that none is left pointing at a deleted id.
    db.exec(QStringLiteral("UPDATE reservations SET plan_id = NULL WHERE gid = ? AND plan_id = ?"), {r.session->gid, id});
    db.exec(QStringLiteral("DELETE FROM plans WHERE gid = ? AND id = ?"), {r.session->gid, id});
    return RouteReply::success(true);
}

// The booking setting and the day overrides are read by every member's
// workbench calendar (open and closed days), so they need no permission.
RouteReply scheduleSettingInfo(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    return RouteReply::success(R::setting(db, r.session->gid));
}

RouteReply scheduleSettingSaveV2(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const qint64 reservable = P::oneOf(r, QStringLiteral("reservable"), {0, 1});
    const qint64 openType = P::oneOf(r, QStringLiteral("openType"), {1, 2});
    const QString openDays = P::text(r, QStringLiteral("openDays")).value_or(QString()).trimmed();
    // Empty text passes, as does "1,3,5"; "7", "1," and "1, 3" fail, the last because of its
    // space.
    static const QRegularExpression daysPattern(QStringLiteral("^([0-6](,[0-6])*)?$"));
    if (!daysPattern.match(openDays).hasMatch())
        throw ParamError(QStringLiteral("参数错误：openDays"));
    const auto remind = P::checkedInteger(r, QStringLiteral("remindTime"));
    if (remind && *remind < 0)
        throw ParamError(QStringLiteral("参数错误：remindTime"));
    const QVariant slotList = readSlots(r);
    // Every listed column is written, so a remindTime or openTimes missing from the request
    // becomes NULL and is not kept from before. planLimitOf runs while the values are gathered, so
    // a bad limit throws before the statement is executed.
    db.exec(QStringLiteral("INSERT OR REPLACE INTO schedule_settings (gid, reservable, plan_limit, open_days,"
                           " open_type, remind_time, open_times) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {r.session->gid, reservable, planLimitOf(r), openDays, openType, P::orNull(remind), slotList});
    return RouteReply::success(R::setting(db, r.session->gid));
}

RouteReply scheduleDayList(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const qint64 month = P::required(r, QStringLiteral("startTime"));
    // A day that has no override has no row and is absent from the list. The query yields just the
    // times; R::day then builds each entry, so it has the same form as in scheduleDayInfo.
    QSqlQuery q = db.exec(QStringLiteral("SELECT time FROM schedule_days WHERE gid = ? AND time >= ? AND time < ?"
                                         " ORDER BY time"),
                          {r.session->gid, month, R::nextMonth(month)});
    Json days = Json::array();
    while (q.next())
        days.push_back(R::day(db, r.session->gid, q.value(0).toLongLong()));
    return RouteReply::success(days);
}

RouteReply scheduleDayInfo(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    return RouteReply::success(R::day(db, r.session->gid, P::required(r, QStringLiteral("time"))));
}

// The day setting dialog sends the whole day; the calendar's day menu
// only "isOpen" and "time", which opens or closes the day as the global
// setting has it otherwise.
RouteReply scheduleDaySaveV2(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const qint64 gid = r.session->gid;
    const qint64 time = P::required(r, QStringLiteral("time"));
    const qint64 isOpen = P::oneOf(r, QStringLiteral("isOpen"), {0, 1});
    // Rows are found by an exact match on time, so a day must have one possible value, its local
    // midnight. A time one second later would miss the day's existing row.
    if (QDateTime::fromMSecsSinceEpoch(time).time() != QTime(0, 0))
        throw ParamError(QStringLiteral("参数错误：time"));
    // The presence of openType tells the two forms apart: without it this is the short one, which
    // leaves the limit and slots of an existing override alone.
    if (!r.value(QStringLiteral("openType"))) {
        const Json existing = R::day(db, gid, time);
        if (!existing.is_null()) {
            db.exec(QStringLiteral("UPDATE schedule_days SET is_open = ? WHERE gid = ? AND time = ?"), {isOpen, gid, time});
        } else {
            // The new row copies limit, type and slots as they are now, so later changes of the
            // global setting do not alter them.
            const Json setting = R::setting(db, gid);
            // A reference into setting, which must stay alive while it is used. On a const JSON
            // object [] cannot add a missing key, so R::setting has to supply openTimes, planLimit
            // and openType, the last two as numbers.
            const Json &slotList = setting["openTimes"];
            db.exec(QStringLiteral("INSERT INTO schedule_days (gid, time, plan_limit, open_type, is_open, open_times)"
                                   " VALUES (?, ?, ?, ?, ?, ?)"),
                    {gid, time, setting["planLimit"].get<qint64>(), setting["openType"].get<qint64>(), isOpen,
                     slotList.is_array() && !slotList.empty() ? QVariant(QString::fromStdString(slotList.dump()))
                                                        : QVariant(QMetaType(QMetaType::QString))});
        }
        return RouteReply::success(R::day(db, gid, time));
    }
    const qint64 openType = P::oneOf(r, QStringLiteral("openType"), {1, 2});
    QVariant slotList = readSlots(r);
    // readSlots writes an empty list as exactly "[]", however it was spaced in the request, so
    // comparing the text is enough.
    if (!slotList.isNull() && slotList.toString() == QLatin1String("[]"))
        slotList = QVariant(QMetaType(QMetaType::QString));
    db.exec(QStringLiteral("INSERT OR REPLACE INTO schedule_days (gid, time, plan_limit, open_type, is_open, open_times)"
                           " VALUES (?, ?, ?, ?, ?, ?)"),
            {gid, time, planLimitOf(r), openType, isOpen, slotList});
    return RouteReply::success(R::day(db, gid, time));
}

RouteReply scheduleDayDelete(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    db.exec(QStringLiteral("DELETE FROM schedule_days WHERE gid = ? AND time = ?"),
            {r.session->gid, P::required(r, QStringLiteral("time"))});
    return RouteReply::success(true);
}

} // namespace

// The rows with PostWrite ask for managePlan; reading the setting and the list of days takes no
// more than signedIn. planList and stateChange are called here, while the table is built, and what
// they return serves the later requests.
void ScheduleRoutes::install(RouteTable &routes, StandInContext &context)
{
    using enum RouteVerb;
    RouteModule::install(routes, context, {
        {Get, "/plan/info", StaffKey::viewSchedule, planInfo},
        {Get, "/plan/info/project", StaffKey::viewSchedule, planInfoProject},
        {Get, "/plan/list", StaffKey::viewSchedule, planList(monthCondition)},
        {Get, "/plan/list/day", StaffKey::viewSchedule, planList(dayCondition)},
        {Get, "/plan/list/customer", StaffKey::viewSchedule, planList(customerCondition, 1000, kByTimeDesc)},
        {Get, "/plan/list/search", StaffKey::viewSchedule, planList(searchCondition, 20, kByTimeDesc)},
        {Get, "/plan/list/pending", StaffKey::viewSchedule, planList(pendingCondition, 1000, kNewest)},
        {Get, "/plan/list/status", StaffKey::viewSchedule, planList(stageCondition, 100, kByTimeDesc)},
        {Get, "/plan/count/customer", StaffKey::viewSchedule, planCountCustomer},
        {Get, "/plan/count/pending", StaffKey::viewSchedule, planCountPending},
        {PostWrite, "/plan/save", StaffKey::managePlan, planSave},
        {PostWrite, "/plan/delete", StaffKey::managePlan, planDelete},
        {PostWrite, "/plan/status/change", StaffKey::managePlan, stateChange("status")},
        {PostWrite, "/plan/status/pay/change", StaffKey::managePlan, stateChange("pay_status")},
        {Get, "/schedule/setting/info", StaffKey::signedIn, scheduleSettingInfo},
        {PostWrite, "/schedule/setting/save/v2", StaffKey::managePlan, scheduleSettingSaveV2},
        {Get, "/schedule/day/list", StaffKey::signedIn, scheduleDayList},
        {Get, "/schedule/day/info", StaffKey::viewSchedule, scheduleDayInfo},
        {PostWrite, "/schedule/day/save/v2", StaffKey::managePlan, scheduleDaySaveV2},
        {PostWrite, "/schedule/day/delete", StaffKey::managePlan, scheduleDayDelete},
    });
}

} // namespace vantrel::standin
