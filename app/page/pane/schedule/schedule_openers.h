#pragma once

#include "calendar/model/date_model.h"
#include "model/plan.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace vantrel {

// The screens of the schedule that belong to the plan lists, the settings
// and the reservations. Until they are built each opens a titled
// placeholder; building one replaces its entry here.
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
