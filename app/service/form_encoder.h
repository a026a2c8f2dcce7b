#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace vantrel {

// Query strings and form bodies as the backend reads them: every value in its
// text form, keys and values as URL query components (UTF-8, percent-encoding,
// a space as "+"), pairs joined by "&" in the map's order.
class FormEncoder
{
public:
    // Text unchanged, integers in decimal, reals with at least one digit
    // behind the point, true/false, null as "null", a list as "[a, b]".
    static QString textForm(const nlohmann::ordered_json &value);
    // Every value of an object map replaced by its text form, keys in order.
    static nlohmann::ordered_json textForms(const nlohmann::ordered_json &map);
    // One query component: letters, digits and "-._~" stay, a space becomes
    // "+", every other byte of the UTF-8 text is percent-encoded.
    static QByteArray encodeComponent(const QString &text);
    // "key=value&key=value" of an object map; an empty text for anything else.
    static QByteArray encode(const nlohmann::ordered_json &map);
};

} // namespace vantrel
