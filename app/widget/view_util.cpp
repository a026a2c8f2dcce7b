#include "widget/view_util.h"

#include "platform/router.h"
#include "service/call_wait.h"
#include "widget/info_bar.h"
#include "widget/loading_dialog.h"
#include "widget/message_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace vantrel {

namespace {

QPointer<QWidget> &globalPage()
{
    static QPointer<QWidget> page;
    return page;
}

// Keeps the keyboard with the dialog (a click beside it would give the
// focus to the barrier) and decides Esc: close when dismissWithEsc, and never
// let the host close it otherwise.
class RouteKeeper : public QObject
{
public:
    RouteKeeper(QWidget *dialog, DialogHandle handle, bool ownEscape, bool closesOnEscape)
        : QObject(dialog), _dialog(dialog), _handle(handle), _ownEscape(ownEscape), _closes(closesOnEscape)
    {
        dialog->installEventFilter(this);
        if (QWidget *barrier = dialog->parentWidget()) {
            barrier->installEventFilter(this);
            _barrier = barrier;
        }
    }
    ~RouteKeeper() override
    {
        if (_barrier)
            _barrier->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched == _barrier && _dialog
            && _dialog->focusPolicy() != Qt::NoFocus) {
            _dialog->setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (!_ownEscape || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        if (_closes && _handle.host && _handle.host->topmost() == _handle.id)
            _handle.close();
        return true;
    }

private:
    QPointer<QWidget> _dialog;
    DialogHandle _handle;
    bool _ownEscape;
    bool _closes;
    QPointer<QWidget> _barrier;
};

} // namespace

void ViewUtil::setGlobalContext(QWidget *page) { globalPage() = page; }

QWidget *ViewUtil::globalContext()
{
    // The page on top of the router is the one the user sees; its host puts
    // bars above its open dialogs and a loading dialog above the latest one.
    // The registered page stands in where no router shows a page of its
    // window (a screen on its own).
    QWidget *registered = globalPage();
    if (Router *router = Router::shared()) {
        QWidget *page = router->currentPage();
        if (page && (!registered || registered->window() == page->window()))
            return page;
    }
    if (registered)
        return registered;
    return QApplication::activeWindow();
}

OverlayHost *ViewUtil::hostFor(QWidget *context)
{
    if (!context)
        return nullptr;
    // The window itself stands for the page it shows.
    if (context->isWindow())
        if (Router *router = Router::shared())
            if (QWidget *page = router->currentPage(); page && page->window() == context)
                context = page;
    if (OverlayHost *host = OverlayHost::of(context))
        return host;
    return OverlayHost::install(context->window());
}

namespace {

constexpr int kGlobalBarMs = 2000;
// A bar handed to another page stays at least this long.
constexpr int kHandedBarMinMs = 800;

InfoBar *raiseGlobalBar(const QString &title, const QString &content, InfoBarSeverity severity, QPointF alignment,
                        int milliseconds);

// A global notice stays with the page the user sees: when another page comes
// on top (the page that raised it closed, or opened the next one), the rest
// of its time runs there.
void followTopPage(InfoBar *bar, int milliseconds)
{
    Router *router = Router::shared();
    if (!router)
        return;
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    QObject::connect(router, &Router::currentChanged, bar, [bar, since, milliseconds] {
        QWidget *top = ViewUtil::globalContext();
        OverlayHost *host = top ? ViewUtil::hostFor(top) : nullptr;
        if (!host || host->infoBarLayer() == bar->parentWidget() || bar->isHidden())
            return;
        const int left = std::max(kHandedBarMinMs, milliseconds - int(since->elapsed()));
        InfoBar *moved = raiseGlobalBar(bar->title(), bar->content(), bar->severity(), bar->alignment(), left);
        if (moved && bar->actionButton())
            moved->setAction(bar->actionButton()->text(), bar->actionHandler());
        bar->dismiss();
    });
}

InfoBar *raiseGlobalBar(const QString &title, const QString &content, InfoBarSeverity severity, QPointF alignment,
                        int milliseconds)
{
    OverlayHost *host = ViewUtil::hostFor(ViewUtil::globalContext());
    if (!host)
        return nullptr;
    auto *bar = new InfoBar(title, content, severity, milliseconds, alignment, host->infoBarLayer());
    followTopPage(bar, milliseconds);
    return bar;
}

} // namespace

InfoBar *ViewUtil::showGlobalInfoBar(const QString &title, const QString &content, InfoBarSeverity severity,
                                     QPointF alignment)
{
    return raiseGlobalBar(title, content, severity, alignment, kGlobalBarMs);
}

InfoBar *ViewUtil::showGlobalInfoBarFor(int seconds, const QString &title, const QString &content,
                                        InfoBarSeverity severity)
{
    return raiseGlobalBar(title, content, severity, QPointF(0, 0.7), seconds * 1000);
}

InfoBar *ViewUtil::showInfoBar(QWidget *context, const QString &title, const QString &content,
                               InfoBarSeverity severity, int seconds)
{
    OverlayHost *host = hostFor(context);
    if (!host)
        return nullptr;
    return new InfoBar(title, content, severity, seconds * 1000, QPointF(0, 0.7), host->infoBarLayer());
}

namespace {

// The loading dialog waits for the calls started right after it opens; a
// few seconds on it offers to stop waiting, which ends those calls as
// stopped and closes it.
DialogHandle openLoading(QWidget *context, const QString &msg)
{
    if (!context)
        return {};
    auto *dialog = new LoadingDialog(msg);
    const int wait = CallWait::open();
    MyDialogOptions options;
    options.keysPassBelow = true;
    options.onClosed = [wait](const QVariant &) { CallWait::close(wait); };
    const DialogHandle handle = ViewUtil::showMyDialog(context, dialog, std::move(options));
    if (!handle) {
        CallWait::close(wait);
        return handle;
    }
    dialog->offerStop([handle, wait] {
        CallWait::stop(wait);
        handle.close();
    });
    return handle;
}

} // namespace

DialogHandle ViewUtil::showLoading(const QString &msg) { return openLoading(globalContext(), msg); }

void ViewUtil::hideLoading(const DialogHandle &handle) { handle.close(); }

DialogHandle ViewUtil::showLoadingDialog(QWidget *context) { return openLoading(context, {}); }

void ViewUtil::hideLoadingDialog(const DialogHandle &handle) { handle.close(); }

namespace {

// Shows a confirmation or alert over the context's barrier; the dialog closes
// itself through the handle it is given. Without a host nothing is shown and
// the content widget is not leaked.
DialogHandle openMessageDialog(QWidget *context, MessageDialog::Options o, bool barrierDismissible,
                               std::function<void()> finished)
{
    if (!ViewUtil::hostFor(context)) {
        delete o.contentWidget;
        return {};
    }
    auto handle = std::make_shared<DialogHandle>();
    o.close = [handle] { handle->close(); };
    auto *dialog = new MessageDialog(std::move(o));
    MyDialogOptions route;
    route.barrierDismissible = barrierDismissible;
    route.onClosed = [finished = std::move(finished)](const QVariant &) {
        if (finished)
            finished();
    };
    *handle = ViewUtil::showMyDialog(context, dialog, std::move(route));
    dialog->setFocus(Qt::OtherFocusReason);
    return *handle;
}

} // namespace

DialogHandle ViewUtil::ask(QWidget *context, std::optional<Confirmation> question)
{
    if (!question)
        return {};
    ConfirmDialogOptions options;
    options.content = question->content;
    options.callback = std::move(question->yes);
    return showConfirmDialog(context ? context : globalContext(), question->title, std::move(options));
}

DialogHandle ViewUtil::showConfirmDialog(QWidget *context, const QString &title, ConfirmDialogOptions options)
{
    MessageDialog::Options o;
    o.kind = MessageDialog::Kind::confirm;
    o.title = title;
    o.content = options.content;
    o.contentWidget = options.contentWidget;
    o.cancelText = options.cancelText;
    o.confirmText = options.confirmText;
    o.titleSize = options.titleSize;
    o.onConfirm = options.callback;
    o.onCancel = options.cancelCallback;
    o.mayConfirm = options.mayConfirm;
    o.enterConfirms = options.enterConfirms;
    return openMessageDialog(context, std::move(o), true, options.finished);
}

DialogHandle ViewUtil::showAlertDialog(QWidget *context, const QString &title, AlertDialogOptions options)
{
    MessageDialog::Options o;
    o.kind = MessageDialog::Kind::alert;
    o.title = title;
    o.content = options.content;
    o.contentWidget = options.contentWidget;
    o.confirmText = options.confirmText;
    return openMessageDialog(context, std::move(o), false, options.finished);
}

qreal ViewUtil::getPxRatio(const QWidget *context)
{
    const qreal ratio = context ? context->devicePixelRatioF() : qApp->devicePixelRatio();
    return ratio + 0.3;
}

DialogHandle ViewUtil::showMyDialog(QWidget *context, QWidget *dialog, MyDialogOptions options)
{
    OverlayHost *host = hostFor(context);
    if (!host || !dialog) {
        delete dialog;
        return {};
    }
    if (!options.routeSettings.isEmpty())
        dialog->setProperty("routeSettings", options.routeSettings);
    OverlayOptions overlay;
    overlay.barrierDismissible = options.barrierDismissible;
    overlay.keysPassBelow = options.keysPassBelow;
    overlay.barrierColor = options.barrierColor;
    overlay.onClosed = std::move(options.onClosed);
    DialogHandle handle{host, host->open(dialog, std::move(overlay))};
    // The host lets Esc close only what a click beside it closes; this
    // dialog decides for itself.
    if (handle.id > 0) {
        if (dialog->focusPolicy() == Qt::NoFocus)
            dialog->setFocusPolicy(Qt::ClickFocus);
        new RouteKeeper(dialog, handle, options.dismissWithEsc != options.barrierDismissible, options.dismissWithEsc);
        if (!dialog->isAncestorOf(QApplication::focusWidget()))
            dialog->setFocus(Qt::OtherFocusReason);
    }
    return handle;
}

} // namespace vantrel
