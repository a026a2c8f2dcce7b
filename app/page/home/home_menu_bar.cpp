/*
 * Fills the menu bar with four menus whose items act on the page's window, open a web address or
 * pass a preset's title to a callback. Two small factories, onPage and link, make the window and
 * address handlers, so the page and the address are looked up when an item is chosen, not when the
 * bar is built.
 */
#include "page/home/home_menu_bar.h"

#include "constants/home_links.h"
#include "platform/window_control.h"
#include "widget/window_buttons/window_actions.h"

#include <QMenu>
#include <QPointer>

namespace vantrel {

HomeMenuBar::HomeMenuBar(QWidget *page, std::function<void(const QString &title)> openPreset, QWidget *parent)
    : QMenuBar(parent)
{
    // Becomes null when the page is destroyed, so a window item chosen after that does nothing.
    QPointer<QWidget> target(page);
    auto onPage = [target](void (*action)(QWidget *)) {
        return [target, action] {
            if (target)
                action(target);
        };
    };
    // Takes a plain function pointer, so the address lambdas below must stay without captures.
    auto link = [](QString (*address)(), QString suffix = {}) {
        return [address, suffix] { HomeLinks::open(address() + suffix); };
    };
    const auto site = [] { return HomeLinks::shared().productSite(); };
    const auto help = [] { return HomeLinks::shared().helpCentre(); };
    const auto service = [] { return HomeLinks::shared().customerService(); };

    QMenu *app = addMenu(QStringLiteral("Vantrel"));
    app->addAction(QStringLiteral("关于我们"), this, link(site, QStringLiteral("/#index=2")));
    app->addSeparator();
    app->addAction(QStringLiteral("退出"), this, onPage([](QWidget *w) { WindowActions::close(w, false, {}); }));

    QMenu *window = addMenu(QStringLiteral("窗口"));
    window->addAction(QStringLiteral("最大化"), this, onPage(&HomeMenuBar::maximizeAgain));
    window->addAction(QStringLiteral("最小化"), this, onPage(&HomeMenuBar::minimizeOrLeaveFullScreen));
    window->addSeparator();
    window->addAction(QStringLiteral("全屏"), this, onPage([](QWidget *w) { WindowActions::setFullScreen(w, true); }));
    window->addAction(QStringLiteral("退出全屏"), this,
                      onPage([](QWidget *w) { WindowActions::setFullScreen(w, false); }));

    QMenu *presets = addMenu(QStringLiteral("预设"));
    // The title is both the item's text and the key that the callback compares, so a rename has to
    // be made in both places.
    for (const QString &title : {QStringLiteral("选片预设"), QStringLiteral("套系预设"), QStringLiteral("作品预设")})
        presets->addAction(title, this, [openPreset, title] {
            if (openPreset)
                openPreset(title);
        });

    QMenu *helpMenu = addMenu(QStringLiteral("帮助"));
    helpMenu->addAction(QStringLiteral("帮助中心"), this, link(help));
    helpMenu->addAction(QStringLiteral("意见反馈"), this, link(site, QStringLiteral("/#index=4")));
    helpMenu->addAction(QStringLiteral("联系客服"), this, link(service));
}

QAction *HomeMenuBar::item(const QString &menu, const QString &text) const
{
    // Both texts must match exactly. The search looks one level deep, returns the first match, and
    // gives nullptr when there is none.
    for (QAction *top : actions()) {
        if (top->text() != menu || !top->menu())
            continue;
        for (QAction *action : top->menu()->actions())
            if (action->text() == text)
                return action;
    }
    return nullptr;
}

void HomeMenuBar::maximizeAgain(QWidget *page)
{
    // Issued back to back, without waiting for the window in between.
    if (WindowActions::isMaximized(page))
        WindowActions::unmaximize(page);
    // Runs in both cases; a window that was already maximised has just been restored above.
    WindowActions::maximize(page);
}

void HomeMenuBar::minimizeOrLeaveFullScreen(QWidget *page)
{
    // Choosing the item twice from full screen first leaves full screen, then minimises.
    if (WindowActions::isWindowFullScreen(page))
        WindowActions::setFullScreen(page, false);
    else
        WindowActions::minimize(page);
}

} // namespace vantrel
