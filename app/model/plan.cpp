/*
 * Reads shooting plans and derives what the schedule displays from them. Time texts go through one
 * helper that handles an unfixed start, and the static formatters expose it to other classes.
 * Status text and colour first look at the bound project and use the plan's own status when there
 * is none. The people on a plan are split by `isHead`, and a missing participant list acts like an
 * empty one.
 */
#include "model/plan.h"

#include "model/json_reader.h"
#include "model/plan_enums.h"
#include "model/project_enums.h"
#include "model/value_table.h"

#include <QDateTime>

namespace vantrel {

namespace {

QString formatted(std::optional<qint64> time, const QString &pattern)
{
    if (!time)
        return QStringLiteral("待定");
    // `fromMSecsSinceEpoch` gives local time, so the same plan shows a different hour on a machine
    // in another time zone.
    return QDateTime::fromMSecsSinceEpoch(*time).toString(pattern);
}

} // namespace

QString Plan::formatHours(std::optional<qint64> time)
{
    return formatted(time, QStringLiteral("HH:mm"));
}

QString Plan::formatDateTime(std::optional<qint64> time)
{
    return formatted(time, QStringLiteral("yyyy年MM月dd日  HH:mm"));
}

QString Plan::hourFormat() const
{
    return formatHours(time);
}

QString Plan::timeFormat() const
{
    return formatDateTime(time);
}

std::optional<PlanParticipant> Plan::head() const
{
    if (participants) {
        for (const PlanParticipant &participant : *participants) {
            if (participant.isHead == 1)
                return participant;
        }
    }
    return std::nullopt;
}

// Tests for exactly 0 rather than "not the head". A second participant with `isHead` 1 is thus in
// neither this list nor the result of `head`.
QList<PlanParticipant> Plan::participantsNoHead() const
{
    QList<PlanParticipant> others;
    if (participants) {
        for (const PlanParticipant &participant : *participants) {
            if (participant.isHead == 0)
                others.append(participant);
        }
    }
    return others;
}

QString Plan::statusDesc() const
{
    if (!project)
        return planStatusText(status);
    // Project status 1 gets a wording of its own on the schedule; the other values use the shared
    // project texts.
    if (project->status == 1)
        return QStringLiteral("待发送选片");
    return projectStatusText(project->status);
}

QColor Plan::statusColor() const
{
    // Makes the same choice as `statusDesc`, so the text and its colour describe the same status.
    if (project)
        return project->statusColor();
    return ValueTable::color(status, {{0, 0xFFFF9676}, {1, 0xFFFFE976}, {2, 0xFF555555}}, 0x33FFFFFF);
}

QString Plan::payStatusDesc() const
{
    return planPayStatusText(payStatus);
}

Plan Plan::fromJson(const Json &json)
{
    const JsonReader r(json);
    Plan p;
    p.id = r.integer("id");
    p.name = r.shortText("name");
    p.mobile = r.shortText("mobile");
    p.time = r.optIntOrLooseText("time");
    p.price = r.optNonNegative("price");
    p.address = r.optText("address");
    p.status = r.integer("status");
    p.payStatus = r.integer("payStatus");
    p.payAmount = r.optInteger("payAmount");
    p.remark = r.optText("remark");
    p.createTime = r.intOrText("createTime");
    p.combo = r.optRecord<ComboSimple>("combo");
    p.project = r.optRecord<ProjectSimple>("project");
    p.customer = r.optRecord<Customer>("customer");
    p.participants = r.optList<PlanParticipant>("participants");
    return p;
}

} // namespace vantrel
