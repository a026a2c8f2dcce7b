/*
 * Builds the resume cache's keys from the resource's id and the object key, an absent key counting
 * as empty text. The parts key also carries resource.length(), so entries of different lengths
 * stay apart.
 */
#include "qiniu/base/storage/methods/put/by_part/cache_mixin.h"

namespace vantrel {

QString CacheMixin::initPartsKey(const Resource &resource, const std::optional<QString> &key)
{
    return QStringLiteral("vantrel_multipart_open/resource_id/") + resource.id() + QStringLiteral("/key/")
        + key.value_or(QString());
}

QString CacheMixin::uploadPartsKey(const Resource &resource, const std::optional<QString> &key)
{
    return QStringLiteral("vantrel_multipart_parts/resource_id/") + resource.id() + QStringLiteral("/key/")
        + key.value_or(QString()) + QStringLiteral("/part_size/") + QString::number(resource.length());
}

} // namespace vantrel
