/*
 * Turns form text into ordered pairs and back, splitting on "&" and "=" before unescaping, so an
 * encoded separator stays part of its key or value.
 */
#include "form_codec.h"

namespace vantrel::standin {

namespace {

QString decodeComponent(QByteArray component)
{
    // Must come before percent-decoding: "a+b%2Bc" becomes "a b+c", while the other order would
    // turn the encoded plus into a space too.
    component.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(component));
}

QByteArray encodeComponent(const QString &text)
{
    // Unreserved characters stay, a space becomes "+", everything else is
    // percent-encoded from UTF-8.
    return text.toUtf8().toPercentEncoding(QByteArray(" "), QByteArray()).replace(' ', '+');
}

} // namespace

FormItems FormCodec::decode(const QByteArray &encoded)
{
    FormItems items;
    for (const QByteArray &pair : encoded.split('&')) {
        if (pair.isEmpty())
            continue;
        // The first "=" separates, so "a=b=c" gives "a" and "b=c"; a pair without one gets an
        // empty value.
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            items.append({decodeComponent(pair), QString()});
        else
            items.append({decodeComponent(pair.left(eq)), decodeComponent(pair.mid(eq + 1))});
    }
    return items;
}

QByteArray FormCodec::encode(const FormItems &items)
{
    QByteArray out;
    for (const auto &[key, value] : items) {
        if (!out.isEmpty())
            out += '&';
        out += encodeComponent(key) + '=' + encodeComponent(value);
    }
    return out;
}

std::optional<QString> FormCodec::find(const FormItems &items, const QString &key)
{
    for (const auto &[k, v] : items) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

} // namespace vantrel::standin
