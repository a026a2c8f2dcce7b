#include "widget/control_guards.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QIconEngine>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <functional>

// Qt's switch for the mnemonics that button and label texts grab as
// shortcuts (on by default outside macOS).
Q_GUI_EXPORT void qt_set_sequence_auto_mnemonic(bool b);

namespace vantrel {

namespace {

// The control a wheel event over `widget` would change: a combo box, a spin
// box or a slider, or the one the widget is part of (a spin box's text).
QWidget *wheelEditedControl(QObject *watched)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    for (int depth = 0; widget && depth < 2; ++depth, widget = widget->parentWidget()) {
        if (qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget)
            || qobject_cast<QAbstractSlider *>(widget))
            return widget;
    }
    return nullptr;
}

// A slider that is a scroll area's own bar scrolls it: the wheel stays.
bool isScrollBarOfItsArea(QWidget *control)
{
    return control->inherits("QScrollBar");
}

// A combo box that is not editable searches its entries for the text of
// every key, also of one pressed with Ctrl (the control character of
// Ctrl+N), and so keeps the keys of the screen around it from ever hearing
// them. Such a key goes on to the combo's holders, as a key the combo
// ignored would.
bool passControlKeyOn(QObject *watched, QKeyEvent *key)
{
    auto *combo = qobject_cast<QComboBox *>(watched);
    if (!combo || combo->isEditable() || !combo->parentWidget()
        || !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    if (key->text().isEmpty())
        return false;
    QApplication::sendEvent(combo->parentWidget(), key);
    // Delivered; the combo's own propagation ends here.
    key->accept();
    return true;
}

// Set while the pointer has not moved since a move was sent for its place:
// Qt wakes a tooltip from any move it delivers, and a tooltip is for a
// pointer a person brought to rest, not for rows that scrolled under it.
bool gPointerMovedOnlyByUs = false;

// A wheel scrolls the rows of a list under a pointer that stays where it
// is; the window system reports no move, so the rows keep the hover look
// (and the state) of where the pointer was. Once the scroll is done, the
// widgets of the scrolled view hear that the pointer left them or came in,
// as a move of the pointer would have told them.
void followPointerAfterScroll(QWidget *viewport)
{
    // A held button is a drag (of the list's bar, say): Qt gives every move
    // to the widget pressed, leaves and enters nothing until the release,
    // and the first move after it puts the hover where the pointer is.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    const QPoint global = QCursor::pos();
    QWidget *window = viewport->window();
    QWindow *handle = window->windowHandle();
    // What the screen shows at the pointer: over this window (and not over
    // a dialog or a menu of its own above the view), the move goes through
    // the window the way the window system's own would. Qt then leaves and
    // enters the widgets it keeps as the ones under the pointer, so a later
    // real move leaves the row that came under it here.
    QWidget *top = QApplication::widgetAt(global);
    if (handle && top && top->window() == window) {
        const QPointF inWindow = handle->mapFromGlobal(QPointF(global));
        QMouseEvent move(QEvent::MouseMove, inWindow, inWindow, QPointF(global), Qt::NoButton, Qt::NoButton,
                         QGuiApplication::keyboardModifiers());
        gPointerMovedOnlyByUs = true;
        QCoreApplication::sendEvent(handle, &move);
        return;
    }
    // The pointer is elsewhere: nothing of the view is under it.
    for (QWidget *w : viewport->findChildren<QWidget *>()) {
        if (!w->testAttribute(Qt::WA_UnderMouse))
            continue;
        w->setAttribute(Qt::WA_UnderMouse, false);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w, &leave);
        w->update();
    }
}

class WheelGuard : public QObject
{
public:
    using QObject::QObject;

    // A control that would take the focus from the wheel itself takes it
    // from a click or Tab only, so that a wheel passing over it scrolls.
    static void holdToTheFocus(QWidget *widget)
    {
        if (widget && wheelEditedControl(widget) == widget && !isScrollBarOfItsArea(widget)
            && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType())
            holdToTheFocus(static_cast<QWidget *>(watched));
        // The window system's moves reach the window as its own; Qt passes
        // every move on to the widget as if from it, ours too.
        if (event->type() == QEvent::MouseMove && event->spontaneous() && !watched->isWidgetType())
            gPointerMovedOnlyByUs = false;
        if (event->type() == QEvent::ToolTip && gPointerMovedOnlyByUs)
            return true;
        if (event->type() == QEvent::KeyPress)
            return passControlKeyOn(watched, static_cast<QKeyEvent *>(event));
        if (event->type() != QEvent::Wheel || !watched->isWidgetType())
            return false;
        _followPointerLater(static_cast<QWidget *>(watched));
        QWidget *control = wheelEditedControl(watched);
        if (!control || isScrollBarOfItsArea(control) || control->hasFocus())
            return false;
        auto *wheel = static_cast<QWheelEvent *>(event);
        // Hand the wheel to what holds the control, as an ignored event
        // would have gone: the first ancestor that takes it.
        for (QWidget *holder = control->parentWidget(); holder; holder = holder->parentWidget()) {
            const QPointF local = holder->mapFromGlobal(wheel->globalPosition());
            QWheelEvent passed(local, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                               wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                               Qt::MouseEventNotSynthesized, wheel->pointingDevice());
            passed.setAccepted(false);
            QApplication::sendEvent(holder, &passed);
            if (passed.isAccepted() || holder->isWindow())
                break;
        }
        return true;
    }

private:
    // After the wheel has scrolled the view that holds `widget`.
    static void _followPointerLater(QWidget *widget)
    {
        QAbstractScrollArea *area = nullptr;
        for (QWidget *w = widget; w && !area; w = w->parentWidget())
            area = qobject_cast<QAbstractScrollArea *>(w);
        if (!area)
            return;
        QTimer::singleShot(0, area, [viewport = QPointer<QWidget>(area->viewport())] {
            if (viewport && viewport->isVisible())
                followPointerAfterScroll(viewport);
        });
    }
};

// The dialogs Qt builds itself (the folder and file choosers) write their
// own texts with mnemonics ("&Choose", "File &name:"): there an "&" marks
// the key and is not shown. Set while a widget of one of them is painted.
bool gPaintingQtDialog = false;

bool isInQtMadeDialog(const QWidget *widget)
{
    const QWidget *top = widget ? widget->window() : nullptr;
    return top && (top->inherits("QFileDialog") || top->inherits("QMessageBox") || top->inherits("QInputDialog")
                   || top->inherits("QColorDialog") || top->inherits("QFontDialog"));
}

// Notes, before each widget paints, whether its texts are Qt's own.
class PaintOrigin : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            gPaintingQtDialog = isInQtMadeDialog(static_cast<QWidget *>(watched));
        return false;
    }
};

int literalFlags(int flags)
{
    return gPaintingQtDialog ? flags : flags & ~(Qt::TextShowMnemonic | Qt::TextHideMnemonic);
}

// A style's standard icon, read when it is first drawn or measured.
class LaterIconEngine : public QIconEngine
{
public:
    explicit LaterIconEngine(std::function<QIcon()> make) : _make(std::move(make)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        _icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return _icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return _icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return _icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return _icon().availableSizes(mode, state);
    }
    QIconEngine *clone() const override { return new LaterIconEngine(_make); }

private:
    QIcon &_icon()
    {
        if (!_made) {
            _made = true;
            _picture = _make();
        }
        return _picture;
    }

    std::function<QIcon()> _make;
    QIcon _picture;
    bool _made = false;
};

// Draws every item text without mnemonic processing: "&" stays "&" (but in
// the dialogs Qt builds itself).
class LiteralTextStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    // A menu or tool bar takes the icon of its extension button (shown only
    // when its entries overflow) when it is made. The icon is a PNG, and
    // reading a PNG makes Qt's image reader load every image format plugin
    // with its library on the spot: the home page's menu bar did so while
    // the page was being built. The icon is read when it is first drawn.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(icon, option, widget);
        QPointer<const LiteralTextStyle> style(this);
        return QIcon(new LaterIconEngine([style, icon] {
            return style ? style->QProxyStyle::standardIcon(icon, nullptr, nullptr) : QIcon();
        }));
    }

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole) const override
    {
        QProxyStyle::drawItemText(painter, rect, literalFlags(flags), palette, enabled, text, textRole);
    }

    QRect itemTextRect(const QFontMetrics &metrics, const QRect &rect, int flags, bool enabled,
                       const QString &text) const override
    {
        return QProxyStyle::itemTextRect(metrics, rect, literalFlags(flags), enabled, text);
    }

    // A push or tool button measures its text without the "&" it takes for
    // a mnemonic; drawn as it stands, the text needs that "&" too. (Check
    // and radio boxes measure through itemTextRect; a push button the style
    // sheet draws is measured by the sheet.)
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize out = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (isInQtMadeDialog(widget))
            return out;
        QString text;
        if (type == CT_PushButton) {
            if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option))
                text = button->text;
        } else if (type == CT_ToolButton) {
            if (const auto *button = qstyleoption_cast<const QStyleOptionToolButton *>(option))
                text = button->text;
        }
        if (option && text.contains(QLatin1Char('&'))) {
            const QFontMetrics &metrics = option->fontMetrics;
            out.rwidth() += std::max(0, metrics.horizontalAdvance(text)
                                            - metrics.size(Qt::TextShowMnemonic, text).width());
        }
        return out;
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_UnderlineShortcut)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void ControlGuards::followPointer(QWidget *viewport)
{
    if (viewport && viewport->isVisible())
        followPointerAfterScroll(viewport);
}

QStyle *ControlGuards::literalStyle(QStyle *base)
{
    return new LiteralTextStyle(base);
}

void ControlGuards::install(QApplication *app)
{
    if (!app)
        return;
    static QPointer<WheelGuard> guard;
    if (!guard) {
        guard = new WheelGuard(app);
        app->installEventFilter(guard);
        app->installEventFilter(new PaintOrigin(app));
        // The widgets made before the guard came are held to it too.
        for (QWidget *widget : QApplication::allWidgets())
            WheelGuard::holdToTheFocus(widget);
    }
    qt_set_sequence_auto_mnemonic(false);
}

} // namespace vantrel
