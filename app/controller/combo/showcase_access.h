#pragma once

#include "controller/main/permission_keys.h"

#include <functional>

namespace vantrel {

// The permission test of the showcase's controllers: the test a test gave,
// else the signed-in user's roles; a refusal shows "抱歉：" when `report`.
class ShowcaseAccess
{
public:
    using Test = std::function<bool(PermissionKey key)>;
    static bool check(const Test &test, PermissionKey key, bool report);
};

} // namespace vantrel
