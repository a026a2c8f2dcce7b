#pragma once

#include "model/json.h"
#include "model/photog_home.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <optional>

namespace vantrel {

// The settings of the studio's mini-program home page. `save` carries one
// setting per call, as the editor that saves builds it: "template",
// "templatePortfolio", "templateCombo", "portfolios", "combos" and "tabs"
// (the lists as the JSON text of their items' writers), or "reservable"
// (the switch, shown turned before its answer). A save of unknown outcome
// is settled by reading the settings again.
class PhotogHomeService : public BaseService
{
public:
    void getInfo(QObject *context, Done<std::optional<PhotogHome>> done) const;
    void save(const Json &body, QObject *context, WriteDone<PhotogHome> done) const;
};

} // namespace vantrel
