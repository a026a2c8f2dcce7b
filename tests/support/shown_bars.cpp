/*
 * Judges which feedback widgets a person would see: candidates found under a root each pass the
 * same test of visibility, page on top and position in the window. The bar texts and the dialog
 * count build on that test, and a null root gives an empty result.
 */
#include "support/shown_bars.h"

#include "platform/router.h"
#include "widget/info_bar.h"
#include "widget/loading_dialog.h"

#include <QWidget>

namespace vantrel::test {

namespace {

// False when the widget lies on a page of the router that is not on top.
bool onTopPage(const QWidget *widget)
{
    Router *router = Router::shared();
    QStackedWidget *stack = router ? router->stack() : nullptr;
    // Without a router or a stack, or for a widget outside the stack, there is no page to compare
    // with, so the widget passes.
    if (!stack || !stack->isAncestorOf(widget))
        return true;
    const QWidget *top = router->currentPage();
    return top && (top == widget || top->isAncestorOf(widget));
}

} // namespace

bool seenByUser(const QWidget *widget)
{
    if (!widget || !widget->isVisible() || !onTopPage(widget))
        return false;
    const QWidget *window = widget->window();
    // The whole rectangle must fit: a bar 100 wide at x 350 in a window 400 wide is not counted.
    const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->rect().contains(inWindow);
}

QList<InfoBar *> seenInfoBars(const QWidget *root)
{
    QList<InfoBar *> out;
    if (!root)
        return out;
    for (InfoBar *bar : root->findChildren<InfoBar *>())
        if (seenByUser(bar))
            out.append(bar);
    return out;
}

QStringList seenInfoBarTexts(const QWidget *root)
{
    QStringList out;
    for (const InfoBar *bar : seenInfoBars(root))
        out.append(bar->title() + QLatin1Char('|') + bar->content());
    return out;
}

int seenLoadingDialogs(const QWidget *root)
{
    int count = 0;
    if (root)
        for (const LoadingDialog *dialog : root->findChildren<LoadingDialog *>())
            count += seenByUser(dialog) ? 1 : 0;
    return count;
}

} // namespace vantrel::test
