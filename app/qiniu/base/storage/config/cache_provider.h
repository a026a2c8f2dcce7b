#pragma once

#include <QString>

#include <optional>

namespace vantrel {

// Where a multipart upload keeps what it has done, to resume it.
class CacheProvider
{
public:
    virtual ~CacheProvider() = default;
    virtual std::optional<QString> getItem(const QString &key) const = 0;
    virtual void setItem(const QString &key, const QString &value) = 0;
    virtual void removeItem(const QString &key) = 0;
};

} // namespace vantrel
