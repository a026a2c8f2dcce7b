/*
 * Plays a project's photos one after another on an endless pager whose page numbers are wrapped
 * onto the photo list. Once _loadPhotos has filled _photos, _advance ticks call advance(), which
 * picks the next effect and page and starts _move; that animation drives _position, and _settled
 * tidies up when it ends. paintEvent turns _position into at most two pages drawn with the current
 * effect. Pictures reach _pictures through _fetch, ahead of time or on demand from painting, and
 * are decoded off the GUI thread. _playing, _touched and _controlsShown steer the controls, so a
 * change to them is followed by _updateControls.
 */
#include "page/onsite/project_local_play_page.h"

#include "controller/onsite/onsite_rules.h"
#include "platform/background_work.h"
#include "platform/router.h"
#include "service/photo_draft_service.h"
#include "widget/cached_image/cached_image_reader.h"
#include "widget/cached_image/custom_cache_manager.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"

#include <QDebug>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace vantrel {

namespace {

constexpr int kPlayCloseSize = 40;
constexpr int kPlayCloseInset = 16;
constexpr int kPlayCentreSize = 72;

// Decoded straight to fit the screen, so a 6000 x 4000 photo never lies
// in memory at its full size.
QImage playDecode(const QString &path, QByteArray bytes, QSize screen)
{
    return readCachedImage(path, std::move(bytes), [screen](QSize own) {
        // On a 1920 x 1080 screen a 6000 x 4000 photo becomes 1620 x 1080, the height being the
        // tighter limit. A photo that already fits gives an invalid size, so no enlargement is
        // asked for.
        if (screen.isValid() && (own.width() > screen.width() || own.height() > screen.height()))
            return own.scaled(screen, Qt::KeepAspectRatio);
        return QSize();
    });
}

} // namespace

// The children are placed by hand in resizeEvent, not by a layout. _updateControls and _loadPhotos
// touch the ring, the failure view and both buttons, so they run last, once these exist.
ProjectLocalPlayPage::ProjectLocalPlayPage(Project project, QWidget *parent)
    : QWidget(parent), _project(std::move(project)), _move(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("projectLocalPlayPage"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and a plain move would not
    // bring up the controls.
    setMouseTracking(true);
    setCursor(Qt::BlankCursor);
    // A step starts every 2 s and its move takes 1 s, which leaves each photo about 1 s at rest.
    _advance.setInterval(kAdvanceMs);
    connect(&_advance, &QTimer::timeout, this, [this] {
        // The timer goes on ticking while the page is hidden, so the check here is what keeps a
        // hidden page on its photo.
        if (_playing && !_photos.isEmpty() && isVisible())
            advance();
    });
    _controlsTimer.setSingleShot(true);
    _controlsTimer.setInterval(kControlsMs);
    connect(&_controlsTimer, &QTimer::timeout, this, [this] {
        if (!_playing)
            return;
        _controlsShown = false;
        _updateControls();
    });
    _move->setDuration(kMoveMs);
    _move->setEasingCurve(QEasingCurve::InOutCubic);
    // _position is a fractional page number: at 2.3, page 2 has moved out by three tenths of the
    // width.
    connect(_move, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _position = v.toReal();
        update();
    });
    // Qt emits finished when the animation reaches its end, not on stop(), so a move cut short by
    // another advance() does not settle.
    connect(_move, &QVariantAnimation::finished, this, &ProjectLocalPlayPage::_settled);

    _ring = new ProgressRing(36, this);
    _failedView = new ReadFailedView([this] { _loadPhotos(); }, this);
    _failedView->hide();
    // Created after the failure view, which covers the whole page, so that it is stacked above it
    // and can still be clicked.
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("playClose"));
    _close->setText(QStringLiteral("\u2715"));
    _close->setFixedSize(kPlayCloseSize, kPlayCloseSize);
    // Focus has to stay on the page, or Space would press a clicked button instead of reaching
    // keyPressEvent.
    _close->setFocusPolicy(Qt::NoFocus);
    _close->setCursor(Qt::PointingHandCursor);
    _close->setStyleSheet(QStringLiteral("QToolButton { %1 %2 border: none; }")
                              .arg(Theme::textStyle(Theme::text(), 16), Theme::fillStyle(Theme::blackAt(0.4), 20)));
    connect(_close, &QToolButton::clicked, this, &ProjectLocalPlayPage::closePage);
    _centre = new QToolButton(this);
    _centre->setObjectName(QStringLiteral("playCentre"));
    _centre->setFixedSize(kPlayCentreSize, kPlayCentreSize);
    _centre->setFocusPolicy(Qt::NoFocus);
    _centre->setCursor(Qt::PointingHandCursor);
    _centre->setStyleSheet(QStringLiteral("QToolButton { %1 %2 border: none; }")
                               .arg(Theme::textStyle(Theme::text(), 26), Theme::fillStyle(Theme::blackAt(0.5), 36)));
    connect(_centre, &QToolButton::clicked, this, [this] {
        togglePlay();
        if (_playing)
            showControls();
    });
    _updateControls();
    _loadPhotos();
}

ProjectLocalPlayPage::~ProjectLocalPlayPage()
{
    _advance.stop();
    _controlsTimer.stop();
}

QString ProjectLocalPlayPage::routeName()
{
    return QStringLiteral("projectLocalPlay");
}

bool ProjectLocalPlayPage::open(const Project &project)
{
    Router *router = Router::shared();
    return router && router->push(routeName(), {{QStringLiteral("project"), QVariant::fromValue(project)}});
}

// Built on first use and never deleted, so the one store outlives each page and keeps serving the
// next.
CustomCacheManager &ProjectLocalPlayPage::store()
{
    static CustomCacheManager *cache = [] {
        CustomCacheConfig config;
        config.folder = QDir::temp().filePath(QStringLiteral("vantrelImageCache"));
        return new CustomCacheManager(config);
    }();
    return *cache;
}

bool ProjectLocalPlayPage::controlsVisible() const
{
    return OnsiteRules::controlsVisible(_touched, _controlsShown, _playing);
}

QString ProjectLocalPlayPage::effect() const
{
    return OnsiteRules::effects().at(_effect % OnsiteRules::effects().size());
}

// Runs at construction and again as the retry of the failure view. A failed read leaves _photos as
// it was, and an empty list starts neither the preloading nor the timer.
void ProjectLocalPlayPage::_loadPhotos()
{
    _loading = true;
    _failedView->hide();
    _updateControls();
    PhotoDraftService().getList(_project.id, 0, kLimit, 0, this, [this](QList<PhotoDraft> photos, const CallStatus &status) {
        if (!status.ok()) {
            // A read that failed is not "no photos to play".
            _loading = false;
            _failedView->setStatus(status);
            _failedView->show();
            ReadFailedView::showErrorBar(status);
            _updateControls();
            return;
        }
        setPhotos(photos);
        if (!_photos.isEmpty()) {
            _preloadImages(_index);
            _startAutoPlay();
        }
    });
}

void ProjectLocalPlayPage::setPhotos(const QList<PhotoDraft> &photos)
{
    _photos = photos.mid(0, kLimit);
    _loading = false;
    _updateControls();
    update();
}

void ProjectLocalPlayPage::setPicture(const QString &url, const QImage &picture)
{
    _pictures.insert(url, picture);
    update();
}

// The move is stopped first, or its next value would overwrite the position. _index stays as it is
// until the next advance() works it out from _page.
void ProjectLocalPlayPage::setPagerPosition(qreal position)
{
    _move->stop();
    _position = position;
    _page = qint64(std::floor(position));
    update();
}

// Starting a running QTimer restarts it, so after a resume the next step is a full interval away.
// Photos that arrive during a pause do not start the show.
void ProjectLocalPlayPage::_startAutoPlay()
{
    if (_playing)
        _advance.start();
}

void ProjectLocalPlayPage::advance()
{
    if (_photos.isEmpty())
        return;
    _effect = (_effect + 1) % int(OnsiteRules::effects().size());
    // The page after the one the pager is on or moving to.
    ++_page;
    const int n = int(_photos.size());
    // _page only counts up here, while _index must stay within the list: with 5 photos, page 7 is
    // photo 2. Adding n before the second modulo also handles negative pages, so -1 is photo 4.
    _index = int(((_page % n) + n) % n);
    _move->stop();
    // Starts from where the pager is now, not from a whole page. A step during a move, say at 2.4
    // on the way to 3, glides on to 4 without a jump.
    _move->setStartValue(_position);
    _move->setEndValue(qreal(_page));
    _move->start();
}

void ProjectLocalPlayPage::_settled()
{
    if (_photos.isEmpty())
        return;
    const int n = int(_photos.size());
    _index = int(((_page % n) + n) % n);
    _preloadImages(_index);
    // Only the pictures around the one on screen stay decoded.
    QSet<QString> keep;
    for (const int i : OnsiteRules::preloadIndices(_index, n))
        keep.insert(_photos.at(i).url);
    // erase() invalidates the iterator it is given, so the loop goes on from the one it returns.
    for (auto it = _pictures.begin(); it != _pictures.end();)
        it = keep.contains(it.key()) ? std::next(it) : _pictures.erase(it);
}

// _preloaded records what was asked for, not what is still decoded. A photo whose picture _settled
// has dropped is skipped here and fetched again by _paintPage when it is drawn.
void ProjectLocalPlayPage::_preloadImages(int center)
{
    for (const int i : OnsiteRules::preloadIndices(center, int(_photos.size()))) {
        const QString url = _photos.at(i).url;
        if (_preloaded.contains(url))
            continue;
        _preloaded.insert(url);
        _fetch(url, true);
    }
}

// An address stays in _fetching until its decode has ended, not just its download. Repaints call
// this again and again for a picture on its way, and that entry stops them from starting it twice.
void ProjectLocalPlayPage::_fetch(const QString &url, bool preload)
{
    if (_fetching.contains(url) || _pictures.contains(url))
        return;
    _fetching.insert(url);
    // Measured here on the GUI thread and copied along, so the worker never touches the widget.
    // The pixel ratio counts: 1280 x 720 at 1.5 decodes for 1920 x 1080.
    const QSize screen = (size().isValid() && !size().isEmpty() ? size() : QSize(1920, 1080)) * devicePixelRatioF();
    store().getFile(url, this, [this, url, preload, screen](const CachedFile &file) {
        if (!file.ok()) {
            _fetching.remove(url);
            if (preload) {
                // Forgetting the address lets a later preload try it again.
                _preloaded.remove(url);
                // Without the query: a signed address carries its token there.
                qDebug().noquote() << QStringLiteral("预加载图片失败: ")
                                          + QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString()
                                          + QStringLiteral(", 错误: ") + file.error;
            }
            _failed.insert(url);
            update();
            return;
        }
        BackgroundWork::whenReady(this, QtConcurrent::run(playDecode, file.path, file.bytes, screen),
                                  [this, url](const QImage &image) {
                                      _fetching.remove(url);
                                      if (image.isNull())
                                          _failed.insert(url);
                                      else
                                          _pictures.insert(url, image);
                                      update();
                                  });
    });
}

// A resume steps on at once instead of waiting out the interval. A pause stops only the timer, so
// a move already under way runs to its end.
void ProjectLocalPlayPage::togglePlay()
{
    _playing = !_playing;
    _touched = true;
    if (_playing) {
        if (isVisible())
            advance();
        _startAutoPlay();
        showControls();
        return;
    }
    _advance.stop();
    _controlsShown = true;
    _controlsTimer.stop();
    _updateControls();
}

// Each call while playing restarts the single-shot timer, so the controls go 2 s after the last
// movement, not the first. While paused nothing hides them.
void ProjectLocalPlayPage::showControls()
{
    _controlsShown = true;
    _touched = true;
    if (_playing)
        _controlsTimer.start();
    else
        _controlsTimer.stop();
    _updateControls();
}

void ProjectLocalPlayPage::_updateControls()
{
    const bool visible = controlsVisible();
    const bool loaded = !_loading && !_photos.isEmpty();
    // Loading and empty, the close button is always there.
    _close->setVisible(visible || !loaded);
    _centre->setVisible(visible && loaded);
    _centre->setText(_playing ? QStringLiteral("\u275A\u275A") : QStringLiteral("\u25B6"));
    _ring->setVisible(_loading);
    setCursor(visible || !loaded ? Qt::ArrowCursor : Qt::BlankCursor);
    update();
}

// Pops only when this page is on top, since otherwise the router would take away a different page.
void ProjectLocalPlayPage::closePage()
{
    _advance.stop();
    _controlsTimer.stop();
    _move->stop();
    _preloaded.clear();
    Router *router = Router::shared();
    if (router && router->currentPage() == this)
        router->pop();
}

void ProjectLocalPlayPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _close->move(width() - kPlayCloseInset - kPlayCloseSize, kPlayCloseInset);
    _centre->move((width() - kPlayCentreSize) / 2, (height() - kPlayCentreSize) / 2);
    _ring->move((width() - _ring->width()) / 2, (height() - _ring->height()) / 2);
    _failedView->setGeometry(rect());
}

void ProjectLocalPlayPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void ProjectLocalPlayPage::mouseMoveEvent(QMouseEvent *event)
{
    showControls();
    QWidget::mouseMoveEvent(event);
}

void ProjectLocalPlayPage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !_photos.isEmpty()) {
        togglePlay();
        showControls();
    }
}

void ProjectLocalPlayPage::keyPressEvent(QKeyEvent *event)
{
    // Accepted whatever the key, so none travels on to a parent widget. Auto-repeat is ignored
    // below, so holding Space toggles once.
    event->accept();
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        closePage();
        return;
    }
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && !_photos.isEmpty()) {
        togglePlay();
        showControls();
    }
}

void ProjectLocalPlayPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (_loading || !_failedView->isHidden())
        return;
    if (_photos.isEmpty()) {
        p.setPen(QColor(255, 255, 255, 60));
        QFont icon = Theme::font(48);
        p.setFont(icon);
        p.drawText(QRectF(0, height() / 2.0 - 80, width(), 60), Qt::AlignCenter, QStringLiteral("\U0001F5BC"));
        p.setPen(QColor(255, 255, 255, 128));
        p.setFont(Theme::font(14));
        p.drawText(QRectF(0, height() / 2.0, width(), 30), Qt::AlignCenter, QStringLiteral("没有任何照片可以播放"));
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // At 2.3 this draws page 2 at d = -0.3 and page 3 at d = 0.7. At exactly 2 the second page has
    // d = 1, lies fully outside and is skipped.
    const qint64 first = qint64(std::floor(_position));
    for (qint64 page = first; page <= first + 1; ++page) {
        const qreal d = width() > 0 ? qreal(page) - _position : 0;
        if (std::abs(d) >= 1)
            continue;
        _paintPage(p, int(page), d);
    }
}

void ProjectLocalPlayPage::_paintPage(QPainter &p, int page, qreal d)
{
    const int n = int(_photos.size());
    const PhotoDraft &photo = _photos.at(((page % n) + n) % n);
    const QSizeF screen(size());
    const OnsiteRules::EffectFrame frame = OnsiteRules::effectFrame(effect(), d, screen);
    if (frame.hidden)
        return;
    // In Qt's multiplication order the left matrix acts first: the effect works in the page's own
    // coordinates, then the page shifts by d widths. restore() keeps transform and opacity from
    // leaking into the next page.
    p.save();
    // The pager's own movement, then the effect.
    p.setTransform(frame.transform * QTransform::fromTranslate(d * screen.width(), 0));
    p.setOpacity(frame.opacity);
    const QRectF whole(QPointF(), screen);
    p.fillRect(whole, Qt::black);
    if (!frame.back) {
        // Looked up before _failed, so a picture that arrives after an earlier failure replaces
        // the warning sign.
        const auto found = _pictures.constFind(photo.url);
        if (found != _pictures.cend()) {
            // This scales up as well: a 600 x 400 picture fills 1620 x 1080 of a 1920 x 1080 page.
            QSizeF fitted = QSizeF(found->size()).scaled(screen, Qt::KeepAspectRatio);
            QRectF target(QPointF(), fitted);
            target.moveCenter(whole.center());
            p.drawImage(target, *found);
        } else if (_failed.contains(photo.url)) {
            p.setPen(Qt::white);
            p.setFont(Theme::font(32));
            p.drawText(whole, Qt::AlignCenter, QStringLiteral("\u26A0"));
        } else {
            // A white ring while the photo comes.
            p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
            // Angles are in sixteenths of a degree: from twelve o'clock, three quarters of a turn
            // clockwise.
            p.drawArc(QRectF(whole.center() - QPointF(18, 18), QSizeF(36, 36)), 90 * 16, -270 * 16);
            _fetch(photo.url, false);
        }
    }
    p.restore();
}

} // namespace vantrel
