#pragma once

#include "model/customer.h"
#include "model/json.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// The figures of the customer pane with the coming birthdays. One made in
// code has every count 0 and no reminder list; one read from JSON always has
// the list.
class CustomerSummary
{
public:
    qint64 customerCount = 0;
    qint64 enterCount = 0;
    qint64 unenterCount = 0;
    qint64 newUnenterCount = 0; // set to 0 in place once the user has looked
    qint64 consumeCustomerCount = 0;
    qint64 consumeCount = 0;
    qint64 consumeAmount = 0; // cents
    std::optional<QList<Customer>> remind; // customers whose birthday is near
    qint64 newCustomerCountYesterday = 0;

    static CustomerSummary fromJson(const Json &json);
    // Every field but "newCustomerCountYesterday".
    Json toJson() const;
    QString toString() const;

private:
    template <class Sink> Sink &putFields(Sink &sink) const;
};

} // namespace vantrel
