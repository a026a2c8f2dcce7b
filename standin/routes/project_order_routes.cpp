/*
 * Answers requests about the orders of projects, the studio's settings presets and the order of
 * members within a group. Order lists share one joined query, ordersWhere. Withdrawal and refund
 * each run in a transaction in which a conditional UPDATE claims the order before WalletLedger is
 * called, and a failure of either rolls both back. Presets are stored as JSON text that starts
 * from ProjectRecords::defaultSettings. install hands the routes with their staff keys to
 * ProjectRouteKit.
 */
#include "routes/project_order_routes.h"

#include "routes/project_route_kit.h"
#include "routes/route_helpers.h"
#include "routes/wallet_ledger.h"

#include "database.h"

#include <QSqlDatabase>

#include <QDateTime>

namespace vantrel::standin {

namespace {

using Json = ProjectRecords::Json;

// Joins each order to its project so that conditions can use columns of both, o for the order and
// p for the project. The condition text goes into the SQL as it is and must be fixed text; its
// values follow the gid, which fills the first placeholder.
Json ordersWhere(ProjectRecords &r, const QString &where, const QVariantList &values)
{
    return r.list(QStringLiteral("SELECT o.id FROM project_orders o JOIN projects p ON p.id = o.project_id WHERE o.gid = ? AND ")
                      + where + QStringLiteral(" ORDER BY o.pay_time DESC"),
                  QVariantList{r.gid()} + values, [&r](const QVariant &id) { return r.order(id.toString()); });
}

RouteReply projectOrderList(ProjectRecords &r, const RouteRequest &q)
{
    // A condition that always holds, so each filter below can begin with AND whether or not it is
    // the first.
    QString where = QStringLiteral("1 = 1");
    QVariantList values;
    // Tested for presence and not for being above 0, since 0 is a value worth asking for: orders
    // not yet withdrawn.
    if (const auto withdrawn = RouteHelpers::integer(q, "statusWithdraw")) {
        where += QStringLiteral(" AND o.status_withdraw = ?");
        values << *withdrawn;
    }
    // Both time limits are inclusive, and either can be given without the other.
    if (const auto start = RouteHelpers::integer(q, "startTime")) {
        where += QStringLiteral(" AND o.pay_time >= ?");
        values << *start;
    }
    if (const auto end = RouteHelpers::integer(q, "endTime")) {
        where += QStringLiteral(" AND o.pay_time <= ?");
        values << *end;
    }
    const RouteHelpers::Page page = RouteHelpers::numberedPage(q, "size", 20, 99999);
    // Loads all matching orders and cuts the page in memory, because the page count needs their
    // full number.
    const Json all = ordersWhere(r, where, values);
    // "total" counts pages of the asked size.
    return RouteReply::success(Json{{"total", page.pagesOf(qint64(all.size()))}, {"list", page.slice(all)}});
}

RouteReply projectOrderListPid(ProjectRecords &r, const RouteRequest &q)
{
    return RouteReply::success(ordersWhere(r, QStringLiteral("o.project_id = ?"), {RouteHelpers::integerOr(q, "pid", 0)}));
}

// The group is matched through the joined project, so orders of its members are found by their
// project's current group.
RouteReply projectOrderListGroup(ProjectRecords &r, const RouteRequest &q)
{
    return RouteReply::success(ordersWhere(r, QStringLiteral("p.group_id = ?"), {RouteHelpers::integerOr(q, "pgid", 0)}));
}

// Sums what today's orders brought in after refunds: an amount of 100 with 30 refunded counts as
// 70. The inner COALESCE keeps an order without a refund from turning into NULL and dropping out
// of the sum; the outer one gives 0 when nothing was paid today.
RouteReply projectOrderToday(ProjectRecords &r, const RouteRequest &)
{
    // The day starts at midnight in the local time zone of the machine this runs on, since
    // fromMSecsSinceEpoch gives local time.
    const QDateTime midnight(QDateTime::fromMSecsSinceEpoch(r.now()).date(), QTime(0, 0));
    // Paid orders only (paid, refund asked, partly refunded): an unpaid
    // order has earned nothing, a refunded one nothing any more.
    const qint64 sum = r.count(QStringLiteral("SELECT COALESCE(SUM(amount - COALESCE(refund_amount, 0)), 0)"
                                              " FROM project_orders WHERE gid = ? AND status IN (1, 2, 3) AND pay_time >= ?"),
                               {r.gid(), midnight.toMSecsSinceEpoch()});
    // The backend writes this sum as text.
    return RouteReply::success(std::to_string(sum));
}

// Tells whether projectOrderWithdraw would accept the order, without changing it. The conditions
// here and there must be kept the same, or the answer would promise a withdrawal that is then
// refused.
RouteReply projectOrderWithdrawPre(ProjectRecords &r, const RouteRequest &q)
{
    const auto order = r.order(q.text(QStringLiteral("orderId")));
    if (!order)
        return RouteHelpers::notFound();
    const QString blocked = WalletLedger::withdrawBlock(r.database(), q.text(QStringLiteral("orderId")));
    const bool open = (*order)["statusWithdraw"] == 0 && (*order)["refundAmount"].is_null() && (*order)["status"] == 1
                      && (*order)["subMchid"].is_null() && blocked.isEmpty();
    // A reason from the ledger goes before the general text, and an order that can be withdrawn
    // gets an empty message.
    const QString why = open ? QString() : !blocked.isEmpty() ? blocked : QStringLiteral("该订单不可提现");
    return RouteReply::success(Json{{"ali", {{"able", open}, {"msg", why.toStdString()}}}});
}

RouteReply projectOrderWithdraw(ProjectRecords &r, const RouteRequest &q)
{
    const QString id = q.text(QStringLiteral("orderId"));
    const auto order = r.order(id);
    if (!order)
        return RouteHelpers::notFound();
    // Refuses early on the record as read; the UPDATE below tests the withdrawal and refund state
    // once more at the moment of writing.
    if ((*order)["statusWithdraw"] != 0 || !(*order)["refundAmount"].is_null() || (*order)["status"] != 1
        || !(*order)["subMchid"].is_null())
        return RouteHelpers::refused(QStringLiteral("该订单不可提现"));
    if (const QString blocked = WalletLedger::withdrawBlock(r.database(), id); !blocked.isEmpty())
        return RouteHelpers::refused(blocked);
    // Only the first of two identical requests pays out; the order and
    // its ledger row change together.
    QSqlDatabase handle = r.database().handle();
    handle.transaction();
    // A second identical request finds status_withdraw already 1, changes no row and is refused,
    // even if it passed the checks above before the first one wrote.
    const int changed = r.exec(QStringLiteral("UPDATE project_orders SET status_withdraw = 1, withdraw_time = ?"
                                              " WHERE id = ? AND status_withdraw = 0 AND refund_amount IS NULL"),
                               {r.now(), id})
                            .numRowsAffected();
    // The ledger is called only when exactly one row changed, because || stops at the first true
    // side.
    if (changed != 1
        || !WalletLedger::withdraw(r.database(), r.gid(), WalletLedger::projectKey(id), (*order)["amount"].get<qint64>(),
                                   r.now())) {
        // Also undoes the order's new withdrawal state when it was the ledger that refused.
        handle.rollback();
        return RouteHelpers::refused(QStringLiteral("该订单不可提现"));
    }
    handle.commit();
    return RouteReply::success(true);
}

// Refunds the full amount. Apart from the order's existence, the conditions sit in the UPDATE
// itself, so testing and claiming are one step.
RouteReply projectOrderRefund(ProjectRecords &r, const RouteRequest &q)
{
    const QString id = q.text(QStringLiteral("orderId"));
    const auto order = r.order(id);
    if (!order)
        return RouteHelpers::notFound();
    // Orders paid to the studio's own merchant account can be refunded after
    // their automatic withdrawal; only the first of two requests pays back.
    QSqlDatabase handle = r.database().handle();
    handle.transaction();
    // A withdrawn order with a NULL sub_mchid matches no row and is refused; with sub_mchid set it
    // passes whatever its withdrawal state. A repeated request fails because refund_amount is no
    // longer NULL.
    const int changed = r.exec(QStringLiteral("UPDATE project_orders SET refund_amount = amount, status = 4"
                                              " WHERE id = ? AND refund_amount IS NULL AND status = 1"
                                              " AND (status_withdraw = 0 OR sub_mchid IS NOT NULL)"),
                               {id})
                            .numRowsAffected();
    // The ledger gets the amount from the record read before the UPDATE, and a flag telling
    // whether the order has a subMchid.
    if (changed != 1
        || !WalletLedger::refund(r.database(), r.gid(), WalletLedger::projectKey(id), (*order)["amount"].get<qint64>(),
                                 !(*order)["subMchid"].is_null(), r.now())) {
        handle.rollback();
        return RouteHelpers::refused(QStringLiteral("该订单已退款或已提现"));
    }
    handle.commit();
    return RouteReply::success(true);
}

// The default preset comes first, the others in the order they were created.
RouteReply projectSettings(ProjectRecords &r, const RouteRequest &)
{
    return RouteReply::success(r.list(QStringLiteral("SELECT id FROM project_presets WHERE gid = ?"
                                                     " ORDER BY is_default DESC, id"),
                                      {r.gid()}, [&r](const QVariant &id) { return r.preset(id.toLongLong()); }));
}

RouteReply projectSettingsConfigs(ProjectRecords &, const RouteRequest &)
{
    const Json defaults = ProjectRecords::defaultSettings();
    // "tags": the default tag names joined by "," ("精修,放大"), as the
    // local pick tool reads them.
    std::string tags;
    // Joins the names with a comma before each one but the first, so entries without a text name
    // are skipped and leave no stray comma.
    for (const Json &tag : defaults["tagsNew"]) {
        if (!tag.value("name", Json()).is_string())
            continue;
        if (!tags.empty())
            tags += ',';
        tags += tag["name"].get<std::string>();
    }
    return RouteReply::success(Json{{"tagsNew", defaults["tagsNew"]}, {"tags", tags}});
}

// Updates the preset when the body has a positive integer id, and otherwise creates a new one.
RouteReply projectSettingsSaveV2(ProjectRecords &r, const RouteRequest &q)
{
    const Json &body = q.json;
    if (!body.is_object() || !body.value("title", Json()).is_string() || body["title"].get<std::string>().empty())
        return RouteHelpers::refused(QStringLiteral("请输入模板名称"));
    const QString title = QString::fromStdString(body["title"].get<std::string>());
    const qint64 id = body.value("id", Json()).is_number_integer() ? body["id"].get<qint64>() : 0;
    Json settings = ProjectRecords::defaultSettings();
    if (id > 0) {
        // The gid condition is the ownership check for the UPDATE further down, which matches by
        // id alone.
        auto row = r.exec(QStringLiteral("SELECT settings FROM project_presets WHERE id = ? AND gid = ?"), {id, r.gid()});
        if (!row.next())
            return RouteHelpers::notFound();
        // Parsed without exceptions: stored text that is no JSON object leaves the defaults in
        // place as the base.
        const Json stored = Json::parse(row.value(0).toString().toStdString(), nullptr, false);
        if (stored.is_object())
            settings = stored;
    }
    // Applied on top of the base chosen above, which is the stored settings for an existing preset
    // and the defaults for a new one.
    ProjectRecords::applySettingSave(settings, body);
    const QString text = QString::fromStdString(settings.dump());
    if (id > 0) {
        r.exec(QStringLiteral("UPDATE project_presets SET title = ?, settings = ? WHERE id = ?"), {title, text, id});
        return RouteHelpers::recordOr(r.preset(id));
    }
    const auto created = r.insert(QStringLiteral("INSERT INTO project_presets (gid, title, settings) VALUES (?, ?, ?)"),
                                  {r.gid(), title, text});
    // A failed insert has no id to look up, so it is passed on as an absent record.
    return RouteHelpers::recordOr(created ? r.preset(*created) : std::nullopt);
}

RouteReply projectSettingsRemove(ProjectRecords &r, const RouteRequest &q)
{
    const auto preset = r.preset(RouteHelpers::integerOr(q, "id", 0));
    if (!preset)
        return RouteHelpers::notFound();
    // The default preset stays: the backend answers false for it.
    if ((*preset)["isDefault"] == 1)
        return RouteReply::success(false);
    r.exec(QStringLiteral("DELETE FROM project_presets WHERE id = ?"), {(*preset)["id"].get<qint64>()});
    return RouteReply::success(true);
}

RouteReply projectSettingsDefaultSet(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    // Has to come before the UPDATE: with an unknown id that statement would match none of the
    // presets and clear the default flag on each of them.
    if (!r.preset(id))
        return RouteHelpers::notFound();
    // The comparison yields 1 for the chosen preset and 0 for the studio's others, so one
    // statement sets the new default and clears the old one, with no moment in between that has
    // two or none.
    r.exec(QStringLiteral("UPDATE project_presets SET is_default = (id = ?) WHERE gid = ?"), {id, r.gid()});
    return RouteReply::success(true);
}

RouteReply projectExtReorder(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 pgid = RouteHelpers::integerOr(q, "pgid", 0);
    const qint64 oldId = RouteHelpers::integerOr(q, "oldId", 0);
    const qint64 newId = RouteHelpers::integerOr(q, "newId", 0);
    // Removed members are part of this list too, so they keep a place among the others.
    auto rows = r.exec(QStringLiteral("SELECT id FROM projects WHERE group_id = ? AND gid = ? ORDER BY sort_num, id"),
                       {pgid, r.gid()});
    QList<qint64> order;
    while (rows.next())
        order << rows.value(0).toLongLong();
    // indexOf gives -1 for a project outside this group, which also covers a missing id or a wrong
    // pgid.
    const qsizetype from = order.indexOf(oldId);
    const qsizetype to = order.indexOf(newId);
    if (from < 0 || to < 0)
        return RouteHelpers::notFound();
    // With projects 10, 20, 30, moving 10 onto 30 is move(0, 2) and gives 20, 30, 10; moving 30
    // onto 10 gives 30, 10, 20.
    order.move(from, to);
    // Renumbers the whole group from 1, which also removes gaps and equal numbers left from
    // before.
    for (qsizetype i = 0; i < order.size(); ++i)
        r.exec(QStringLiteral("UPDATE projects SET sort_num = ? WHERE id = ?"), {i + 1, order[i]});
    return RouteReply::success();
}

} // namespace

void ProjectOrderRoutes::install(RouteTable &routes, StandInContext &context)
{
    using enum RouteVerb;
    // The order lists are posted but only read, hence PostRead. The withdrawal check is a plain
    // Get, yet needs the same wallet key as the withdrawal it prepares.
    ProjectRouteKit::install(routes, context, {
        {PostRead, "/project/order/list", StaffKey::viewWallet, projectOrderList},
        {PostRead, "/project/order/list/pid", StaffKey::viewProject, projectOrderListPid},
        {PostRead, "/project/order/list/group", StaffKey::viewProject, projectOrderListGroup},
        {Get, "/project/order/today", StaffKey::viewWallet, projectOrderToday},
        {Get, "/project/order/withdraw/pre", StaffKey::manageWallet, projectOrderWithdrawPre},
        {PostWrite, "/project/order/withdraw", StaffKey::manageWallet, projectOrderWithdraw},
        {PostWrite, "/project/order/refund", StaffKey::manageWallet, projectOrderRefund},
        {Get, "/project/settings", StaffKey::viewProjects, projectSettings},
        {Get, "/project/settings/configs", StaffKey::signedIn, projectSettingsConfigs},
        {PostWrite, "/project/settings/save/v2", StaffKey::manageProject, projectSettingsSaveV2},
        {PostWrite, "/project/settings/remove", StaffKey::manageProject, projectSettingsRemove},
        {PostWrite, "/project/settings/default/set", StaffKey::manageProject, projectSettingsDefaultSet},
        {PostWrite, "/project/ext/reorder", StaffKey::manageProject, projectExtReorder},
    });
}

} // namespace vantrel::standin
