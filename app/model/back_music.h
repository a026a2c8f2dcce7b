#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

// A background music that a project may play while customers pick.
class BackMusic
{
public:
    qint64 id = 0;
    QString title;
    QString url;

    static BackMusic fromJson(const Json &json);
};

} // namespace vantrel
