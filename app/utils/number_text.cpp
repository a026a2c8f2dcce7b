/*
 * Writes doubles as decimal text and reads decimal text as whole hundredths. Output goes through
 * std::to_chars, which ignores the locale; parseHundredths uses integers only, so 19.9 becomes
 * exactly 1990.
 */
#include "utils/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace vantrel {

QString NumberText::shortest(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");

    char buffer[64];
    const double magnitude = std::fabs(value);
    // Zero is below 1e-6 too, so it is excluded here and comes out as "0.0".
    const bool scientific = magnitude >= 1e21 || (magnitude != 0 && magnitude < 1e-6);
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                            scientific ? std::chars_format::scientific
                                                       : std::chars_format::fixed);
    std::string text(buffer, error == std::errc() ? end : buffer);
    if (scientific) {
        // "1.5e-07" -> "1.5e-7"
        const auto e = text.find('e');
        if (e != std::string::npos) {
            // Steps over the "e" and the sign that to_chars always writes; the loop leaves at
            // least one digit.
            size_t digits = e + 2;
            while (digits + 1 < text.size() && text[digits] == '0')
                text.erase(digits, 1);
        }
    } else if (text.find('.') == std::string::npos) {
        text += ".0";
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString NumberText::shortestFixed(double value)
{
    if (!std::isfinite(value))
        return shortest(value);
    char buffer[400]; // the largest double has 309 digits before the point
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, error == std::errc() ? qsizetype(end - buffer) : 0);
}

std::optional<qint64> NumberText::parseHundredths(const QString &input, FractionRule rule)
{
    const QString text = input.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Leaves room for the two decimals and the rounding step: kMax * 100 + 99 + 1 still fits in a
    // qint64.
    constexpr qint64 kMax = std::numeric_limits<qint64>::max() / 100 - 1;
    qint64 whole = 0;
    int wholeDigits = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, ++wholeDigits) {
        whole = whole * 10 + (text[i].unicode() - '0');
        if (whole > kMax)
            return std::nullopt;
    }
    int fraction = 0;      // the first two decimals
    int fractionDigits = 0;
    bool roundUp = false;  // the third decimal is 5 or more
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, ++fractionDigits) {
            const int digit = text[i].unicode() - '0';
            if (fractionDigits < 2)
                fraction = fraction * 10 + digit;
            else if (fractionDigits == 2)
                roundUp = rule == FractionRule::roundHalfUp && digit >= 5;
        }
    }
    // "5." and ".5" pass, while a lone sign or point has no digit and is refused.
    if (i != text.size() || wholeDigits + fractionDigits == 0)
        return std::nullopt;
    // A single decimal means tenths: the 9 of "19.9" becomes 90.
    for (int d = fractionDigits; d < 2; ++d)
        fraction *= 10;
    // Rounding may carry into the whole part: 1.995 gives 100 + 99 + 1 = 200. The sign comes last,
    // so -1.995 gives -200.
    const qint64 hundredths = whole * 100 + fraction + (roundUp ? 1 : 0);
    return negative ? -hundredths : hundredths;
}

} // namespace vantrel
