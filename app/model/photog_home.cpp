/*
 * Reads the home page's three lists and its layout numbers from one JSON object. Keys marked as
 * checked are still read, so their kind is tested although the result is dropped.
 */
#include "model/photog_home.h"

#include "model/json_reader.h"

namespace vantrel {

PhotogHome PhotogHome::fromJson(const Json &json)
{
    const JsonReader r(json);
    PhotogHome h;
    h.combos = r.list<ComboSimple>("combos");
    h.portfolios = r.list<SimplePortfolio>("portfolios");
    h.tabs = r.list<HomeTab>("tabs");
    r.integer("photogId"); // checked, not kept
    h.template_ = r.integer("template");
    h.templateCombo = r.integer("templateCombo");
    h.templatePortfolio = r.integer("templatePortfolio");
    h.reservable = r.integer("reservable");
    r.count("readCount"); // checked, not kept
    return h;
}

} // namespace vantrel
