#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QStackedWidget>


namespace vantrel {

// The page router over the main window's stacked widget: named routes with
// paths, a redirect guard, and a stack of pages (push, pop, replace,
// clearAndReplace). Each page the router builds gets its own OverlayHost.
// Pages that leave the stack are deleted (later, so a page may pop itself
// from one of its own handlers).
class Router : public QObject
{
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *(const QVariantMap &arguments)>;
    // Builds the page as a child of `parent` (the stack): a page built in
    // place is styled once, where a page built apart and then put in the
    // stack has every one of its widgets styled again.
    using ChildPageFactory = std::function<QWidget *(const QVariantMap &arguments, QWidget *parent)>;
    // Given the target path, answers another path to go to instead, or nothing.
    using RedirectGuard = std::function<std::optional<QString>(const QString &path)>;

    explicit Router(QStackedWidget *stack, QObject *parent = nullptr);
    ~Router() override;

    // The router of the main window; nullptr until the application installs one.
    static Router *shared();
    static void setShared(Router *router);

    // Registers (or replaces) the route. name: "home", path: "/home".
    void addRoute(const QString &name, const QString &path, PageFactory factory);
    void addRoute(const QString &name, const QString &path, ChildPageFactory factory);
    bool hasRoute(const QString &nameOrPath) const;
    void setRedirectGuard(RedirectGuard guard);

    // target: a route name ("home") or a path ("/home"). Each answers false,
    // with a debug line, when the target (after redirects) is unknown.
    bool push(const QString &target, const QVariantMap &arguments = {});
    // Removes the top page; false when it is the only one.
    bool pop();
    bool canPop() const;
    // Puts the target in place of the top page (or as the first one).
    bool replace(const QString &target, const QVariantMap &arguments = {});
    // Removes every page, then shows the target alone.
    bool clearAndReplace(const QString &target, const QVariantMap &arguments = {});

    QString currentName() const;
    QString currentPath() const;
    QVariantMap currentArguments() const;
    QWidget *currentPage() const;
    int depth() const { return int(_pages.size()); }
    QStackedWidget *stack() const { return _stack; }

signals:
    // After every change of the top page; name is empty when the stack is empty.
    void currentChanged(const QString &name);

private:
    struct Route
    {
        QString name;
        QString path;
        ChildPageFactory factory;
    };
    struct Page
    {
        const Route *route;
        QVariantMap arguments;
        QPointer<QWidget> widget;
    };

    enum class Mode { Push, Replace, Clear };

    bool _go(const QString &target, const QVariantMap &arguments, Mode mode);
    const Route *_resolve(const QString &target) const;
    const Route *_routeAfterRedirects(const QString &target) const;
    QWidget *_build(const Route &route, const QVariantMap &arguments);
    void _discard(Page &page);
    void _showTop();

    QPointer<QStackedWidget> _stack;
    std::vector<std::unique_ptr<Route>> _routes;
    std::vector<Page> _pages;
    RedirectGuard _guard;
};

} // namespace vantrel
