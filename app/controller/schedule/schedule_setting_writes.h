#pragma once

#include "controller/main/permission_keys.h"
#include "model/schedule_day.h"
#include "model/schedule_setting.h"
#include "service/write.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace vantrel {

// The saves of "全局档期设置" and "本日档期设置". Each tests "managePlan"
// first (without it nothing is sent). The write waits behind the loading
// dialog; a save whose answer never came reads the setting again (ScheduleService):
// when the backend holds what was sent it is settled, else the form keeps
// what was typed. Every ending has the schedule read its settings again
// ("scheduleSettingUpdated" / "daySettingUpdated"). Callbacks run while
// `context` lives.
class ScheduleSettingWrites
{
public:
    using PermissionTest = std::function<bool(PermissionKey key)>;
    using Saved = std::function<void(WriteEnding ending)>;

    ScheduleSettingWrites(QObject *context, PermissionTest allowed);

    // "managePlan".
    bool maySave() const;
    // False when the right is missing: nothing is sent, `done` is not called.
    bool saveGlobal(const ScheduleSetting &setting, Saved done) const;
    bool saveDay(const ScheduleDay &day, Saved done) const;

private:
    QPointer<QObject> _context;
    PermissionTest _allowed;
};

} // namespace vantrel
