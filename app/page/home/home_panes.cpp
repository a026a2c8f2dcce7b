/*
 * Holds the table behind the home page's side pane and the lookups into it. A row ties a
 * navigation key to its place, its glyph, a factory for its widget and the makers of the
 * controllers that widget needs, while the shown label is fetched from the navigation entry with
 * the same key. The table is built once, when all() is first called, and forLabel and forKey scan
 * that one vector, so the pointers they return stay valid until the program's static objects are
 * destroyed.
 */
#include "page/home/home_panes.h"

#include "controller/combo/showcase_list_controller.h"
#include "controller/customer/customer_controller.h"
#include "controller/customer/customer_edit_controller.h"
#include "controller/dashboard/dashboard_controller.h"
#include "controller/project/project_controller.h"
#include "controller/fast_project/fast_project_controller.h"
#include "page/fast_project/fast_project_pane.h"
#include "controller/project/recycle_controller.h"
#include "page/combo/combo_pane.h"
#include "page/portfolio/portfolio_pane.h"
#include "controller/project_group/project_group_controller.h"
#include "page/customer/customer_pane.h"
#include "controller/role/role_controller.h"
#include "page/dashboard/dashboard_pane.h"
#include "controller/helper/helper_controller.h"
#include "page/helper/helper_pane.h"
#include "page/storage/storage_pane.h"
#include "page/project/project_pane.h"
#include "page/project/recycle_pane.h"
#include "page/project_group/project_group_pane.h"
#include "page/role/role_pane.h"
#include "controller/wallet/wallet_controller.h"
#include "page/wallet/wallet_pane.h"
#include "controller/schedule/schedule_controller.h"
#include "page/schedule/schedule_pane.h"
#include "page/schedule/reservation_views.h"
#include "controller/photog_home/photog_home_controller.h"
#include "page/photog_home/photog_pane.h"

namespace vantrel {

namespace {

using Kind = HomePane::Kind;

// A row's factory: the pane built in the body that shows it.
template <typename T>
QWidget *paneBuiltIn(QWidget *parent)
{
    // The widget belongs to the parent through Qt's object tree, so callers don't delete it
    // themselves. T needs a constructor that takes just the parent.
    return new T(parent);
}

std::vector<HomePane> makeRows()
{
    // The push order is the order all() hands out, and children follow their header: projects,
    // fastProjects and groupProjects come right after online. The initialisers are positional
    // (key, kind, glyph, factory, controller makers), so reordering HomePane's fields means
    // reordering each row here.
    std::vector<HomePane> rows;
    rows.push_back({QStringLiteral("dashboard"), Kind::entry, QStringLiteral("\u2302"),
                    &paneBuiltIn<DashboardPane>, {&HomePane::lease<DashboardController>}});
    // A header has an empty factory, and calling an empty std::function throws, so test
    // isGroupHeader() or makePane before building a pane.
    rows.push_back({QStringLiteral("online"), Kind::group, QStringLiteral("\u25A3"), {}, {}});
    rows.push_back({QStringLiteral("projects"), Kind::child, {}, &paneBuiltIn<ProjectPane>,
                    {&HomePane::lease<ProjectController>}});
    rows.push_back({QStringLiteral("fastProjects"), Kind::child, {}, &paneBuiltIn<FastProjectPane>,
                    {&HomePane::lease<FastProjectController>}});
    rows.push_back({QStringLiteral("groupProjects"), Kind::child, {}, &paneBuiltIn<ProjectGroupPane>,
                    {&HomePane::lease<ProjectGroupController>}});
    rows.push_back({QStringLiteral("showcase"), Kind::group, QStringLiteral("\u25EB"), {}, {}});
    rows.push_back({QStringLiteral("photogHome"), Kind::child, {}, &paneBuiltIn<PhotogPane>,
                    {&HomePane::lease<PhotogHomeController>}});
    rows.push_back({QStringLiteral("combos"), Kind::child, {}, &paneBuiltIn<ComboPane>,
                    {&HomePane::lease<ComboController>}});
    // An empty maker list is valid: the row simply gives the page no controller to lease.
    rows.push_back({QStringLiteral("portfolios"), Kind::child, {}, &paneBuiltIn<PortfolioPane>, {}});
    rows.push_back({QStringLiteral("wallet"), Kind::entry, QStringLiteral("\u00A5"), &paneBuiltIn<WalletPane>,
                    {&HomePane::lease<WalletController>}});
    rows.push_back({QStringLiteral("schedule"), Kind::entry, QStringLiteral("\u25A6"),
                    &paneBuiltIn<SchedulePane>, {&HomePane::lease<ScheduleController>}});
    rows.push_back({QStringLiteral("reservations"), Kind::entry, QStringLiteral("\u25F7"),
                    &paneBuiltIn<ReservationPane>, {}});
    rows.push_back({QStringLiteral("team"), Kind::group, QStringLiteral("\u263A"), {}, {}});
    rows.push_back({QStringLiteral("roles"), Kind::child, {}, &paneBuiltIn<RolePane>,
                    {&HomePane::lease<RoleController>}});
    // A pane may need several controllers; the vector keeps the makers in the order written here.
    rows.push_back({QStringLiteral("customers"), Kind::entry, QStringLiteral("\u260F"),
                    &paneBuiltIn<CustomerPane>,
                    {&HomePane::lease<CustomerSummaryController>, &HomePane::lease<CustomerController>,
                     &HomePane::lease<CustomerEditController>}});
    rows.push_back({QStringLiteral("storage"), Kind::footer, QStringLiteral("\u2601"),
                    &paneBuiltIn<StoragePane>, {}});
    rows.push_back({QStringLiteral("recycle"), Kind::footer, QStringLiteral("\u267B"), &paneBuiltIn<RecyclePane>,
                    {&HomePane::lease<RecycleController>}});
    rows.push_back({QStringLiteral("tutorial"), Kind::footer, QStringLiteral("\u24D8"),
                    &paneBuiltIn<HelperPane>, {&HomePane::lease<HelperController>}});
    return rows;
}

} // namespace

// Scans the navigation table on each call, and so does label(), which goes through here.
const MenuEntry &HomePane::menu() const
{
    for (const MenuEntry &entry : MainController::menu())
        if (entry.key == key)
            return entry;
    // Every row names an entry of the navigation (the tests hold the two
    // tables to one another).
    static const MenuEntry none;
    // Returned by reference, so the fallback has to be static. An unmatched key therefore yields a
    // default-built entry, not a null.
    return none;
}

const std::vector<HomePane> &HomePanes::all()
{
    // Built on first use and const afterwards, so no reallocation can move the rows that callers
    // hold pointers to.
    static const std::vector<HomePane> rows = makeRows();
    return rows;
}

// Each row compared costs a menu scan of its own through label(). The first match wins, and group
// headers are not filtered out.
const HomePane *HomePanes::forLabel(const QString &label)
{
    for (const HomePane &row : all())
        if (row.label() == label)
            return &row;
    return nullptr;
}

// Compares the stored key directly, without going through the menu, so it doesn't depend on the
// displayed text.
const HomePane *HomePanes::forKey(const QString &key)
{
    for (const HomePane &row : all())
        if (row.key == key)
            return &row;
    return nullptr;
}

} // namespace vantrel
