#pragma once

#include "qiniu/base/storage/config/cache_provider.h"
#include "qiniu/base/storage/resource/resource.h"

#include <optional>

namespace vantrel {

// A task's entry in the resume cache, under the task's cache key.
class CacheMixin
{
public:
    CacheMixin() = default;
    CacheMixin(CacheProvider *cache, QString key) : _cache(cache), _key(std::move(key)) {}

    const QString &cacheKey() const { return _key; }
    std::optional<QString> getCache() const { return _cache ? _cache->getItem(_key) : std::nullopt; }
    void setCache(const QString &value) const
    {
        if (_cache)
            _cache->setItem(_key, value);
    }
    void clearCache() const
    {
        if (_cache)
            _cache->removeItem(_key);
    }

    // The keys of the open step's and the parts step's entries.
    static QString initPartsKey(const Resource &resource, const std::optional<QString> &key);
    static QString uploadPartsKey(const Resource &resource, const std::optional<QString> &key);

private:
    CacheProvider *_cache = nullptr;
    QString _key;
};

} // namespace vantrel
