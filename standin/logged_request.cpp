/*
 * Reads a logged request for assertions, decoding the query and body anew from the raw bytes on
 * each call.
 */
#include "logged_request.h"

namespace vantrel::standin {

QByteArray LoggedRequest::header(const QByteArray &name) const
{
    // The stored names are already in lower case, so only the wanted one is folded; the first of
    // repeated headers wins.
    const QByteArray wanted = name.toLower();
    for (const auto &[key, value] : headers) {
        if (key == wanted)
            return value;
    }
    return {};
}

bool LoggedRequest::hasHeader(const QByteArray &name) const
{
    const QByteArray wanted = name.toLower();
    for (const auto &header : headers) {
        if (header.first == wanted)
            return true;
    }
    return false;
}

FormItems LoggedRequest::queryItems() const
{
    return FormCodec::decode(query);
}

FormItems LoggedRequest::formItems() const
{
    return FormCodec::decode(body);
}

nlohmann::ordered_json LoggedRequest::json() const
{
    // The last argument turns exceptions off, so a broken body does not throw.
    return nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

} // namespace vantrel::standin
