#pragma once

#include "calendar/model/date_model.h"
#include "model/plan.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace vantrel {

// The screens the schedule pane and its day views open: the plan lists, the
// settings and the reservations, and the plans' spreadsheet export.
struct ScheduleOpeners
{
    std::function<void(QWidget *context)> searchPlans;
    std::function<void(QWidget *context)> pendingPlans;
    std::function<void(QWidget *context)> reservations;
    std::function<void(QWidget *context, int status, const QString &name)> statusPlans;
    std::function<void(QWidget *context)> scheduleSetting;
    std::function<void(QWidget *context, const DateModel &day)> daySetting;
    // Writes the plans to a spreadsheet saved under the suggested name.
    std::function<void(QWidget *context, const QList<Plan> &plans, const QString &fileName)> exportPlans;

    static ScheduleOpeners &shared();
};

} // namespace vantrel
