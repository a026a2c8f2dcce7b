#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

// The latest published version of the application.
class Version
{
public:
    qint64 id = 0;
    qint64 version = 0; // build number; an update when above the running one
    QString versionName;
    QString desc;
    QString downUrl;

    static Version fromJson(const Json &json);
};

} // namespace vantrel
