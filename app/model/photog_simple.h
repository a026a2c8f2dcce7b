#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// One studio that a staff member's phone number may sign in to.
class PhotogSimple
{
public:
    qint64 id = 0;
    QString avatar;
    QString nickname;
    std::optional<QString> mobileNum;

    static PhotogSimple fromJson(const Json &json);
};

} // namespace vantrel
