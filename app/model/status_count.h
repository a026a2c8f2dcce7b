#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// One figure of a count by status (the dashboard's projects and
// reservations): the status, how many records are in it, and the caption
// the backend gives it. The number must be a whole count (an integer or a
// text holding one, at least 0); anything else fails the read.
class StatusCount
{
public:
    qint64 status = 0;
    qint64 total = 0;
    std::optional<QString> statusDesc;

    static StatusCount fromJson(const Json &json);
};

} // namespace vantrel
