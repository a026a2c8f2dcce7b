/*
 * Shared behaviour of the full-page photo viewers: paging, zoom buttons, side arrows, keys and
 * opening or leaving through the router. Keys and arrow clicks both end in toNext() and toPrev(),
 * which move by stepTo() and fetch more photos once the last one is reached. The photo index, the
 * count, the loading and the zoom itself come from hooks that this code only calls. Arrows have to
 * be handed to keepArrows() before placeArrows() has anything to place.
 */
#include "page/photo/photo_viewer_base.h"

#include "iconfont/icon_font.h"
#include "widget/photo_viewer_strip.h"
#include "widget/pane/pane_entry.h"
#include "platform/router.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/window_buttons/my_move_window.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QToolButton>

namespace vantrel {

namespace {

QToolButton *viewerBaseButton(QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // Without focus on the buttons, a click on one leaves the keyboard with the viewer, so the
    // arrow keys and Esc go on working.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(32, 32);
    button->setIconSize(QSize(18, 18));
    return button;
}

QToolButton *viewerBaseArrow(QWidget *area, const QString &name, const QString &glyph)
{
    QToolButton *arrow = viewerBaseButton(area, name);
    // The side of 40 goes with the border radius of 20 below: half the side makes the button a
    // circle, so change both together.
    arrow->setFixedSize(40, 40);
    arrow->setText(glyph);
    QFont font = PaneEntry::glyphFont();
    font.setPixelSize(20);
    arrow->setFont(font);
    arrow->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 20px; }"
                                        "QToolButton:hover { background: %3; }")
                             .arg(Theme::text().name(), PhotoViewerBase::rgba(Qt::black, 0.45),
                                  PhotoViewerBase::rgba(Qt::black, 0.7)));
    return arrow;
}

} // namespace

PhotoViewerBase::PhotoViewerBase(const QString &name, const QColor &background, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground);
    // The selector names this object, so the background does not spread to the child widgets.
    setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(name, background.name()));
    setFocusPolicy(Qt::StrongFocus);
}

// With 20 photos at index 18 this steps to 19, the last one, and asks for more. A further call at
// 19 returns at once, as does a call with no photos. The second check reads photoIndex() again, so
// stepTo() has to update the index before it returns.
void PhotoViewerBase::toNext()
{
    if (photoIndex() >= photoCount() - 1)
        return;
    stepTo(photoIndex() + 1);
    if (photoIndex() == photoCount() - 1 && !isLoadingMore()) {
        const DialogHandle loading = ViewUtil::showLoadingDialog(this);
        // The dialog closes only in this callback, so loadMore() has to call it on failure too, or
        // the dialog stays up.
        loadMore([loading] { ViewUtil::hideLoadingDialog(loading); });
    }
}

void PhotoViewerBase::toPrev()
{
    if (photoIndex() >= 1)
        stepTo(photoIndex() - 1);
}

// Scrolling the strip to its end loads without a dialog. The callback passed is empty, so
// loadMore() has to test it before calling it.
void PhotoViewerBase::loadMoreAtEnd(PhotoThumbnailStrip *strip)
{
    connect(strip, &PhotoThumbnailStrip::reachedEnd, this, [this] {
        if (!isLoadingMore())
            loadMore({});
    });
}

// Gives the #AARRGGBB form that style sheets read: black at 0.45 becomes #73000000.
QString PhotoViewerBase::rgba(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour.name(QColor::HexArgb);
}

QString PhotoViewerBase::helpText(const QStringList &keys)
{
    return (QStringList{QStringLiteral("方向键“← →”：翻看照片")} + keys
            + QStringList{QStringLiteral("鼠标滚轮：放大缩小"), QStringLiteral("ESC：退出预览")})
        .join(QLatin1Char('\n'));
}

QToolButton *PhotoViewerBase::iconButton(QWidget *parent, const QString &name)
{
    QToolButton *button = viewerBaseButton(parent, name);
    button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 4px; }"
                                         "QToolButton:hover:enabled { background: %1; }")
                              .arg(rgba(Theme::text(), 0.08)));
    return button;
}

QToolButton *PhotoViewerBase::helpButton(QWidget *parent, const QString &name, const QStringList &keys)
{
    QToolButton *help = iconButton(parent, name);
    help->setIcon(IconFont::icon(IconNames::icon_question, 18, Theme::text().name()));
    help->setToolTip(helpText(keys));
    help->setCursor(Qt::ArrowCursor);
    return help;
}

// The colour is drawn into each icon, so the icons are made anew whenever a bound changes;
// setEnabled() alone would not apply the given disabled colour.
void PhotoViewerBase::showZoomBounds(QToolButton *out, QToolButton *in, bool canOut, bool canIn,
                                     const QColor &disabled)
{
    out->setEnabled(canOut);
    in->setEnabled(canIn);
    out->setIcon(IconFont::icon(IconNames::sousuobianxiao, 18, (canOut ? Theme::text() : disabled).name()));
    in->setIcon(IconFont::icon(IconNames::sousuofangda, 18, (canIn ? Theme::text() : disabled).name()));
}

bool PhotoViewerBase::openRoute(const QString &route, const QVariantMap &arguments)
{
    Router *router = Router::shared();
    return router && router->push(route, arguments);
}

// Pops only while this viewer is the router's current page, since pop() would otherwise take away
// another page. False tells the caller that nothing was popped.
bool PhotoViewerBase::leaveRoute()
{
    Router *router = Router::shared();
    if (!router || router->currentPage() != this)
        return false;
    router->pop();
    return true;
}

// The two move areas have equal stretch and share the spare width, which keeps the buttons centred
// and leaves room to drag on both sides.
void PhotoViewerBase::addTitleButtons(QBoxLayout *row, QWidget *bar, const QList<QWidget *> &buttons)
{
    row->addWidget(new MyMoveWindow(bar), 1);
    for (QWidget *button : buttons)
        row->addWidget(button);
    row->addWidget(new MyMoveWindow(bar), 1);
}

std::pair<QToolButton *, QToolButton *> PhotoViewerBase::makeZoomButtons(QWidget *parent, const QString &outName,
                                                                         const QString &inName)
{
    const std::pair buttons{iconButton(parent, outName), iconButton(parent, inName)};
    wireZoomButtons(buttons.first, buttons.second);
    return buttons;
}

void PhotoViewerBase::wireZoomButtons(QAbstractButton *out, QAbstractButton *in)
{
    connect(out, &QAbstractButton::clicked, this, [this] { zoom(false); });
    connect(in, &QAbstractButton::clicked, this, [this] { zoom(true); });
}

std::pair<QToolButton *, QToolButton *> PhotoViewerBase::makeArrows(QWidget *area, const QString &prevName,
                                                                    const QString &nextName)
{
    const std::pair arrows{viewerBaseArrow(area, prevName, QStringLiteral("\u276E")),
                           viewerBaseArrow(area, nextName, QStringLiteral("\u276F"))};
    keepArrows(area, arrows.first, arrows.second);
    return arrows;
}

// Sets all three pointers together, because placeArrows() tests only the area before it uses the
// arrows. The event filter lets the arrows follow the area's size without a subclass for it.
void PhotoViewerBase::keepArrows(QWidget *area, QAbstractButton *prev, QAbstractButton *next)
{
    _arrowArea = area;
    _prevArrow = prev;
    _nextArrow = next;
    area->installEventFilter(this);
    connect(prev, &QAbstractButton::clicked, this, &PhotoViewerBase::toPrev);
    connect(next, &QAbstractButton::clicked, this, &PhotoViewerBase::toNext);
}

// In an area of 800 by 600 with arrows of 40, both get y = 280, the left one x = 10 and the right
// one x = 750.
void PhotoViewerBase::placeArrows()
{
    if (!_arrowArea)
        return;
    const int y = (_arrowArea->height() - _prevArrow->height()) / 2;
    _prevArrow->move(10, y);
    _nextArrow->move(_arrowArea->width() - 10 - _nextArrow->width(), y);
}

void PhotoViewerBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        closePage();
    else if (event->key() == Qt::Key_Left)
        toPrev();
    else if (event->key() == Qt::Key_Right)
        toNext();
    else
        viewerKey(event);
}

// The default passes the key to QWidget, which ignores it, so it can travel on to the parent. An
// override should do the same with keys it does not use.
void PhotoViewerBase::viewerKey(QKeyEvent *event)
{
    QWidget::keyPressEvent(event);
}

void PhotoViewerBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The keys go to the viewer from the start, not to the page left behind.
    setFocus(Qt::OtherFocusReason);
    // A widget gets a show event each time it is shown again; the flag keeps firstShown() to the
    // first.
    if (!std::exchange(_shownOnce, true))
        firstShown();
}

bool PhotoViewerBase::eventFilter(QObject *watched, QEvent *event)
{
    // The area already has its new size when this event arrives, so the arrows can be placed from
    // it. The event is passed on, so the area still handles its own resize.
    if (watched == _arrowArea && event->type() == QEvent::Resize)
        placeArrows();
    return QWidget::eventFilter(watched, event);
}

} // namespace vantrel
