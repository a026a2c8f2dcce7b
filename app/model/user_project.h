#pragma once

#include "model/json.h"
#include "model/user.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A customer who picks a project.
class UserProject
{
public:
    qint64 isChief = 0; // above 0: the main picker, who may submit the pick
    std::optional<QString> alias;
    User user;

    static UserProject fromJson(const Json &json);
};

} // namespace vantrel
