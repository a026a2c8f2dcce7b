#include "utils/color_util.h"

namespace vantrel {

std::optional<quint32> ColorUtil::hexToInt(const QString &hex)
{
    if (hex.size() != 6 && hex.size() != 8)
        return std::nullopt;
    quint32 value = 0;
    for (const QChar c : hex) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + quint32(digit);
    }
    // Eight digits carry their own alpha.
    return hex.size() == 8 ? value : 0xFF000000u | value;
}

QString ColorUtil::inToHex6(quint32 argb)
{
    // Always six digits, also for colours whose alpha is below 0x10.
    return QLatin1Char('#') + QStringLiteral("%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

} // namespace vantrel
