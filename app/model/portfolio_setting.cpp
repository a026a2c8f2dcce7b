/*
 * Reads the shared showcase presets first, then how non-public portfolios are displayed and their
 * optional password.
 */
#include "model/portfolio_setting.h"

#include "model/json_reader.h"

namespace vantrel {

PortfolioSetting PortfolioSetting::fromJson(const Json &json)
{
    const JsonReader r(json);
    PortfolioSetting s;
    s.readShowcaseSetting(r);
    s.hiddenDisplay = r.integer("hiddenDisplay");
    s.hiddenPassword = r.optText("hiddenPassword");
    return s;
}

} // namespace vantrel
