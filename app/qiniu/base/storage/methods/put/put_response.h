#pragma once

#include "qiniu/base/storage/outcome.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace vantrel {

// What storage answers to a put: the key the object was stored under.
struct PutResponse
{
    std::optional<QString> key;

    // "key" and "hash" must be texts or absent; anything else is a program error.
    static Outcome<PutResponse> fromJson(const nlohmann::ordered_json &json);
    // The answer body of a put: a JSON object.
    static Outcome<PutResponse> fromBody(const QByteArray &body);
};

} // namespace vantrel
