/*
 * Holds the states of a Resource and their texts; chunks are readable only in Open, which a closed
 * resource re-enters through open().
 */
#pragma once

#include <QString>

namespace vantrel {

enum class ResourceStatus { Init, Open, Close };

inline QString resourceStatusName(ResourceStatus status)
{
    switch (status) {
    case ResourceStatus::Init: return QStringLiteral("ResourceStatus.Init");
    case ResourceStatus::Open: return QStringLiteral("ResourceStatus.Open");
    case ResourceStatus::Close: return QStringLiteral("ResourceStatus.Close");
    }
    return QString();
}

} // namespace vantrel
