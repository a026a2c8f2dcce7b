#pragma once

#include "widget/flyout/menu_flyout.h"

#include <functional>

namespace vantrel {

class Photog;

// The entries of the account card's menu for the stored account: the main
// account (or none stored) edits its profile and applies for merchant
// verification, a staff member sees the account; both can sign out.
class UserMenu
{
public:
    struct Actions
    {
        std::function<void()> editProfile;
        std::function<void()> merchantVerification;
        std::function<void()> accountInfo;
        std::function<void()> signOut;
    };

    static QList<MenuFlyoutItem> items(const Photog *stored, const Actions &actions);
};

} // namespace vantrel
