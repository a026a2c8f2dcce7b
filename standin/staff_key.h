#pragma once

// The permission keys of the studio's roles, each spelt once. The catalogue
// (account_store.cpp) lists them with their titles; a signed route names
// the one a staff session must hold, and the main account holds them all.
namespace vantrel::standin {

struct StaffKey
{
    // An open session is enough.
    static constexpr char signedIn[] = "";

    static constexpr char viewProjects[] = "viewProjects";
    static constexpr char viewProject[] = "viewProject";
    static constexpr char manageProject[] = "manageProject";
    static constexpr char manageDraft[] = "manageDraft";
    static constexpr char manageFinal[] = "manageFinal";
    static constexpr char filterPhoto[] = "filterPhoto";
    static constexpr char submitStatus[] = "submitStatus";
    static constexpr char viewShowcase[] = "viewShowcase";
    static constexpr char viewCombo[] = "viewCombo";
    static constexpr char manageCombo[] = "manageCombo";
    static constexpr char viewPortfolio[] = "viewPortfolio";
    static constexpr char managePortfolio[] = "managePortfolio";
    static constexpr char viewWallet[] = "viewWallet";
    static constexpr char manageWallet[] = "manageWallet";
    static constexpr char viewSchedule[] = "viewSchedule";
    static constexpr char managePlan[] = "managePlan";
    static constexpr char exportExcel[] = "exportExcel";
    static constexpr char viewReservation[] = "viewReservation";
    static constexpr char viewRole[] = "viewRole";
    static constexpr char manageStaff[] = "manageStaff";
    static constexpr char viewCustomer[] = "viewCustomer";
};

} // namespace vantrel::standin
