#pragma once

#include "model/json.h"

#include <QtGlobal>

namespace vantrel {

class Combo;
class ComboSetting;
class Portfolio;
class PortfolioSetting;

// Whether a fresh read holds what a showcase write sent: the looks of the
// package and portfolio writes whose answer was lost (write.h). Each
// compares what the read record shows of the form sent (its texts as the
// backend keeps them: trimmed, an empty one as none), not every key.
class ShowcaseLooks
{
public:
    // The first page a look at a list reads: a record just made is on it.
    static constexpr qint64 kFirstPage = 20;

    static bool comboHolds(const Combo &combo, const Json &sent);
    static bool portfolioHolds(const Portfolio &portfolio, const Json &sent);
    static bool presetHolds(const ComboSetting &setting, const Json &sent);
    static bool presetHolds(const PortfolioSetting &setting, const Json &sent);
};

} // namespace vantrel
