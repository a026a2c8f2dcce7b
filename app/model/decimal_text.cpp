/*
 * Parses a whole text as a signed 64-bit integer; the QString form converts to UTF-8 and calls the
 * other.
 */
#include "model/decimal_text.h"

#include <charconv>

namespace vantrel {

std::optional<qint64> DecimalText::toInteger(std::string_view text)
{
    // std::from_chars accepts no "+", so it is removed first.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    // After a plus, a minus is not skipped, so "+-5" is refused.
    const std::string_view digits = !plus && !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.front() < '0' || digits.front() > '9')
        return std::nullopt;
    qint64 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses "12a", where parsing stops early, and "9223372036854775808", which overflows.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<qint64> DecimalText::toInteger(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return toInteger(std::string_view(utf8.constData(), size_t(utf8.size())));
}

} // namespace vantrel
