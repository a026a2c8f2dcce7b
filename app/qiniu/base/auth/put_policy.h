#pragma once

#include "qiniu/base/storage/outcome.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace vantrel {

// The put policy inside an upload token. Only the scope is used: it names
// the bucket.
struct PutPolicy
{
    QString scope;
    qint64 deadline = 0;
    std::optional<qint64> isPrefixalScope;
    std::optional<qint64> insertOnly;
    std::optional<QString> endUser;
    std::optional<QString> returnUrl;
    std::optional<QString> returnBody;
    std::optional<QString> callbackUrl;
    std::optional<QString> callbackHost;
    std::optional<QString> callbackBody;
    std::optional<QString> callbackBodyType;
    std::optional<QString> persistentOps;
    std::optional<QString> persistentNotifyUrl;
    std::optional<QString> persistentPipeline;
    std::optional<bool> forceSaveKey;
    std::optional<QString> saveKey;
    std::optional<qint64> fsizeMin;
    std::optional<qint64> fsizeLimit;
    std::optional<qint64> detectMime;
    std::optional<QString> mimeLimit;
    std::optional<qint64> fileType;

    // Every key is checked for its type; a missing "scope" or "deadline", or
    // a value of another type, fails as a program error.
    static Outcome<PutPolicy> fromJson(const nlohmann::ordered_json &json);
    // The same keys in the same order, without the absent ones.
    nlohmann::ordered_json toJson() const;
    // The scope up to its first ":" (the whole scope without one).
    QString getBucket() const;
};

} // namespace vantrel
