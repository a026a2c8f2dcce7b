#pragma once

#include "platform/controller.h"

namespace vantrel {

// The showcase's controller for the life of the home page: the home page
// leases it with the showcase pane and lets it go when it closes. It holds
// nothing; the tab bodies own their state.
class PhotogHomeController : public Controller
{
    Q_OBJECT
public:
    explicit PhotogHomeController(QObject *parent = nullptr);
    ~PhotogHomeController() override;

    static PhotogHomeController *find();
};

} // namespace vantrel
