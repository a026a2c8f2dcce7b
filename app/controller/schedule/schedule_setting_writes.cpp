/*
 * Sends schedule settings to the backend, one call for the global setting and one for a single
 * day. Both pass the same gate, then ScheduleRules turns the model into the form that
 * ScheduleService posts. The return value tells whether the write was handed over, while its
 * outcome reaches `done` later.
 */
#include "controller/schedule/schedule_setting_writes.h"

#include "controller/schedule/schedule_rules.h"
#include "service/schedule_service.h"

namespace vantrel {

ScheduleSettingWrites::ScheduleSettingWrites(QObject *context, PermissionTest allowed)
    : _context(context), _allowed(std::move(allowed))
{
}

bool ScheduleSettingWrites::maySave() const
{
    return _allowed && _allowed(PermissionKeys::managePlan);
}

bool ScheduleSettingWrites::saveGlobal(const ScheduleSetting &setting, Saved done) const
{
    // _context is a QPointer and reads null once its object is destroyed, so a save after that is
    // turned down like one without the right.
    if (!maySave() || !_context)
        return false;
    ScheduleService().updateGlobalSetting(ScheduleRules::globalForm(setting), _context,
                                          [done = std::move(done)](const Written<NoData> &written) {
                                              if (done)
                                                  done(written.ending);
                                          });
    return true;
}

bool ScheduleSettingWrites::saveDay(const ScheduleDay &day, Saved done) const
{
    if (!maySave() || !_context)
        return false;
    ScheduleService().updateDaySetting(ScheduleRules::dayForm(day), _context,
                                       [done = std::move(done)](const Written<NoData> &written) {
                                           if (done)
                                               done(written.ending);
                                       });
    return true;
}

} // namespace vantrel
