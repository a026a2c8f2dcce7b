#include "controller/combo/showcase_access.h"

#include "controller/main/main_controller.h"
#include "widget/view_util.h"

namespace vantrel {

bool ShowcaseAccess::check(const Test &test, PermissionKey key, bool report)
{
    bool granted = false;
    if (test) {
        granted = test(key);
    } else {
        const MainController *main = MainController::find();
        granted = main && main->hasPermission(key);
    }
    if (!granted && report)
        ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
    return granted;
}

} // namespace vantrel
