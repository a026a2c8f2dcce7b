/*
 * Draws the task-centre tab over a page and turns the upload queue's state into a count badge, an
 * error mark, a failure bar and a way into the upload dialog. Once _bind() finds the controller,
 * its changed() signal drives rebuild(), which copies the counts and then refreshes bar, mask and
 * picture. The position hangs on _bottom, from which boxRect() and the rectangles built on it
 * derive, so painting, hit area and flight target agree. A change to the size, _bottom, the counts
 * or _showBadge needs _updateMask() as well as update(), because the mask clips drawing as well as
 * the pointer.
 */
#include "page/upload/upload_overlay.h"

#include "controller/upload/upload_controller.h"
#include "widget/theme.h"
#include "page/upload/upload_dialog.h"
#include "widget/info_bar.h"
#include "widget/view_util.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QPainterPath>

namespace vantrel {

namespace {

constexpr int kBadgeHeight = 20;
constexpr int kErrorMarkSize = 14;
const QColor kBadgeRed(0xFF, 0x3B, 0x30);
const QString kFailedBarAction = QStringLiteral("查看");

// Shared by the flying badge and the one painted on the tab, so both look alike when one replaces
// the other. The corner radius is half the height: a 20 by 20 badge comes out as a circle, a wider
// one as a pill.
void paintBadgeAt(QPainter &painter, const QRect &badge, int count)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBadgeRed);
    painter.drawRoundedRect(badge, kBadgeHeight / 2.0, kBadgeHeight / 2.0);
    painter.setPen(Qt::white);
    painter.setFont(Theme::font(12));
    painter.drawText(badge, Qt::AlignCenter, QString::number(count));
}

// The badge on its way to the tab: it takes no pointer, and as a widget of
// its own every move repaints the place it left.
class FlyingBadge : public QWidget
{
public:
    explicit FlyingBadge(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        hide();
    }
    // Written by _placeFlyingBadge(), which also asks for the repaint.
    int count = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintBadgeAt(painter, rect(), count);
    }
};

} // namespace

UploadOverlay::UploadOverlay(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    _animation.setDuration(kFlyMs);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _flyPoint = value.toPointF();
        _placeFlyingBadge();
    });
    // Landing hands the count from the flying widget to the badge painted on the tab. _isFlying
    // must be cleared before _placeFlyingBadge(), which hides the widget on that flag, and the
    // mask must take in the tab's badge or it would be clipped away.
    connect(&_animation, &QVariantAnimation::finished, this, [this] {
        _showBadge = true;
        _isFlying = false;
        _flyPoint = _animation.startValue().toPointF();
        _placeFlyingBadge();
        _updateMask();
        update();
    });
    // A sibling of the overlay, not a child: as a child it would be clipped by the overlay's mask
    // on its way across the page. The destructor therefore deletes it explicitly.
    _flyingBadge = new FlyingBadge(parent);
    // The queue may be registered after the overlay: look for it until found.
    _bindTimer.setInterval(1000);
    connect(&_bindTimer, &QTimer::timeout, this, &UploadOverlay::_bind);
    if (parent) {
        parent->installEventFilter(this);
        _followParent();
    }
    _bind();
    if (!_controller)
        _bindTimer.start();
    show();
    raise();
}

UploadOverlay::~UploadOverlay()
{
    _animation.stop();
    delete _flyingBadge;
    if (_controller)
        _controller->setOnAdd(nullptr);
}

// Called from the constructor and then by _bindTimer until a controller turns up. It calls
// rebuild() at once, since the counts would otherwise stay at 0 until the next changed().
void UploadOverlay::_bind()
{
    if (_controller)
        return;
    _controller = UploadController::find();
    if (!_controller)
        return;
    _bindTimer.stop();
    connect(_controller, &UploadController::changed, this, &UploadOverlay::rebuild);
    rebuild();
}

void UploadOverlay::rebuild()
{
    if (!_controller)
        return;
    // The callback is kept by the controller, so it holds a guarded pointer and does nothing once
    // the overlay is gone.
    QPointer<UploadOverlay> self(this);
    _controller->setOnAdd([self] {
        if (self)
            self->playAnimation();
    });
    _count = _controller->getCount();
    _errorCount = _controller->getErrorCount();
    _updateFailedBar();
    _updateMask();
    update();
}

InfoBar *UploadOverlay::failedBar() const { return _failedBar.data(); }

QString UploadOverlay::failedBarText() const { return _failedBar ? _failedBar->title() : QString(); }

QPushButton *UploadOverlay::failedBarButton() const { return _failedBar ? _failedBar->actionButton() : nullptr; }

QWidget *UploadOverlay::failedBarClose() const { return _failedBar ? _failedBar->closeButton() : nullptr; }

// Compares the failures with those already told. From 0 told, 2 failures raise a bar saying 2; a
// third replaces it with one saying 3; retrying one drops the count to 2, dismisses the bar and
// lowers _toldErrors to 2, so the next failure is told again. The bar names the total, not the
// increase.
void UploadOverlay::_updateFailedBar()
{
    // The task centre open shows every failure itself.
    if (_controller && _controller->isDialogOpen()) {
        _toldErrors = _errorCount;
        if (_failedBar)
            _failedBar->dismiss();
        return;
    }
    if (_errorCount <= _toldErrors) {
        // Fewer failures than told (retried, removed): the count shown is no longer true.
        if (_errorCount < _toldErrors && _failedBar)
            _failedBar->dismiss();
        _toldErrors = _errorCount;
        return;
    }
    _toldErrors = _errorCount;
    if (_failedBar)
        _failedBar->dismiss();
    QWidget *page = parentWidget();
    if (!page)
        return;
    _failedBar = ViewUtil::showInfoBar(page, QStringLiteral("%1张照片上传失败").arg(_errorCount), {},
                                       InfoBarSeverity::error, InfoBar::kFailureMs / 1000);
    if (!_failedBar)
        return;
    const QPointer<UploadOverlay> self(this);
    _failedBar->setAction(kFailedBarAction, [self] {
        if (self)
            self->openFailedList();
    });
}

// Adds to the margin already there, so call it once per body: a second call would reserve 88
// instead of 44.
void UploadOverlay::reserveRoom(QWidget *body)
{
    if (!body)
        return;
    QMargins margins = body->contentsMargins();
    margins.setRight(margins.right() + kGutter);
    body->setContentsMargins(margins);
}

void UploadOverlay::moveTo(QWidget *page)
{
    if (!page || page == parentWidget())
        return;
    if (QWidget *old = parentWidget())
        old->removeEventFilter(this);
    // setParent() hides a widget, hence the show() below. The flying badge has to change page
    // before _followParent() places it, because its position is worked out in the coordinates of
    // the parent it shares with the overlay.
    setParent(page);
    if (_flyingBadge)
        _flyingBadge->setParent(page);
    page->installEventFilter(this);
    _followParent();
    show();
    raise();
}

void UploadOverlay::_followParent()
{
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    _placeFlyingBadge();
    _updateMask();
}

bool UploadOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        // Children added to the page would stack above the overlay. The raise is queued so that it
        // runs after the event in hand has been dealt with, and the badge is raised last to stay
        // on top of the tab.
        if (event->type() == QEvent::Resize)
            _followParent();
        else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            QMetaObject::invokeMethod(this, [this] {
                raise();
                if (_flyingBadge)
                    _flyingBadge->raise();
            }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// Anchored to the bottom right corner, 2 px from the right edge. In a 1000 by 700 page with
// _bottom at 100 the box starts at (918, 494) and the tab in it at (958, 500).
QRect UploadOverlay::boxRect() const
{
    return {width() - 2 - kBoxWidth, height() - _bottom - kBoxHeight, kBoxWidth, kBoxHeight};
}

QRect UploadOverlay::tabRect() const
{
    const QRect box = boxRect();
    return {box.right() + 1 - 40, box.top() + 6, 40, 100};
}

// Up to 9 the badge is 20 wide; beyond that it is the text plus 10 on either side, which matches
// the rounded ends.
QRect UploadOverlay::badgeRect(const QPoint &topLeft, int count)
{
    if (count <= 9)
        return {topLeft, QSize(kBadgeHeight, kBadgeHeight)};
    QFont font = Theme::font(12);
    const int text = QFontMetrics(font).horizontalAdvance(QString::number(count));
    return {topLeft, QSize(text + 20, kBadgeHeight)};
}

QRect UploadOverlay::tabBadgeRect() const
{
    if (!_showBadge || _count <= 0)
        return {};
    const QRect box = boxRect();
    const QSize size = badgeRect({}, _count).size();
    // QRect::right() is the last pixel inside, so the 1 added below gives the true edge. With that
    // edge at 998, a count of 5 spans 948 to 968 and overhangs the tab's left side by 10.
    const int right = _count < 10 ? 30 : 20;
    return {QPoint(box.right() + 1 - right - size.width(), box.top()), size};
}

bool UploadOverlay::showsErrorMark() const
{
    return _errorCount > 0;
}

void UploadOverlay::_updateMask()
{
    // What is drawn takes the pointer, not the empty rest of the box: the
    // tab, its count badge and the error mark (1 beyond the box).
    const QRect box = boxRect();
    QRegion region(tabRect());
    region += tabBadgeRect();
    if (showsErrorMark())
        region += QRect(box.right() + 2 - kErrorMarkSize, box.top(), kErrorMarkSize, kErrorMarkSize);
    setMask(region);
}

void UploadOverlay::playAnimation()
{
    _isFlying = true;
    _showBadge = false;
    // Half the badge's 20 px is taken off, so a one-digit badge starts centred. In a 1000 by 700
    // page with _bottom at 100 it flies from (490, 340) to (960, 500). A call during a flight
    // starts over from the middle.
    const QPointF start(width() / 2.0 - 10, height() / 2.0 - 10);
    const QPointF end(width() - 40, height() - _bottom - 100);
    _animation.stop();
    _animation.setStartValue(start);
    _animation.setEndValue(end);
    _flyPoint = start;
    _placeFlyingBadge();
    _updateMask();
    _animation.start();
    update();
}

void UploadOverlay::_placeFlyingBadge()
{
    auto *badge = static_cast<FlyingBadge *>(_flyingBadge.data());
    if (!badge)
        return;
    if (!_isFlying || !badge->parentWidget()) {
        badge->hide();
        return;
    }
    if (badge->count != _count) {
        badge->count = _count;
        badge->update();
    }
    // _flyPoint is in overlay coordinates, while the badge is positioned in those of the page.
    badge->setGeometry(badgeRect(mapToParent(_flyPoint.toPoint()), _count));
    badge->show();
    badge->raise();
}

// Moving down lessens the distance from the bottom. A step that would leave the range is dropped
// whole, not clamped: at a height of 700, _bottom stays between 1 and 555.
void UploadOverlay::dragBy(int dy)
{
    const int next = _bottom - dy;
    if (next <= 0 || next >= height() - 144)
        return;
    _bottom = next;
    _updateMask();
    update();
}

void UploadOverlay::tap() { _openDialog(0); }

void UploadOverlay::openFailedList() { _openDialog(2); }

void UploadOverlay::_openDialog(int tab)
{
    if (!_controller || _controller->isDialogOpen())
        return;
    // Set before the dialog is built, so another tap finds it open and returns; _updateFailedBar()
    // also stays quiet on this flag.
    _controller->setDialogOpen(true);
    QWidget *page = parentWidget() ? parentWidget() : this;
    auto *dialog = new UploadDialog(page);
    if (tab != 0)
        dialog->setSelectedIndex(tab);
    ViewUtil::showMyDialog(page, dialog);
}

void UploadOverlay::mousePressEvent(QMouseEvent *event)
{
    // An ignored press passes on to the page below.
    if (event->button() != Qt::LeftButton || !mask().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    _pressed = true;
    _dragged = false;
    _lastPress = event->position();
}

void UploadOverlay::mouseMoveEvent(QMouseEvent *event)
{
    if (!_pressed)
        return;
    // The fraction is cut off, and _lastPress stays put while dy is 0, so slow moves add up: 0.6
    // and then 0.6 more give a step of 1. One such step makes the press a drag, and its release no
    // longer opens the dialog.
    const int dy = int(event->position().y() - _lastPress.y());
    if (dy == 0)
        return;
    _dragged = true;
    _lastPress = event->position();
    dragBy(dy);
}

void UploadOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_pressed || event->button() != Qt::LeftButton)
        return;
    _pressed = false;
    if (!_dragged)
        tap();
}

void UploadOverlay::_paintBadge(QPainter &painter, const QPoint &topLeft) const
{
    paintBadgeAt(painter, badgeRect(topLeft, _count), _count);
}

void UploadOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box = boxRect();
    const QRect tab = tabRect();
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.setBrush(QColor(0x2A, 0x2A, 0x2E));
    painter.drawRoundedRect(QRectF(tab).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.setPen(Theme::text());
    QFont font = Theme::font(14);
    painter.setFont(font);
    const QString chars = QStringLiteral("任务中心");
    const int line = QFontMetrics(font).height();
    // Half of the four lines goes above the centre; the factor 2 has to follow the number of
    // characters in the label.
    const int top = tab.center().y() - line * 2;
    for (int i = 0; i < chars.size(); ++i)
        painter.drawText(QRect(tab.left(), top + i * line, tab.width(), line), Qt::AlignCenter, chars.mid(i, 1));

    if (const QRect badge = tabBadgeRect(); !badge.isEmpty())
        _paintBadge(painter, badge.topLeft());
    if (showsErrorMark()) {
        const QRect mark(box.right() + 2 - kErrorMarkSize, box.top(), kErrorMarkSize, kErrorMarkSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::error());
        painter.drawEllipse(mark);
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(mark.center().x() + 0.5, mark.top() + 3.5), QPointF(mark.center().x() + 0.5, mark.top() + 8));
        painter.drawPoint(QPointF(mark.center().x() + 0.5, mark.top() + 10.5));
    }
}

} // namespace vantrel
