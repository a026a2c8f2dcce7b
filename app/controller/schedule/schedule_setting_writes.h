#pragma once

#include "controller/main/permission_keys.h"
#include "model/schedule_day.h"
#include "model/schedule_setting.h"
#include "service/call_status.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace vantrel {

// The saves of "全局档期设置" and "本日档期设置". Each tests "managePlan"
// first (without it nothing is sent). A save whose answer never came, or
// that the backend says is so already, reads the setting again: when the
// backend holds what was sent it ends as saved, else the form keeps what
// was typed ("网络异常，保存未送达，请重试", or the warning that the result is
// still not known). Every ending announces the change
// ("scheduleSettingUpdated" / "daySettingUpdated"), so the schedule reads
// its settings again and shows what the backend holds. Calls run on
// `context`.
class ScheduleSettingWrites
{
public:
    using PermissionTest = std::function<bool(PermissionKey key)>;
    using Saved = std::function<void(bool saved, const CallStatus &status)>;

    ScheduleSettingWrites(QObject *context, PermissionTest allowed);

    // "managePlan".
    bool maySave() const;
    // False when the right is missing: nothing is sent, `done` is not called.
    bool saveGlobal(const ScheduleSetting &setting, Saved done) const;
    bool saveDay(const ScheduleDay &day, Saved done) const;

    // Whether a setting read back holds what a save sent.
    static bool holds(const ScheduleSetting &read, const ScheduleSetting &sent);
    static bool holds(const ScheduleDay &read, const ScheduleDay &sent);

private:
    QPointer<QObject> _context;
    PermissionTest _allowed;
};

} // namespace vantrel
