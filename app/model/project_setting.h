#pragma once

#include "model/json.h"
#include "model/picking_settings.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A named preset of picking and delivery settings that new projects can
// start from.
class ProjectSetting : public PickingSettings
{
public:
    qint64 id = 0;
    QString title;
    std::optional<qint64> watermarkType;
    std::optional<qint64> watermarkOpacity;
    qint64 isDefault = 0;
    qint64 pwdCheck = 0; // a project made from it gets a random picking password
    std::optional<qint64> timeLimitDays;

    static ProjectSetting fromJson(const Json &json);
};

} // namespace vantrel
