#pragma once

#include "model/json.h"
#include "model/location.h"

#include <QString>

namespace vantrel {

// One result of the studio's location search.
class LbsLocation
{
public:
    QString id; // the place's id, a text
    QString title;
    QString address;
    Location location;

    static LbsLocation fromJson(const Json &json);
};

} // namespace vantrel
