#pragma once

#include "model/notice.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <optional>

namespace vantrel {

// The latest announcement for the dashboard.
class NoticeService : public BaseService
{
public:
    // No value when there is none or the call failed.
    void getLastNotice(QObject *context, Done<std::optional<Notice>> done) const;
};

} // namespace vantrel
