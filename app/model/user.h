#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A customer's account in the studio's mini program.
class User
{
public:
    qint64 id = 0;
    QString avatar;
    QString nickname;
    std::optional<qint64> gender; // see Gender
    std::optional<QString> mobileNum;

    static User fromJson(const Json &json);
    Json toJson() const;
};

} // namespace vantrel
