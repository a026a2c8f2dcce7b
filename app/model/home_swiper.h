#pragma once

#include "model/combo_simple.h"
#include "model/json.h"
#include "model/simple_portfolio.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// One banner of the mini-program home page.
class HomeSwiper
{
public:
    qint64 id = 0;
    QString cover;
    qint64 targetType = 0; // 0 nothing, 1 a package, 2 a portfolio
    std::optional<ComboSimple> combo;
    std::optional<SimplePortfolio> portfolio;

    // "套系 / <title>" or "作品 / <title>" for a banner with a target (the type
    // word alone when the target is gone), ""
    // for one without.
    QString targetDesc() const;

    static HomeSwiper fromJson(const Json &json);
};

} // namespace vantrel
