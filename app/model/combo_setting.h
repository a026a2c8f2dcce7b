#pragma once

#include "model/json.h"
#include "model/showcase_setting.h"

#include <QtGlobal>

#include <optional>

namespace vantrel {

// The studio's presets for new packages.
class ComboSetting : public ShowcaseSetting
{
public:
    qint64 needPay = 0; // 1 none, 2 a deposit, 3 in full
    std::optional<qint64> payRate; // deposit percentage

    static ComboSetting fromJson(const Json &json);
};

} // namespace vantrel
