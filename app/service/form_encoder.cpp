/*
 * Turns JSON values into plain text and object maps into URL-encoded pairs. encode() runs each key
 * through encodeComponent(), and each value through textForm() first, so lists and nested objects
 * are flattened to text before their bytes are escaped.
 */
#include "service/form_encoder.h"

#include "utils/number_text.h"

#include <QStringList>

namespace vantrel {

using Json = nlohmann::ordered_json;

QString FormEncoder::textForm(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    // Kept apart from the signed case because values above the qint64 maximum fit only in quint64.
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return NumberText::shortest(value.get<double>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QStringLiteral("null");
    case Json::value_t::array: {
        QStringList items;
        for (const Json &item : value)
            items << textForm(item);
        // Items are converted recursively and strings get no quotes: ["a", 3] becomes "[a, 3]".
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Json::value_t::object:
    case Json::value_t::binary:
        break;
    }
    // A nested object travels as its JSON text.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Json FormEncoder::textForms(const Json &map)
{
    Json texts = Json::object();
    if (!map.is_object())
        return texts;
    for (const auto &[key, value] : map.items())
        texts[key] = textForm(value).toStdString();
    return texts;
}

QByteArray FormEncoder::encodeComponent(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could give a negative
        // index into hex.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else if (c == ' ') {
            // A literal plus sign takes the branch below and becomes "%2B", so the two stay
            // distinct.
            out += '+';
        } else {
            out += '%';
            // High half first: "é" is the bytes C3 A9 and becomes "%C3%A9".
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

QByteArray FormEncoder::encode(const Json &map)
{
    QByteArray out;
    if (!map.is_object())
        return out;
    for (const auto &[key, value] : map.items()) {
        // Every pair writes at least "=", so non-empty output means a pair came before, even one
        // with an empty key. {"a b": 1, "c": [2, 3]} gives "a+b=1&c=%5B2%2C+3%5D".
        if (!out.isEmpty())
            out += '&';
        out += encodeComponent(QString::fromStdString(key));
        out += '=';
        out += encodeComponent(textForm(value));
    }
    return out;
}

} // namespace vantrel
