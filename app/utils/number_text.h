#pragma once

#include <QString>

#include <optional>

namespace vantrel {

// Decimal texts of numbers as the backend and the screens expect them.
class NumberText
{
public:
    // The shortest decimal text that reads back as the same double, always
    // with a point and at least one digit behind it (12.0, 0.25, 1.5e-7).
    static QString shortest(double value);
    // The same digits, never in exponent form (1e-7 gives 0.0000001).
    static QString shortestFixed(double value);

    // A decimal amount ("19.9", "-0.5", "3") as an integer number of
    // hundredths, read digit by digit (no binary floating point). More than
    // two decimals round half away from zero, or are dropped with
    // FractionRule::drop (money typed in yuan: a fraction of a cent is
    // dropped). None for any other text or an amount that does not fit.
    enum class FractionRule { roundHalfUp, drop };
    static std::optional<qint64> parseHundredths(const QString &text, FractionRule rule = FractionRule::roundHalfUp);
};

} // namespace vantrel
