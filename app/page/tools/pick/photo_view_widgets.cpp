/*
 * Loads photos in a worker and paints the cells that show them side by side, with a pick toggle on
 * each cell's hover bar. A cell asks its loader for the photo's path once it has a size, then
 * swaps in each picture as it arrives and places its bar by it. The loader tells fresh results
 * from stale ones by a generation number. Toggle and cell change no photo record: clicks leave as
 * signals, and the owner updates the record and then calls refresh().
 */
#include "page/tools/pick/photo_view_widgets.h"

#include "iconfont/icon_font.h"
#include "platform/background_work.h"
#include "utils/image/photo_decoder.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace vantrel {

// ---- ViewerImageLoader ---------------------------------------------------

ViewerImageLoader::ViewerImageLoader(int width, QObject *parent) : QObject(parent), _width(width) {}

// Static, and run in the worker with copies of its arguments, so it must not come to depend on the
// loader's members.
QImage ViewerImageLoader::decode(const QString &path, int width, QSize box)
{
    return PhotoDecoder::decodeFileUpright(path, width, box);
}

// Asking again for the same path also starts over from the screen-size pass. While a decode runs
// only the members are replaced; its arrival finds another generation, drops the picture and pumps
// the new request.
void ViewerImageLoader::request(const QString &path, QSize screen)
{
    ++_generation;
    _path = path;
    _screen = screen;
    _stage = 0;
    if (!_running)
        _pump();
}

// A running decode is not stopped; the raised generation drops its result, and the empty path
// keeps the pump that follows idle.
void ViewerImageLoader::cancel()
{
    ++_generation;
    _path.clear();
    _stage = 2;
}

void ViewerImageLoader::_pump()
{
    if (_path.isEmpty() || _stage >= 2)
        return;
    // The screen-size pass is skipped when the asked size is no larger.
    const bool screenPass = _stage == 0 && _screen.isValid() && (_width == 0 || _width > _screen.width());
    // With an asked width of 2000, a screen 1200 wide gets both passes, while one 2560 wide goes
    // straight to the final one.
    if (_stage == 0 && !screenPass)
        _stage = 1;
    const bool final = _stage == 1;
    const QString path = _path;
    const int width = final ? _width : 0;
    const QSize box = final ? QSize() : _screen;
    const quint64 generation = _generation;
    _running = true;
    const auto arrived = [this, path, generation, final](const QImage &image) {
        _running = false;
        // Compared before _stage is touched, since _stage already belongs to the newer request by
        // then.
        if (generation != _generation) {
            _pump();
            return;
        }
        // A final pass no larger than the first picture adds nothing.
        _stage = final ? 2 : 1;
        // A failed screen-size pass stays silent because the final pass still follows; a failed
        // final pass is sent as a null picture, so that the receiver learns of the end.
        if (!image.isNull() || final)
            emit decoded(path, image, final);
        _pump();
    };
    BackgroundWork::whenReady(this, QtConcurrent::run(&ViewerImageLoader::decode, path, width, box), arrived);
}

// ---- ViewerCheckToggle ---------------------------------------------------

namespace {

// Side of the round badge. The tick's points in paintEvent are fixed offsets for this size and
// have to change with it.
constexpr int kViewerBadge = 17;

// The tick's offsets are fixed for a box side of 19, the size compareBoxRect() returns.
void viewerPaintCompareBox(QPainter &p, const QRectF &box)
{
    p.setPen(QPen(Theme::text(), 1));
    p.setBrush(Theme::text());
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF o = box.topLeft();
    p.drawPolyline(QList<QPointF>{o + QPointF(4.5, 9.5), o + QPointF(8, 13), o + QPointF(14, 5.5)});
}

} // namespace

ViewerCheckToggle::ViewerCheckToggle(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("viewerCheckToggle"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QString ViewerCheckToggle::text() const
{
    return _checked ? QStringLiteral("已选") : QStringLiteral("选择");
}

// Measured with one label whatever the state, since the size is fixed once in the constructor and
// must not depend on the toggle.
QSize ViewerCheckToggle::sizeHint() const
{
    return QSize(kViewerBadge + 6 + QFontMetrics(Theme::font(14)).horizontalAdvance(QStringLiteral("已选")) + 2, 24);
}

// Emits nothing, so an owner can set the state from its records without setting off another click.
void ViewerCheckToggle::setChecked(bool checked)
{
    if (_checked == checked)
        return;
    _checked = checked;
    update();
}

void ViewerCheckToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of half the 1.5 pen keeps the outline within 17 pixels: at height 24 the ring
    // spans 3.5 to 20.5.
    const QRectF badge(0.75, (height() - kViewerBadge) / 2.0 + 0.75, kViewerBadge - 1.5, kViewerBadge - 1.5);
    if (_checked) {
        p.setPen(QPen(Theme::accent(), 1.5));
        p.setBrush(Theme::accent());
        p.drawEllipse(badge);
        p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF o = badge.topLeft();
        p.drawPolyline(QList<QPointF>{o + QPointF(3.8, 8), o + QPointF(6.8, 11), o + QPointF(11.8, 5)});
    } else {
        p.setPen(QPen(Theme::text(), 1.5));
        p.setBrush(Theme::blackAt(0.3));
        p.drawEllipse(badge);
    }
    p.setPen(Theme::text());
    p.setFont(Theme::font(14));
    p.drawText(QRect(kViewerBadge + 6, 0, width() - kViewerBadge - 6, height()), Qt::AlignVCenter | Qt::AlignLeft,
               text());
}

// A release outside the toggle counts as a change of mind. The state is left alone here; it
// changes only through setChecked().
void ViewerCheckToggle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// ---- ViewerCompareCell ---------------------------------------------------

ViewerCompareCell::ViewerCompareCell(LocalPhotoPtr photo, int decodeWidth, bool withBar, bool withEdit,
                                     QWidget *parent)
    : QWidget(parent), _photo(std::move(photo)), _loader(new ViewerImageLoader(decodeWidth, this))
{
    setObjectName(QStringLiteral("viewerCompareCell"));
    setAttribute(Qt::WA_Hover);
    connect(_loader, &ViewerImageLoader::decoded, this, [this](const QString &, const QImage &image, bool final) {
        // A null final picture leaves the screen-size one on view.
        if (!image.isNull() || !final) {
            _image = image;
            _placeBar();
            update();
        }
    });
    if (withBar) {
        _bar = new QWidget(this);
        _bar->setObjectName(QStringLiteral("compareCellBar"));
        _bar->setAttribute(Qt::WA_StyledBackground);
        _bar->setStyleSheet(QStringLiteral("#compareCellBar { %1 }").arg(Theme::fillStyle(Theme::blackAt(0.6), 8)));
        auto *row = new QHBoxLayout(_bar);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(15);
        if (withEdit) {
            _edit = new QToolButton(_bar);
            _edit->setObjectName(QStringLiteral("compareCellEdit"));
            _edit->setAutoRaise(true);
            _edit->setFocusPolicy(Qt::NoFocus);
            _edit->setCursor(Qt::PointingHandCursor);
            _edit->setIcon(IconFont::icon(IconNames::bianjisekuai, 16, Theme::text().name()));
            _edit->setIconSize(QSize(16, 16));
            _edit->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
            connect(_edit, &QToolButton::clicked, this, &ViewerCompareCell::editClicked);
            row->addWidget(_edit);
        }
        _select = new ViewerCheckToggle(_bar);
        connect(_select, &ViewerCheckToggle::clicked, this, &ViewerCompareCell::selectClicked);
        row->addWidget(_select);
        // Sized before it is hidden, as _placeBar() needs the bar's height while it is not shown.
        _bar->adjustSize();
        _bar->hide();
    }
    refresh();
}

// The photo must not be null. When its path has changed, a visible cell reloads at once and a
// hidden one at its next resize; the old picture stays until the new one arrives.
void ViewerCompareCell::refresh()
{
    if (_select)
        _select->setChecked(_photo->status > 0);
    if (_loader->path() != _photo->path && isVisible())
        _load();
    update();
}

void ViewerCompareCell::_load()
{
    // The loader counts device pixels: a cell of 800 by 600 at ratio 1.5 asks for 1200 by 900.
    const qreal ratio = devicePixelRatioF();
    _loader->request(_photo->path, QSize(int(width() * ratio), int(height() * ratio)));
}

void ViewerCompareCell::setHovered(bool hovered)
{
    _hovered = hovered;
    if (_bar)
        _bar->setVisible(hovered);
    update();
}

// The box and the bar stand on the photo's corners.
QRect ViewerCompareCell::compareBoxRect() const
{
    const QRect picture = pictureRect().toRect();
    // QRect::right() is the last column inside, hence the 1: a picture 400 wide at x 0 puts the
    // box at 376, leaving 5 pixels free on its right. Painting and clicking share this rectangle.
    return QRect(picture.right() + 1 - 5 - 19, picture.top() + 5, 19, 19);
}

// A picture of 2000 by 1000 in a cell of 800 by 600 becomes 800 by 400 at (0, 100); one of 300 by
// 200 keeps its size at (250, 200).
QRectF ViewerCompareCell::pictureRect() const
{
    if (_image.isNull())
        return QRectF(rect());
    QSizeF fitted = QSizeF(_image.size());
    // Reduced to fit, never enlarged.
    if (fitted.width() > width() || fitted.height() > height())
        fitted = fitted.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void ViewerCompareCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target = pictureRect();
    if (!_image.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(target, 4, 4);
        p.save();
        p.setClipPath(clip);
        p.drawImage(target, _image);
        // Lifts the rounded clip before the frame and the box are drawn.
        p.restore();
    }
    if (_hovered) {
        if (!_image.isNull()) {
            p.setPen(QPen(Theme::text(), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(target.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        }
        viewerPaintCompareBox(p, compareBoxRect());
    }
}

// Has to run after each change of the picture or the cell size, as both move the photo's corner.
void ViewerCompareCell::_placeBar()
{
    if (_bar) {
        const QRect picture = pictureRect().toRect();
        _bar->move(picture.left() + 10, picture.bottom() + 1 - 10 - _bar->height());
    }
}

void ViewerCompareCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _placeBar();
    // Once the current photo is shown, a resize only refits it. Before that each resize asks again
    // with the new size, which drops the decode under way.
    if (_image.isNull() || _loader->path() != _photo->path)
        _load();
}

void ViewerCompareCell::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void ViewerCompareCell::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void ViewerCompareCell::mouseReleaseEvent(QMouseEvent *event)
{
    // The box is painted only while hovered, so only then does it take clicks.
    if (event->button() == Qt::LeftButton && _hovered && compareBoxRect().contains(event->position().toPoint()))
        emit compareClicked();
}

// A comparison has no zoom.
void ViewerCompareCell::wheelEvent(QWheelEvent *event)
{
    // Accepted so that the wheel does not travel on to the parent widget.
    event->accept();
}

void ViewerCompareCell::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The default handler would let the double click pass to the parent.
    event->accept();
}

} // namespace vantrel
