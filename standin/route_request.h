#pragma once

#include "form_codec.h"
#include "logged_request.h"
#include "session.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace vantrel::standin {

// One request as a route handler sees it: the raw request, its query and
// form parameters decoded, a JSON body parsed, and the caller's session on
// routes that require one.
struct RouteRequest
{
    const LoggedRequest &raw;
    FormItems query;
    FormItems form;                // empty unless the body is form-encoded
    nlohmann::ordered_json json;   // null unless the body is JSON
    std::optional<Session> session;

    // A parameter from the form body, else the query; nothing when absent.
    std::optional<QString> value(const QString &key) const;
    // The same, with "" for an absent key.
    QString text(const QString &key) const { return value(key).value_or(QString()); }
};

} // namespace vantrel::standin
