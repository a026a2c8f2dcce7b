#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

// An example showcase that the studio can look at.
class HomeCase
{
public:
    qint64 id = 0;
    QString title;
    QString cover;
    QString code; // URL of the case's mini-program code image

    static HomeCase fromJson(const Json &json);
};

} // namespace vantrel
