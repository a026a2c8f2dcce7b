#include "page/pane/schedule/schedule_openers.h"

#include "page/dashboard/screen_placeholder.h"

namespace vantrel {

ScheduleOpeners &ScheduleOpeners::shared()
{
    static ScheduleOpeners openers = [] {
        ScheduleOpeners o;
        o.searchPlans = [](QWidget *c) { ScreenPlaceholder::open(c, QStringLiteral("搜索档期")); };
        o.pendingPlans = [](QWidget *c) { ScreenPlaceholder::open(c, QStringLiteral("待定档期")); };
        o.reservations = [](QWidget *c) { ScreenPlaceholder::open(c, QStringLiteral("预约列表")); };
        o.statusPlans = [](QWidget *c, int, const QString &name) {
            ScreenPlaceholder::open(c, QStringLiteral("计划列表（") + name + QStringLiteral("）"));
        };
        o.scheduleSetting = [](QWidget *c) { ScreenPlaceholder::open(c, QStringLiteral("档期设置")); };
        o.daySetting = [](QWidget *c, const DateModel &) { ScreenPlaceholder::open(c, QStringLiteral("本日设置")); };
        o.exportPlans = [](QWidget *c, const QList<Plan> &, const QString &) {
            ScreenPlaceholder::open(c, QStringLiteral("导出Excel"));
        };
        return o;
    }();
    return openers;
}

} // namespace vantrel
