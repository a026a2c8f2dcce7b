#pragma once

#include "calendar/model/date_model.h"
#include "controller/main/permission_keys.h"
#include "model/combo_simple.h"
#include "model/customer.h"
#include "model/json.h"
#include "model/open_time.h"
#include "model/plan.h"
#include "model/plan_participant.h"
#include "model/reservation.h"
#include "model/schedule_day.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace vantrel {

class Combo;

// The state of the plan editor: what it was opened with, the form's values,
// the day setting in force with the day's plans and the chosen slot, the
// people who can take part, and the save. Reads asked again drop the older
// answers.
class PlanEditController : public QObject
{
    Q_OBJECT
public:
    struct Opening
    {
        std::optional<qint64> id;            // edit this plan
        std::optional<qint64> reservationId; // create from this reservation
        std::optional<DateModel> dateModel;  // create on this day
        std::optional<Customer> customer;    // link this customer
    };

    // The money a box holds: none when blank after trimming; cents of a
    // decimal text (a fraction of a cent dropped); invalid otherwise.
    struct Money
    {
        bool valid = true;
        std::optional<qint64> cents;
    };
    static Money readMoney(const QString &text);
    // The price box's message for the text, or "" when it is fine.
    static QString priceError(const QString &text);

    explicit PlanEditController(Opening opening, QObject *parent = nullptr);

    void setPermissionTest(std::function<bool(PermissionKey)> test) { _allowed = std::move(test); }
    bool hasPermission(PermissionKey key) const;

    // Loads what the opening names; `done` runs once it has (false: the
    // edited plan or the booking could not be read, and the editor gives up).
    void init(std::function<void(bool ok)> done = {});
    // Why the opening could not be read: a failed read, or done when the
    // edited plan is gone.
    const CallStatus &openStatus() const { return _openStatus; }
    // The day setting in force on the day and the day's plans. A failed read
    // leaves no slots to choose from (unless the day's were read before) and
    // the body refuses a dated plan until a read succeeds.
    void loadSetting(qint64 day, std::function<void()> done = {});
    // Reads the day of the last `loadSetting` again.
    void reloadSetting() { loadSetting(_settingDay); }
    // What the time row and the save tell while the day's reads failed ("" when they did not).
    QString dayReadFailure() const;
    const CallStatus &dayReadStatus() const { return _dayReadStatus; }
    // The people who can take part: the main account and the staff, read
    // as a whole; a failed read keeps those read before.
    void loadCandidates(std::function<void()> done = {});
    const CallStatus &candidatesStatus() const { return _candidatesStatus; }

    // A time of day: epoch ms of that hour, minute and second on 1971-01-01.
    static qint64 timeOfDay(qint64 timeMs);
    static bool slotHolds(const OpenTime &slot, qint64 timeMs);
    bool isOver(const OpenTime &slot) const;
    // The slot holds the edited plan's stored time on its stored day.
    bool isOriginal(const OpenTime &slot) const;
    // The slots offered: the day setting's with "自定义场次", else none.
    QList<OpenTime> openSlots() const;
    int selectedSlot() const { return _slot; }
    // The time picker's bounds for the chosen slot: exactly [start, end).
    std::optional<std::pair<QTime, QTime>> timeBounds() const;

    void pickDate(const QDate &date);
    void pickTime(const QTime &time);
    // False (and nothing changes) for a full slot that is not the plan's own.
    bool pickSlot(int index);
    void setPending(bool pending);
    void setAddress(const QString &text) { _address = text; }
    void setRemark(const QString &text) { _remark = text; }
    void setPriceText(const QString &text);
    void setPayAmountText(const QString &text);
    void setPayStatus(qint64 status);
    void setCustomer(const Customer &customer);
    void setCombo(const Combo &combo);
    void removeCombo() { _combo.reset(); emit changed(); }
    // The person-in-charge picker answered (possibly nobody).
    void setHead(const QList<PlanParticipant> &chosen);
    void setOthers(const QList<PlanParticipant> &chosen);
    // The accounts a picker offers for the role and those it starts with.
    QList<PlanParticipant> offered(bool head) const;
    QList<PlanParticipant> chosen(bool head) const;

    // The form body, or none (with the bar's text) when no time is set.
    std::optional<Json> body(const QString &name, const QString &mobile, QString *error = nullptr) const;
    // Sends the body (ScheduleService::savePlan); `done` gets how the write
    // ended. A plan whose save was not answered is looked for before a
    // second press sends it again, so it is never booked twice.
    void save(const QString &name, const QString &mobile, std::function<void(WriteEnding ending)> done);

    const Opening &opening() const { return _opening; }
    bool isEdit() const { return _opening.id.has_value(); }
    // Whether the "档期待定" row is offered.
    bool offersPending() const { return !_opening.id || !_storedTime; }
    QString nameText() const { return _name; }
    QString mobileText() const { return _mobile; }
    std::optional<qint64> time() const { return _time; }
    bool isPending() const { return _pending; }
    std::optional<QString> address() const { return _address; }
    std::optional<QString> remark() const { return _remark; }
    const std::optional<ComboSimple> &combo() const { return _combo; }
    std::optional<qint64> price() const { return _price; }
    std::optional<qint64> payAmount() const { return _payAmount; }
    qint64 payStatus() const { return _payStatus; }
    const std::optional<ScheduleDay> &daySetting() const { return _daySetting; }
    const QList<Plan> &dayPlans() const { return _dayPlans; }
    const QList<PlanParticipant> &candidates() const { return _candidates; }
    const QList<PlanParticipant> &participants() const { return _participants; }
    const std::optional<Customer> &customer() const { return _customer; }
    std::optional<qint64> storedTime() const { return _storedTime; }

signals:
    void changed();
    // The name and phone boxes take these (opening or a picked customer).
    void namesFilled(const QString &name, const QString &mobile);
    // A read the editor depends on failed (the day setting, the day's plans
    // or the people who can take part).
    void readFailed(const CallStatus &status);

private:
    void _initData(std::function<void(bool)> done);
    void _chooseSlot();
    qint64 _dayOf(qint64 timeMs) const;

    Opening _opening;
    std::function<bool(PermissionKey)> _allowed;
    std::optional<Plan> _plan;
    QString _name;
    QString _mobile;
    std::optional<qint64> _time;
    bool _pending = false;
    std::optional<QString> _address;
    std::optional<QString> _remark;
    std::optional<ComboSimple> _combo;
    std::optional<qint64> _price;
    std::optional<qint64> _payAmount;
    qint64 _payStatus = 0;
    std::optional<ScheduleDay> _daySetting;
    QList<Plan> _dayPlans;
    qint64 _settingDay = 0; // the day the setting and the plans are of
    // How the latest reads of the day ended; the setting's text or the plans'.
    CallStatus _dayReadStatus = CallStatus::done();
    bool _dayPlansFailed = false;
    CallStatus _candidatesStatus = CallStatus::done();
    CallStatus _openStatus = CallStatus::done();
    int _slot = -1;
    std::optional<qint64> _storedTime;
    QList<PlanParticipant> _candidates;
    QList<PlanParticipant> _participants;
    std::optional<Customer> _customer;
    quint64 _settingGeneration = 0;
};

} // namespace vantrel
