#pragma once

#include <QString>

#include <optional>

namespace vantrel {

// Colours between the backend's six hexadecimal digits and 32-bit ARGB values.
class ColorUtil
{
public:
    // "1A2B3C" -> 0xFF1A2B3C, "801A2B3C" (alpha first) -> 0x801A2B3C; none
    // unless the text is exactly six or eight hexadecimal digits.
    static std::optional<quint32> hexToInt(const QString &hex);
    // 0xFF1A2B3C -> "#1a2b3c": the colour without its alpha.
    static QString inToHex6(quint32 argb);
};

} // namespace vantrel
