/*
 * Looks up the display word of a gender number, answering an absent one before the table.
 */
#include "model/gender.h"

#include "model/value_table.h"

namespace vantrel {

QString genderText(std::optional<qint64> gender)
{
    if (!gender)
        return QString();
    return ValueTable::text(*gender, {{0, "未知"}, {1, "男"}, {2, "女"}});
}

} // namespace vantrel
