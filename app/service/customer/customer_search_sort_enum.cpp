/*
 * Writes a sort direction into the criteria field of its column; anything but amountSort goes to
 * countSort.
 */
#include "service/customer/customer_search_sort_enum.h"

#include "service/customer/customer_search_dto.h"

namespace vantrel {

void setVal(CustomerSearchSortEnum column, CustomerSearchDTO &criteria, std::optional<qint64> value)
{
    (column == CustomerSearchSortEnum::amountSort ? criteria.amountSort : criteria.countSort) = value;
}

} // namespace vantrel
