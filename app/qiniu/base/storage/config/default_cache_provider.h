#pragma once

#include "qiniu/base/storage/config/cache_provider.h"

#include <QHash>

namespace vantrel {

// An in-memory cache: lives as long as its Storage.
class DefaultCacheProvider : public CacheProvider
{
public:
    std::optional<QString> getItem(const QString &key) const override;
    void setItem(const QString &key, const QString &value) override;
    void removeItem(const QString &key) override;
    int size() const { return int(_items.size()); }

private:
    QHash<QString, QString> _items;
};

} // namespace vantrel
