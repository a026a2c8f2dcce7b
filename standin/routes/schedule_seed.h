#pragma once

#include <QString>
#include <QtGlobal>

namespace vantrel::standin {

struct StandInContext;

// The demo studio's schedule on first run: its booking setting (open
// weekdays and time slots), a few day overrides, plans over the current
// month with participants, statuses and payments, plans still without a
// time, and reservations of every state, some paid. Dates are relative to
// the stand-in's clock.
class ScheduleSeed
{
public:
    static bool seed(StandInContext &context);

private:
    static bool seedMonths(StandInContext &context, const QString &slotText, qint64 comboId);
};

} // namespace vantrel::standin
