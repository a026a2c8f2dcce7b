#pragma once

#include "service/call_status.h"

#include <functional>

namespace vantrel {

class ProjectDetailController;

// "立即解锁" of a project locked after the customer's screenshots. Needs
// "manageProject" (told as "抱歉：" and nothing sent without it). Unlocked,
// the detail marks the project so, "projectUpdated" and
// "projectSettingUpdated" go out and "已解锁" is told; after an answer that
// never came the project is read again. done hears the call's status, or a
// refusal made here when the right is missing.
class ProjectUnlock
{
public:
    static void send(ProjectDetailController *detail, std::function<void(const CallStatus &)> done = {});
};

} // namespace vantrel
