/*
 * Fills the table of functions through which the schedule views open their dialogs and export
 * plans, so that callers need no include of the dialogs themselves.
 */
#include "page/pane/schedule/schedule_openers.h"

#include "controller/schedule/schedule_util.h"
#include "page/pane/schedule/plan_list_dialogs.h"
#include "page/pane/schedule/schedule_setting_dialogs.h"
#include "page/reservation/reservation_views.h"
#include "widget/view_util.h"

namespace vantrel {

ScheduleOpeners &ScheduleOpeners::shared()
{
    // Built on the first call and kept for the life of the program. It is returned by mutable
    // reference, so a replaced entry applies to later callers too.
    static ScheduleOpeners openers = [] {
        ScheduleOpeners o;
        o.searchPlans = [](QWidget *c) { SearchPlanListDialog::open(c); };
        o.pendingPlans = [](QWidget *c) { PendingPlanListDialog::open(c); };
        o.reservations = [](QWidget *c) { ReservationListDialog::open(c); };
        o.statusPlans = [](QWidget *c, int status, const QString &name) { StatusPlanListDialog::open(c, status, name); };
        o.scheduleSetting = [](QWidget *c) { ScheduleSettingDialog::open(c); };
        o.daySetting = [](QWidget *c, const DateModel &day) { ScheduleDaySettingDialog::open(c, day); };
        o.exportPlans = [](QWidget *c, const QList<Plan> &plans, const QString &fileName) {
            // There are three outcomes: written shows success, not written with an error shows
            // that text, and not written with an empty error shows nothing.
            ScheduleUtil::exportPlanExcel(fileName, plans, c, [](bool written, const QString &error) {
                if (written)
                    ViewUtil::showGlobalInfoBar(QStringLiteral("已导出"), {}, InfoBarSeverity::success);
                else if (!error.isEmpty())
                    ViewUtil::showGlobalInfoBar(QStringLiteral("导出失败："), error, InfoBarSeverity::error);
            });
        };
        return o;
    }();
    return openers;
}

} // namespace vantrel
