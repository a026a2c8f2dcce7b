#pragma once

#include "model/json.h"

#include <QList>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <optional>

namespace vantrel {

// A list of ids as a JSON body carries it: an array of integers.
inline Json idArray(const QList<qint64> &ids)
{
    Json array = Json::array();
    for (qint64 id : ids)
        array.push_back(id);
    return array;
}

// The same, or null when there is no list.
inline Json idArray(const std::optional<QList<qint64>> &ids)
{
    return ids ? idArray(*ids) : Json(nullptr);
}

} // namespace vantrel
