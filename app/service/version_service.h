#pragma once

#include "model/version.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <optional>

namespace vantrel {

// The latest published version of the application.
class VersionService : public BaseService
{
public:
    // No value when the call failed.
    void getLastVersion(QObject *context, Done<std::optional<Version>> done) const;
};

} // namespace vantrel
