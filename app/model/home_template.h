#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

// A home page template offered by the backend. PhotogHome::template_ holds
// its `orderIndex`, not its id.
class HomeTemplate
{
public:
    qint64 id = 0;
    QString name;
    QString cover; // preview image URL
    qint64 orderIndex = 0;

    static HomeTemplate fromJson(const Json &json);
};

} // namespace vantrel
