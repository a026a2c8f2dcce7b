#pragma once

#include "form_codec.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

namespace vantrel::standin {

// One request as it reached the stand-in, kept for tests to assert on.
struct LoggedRequest
{
    QByteArray verb;                                // "GET", "POST", "DELETE" ...
    QString path;                                   // decoded path, without the query
    QByteArray query;                               // the query string as sent (still encoded)
    QList<QPair<QByteArray, QByteArray>> headers;   // names in lower case, in their order
    QByteArray body;
    qint64 timeMs = 0;

    // The value of a header (name in any case); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    FormItems queryItems() const;
    // The body read as a form (application/x-www-form-urlencoded).
    FormItems formItems() const;
    // The body read as JSON; a discarded value when it is not JSON.
    nlohmann::ordered_json json() const;
};

} // namespace vantrel::standin
