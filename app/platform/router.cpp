/*
 * Turns a route name or path into a page on the stacked widget. The push, replace and clear calls
 * share _go, which resolves the target, follows the redirect guard, builds the page, drops the
 * pages the mode does not keep and shows the new one. The vector of pages mirrors the widget's
 * stack, its last element being the current page. Pages point at their routes, so routes are
 * updated in place and not removed.
 */
#include "platform/router.h"

#include "platform/overlay_host.h"

#include <QDebug>
#include <QStackedWidget>

namespace vantrel {

namespace {
Router *g_shared = nullptr;
// Redirects that lead on to further redirects stop here (a loop in the guard).
constexpr int kMaxRedirects = 8;
} // namespace

Router::Router(QStackedWidget *stack, QObject *parent) : QObject(parent), _stack(stack) {}

Router::~Router()
{
    // Only the installed router clears the pointer; one destroyed after another took its place
    // leaves that one alone.
    if (g_shared == this)
        g_shared = nullptr;
}

Router *Router::shared() { return g_shared; }

void Router::setShared(Router *router) { g_shared = router; }

void Router::addRoute(const QString &name, const QString &path, PageFactory factory)
{
    ChildPageFactory apart;
    // An empty factory is left empty. Wrapped in the lambda it would look callable, pass the check
    // in _build and throw when called.
    if (factory)
        apart = [factory = std::move(factory)](const QVariantMap &arguments, QWidget *) { return factory(arguments); };
    addRoute(name, path, std::move(apart));
}

void Router::addRoute(const QString &name, const QString &path, ChildPageFactory factory)
{
    // A registered route is overwritten at its address, so open pages that point at it stay valid
    // and answer its new name and path.
    for (auto &route : _routes) {
        if (route->name == name || route->path == path) {
            route->name = name;
            route->path = path;
            route->factory = std::move(factory);
            return;
        }
    }
    _routes.push_back(std::make_unique<Route>(Route{name, path, std::move(factory)}));
}

bool Router::hasRoute(const QString &nameOrPath) const { return _resolve(nameOrPath) != nullptr; }

void Router::setRedirectGuard(RedirectGuard guard) { _guard = std::move(guard); }

const Router::Route *Router::_resolve(const QString &target) const
{
    // The leading slash decides what is compared: "/home" is looked up among paths, "home" among
    // names.
    const bool isPath = target.startsWith(QLatin1Char('/'));
    for (const auto &route : _routes) {
        if ((isPath ? route->path : route->name) == target)
            return route.get();
    }
    return nullptr;
}

const Router::Route *Router::_routeAfterRedirects(const QString &target) const
{
    const Route *route = _resolve(target);
    if (!route) {
        qDebug().noquote() << "router: no route" << target;
        return nullptr;
    }
    // The guard is asked again after each redirect. If it sends "/a" to "/b" and answers nothing
    // for "/b", the second round returns the route of "/b". After eight redirects in a row the
    // loop gives up and the navigation is refused; without a guard the first route is returned as
    // it is.
    for (int i = 0; _guard && i < kMaxRedirects; ++i) {
        const std::optional<QString> redirect = _guard(route->path);
        if (!redirect || *redirect == route->path)
            return route;
        const Route *next = _resolve(*redirect);
        if (!next) {
            qDebug().noquote() << "router: redirect of" << route->path << "to unknown route"
                               << *redirect;
            return nullptr;
        }
        route = next;
    }
    if (_guard) {
        qDebug().noquote() << "router: redirects of" << target << "do not settle; staying";
        return nullptr;
    }
    return route;
}

QWidget *Router::_build(const Route &route, const QVariantMap &arguments)
{
    QWidget *page = route.factory ? route.factory(arguments, _stack) : nullptr;
    if (!page) {
        qDebug().noquote() << "router: route" << route.name << "built no page";
        return nullptr;
    }
    OverlayHost::install(page);
    return page;
}

void Router::_discard(Page &page)
{
    // The widget pointer is null when the page was already deleted elsewhere.
    if (!page.widget)
        return;
    if (_stack)
        _stack->removeWidget(page.widget);
    page.widget->hide();
    // Taking a page out of a QStackedWidget does not delete it, so it is deleted here, once
    // control is back in the event loop.
    page.widget->deleteLater();
}

void Router::_showTop()
{
    if (_stack && !_pages.empty() && _pages.back().widget)
        _stack->setCurrentWidget(_pages.back().widget);
    // Sent last, when the page list is up to date, so a slot that asks for the current path or
    // page gets the new one.
    emit currentChanged(currentName());
}

bool Router::_go(const QString &target, const QVariantMap &arguments, Mode mode)
{
    const Route *route = _routeAfterRedirects(target);
    if (!route || !_stack)
        return false;
    // Built first: a page that fails to build leaves the stack as it was.
    QWidget *page = _build(*route, arguments);
    if (!page)
        return false;
    // How many of the old pages stay. With three open, push keeps 3, replace keeps 2 and clear
    // keeps 0; replace on an empty stack keeps 0, avoiding an unsigned 0 - 1.
    const size_t keep = mode == Mode::Push ? _pages.size()
                        : mode == Mode::Replace ? (_pages.empty() ? 0 : _pages.size() - 1)
                                                : 0;
    while (_pages.size() > keep) {
        _discard(_pages.back());
        _pages.pop_back();
    }
    _stack->addWidget(page);
    _pages.push_back(Page{route, arguments, page});
    _showTop();
    return true;
}

bool Router::push(const QString &target, const QVariantMap &arguments)
{
    return _go(target, arguments, Mode::Push);
}

bool Router::replace(const QString &target, const QVariantMap &arguments)
{
    return _go(target, arguments, Mode::Replace);
}

bool Router::clearAndReplace(const QString &target, const QVariantMap &arguments)
{
    return _go(target, arguments, Mode::Clear);
}

bool Router::pop()
{
    if (!canPop())
        return false;
    _discard(_pages.back());
    _pages.pop_back();
    _showTop();
    return true;
}

// The bottom page cannot be popped: from two pages one pop succeeds and the next answers false.
bool Router::canPop() const { return _pages.size() > 1; }

QString Router::currentName() const { return _pages.empty() ? QString() : _pages.back().route->name; }

QString Router::currentPath() const { return _pages.empty() ? QString() : _pages.back().route->path; }

QVariantMap Router::currentArguments() const
{
    return _pages.empty() ? QVariantMap() : _pages.back().arguments;
}

QWidget *Router::currentPage() const { return _pages.empty() ? nullptr : _pages.back().widget.data(); }

} // namespace vantrel
