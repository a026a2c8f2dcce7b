#pragma once

#include "service/call_status.h"

#include <functional>

namespace vantrel {

class ProjectDetailController;

// "立即解锁" of a project locked after the customer's screenshots. Needs
// "manageProject" (told as "抱歉：" and nothing sent without it). Carried
// out, the detail marks the project so ("已解锁" told when answered); the
// unlock's touched events ("projectUpdated", "projectSettingUpdated") read
// the project again after every ending. done hears the call's status, or a
// refusal made here when the right is missing.
class ProjectUnlock
{
public:
    static void send(ProjectDetailController *detail, std::function<void(const CallStatus &)> done = {});
};

} // namespace vantrel
