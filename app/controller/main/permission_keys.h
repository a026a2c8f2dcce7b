/*
 * Gives the permission checks typed constants to pass instead of loose text.
 * MainController::hasPermission takes a PermissionKey, so a misspelt constant stops the build,
 * where a misspelt string would merely match no permission. The constants are static members, so a
 * MenuEntry may keep a pointer to one for the whole run.
 */
#pragma once

#include "platform/declared_name.h"

namespace vantrel {

// Declared ahead of its body because the alias below names it as the template argument, and the
// members in the body already have that alias as their type.
struct PermissionKeys;
using PermissionKey = DeclaredName<PermissionKeys>;

// Every permission key a staff member's roles can hold, declared once.
struct PermissionKeys
{
    static constexpr PermissionKey viewProjects{"viewProjects"};
    static constexpr PermissionKey viewProject{"viewProject"};
    static constexpr PermissionKey manageProject{"manageProject"};
    static constexpr PermissionKey manageDraft{"manageDraft"};
    static constexpr PermissionKey manageFinal{"manageFinal"};
    static constexpr PermissionKey filterPhoto{"filterPhoto"};
    static constexpr PermissionKey submitStatus{"submitStatus"};
    static constexpr PermissionKey viewShowcase{"viewShowcase"};
    static constexpr PermissionKey viewCombo{"viewCombo"};
    static constexpr PermissionKey manageCombo{"manageCombo"};
    static constexpr PermissionKey viewPortfolio{"viewPortfolio"};
    static constexpr PermissionKey managePortfolio{"managePortfolio"};
    static constexpr PermissionKey viewWallet{"viewWallet"};
    static constexpr PermissionKey manageWallet{"manageWallet"};
    static constexpr PermissionKey viewSchedule{"viewSchedule"};
    static constexpr PermissionKey managePlan{"managePlan"};
    static constexpr PermissionKey exportExcel{"exportExcel"};
    static constexpr PermissionKey viewReservation{"viewReservation"};
    static constexpr PermissionKey viewRole{"viewRole"};
    static constexpr PermissionKey manageStaff{"manageStaff"};
    static constexpr PermissionKey viewCustomer{"viewCustomer"};
};

} // namespace vantrel
