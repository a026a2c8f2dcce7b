/*
 * Keeps the resume entries in a hash in memory; an absent key gives nullopt, so a stored empty
 * text still counts as found.
 */
#include "qiniu/base/storage/config/default_cache_provider.h"

namespace vantrel {

std::optional<QString> DefaultCacheProvider::getItem(const QString &key) const
{
    const auto it = _items.constFind(key);
    if (it == _items.constEnd())
        return std::nullopt;
    return *it;
}

void DefaultCacheProvider::setItem(const QString &key, const QString &value) { _items.insert(key, value); }

void DefaultCacheProvider::removeItem(const QString &key) { _items.remove(key); }

} // namespace vantrel
