#pragma once

#include "model/json.h"
#include "model/showcase_setting.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// The studio's portfolio presets, with how portfolios that are not public
// appear in the mini program.
class PortfolioSetting : public ShowcaseSetting
{
public:
    qint64 hiddenDisplay = 0; // 1 hidden, 2 shown but opened with a password
    std::optional<QString> hiddenPassword;

    static PortfolioSetting fromJson(const Json &json);
};

} // namespace vantrel
