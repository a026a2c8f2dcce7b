#pragma once

#include "model/json_writer.h"

#include <QString>

namespace vantrel {

// The dialling prefix of a mobile number in a request: "mobileNumPrefix" is
// left out for mainland China ("86") and sent as given for any other.
class MobilePrefixParam
{
public:
    static JsonWriter &add(JsonWriter &writer, const QString &prefix);
};

} // namespace vantrel
