#include "platform/overlay_host.h"

#include "platform/closing_click_guard.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace vantrel {

namespace {

// The dark area behind one dialog; it swallows the pointer so nothing below
// reacts, and reports clicks beside the dialog and Esc to its host.
class Barrier : public QWidget
{
public:
    Barrier(QWidget *parent, QColor colour) : QWidget(parent), _colour(colour), _shade(colour)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_NoMousePropagation);
    }

    std::function<void()> onOutsideClick;
    std::function<bool()> onEscape;
    QPointer<QWidget> dialog;

    QColor colour() const { return _colour; }
    // What it paints: its colour less what the barriers below already shade.
    void setShade(const QColor &shade)
    {
        if (shade == _shade)
            return;
        _shade = shade;
        update();
    }
    QColor shade() const { return _shade; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (_shade.alpha() == 0)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), _shade);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        const QPoint pos = event->position().toPoint();
        if (dialog && dialog->geometry().contains(pos))
            return;
        if (event->button() == Qt::LeftButton && onOutsideClick)
            onOutsideClick();
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && onEscape)
            onEscape();
        // The keyboard belongs to the dialog on top: what its fields leave
        // goes no further, to the page underneath or to a dialog below.
        event->accept();
    }
    // Tab and Shift+Tab go round the fields of the dialog: never out to
    // the page underneath.
    bool focusNextPrevChild(bool next) override
    {
        QWidget *from = QApplication::focusWidget();
        if (!from || (from != this && !isAncestorOf(from)))
            from = this;
        QWidget *w = from;
        for (int steps = 0; steps < 10000; ++steps) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == from)
                break;
            if (w != this && isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled()
                && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        return true;
    }
    bool event(QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
            QWidget::event(event);
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }

private:
    QColor _colour;
    QColor _shade;
};

} // namespace

// The host's look at every key of the application, before its receiver.
class OverlayHost::KeyGuard : public QObject
{
public:
    explicit KeyGuard(OverlayHost *host) : QObject(host), _host(host) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override { return _host->_keyBelowDialogs(watched, event); }

private:
    OverlayHost *_host;
};

namespace {

// requested: the size the dialog was given before it opened, if any.
QRect centredGeometry(QWidget *dialog, const QSize &requested, const QSize &area)
{
    QSize size = requested.isValid() ? requested : dialog->sizeHint();
    size = size.expandedTo(dialog->minimumSizeHint()).expandedTo(dialog->minimumSize());
    size = size.boundedTo(dialog->maximumSize()).boundedTo(area);
    // Wrapped lines: the height they take at the width the dialog gets, not
    // at the width the size hint guessed (a band left empty, or lines cut).
    if (!requested.isValid() && dialog->hasHeightForWidth()) {
        const int fitting = dialog->heightForWidth(size.width());
        if (fitting > 0)
            size.setHeight(std::min({std::max(fitting, dialog->minimumHeight()), dialog->maximumHeight(), area.height()}));
    }
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

} // namespace

OverlayHost::OverlayHost(QWidget *page) : QWidget(page), _page(page)
{
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    _infoBarLayer = new QWidget(page);
    _infoBarLayer->setObjectName(QStringLiteral("infoBarLayer"));
    _infoBarLayer->hide();
    _infoBarLayer->installEventFilter(this);
    page->installEventFilter(this);
    // Keys sent to a field of the page while a dialog is open (one the
    // page gave the focus to under it) are looked at first.
    qApp->installEventFilter(new KeyGuard(this));
    _clickGuard = new ClosingClickGuard(this);
    _layout();
}

bool OverlayHost::_keyBelowDialogs(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        || _dialogs.empty() || !_page || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget == _page || !_page->isAncestorOf(widget))
        return false; // the page itself: see eventFilter
    if (_dialogs.back().options.keysPassBelow)
        return false;
    const QWidget *top = _dialogs.back().barrier;
    if (top && (top == widget || top->isAncestorOf(widget)))
        return false;
    // The page, a dialog below the top one or an info bar: only Esc, which
    // closes the dialog on top.
    auto *key = static_cast<QKeyEvent *>(event);
    if (type == QEvent::KeyPress && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
        _escape();
    key->accept();
    return true;
}

OverlayHost::~OverlayHost()
{
    // The dialogs go with the host; their owners hear nothing more. They go
    // first, while the host is whole: a dialog that closes what it opened as
    // it goes (a flyout of its own) finds that handle no longer open, where
    // it would otherwise ask a host whose list is already gone.
    std::vector<QPointer<QWidget>> barriers;
    for (const Open &open : _dialogs)
        barriers.push_back(open.barrier);
    std::vector<Open>().swap(_dialogs);
    for (const QPointer<QWidget> &barrier : barriers)
        delete barrier.data();
}

OverlayHost *OverlayHost::install(QWidget *page)
{
    if (!page)
        return nullptr;
    if (auto *existing = page->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new OverlayHost(page);
}

OverlayHost *OverlayHost::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *host = qobject_cast<const OverlayHost *>(w))
            return const_cast<OverlayHost *>(host);
        if (auto *host = w->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return nullptr;
}

int OverlayHost::open(QWidget *dialog, OverlayOptions options)
{
    if (!dialog)
        return 0;
    const QColor colour = options.barrierColor.isValid() ? options.barrierColor : OverlayOptions::defaultBarrier();
    auto *barrier = new Barrier(this, colour);
    barrier->dialog = dialog;
    dialog->setParent(barrier);
    dialog->installEventFilter(this);

    const int handle = _nextHandle++;
    barrier->onOutsideClick = [this, handle] {
        const auto it = std::find_if(_dialogs.begin(), _dialogs.end(),
                                     [handle](const Open &o) { return o.handle == handle; });
        if (it != _dialogs.end() && it->options.barrierDismissible)
            close(handle);
    };
    barrier->onEscape = [this] { return _escape(); };

    const QSize requested = dialog->testAttribute(Qt::WA_Resized) ? dialog->size() : QSize();
    _dialogs.push_back(
        Open{handle, barrier, dialog, std::move(options), QApplication::focusWidget(), requested});
    _layout();
    _updateShades();
    show();
    raise();
    _infoBarLayer->raise();
    barrier->show();
    barrier->raise();
    dialog->show();
    barrier->setFocus(Qt::OtherFocusReason);
    _clickGuard->watch();
    return handle;
}

bool OverlayHost::close(int handle, const QVariant &result)
{
    const auto it = std::find_if(_dialogs.begin(), _dialogs.end(),
                                 [handle](const Open &o) { return o.handle == handle; });
    if (it == _dialogs.end())
        return false;
    Open closing = std::move(*it);
    _dialogs.erase(it);
    if (closing.dialog)
        closing.dialog->removeEventFilter(this);
    // The dialogs left that had no field to go back to, or one in the
    // dialog that closes, go back where this one would have: a loading sign
    // opened over a dialog outlives it, and one opened when nothing had the
    // focus gives it back to the field a later one was opened from.
    const auto within = [](const QWidget *layer, const QWidget *widget) {
        return layer && widget && (layer == widget || layer->isAncestorOf(widget));
    };
    for (Open &open : _dialogs)
        if (!open.previousFocus || within(closing.barrier, open.previousFocus))
            open.previousFocus = closing.previousFocus;
    // The focus goes back before the barrier hides: a hidden barrier with
    // the focus would hand it on to the next field of the page (a scroll
    // area there would scroll to it), or to another dialog. With no field to
    // go back to, the page itself holds it.
    if (_dialogs.empty()) {
        QWidget *back = _focusBack(closing);
        if (back && (within(closing.barrier, QApplication::focusWidget()) || closing.previousFocus == back))
            back->setFocus(Qt::OtherFocusReason);
    } else if (_dialogs.back().barrier && !within(_dialogs.back().barrier, QApplication::focusWidget())) {
        _dialogs.back().barrier->setFocus(Qt::OtherFocusReason);
    }
    if (closing.barrier) {
        closing.barrier->hide();
        closing.barrier->deleteLater();
    }
    _updateShades();
    _dialogsMoved();
    if (_dialogs.empty())
        hide();
    _clickGuard->dialogClosed(closing.barrier);
    // Anything may happen in the handlers (even another dialog opening), so
    // they run last.
    emit closed(handle, result);
    if (closing.options.onClosed)
        closing.options.onClosed(result);
    return true;
}

bool OverlayHost::closeDialog(const QWidget *dialogOrChild, const QVariant &result)
{
    const Open *open = _findContaining(dialogOrChild);
    return open && close(open->handle, result);
}

void OverlayHost::closeAll()
{
    while (!_dialogs.empty())
        close(_dialogs.back().handle);
}

bool OverlayHost::isOpen(int handle) const
{
    return std::any_of(_dialogs.begin(), _dialogs.end(),
                       [handle](const Open &o) { return o.handle == handle; });
}

int OverlayHost::topmost() const { return _dialogs.empty() ? 0 : _dialogs.back().handle; }

QWidget *OverlayHost::dialog(int handle) const
{
    for (const Open &open : _dialogs) {
        if (open.handle == handle)
            return open.dialog;
    }
    return nullptr;
}

QWidget *OverlayHost::focusAfterDialogs() const
{
    // The lowest dialog that had a field of the page: the others give the
    // focus back to it, or inherit its field as they close.
    for (const Open &open : _dialogs)
        if (open.previousFocus && !isAncestorOf(open.previousFocus))
            return open.previousFocus;
    return nullptr;
}

void OverlayHost::replaceFocusTarget(const QWidget *old, QWidget *replacement)
{
    if (!old)
        return;
    for (Open &open : _dialogs)
        if (open.previousFocus == old)
            open.previousFocus = replacement;
}

QWidget *OverlayHost::_focusBack(const Open &closing) const
{
    QWidget *field = closing.previousFocus;
    // A field that went, was hid or switched off meanwhile (its form was
    // built anew without telling) cannot take it: the closed dialog would
    // keep it, and the keyboard would go nowhere.
    bool usable = field && field->isEnabled() && !isAncestorOf(field);
    for (const QWidget *w = field; usable && w; w = w->parentWidget()) {
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            usable = false;
        if (w->isWindow())
            break;
    }
    return usable ? field : parentWidget();
}

const OverlayHost::Open *OverlayHost::_findContaining(const QWidget *widget) const
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        for (const Open &open : _dialogs) {
            if (open.dialog == w)
                return &open;
        }
    }
    return nullptr;
}

void OverlayHost::_updateShades()
{
    // What lies under a set of barriers is shaded as by the darkest of them,
    // never by their sum: the page under every open dialog is darkened once,
    // and a dialog under another one lies in the shade of the barriers above
    // it (a full barrier over it: that barrier's; a menu's light one: only
    // that). From the top down, each barrier paints what the darkness under
    // it still lacks.
    qreal reached = 0;
    qreal wanted = 0;
    for (auto it = _dialogs.rbegin(); it != _dialogs.rend(); ++it) {
        auto *barrier = static_cast<Barrier *>(it->barrier.data());
        if (!barrier)
            continue;
        QColor shade = barrier->colour();
        wanted = std::max(wanted, qreal(shade.alphaF()));
        shade.setAlphaF(float(wanted > reached ? 1 - (1 - wanted) / (1 - reached) : 0));
        reached = wanted;
        barrier->setShade(shade);
    }
}

QColor OverlayHost::barrierShade(int handle) const
{
    for (const Open &open : _dialogs) {
        if (open.handle == handle && open.barrier)
            return static_cast<const Barrier *>(open.barrier.data())->shade();
    }
    return {};
}

bool OverlayHost::_escape()
{
    // Only the topmost dialog listens; one that is not dismissible keeps
    // those below it open too.
    if (_dialogs.empty() || !_dialogs.back().options.barrierDismissible)
        return false;
    return close(_dialogs.back().handle);
}

void OverlayHost::_layout()
{
    if (!_page)
        return;
    const QRect area = _page->rect();
    setGeometry(area);
    _infoBarLayer->setGeometry(area);
    for (const Open &open : _dialogs) {
        if (!open.barrier)
            continue;
        open.barrier->setGeometry(rect());
        if (open.dialog)
            open.dialog->setGeometry(centredGeometry(open.dialog, open.requestedSize, area.size()));
    }
    _dialogsMoved();
}

void OverlayHost::_dialogsMoved()
{
    // The info bars make room for the dialog on top.
    QCoreApplication::postEvent(_infoBarLayer, new QEvent(QEvent::LayoutRequest));
}

void OverlayHost::_scheduleInfoBarUpdate()
{
    if (_infoBarUpdatePending)
        return;
    _infoBarUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        _infoBarUpdatePending = false;
        _updateInfoBarLayer();
    });
}

void OverlayHost::_updateInfoBarLayer()
{
    QRegion shown;
    for (QObject *child : _infoBarLayer->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && !w->isHidden())
            shown += w->geometry();
    }
    if (shown.isEmpty()) {
        _infoBarLayer->clearMask();
        _infoBarLayer->hide();
        return;
    }
    // Clicks beside the bars reach the page and the dialogs below.
    _infoBarLayer->setMask(shown);
    _infoBarLayer->show();
    _infoBarLayer->raise();
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == _page) {
        if (type == QEvent::Resize) {
            _layout();
        } else if ((type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride)
                   && !_dialogs.empty()) {
            // While a dialog is open the page takes no key, wherever the
            // focus sits (an info bar, a field of the page): only Esc, which
            // closes the dialog on top.
            auto *key = static_cast<QKeyEvent *>(event);
            if (type == QEvent::KeyPress && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
                _escape();
            key->accept();
            return true;
        } else if (type == QEvent::ChildAdded) {
            // Widgets the page adds later must stay below the dialogs.
            auto *child = static_cast<QChildEvent *>(event)->child();
            if (child != this && child != _infoBarLayer && child->isWidgetType()) {
                if (!isHidden())
                    raise();
                _infoBarLayer->raise();
            }
        }
    } else if (watched == _infoBarLayer) {
        if (type == QEvent::ChildAdded) {
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
            _scheduleInfoBarUpdate();
        } else if (type == QEvent::ChildRemoved) {
            _scheduleInfoBarUpdate();
        }
    } else if (watched->parent() == _infoBarLayer) {
        // A bar is seen as soon as it is shown; its mask follows.
        if (type == QEvent::ShowToParent && _infoBarLayer->isHidden()) {
            _infoBarLayer->setMask(static_cast<QWidget *>(watched)->geometry());
            _infoBarLayer->show();
            _infoBarLayer->raise();
        }
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::ShowToParent
            || type == QEvent::HideToParent)
            _scheduleInfoBarUpdate();
    } else if (type == QEvent::LayoutRequest) {
        // A dialog whose content changed size is centred again.
        QTimer::singleShot(0, this, [this] { _layout(); });
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vantrel
