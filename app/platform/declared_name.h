#pragma once

#include <QString>

#include <string_view>

namespace vantrel {

// A name that one table declares (the events, the stored keys, the
// permission keys). Only the table can make one, so code that names an
// event, key or permission the table does not hold fails to compile.
template <typename Table>
class DeclaredName
{
public:
    constexpr const char *text() const { return _text; }
    QString toString() const { return QString::fromLatin1(_text); }
    constexpr bool operator==(const DeclaredName &other) const
    {
        return std::string_view(_text) == std::string_view(other._text);
    }

private:
    friend Table;
    consteval explicit DeclaredName(const char *text) : _text(text) {}

    const char *_text;
};

} // namespace vantrel
