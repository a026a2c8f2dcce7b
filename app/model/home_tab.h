#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

// One menu entry of the mini-program home page.
class HomeTab
{
public:
    QString title;
    qint64 action = 0; // 1 showcase home, 2 packages, 3 works, 4 about the studio

    static HomeTab fromJson(const Json &json);
    Json toJson() const;
};

} // namespace vantrel
