#pragma once

#include "model/customer.h"
#include "model/json.h"

#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace vantrel {

// A customer of a spreadsheet import with the backend's pre-check of its row.
class CustomerExt : public Customer
{
public:
    enum class ImportOutcome { notTried, imported, failed };

    std::optional<QString> mark; // the row's number in decimal
    // "<field>Error" -> error text (lines separated by "\n").
    Json errorColumnMap;
    // "<field>Pass" -> boolean.
    Json passColumnMap;
    bool passed = false;

    // Kept by the import screen for itself; never sent.
    QHash<QString, QString> tooltipKeys;
    ImportOutcome outcome = ImportOutcome::notTried;

    CustomerExt();

    // The customer's own keys, then "mark", "errorColumnMap", "passColumnMap"
    // and "passed" (the last three required).
    static CustomerExt fromJson(const Json &json);
    // The keys of Customer::toJson, then "mark".
    Json toJson() const;
};

} // namespace vantrel
