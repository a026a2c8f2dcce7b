#pragma once

#include "model/json.h"

#include <QtGlobal>

namespace vantrel {

// One bookable time slot with its own plan limit. Start and end are times of
// day: epoch ms of that hour and minute on 1 January 1971, local time.
class OpenTime
{
public:
    qint64 startTime = 0;
    qint64 endTime = 0;
    qint64 planLimit = 0;

    static OpenTime fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const OpenTime &, const OpenTime &) = default;
};

size_t qHash(const OpenTime &slot, size_t seed = 0);

} // namespace vantrel
