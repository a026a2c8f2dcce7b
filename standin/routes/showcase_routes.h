#pragma once

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// Packages under "/combo" and "/photo/combo", portfolios under "/portfolio"
// and "/photo/port": items with their categories, tags, sample photos,
// settings and mini-program codes, and the packages' variants and
// option groups. Reads need "viewCombo" / "viewPortfolio" of a staff
// member, writes "manageCombo" / "managePortfolio".
class ShowcaseRoutes
{
public:
    static void install(RouteTable &routes, StandInContext &context);
};

} // namespace vantrel::standin
