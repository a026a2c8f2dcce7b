#include "page/upload/upload_overlay.h"

#include "controller/upload/upload_controller.h"
#include "widget/theme.h"
#include "page/upload/upload_dialog.h"
#include "widget/view_util.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QPainterPath>

namespace vantrel {

namespace {

constexpr int kBadgeHeight = 20;
constexpr int kErrorMarkSize = 14;
const QColor kBadgeRed(0xFF, 0x3B, 0x30);
// The failed-uploads bar: its distance from the page's foot.
constexpr int kFailedBarBottom = 24;

// The bar's look: the error notices' dark red panel with a red edge. It
// keeps the pointer to itself: a click on it is no click on the page.
class FailedUploadsBar : public QWidget
{
public:
    explicit FailedUploadsBar(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_NoMousePropagation);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor edge = Theme::error();
        QColor fill = edge.darker(420);
        p.setPen(QPen(edge, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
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
        _updateMask();
        update();
    });
    connect(&_animation, &QVariantAnimation::finished, this, [this] {
        _showBadge = true;
        _isFlying = false;
        _flyPoint = _animation.startValue().toPointF();
        _updateMask();
        update();
    });
    // The queue may be registered after the overlay: look for it until found.
    _bindTimer.setInterval(1000);
    connect(&_bindTimer, &QTimer::timeout, this, &UploadOverlay::_bind);
    if (parent) {
        parent->installEventFilter(this);
        _followParent();
    }
    _buildFailedBar();
    _bind();
    if (!_controller)
        _bindTimer.start();
    show();
    raise();
}

UploadOverlay::~UploadOverlay()
{
    _animation.stop();
    if (_controller)
        _controller->setOnAdd(nullptr);
}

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

void UploadOverlay::_buildFailedBar()
{
    _failedBar = new FailedUploadsBar(this);
    _failedBar->setObjectName(QStringLiteral("failedUploadsBar"));
    auto *row = new QHBoxLayout(_failedBar);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(12);
    _failedText = new QLabel(_failedBar);
    _failedText->setFont(Theme::font(14));
    _failedText->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::text().name()));
    row->addWidget(_failedText);
    _failedView = new QPushButton(QStringLiteral("查看"), _failedBar);
    _failedView->setCursor(Qt::PointingHandCursor);
    _failedView->setFlat(true);
    _failedView->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 4px 8px; }")
                                   .arg(Theme::accent().name()));
    connect(_failedView, &QPushButton::clicked, this, &UploadOverlay::openFailedList);
    row->addWidget(_failedView);
    _failedClose = new QPushButton(QStringLiteral("×"), _failedBar);
    _failedClose->setCursor(Qt::PointingHandCursor);
    _failedClose->setFlat(true);
    _failedClose->setToolTip(QStringLiteral("关闭"));
    _failedClose->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 4px 6px; }")
                                    .arg(Theme::secondaryText().name()));
    connect(_failedClose, &QPushButton::clicked, this, [this] {
        // Put away until another upload fails.
        _failedBarClosedAt = _errorCount;
        _updateFailedBar();
        _updateMask();
    });
    row->addWidget(_failedClose);
    _failedBar->hide();
}

QString UploadOverlay::failedBarText() const { return _failedText ? _failedText->text() : QString(); }

void UploadOverlay::_updateFailedBar()
{
    if (!_failedBar)
        return;
    if (_errorCount == 0 || _errorCount < _failedBarClosedAt)
        _failedBarClosedAt = _errorCount == 0 ? -1 : _errorCount;
    const bool shown = _errorCount > 0 && _errorCount != _failedBarClosedAt;
    if (shown) {
        _failedText->setText(QStringLiteral("%1张照片上传失败").arg(_errorCount));
        _failedBar->adjustSize();
        const QSize size = _failedBar->sizeHint().boundedTo(QSize(std::max(0, width() - 2 * kFailedBarBottom), 200));
        _failedBar->setGeometry(QRect(QPoint((width() - size.width()) / 2, height() - kFailedBarBottom - size.height()), size));
    }
    _failedBar->setVisible(shown);
}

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
    setParent(page);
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
    _updateFailedBar();
    _updateMask();
}

bool UploadOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            _followParent();
        else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            QMetaObject::invokeMethod(this, [this] { raise(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

QRect UploadOverlay::boxRect() const
{
    return {width() - 2 - kBoxWidth, height() - _bottom - kBoxHeight, kBoxWidth, kBoxHeight};
}

QRect UploadOverlay::tabRect() const
{
    const QRect box = boxRect();
    return {box.right() + 1 - 40, box.top() + 6, 40, 100};
}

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
    if (_isFlying)
        region += badgeRect(_flyPoint.toPoint(), _count);
    if (_failedBar && !_failedBar->isHidden())
        region += _failedBar->geometry();
    setMask(region);
}

void UploadOverlay::playAnimation()
{
    _isFlying = true;
    _showBadge = false;
    const QPointF start(width() / 2.0 - 10, height() / 2.0 - 10);
    const QPointF end(width() - 40, height() - _bottom - 100);
    _animation.stop();
    _animation.setStartValue(start);
    _animation.setEndValue(end);
    _flyPoint = start;
    _updateMask();
    _animation.start();
    update();
}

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
    _controller->setDialogOpen(true);
    QWidget *page = parentWidget() ? parentWidget() : this;
    auto *dialog = new UploadDialog(page);
    if (tab != 0)
        dialog->setSelectedIndex(tab);
    ViewUtil::showMyDialog(page, dialog);
}

void UploadOverlay::mousePressEvent(QMouseEvent *event)
{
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
    const QRect badge = badgeRect(topLeft, _count);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBadgeRed);
    painter.drawRoundedRect(badge, kBadgeHeight / 2.0, kBadgeHeight / 2.0);
    painter.setPen(Qt::white);
    painter.setFont(Theme::font(12));
    painter.drawText(badge, Qt::AlignCenter, QString::number(_count));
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
    if (_isFlying)
        _paintBadge(painter, _flyPoint.toPoint());
}

} // namespace vantrel
