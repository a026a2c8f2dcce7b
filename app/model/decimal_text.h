#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <string_view>

namespace vantrel {

// Decimal integers written as text: an optional sign ("+" or "-") and one or
// more ASCII digits, nothing else, within the range of a 64-bit integer.
class DecimalText
{
public:
    static std::optional<qint64> toInteger(std::string_view text);
    static std::optional<qint64> toInteger(const QString &text);
};

} // namespace vantrel
