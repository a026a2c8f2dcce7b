#pragma once

#include "model/json.h"

namespace vantrel {

// Coordinates in degrees. A whole number such as 30 is read as 30.0.
class Location
{
public:
    double lat = 0;
    double lng = 0;

    static Location fromJson(const Json &json);
};

} // namespace vantrel
