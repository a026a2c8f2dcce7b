#pragma once

#include <QtGlobal>

namespace vantrel::standin {

// The accounts that a fresh data folder starts with, so that a new user can
// sign in at once: the studio's main account, a staff member who works on
// projects and one who may only look at them.
struct DemoData
{
    static constexpr const char *prefix = "86";
    static constexpr qint64 studioId = 10001;
    static constexpr const char *studioMobile = "13800000000";
    static constexpr const char *studioName = "Vantrel 演示影楼";
    static constexpr qint64 staffId = 20001;
    static constexpr const char *staffMobile = "13900000000";
    static constexpr const char *staffName = "演示员工";
    // The staff member's role; its permission keys are seeded with the
    // accounts.
    static constexpr const char *staffRole = "摄影师";
    // A staff member who may only look at projects, to try refusals with.
    static constexpr qint64 viewerId = 20002;
    static constexpr const char *viewerMobile = "13700000000";
    static constexpr const char *viewerName = "只读员工";
    static constexpr const char *viewerRole = "项目查看";
    // The front desk: sees the schedule and the reservations, exports, but
    // may not change plans or pay money back.
    static constexpr qint64 deskId = 20003;
    static constexpr const char *deskMobile = "13600000000";
    static constexpr const char *deskName = "前台小周";
};

} // namespace vantrel::standin
