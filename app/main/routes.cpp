/*
 * Ties route names and paths to factories that build the pages, and sends navigation to the login
 * path while no account is signed in. MyApp::run() calls install() before it pushes "/", so both
 * the table and the guard are in place for the first navigation. Pages are created inside the
 * lambdas, not while the table is being filled. Arguments arrive as a QVariantMap and are turned
 * into typed constructor values here; a missing key yields a default-constructed value instead of
 * an error, so the keys must match those used by the code that navigates.
 */
#include "main/routes.h"

#include "page/combo/showcase_gallery_page.h"
#include "main/splash_page.h"
#include "page/combo/combo_page.h"
#include "page/portfolio/portfolio_page.h"
#include "page/auth/auth_page.h"
#include "page/customer/customer_detail_pane.h"
#include "page/customer/customer_search_pane.h"
#include "page/home/home_page.h"
#include "page/onsite/project_local_gallery_page.h"
#include "page/onsite/project_local_play_page.h"
#include "page/onsite/project_local_select_page.h"
#include "page/login/login_page.h"
#include "page/photo/photo_gallery_page.h"
#include "page/project/project_page.h"
#include "page/project_group/project_group_page.h"
#include "page/tools/delete_tool_page.h"
#include "page/tools/pick/photo_view_page.h"
#include "page/tools/pick/select_page.h"
#include "page/project_group/photo_splitter_page.h"
#include "page/tools/photo_splitter_tool_page.h"
#include "platform/router.h"
#include "service/api_session.h"

namespace vantrel {

void Routes::install(Router *router)
{
    // MyApp::run() pushes this path as the first route. The factory takes the parent widget and
    // hands it to the page, as those for home and login do; the factories from AuthPage on take
    // only the arguments.
    router->addRoute(QStringLiteral("splash"), QStringLiteral("/"),
                     [](const QVariantMap &, QWidget *parent) { return new SplashPage(parent); });
    // SplashPage passes the name "home" to clearAndReplace(), so the two strings have to change
    // together.
    router->addRoute(QStringLiteral("home"), QStringLiteral("/home"),
                     [](const QVariantMap &, QWidget *parent) { return new HomePage(parent); });
    // Both strings are used elsewhere: redirect() returns the path "/login", and
    // StoreNotices::watch() compares the current route's name with "login" to keep its save notice
    // off that page.
    router->addRoute(QStringLiteral("login"), QStringLiteral("/login"),
                     [](const QVariantMap &, QWidget *parent) { return new LoginPage(parent); });
    router->addRoute(AuthPage::routeName(), QStringLiteral("/auth"), [](const QVariantMap &) { return new AuthPage; });
    router->addRoute(ProjectPage::routeName(), QStringLiteral("/project"), [](const QVariantMap &arguments) {
        // Without the argument, value() gives an invalid QVariant and the page is built with a
        // default-constructed Project.
        return new ProjectPage(arguments.value(ProjectPage::projectArgument()).value<Project>());
    });
    router->addRoute(PhotoGalleryPage::routeName(), QStringLiteral("/photo/gallery"), [](const QVariantMap &arguments) {
        return new PhotoGalleryPage(arguments.value(PhotoGalleryPage::argsArgument()).value<PhotoGalleryArgs>());
    });
    router->addRoute(SelectPage::routeName(), QStringLiteral("/tools/select"),
                     [](const QVariantMap &) { return new SelectPage; });
    router->addRoute(DeleteToolPage::routeName(), QStringLiteral("/tools/delete"),
                     [](const QVariantMap &) { return new DeleteToolPage; });
    // Two tools times two selectedOnly values register four routes, all built by
    // PhotoViewPage::build().
    for (const auto tool : {PhotoViewPage::Tool::pick, PhotoViewPage::Tool::del}) {
        for (const bool selectedOnly : {false, true}) {
            const QString name = PhotoViewPage::routeName(tool, selectedOnly);
            // The path is derived from the name, so a name "x" becomes "/tools/x"; it must not
            // repeat a path registered above, such as "/tools/select". The lambda copies tool and
            // selectedOnly because it can run after the loop variables are gone.
            router->addRoute(name, QStringLiteral("/tools/") + name, [tool, selectedOnly](const QVariantMap &arguments) {
                return PhotoViewPage::build(tool, selectedOnly, arguments);
            });
        }
    }
    router->addRoute(CustomerSearchPane::routeName(), QStringLiteral("/customer/search"),
                     [](const QVariantMap &) { return new CustomerSearchPane; });
    router->addRoute(CustomerDetailPane::routeName(), QStringLiteral("/customer/detail"), [](const QVariantMap &arguments) {
        // These keys are plain literals, so a misspelling on either side still compiles and gives
        // an empty tag or a default Customer.
        return new CustomerDetailPane(arguments.value(QStringLiteral("tag")).toString(),
                                      arguments.value(QStringLiteral("customer")).value<Customer>());
    });
    router->addRoute(ComboPage::routeName(), QStringLiteral("/combo/detail"), [](const QVariantMap &arguments) {
        return new ComboPage(arguments.value(ComboPage::comboArgument()).value<Combo>());
    });
    router->addRoute(ProjectGroupPage::routeName(), QStringLiteral("/project/group"), [](const QVariantMap &arguments) {
        return new ProjectGroupPage(arguments.value(ProjectGroupPage::groupArgument()).value<ProjectGroup>());
    });
    router->addRoute(PortfolioPage::routeName(), QStringLiteral("/portfolio/detail"), [](const QVariantMap &arguments) {
        return new PortfolioPage(arguments.value(PortfolioPage::portfolioArgument()).value<Portfolio>());
    });
    router->addRoute(ShowcaseGalleryPage::routeName(), QStringLiteral("/showcase/gallery"), [](const QVariantMap &arguments) {
        return new ShowcaseGalleryPage(arguments.value(ShowcaseGalleryPage::argsArgument()).value<ShowcaseGalleryArgs>());
    });
    router->addRoute(PhotoSplitterToolPage::routeName(), QStringLiteral("/tools/splitter"),
                     [](const QVariantMap &) { return new PhotoSplitterToolPage; });
    router->addRoute(PhotoSplitterPage::routeName(), QStringLiteral("/project/group/splitter"), [](const QVariantMap &arguments) {
        // Each of the three values falls back on its own: a default group, an empty root or an
        // empty file list.
        return new PhotoSplitterPage(arguments.value(PhotoSplitterPage::groupArgument()).value<ProjectGroup>(),
                                     arguments.value(PhotoSplitterPage::rootArgument()).toString(),
                                     arguments.value(PhotoSplitterPage::filesArgument()).toStringList());
    });
    // On-site picking: the page, its two galleries and the slideshow.
    router->addRoute(ProjectLocalSelectPage::routeName(), QStringLiteral("/project/local/select"),
                     [](const QVariantMap &arguments) {
                         return new ProjectLocalSelectPage(
                             arguments.value(ProjectLocalSelectPage::projectArgument()).value<Project>());
                     });
    router->addRoute(ProjectLocalSelectGalleryPage::routeName(), QStringLiteral("/project/local/gallery"),
                     [](const QVariantMap &arguments) {
                         // A missing or non-numeric index becomes 0 through toInt().
                         return new ProjectLocalSelectGalleryPage(arguments.value(QStringLiteral("project")).value<Project>(),
                                                                  arguments.value(QStringLiteral("index")).toInt());
                     });
    router->addRoute(ProjectLocalSelectedGalleryPage::routeName(), QStringLiteral("/project/local/selected"),
                     [](const QVariantMap &arguments) {
                         // Takes a tag besides the project and index that the gallery above
                         // receives; it is an empty string when not passed.
                         return new ProjectLocalSelectedGalleryPage(
                             arguments.value(QStringLiteral("project")).value<Project>(),
                             arguments.value(QStringLiteral("index")).toInt(),
                             arguments.value(QStringLiteral("tag")).toString());
                     });
    router->addRoute(ProjectLocalPlayPage::routeName(), QStringLiteral("/project/local/play"),
                     [](const QVariantMap &arguments) {
                         return new ProjectLocalPlayPage(arguments.value(QStringLiteral("project")).value<Project>());
                     });
    // The guard works on paths, not on route names.
    router->setRedirectGuard(&Routes::redirect);
}

// An empty result lets the navigation go on to its own target. The account is looked up on each
// call, so signing in or out counts from the next call.
std::optional<QString> Routes::redirect(const QString &path)
{
    const QString login = QStringLiteral("/login");
    // The login path must pass even without an account, or it would be redirected to itself.
    // Signed out, "/home" gives "/login" and "/login" gives nullopt; signed in, both give nullopt.
    if (path == login || ApiSession::shared().account())
        return std::nullopt;
    return login;
}

} // namespace vantrel
