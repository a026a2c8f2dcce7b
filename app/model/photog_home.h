#pragma once

#include "model/combo_simple.h"
#include "model/home_tab.h"
#include "model/json.h"
#include "model/simple_portfolio.h"

#include <QList>
#include <QtGlobal>

namespace vantrel {

// The settings and lists of the studio's mini-program home page.
class PhotogHome
{
public:
    QList<ComboSimple> combos;         // featured packages, in page order
    QList<SimplePortfolio> portfolios; // representative works, in page order
    QList<HomeTab> tabs;
    qint64 template_ = 0; // "template": the chosen template's "orderIndex"
    qint64 templateCombo = 0;     // 1 one column, 2 two columns, 3 waterfall
    qint64 templatePortfolio = 0; // numbered as templateCombo
    qint64 reservable = 0;        // above 0: the page shows the booking button

    static PhotogHome fromJson(const Json &json);
};

} // namespace vantrel
