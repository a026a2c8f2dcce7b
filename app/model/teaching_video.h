#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

// A tutorial video.
class TeachingVideo
{
public:
    qint64 id = 0;
    QString groupTitle; // the group the tutorial pane lists it under
    QString title;
    QString cover;
    QString url;

    static TeachingVideo fromJson(const Json &json);
};

} // namespace vantrel
