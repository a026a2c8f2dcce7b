#pragma once

#include <QtGlobal>

#include <optional>

namespace vantrel {

class CustomerSearchDTO;

// The sortable columns of the customer table.
enum class CustomerSearchSortEnum { countSort, amountSort };

// Stores the direction (1, -1 or none) of the column into the criteria; the
// other column keeps its direction.
void setVal(CustomerSearchSortEnum column, CustomerSearchDTO &criteria, std::optional<qint64> value);

} // namespace vantrel
