#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// An order row of a group project's export data.
class ProjectOrderOptional
{
public:
    QString id; // the merchant order number
    qint64 projectId = 0;
    std::optional<qint64> amount; // cents
    std::optional<QString> addServicePrice;

    static ProjectOrderOptional fromJson(const Json &json);
};

} // namespace vantrel
