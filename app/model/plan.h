#pragma once

#include "model/combo_simple.h"
#include "model/customer.h"
#include "model/json.h"
#include "model/plan_participant.h"
#include "model/project_simple.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A shooting appointment on the studio's schedule. Money in cents.
class Plan
{
public:
    qint64 id = 0;
    QString name;   // the person photographed
    QString mobile; // that person's mobile number
    // Start of the shoot, epoch ms; none: not fixed yet ("待定"). A "time"
    // text that is no decimal integer also leaves it unfixed.
    std::optional<qint64> time;
    std::optional<qint64> price;
    std::optional<QString> address;
    qint64 status = 0;    // see PlanStatus
    qint64 payStatus = 0; // see PlanPayStatus
    std::optional<qint64> payAmount;
    std::optional<QString> remark;
    qint64 createTime = 0;
    std::optional<ComboSimple> combo;
    std::optional<ProjectSimple> project; // the photo project bound to the plan
    std::optional<Customer> customer;
    std::optional<QList<PlanParticipant>> participants;

    // "HH:mm" of the local start time, or "待定".
    QString hourFormat() const;
    // "yyyy年MM月dd日  HH:mm" of the local start time, or "待定".
    QString timeFormat() const;
    // The first participant in charge, if any.
    std::optional<PlanParticipant> head() const;
    // The participants not in charge, in order.
    QList<PlanParticipant> participantsNoHead() const;
    // With a bound project, the project's status; otherwise the plan's own.
    QString statusDesc() const;
    QColor statusColor() const;
    QString payStatusDesc() const;

    // The formats of a start time, shared with the reservations.
    static QString formatHours(std::optional<qint64> time);
    static QString formatDateTime(std::optional<qint64> time);

    static Plan fromJson(const Json &json);
};

} // namespace vantrel
