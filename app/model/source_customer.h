#pragma once

#include "model/foot_target.h"
#include "model/json.h"
#include "model/user.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A visitor of the studio's mini program not yet registered as a customer.
class SourceCustomer
{
public:
    std::optional<qint64> id;
    QString nickname;
    std::optional<QString> avatar;
    std::optional<QString> mobileNum;
    qint64 lastActionTime = 0;
    qint64 targetType = 0; // coded as in the visitor footprints
    std::optional<FootTarget> target;
    qint64 source = 0; // 1 direct, 2 shared by the studio, 3 shared by another user
    std::optional<User> sourceUser;

    static SourceCustomer fromJson(const Json &json);
    QString toString() const;
};

} // namespace vantrel
