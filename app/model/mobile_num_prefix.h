#pragma once

#include "model/json.h"

#include <QList>
#include <QString>

namespace vantrel {

// A country calling code for mobile numbers.
class MobileNumPrefix
{
public:
    QString prefix; // without "+", e.g. "86"
    QString name;   // the region's name

    // The entries offered until the backend's list is loaded.
    static QList<MobileNumPrefix> builtIn();

    static MobileNumPrefix fromJson(const Json &json);
};

} // namespace vantrel
