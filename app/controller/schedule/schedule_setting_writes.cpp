#include "controller/schedule/schedule_setting_writes.h"

#include "controller/schedule/schedule_rules.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "service/schedule_service.h"
#include "service/write_outcome.h"

#include <QSet>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

QSet<QString> settingWritesDays(const QString &openDays)
{
    const QStringList days = openDays.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return QSet<QString>(days.begin(), days.end());
}

// The slots count only where the setting is by slot.
bool settingWritesSameSlots(qint64 openType, const std::optional<QList<OpenTime>> &a,
                            const std::optional<QList<OpenTime>> &b)
{
    return openType != 2 || a.value_or(QList<OpenTime>{}) == b.value_or(QList<OpenTime>{});
}

// What a save ends with once the answer is in: saved, refused or, after a
// fresh read, whether the backend holds what was sent.
void settingWritesSettle(QObject *context, const CallStatus &status, bool saved, EventName announce,
                         std::function<void(std::function<void(bool readOk, bool found)>)> look,
                         const ScheduleSettingWrites::Saved &done)
{
    if (saved || !status.needsReread()) {
        bus().emitEvent(announce);
        if (done)
            done(saved, status);
        return;
    }
    WriteOutcome::settleCreate(status, context, std::move(look), [status, announce, done](WriteOutcome::Created ending) {
        bus().emitEvent(announce);
        const bool found = ending == WriteOutcome::Created::Found;
        if (done)
            done(found, found ? CallStatus::done() : status);
    });
}

// Sends the save; what it ends with is settled as above, the fresh look
// being `read`, which finds what was sent when the backend holds it.
template <class T>
using SettingWritesCall = std::function<void(QObject *context, Done<std::optional<T>> answered)>;

template <class T>
void settingWritesSave(QObject *context, const T &sent, EventName announce, SettingWritesCall<T> send,
                       SettingWritesCall<T> read, ScheduleSettingWrites::Saved done)
{
    QPointer<QObject> target(context);
    send(context, [target, sent, announce, read, done](std::optional<T> saved, const CallStatus &status) {
        auto look = [target, sent, read](std::function<void(bool, bool)> answer) {
            read(target, [sent, answer](std::optional<T> held, const CallStatus &readStatus) {
                answer(readStatus.ok(), held && ScheduleSettingWrites::holds(*held, sent));
            });
        };
        settingWritesSettle(target, status, saved.has_value(), announce, std::move(look), done);
    });
}

} // namespace

ScheduleSettingWrites::ScheduleSettingWrites(QObject *context, PermissionTest allowed)
    : _context(context), _allowed(std::move(allowed))
{
}

bool ScheduleSettingWrites::maySave() const
{
    return _allowed && _allowed(PermissionKeys::managePlan);
}

bool ScheduleSettingWrites::holds(const ScheduleSetting &read, const ScheduleSetting &sent)
{
    const Json a = ScheduleRules::globalForm(read);
    const Json b = ScheduleRules::globalForm(sent);
    return settingWritesDays(read.openDays) == settingWritesDays(sent.openDays) && a["openType"] == b["openType"]
           && a["planLimit"] == b["planLimit"] && a["reservable"] == b["reservable"]
           && read.remindTime == sent.remindTime && settingWritesSameSlots(sent.openType, read.openTimes, sent.openTimes);
}

bool ScheduleSettingWrites::holds(const ScheduleDay &read, const ScheduleDay &sent)
{
    const Json a = ScheduleRules::dayForm(read);
    const Json b = ScheduleRules::dayForm(sent);
    return a["time"] == b["time"] && a["isOpen"] == b["isOpen"] && a["openType"] == b["openType"]
           && a["planLimit"] == b["planLimit"] && settingWritesSameSlots(sent.openType, read.openTimes, sent.openTimes);
}

bool ScheduleSettingWrites::saveGlobal(const ScheduleSetting &setting, Saved done) const
{
    if (!maySave() || !_context)
        return false;
    settingWritesSave<ScheduleSetting>(
        _context, setting, Events::scheduleSettingUpdated,
        [form = ScheduleRules::globalForm(setting)](QObject *context, Done<std::optional<ScheduleSetting>> answered) {
            ScheduleService().updateGlobalSetting(form, context, std::move(answered));
        },
        [](QObject *context, Done<std::optional<ScheduleSetting>> answered) {
            ScheduleService().getGlobalSetting(context, std::move(answered));
        },
        std::move(done));
    return true;
}

bool ScheduleSettingWrites::saveDay(const ScheduleDay &day, Saved done) const
{
    if (!maySave() || !_context)
        return false;
    settingWritesSave<ScheduleDay>(
        _context, day, Events::daySettingUpdated,
        [form = ScheduleRules::dayForm(day)](QObject *context, Done<std::optional<ScheduleDay>> answered) {
            ScheduleService().updateDaySetting(form, context, std::move(answered));
        },
        [time = day.time](QObject *context, Done<std::optional<ScheduleDay>> answered) {
            ScheduleService().getDaySetting(time, context, std::move(answered));
        },
        std::move(done));
    return true;
}

} // namespace vantrel
