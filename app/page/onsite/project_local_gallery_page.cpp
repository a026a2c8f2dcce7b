/*
 * Runs the large view of on-site picking for two lists: the project's drafts and its picked
 * photos. The shared page builds the widgets once in build(); afterwards refresh() redraws the
 * bars, photo and strip from the current index, the scale, the compared ids and the subclass's
 * shown(), while rebuildCompare() remakes the side-by-side cells. The subclasses supply the list,
 * its loading and what a pick click does, so each needs its controller before it calls build().
 * Controller signals lead back into refresh(). The index is a plain position, so code that
 * shortens the list has to move it as well.
 */
#include "page/onsite/project_local_gallery_page.h"

#include "controller/onsite/onsite_rules.h"
#include "iconfont/icon_font.h"
#include "page/onsite/onsite_photo_remark_dialog.h"
#include "widget/photo_viewer_strip.h"
#include "widget/photo_viewer_zoom_view.h"
#include "widget/cached_image/custom_cache_manager.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/clear_layout.h"
#include "widget/progress_ring.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/window_buttons/my_move_window.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vantrel {

namespace {

// Wait between showing the strip again and scrolling it to the current photo.
constexpr int kGalleryStripDelayMs = 150;
const QColor kGalleryPage(0x18, 0x18, 0x1A);
const QColor kGalleryYellow(0xFF, 0xEF, 0x81);
const QColor kGalleryDisabledIcon(0x88, 0x88, 0x88);

// A title bar or compare cell button showing this icon.
QToolButton *galleryIconButton(QWidget *parent, const QString &name, IconNames icon)
{
    QToolButton *button = PhotoViewerBase::iconButton(parent, name);
    button->setIcon(IconFont::icon(icon, 18, Theme::text().name()));
    return button;
}

// The request width of a picture shown `side` wide: rounded up to 200 so
// near sizes share one fetched copy.
int galleryRequestWidth(qreal side, qreal dpr)
{
    // For example, 300 wide at a ratio of 1.5 is 450 device pixels, or 2.25 steps, which rounds up
    // to 600. The outer max keeps a side of zero from asking for a width of 0.
    return std::max(200, int(std::ceil(side * dpr / 200.0)) * 200);
}

// The pick toggle: a round mark 17 wide and "选择", "已选" or "必选".
class OnsiteGalleryPickToggle : public QAbstractButton
{
public:
    explicit OnsiteGalleryPickToggle(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(28);
    }
    // A null photo reads as not picked, so the toggle can be drawn while nothing is on view. The
    // width follows the text: with a label 24 wide it is 17 + 6 + 24 + 8 = 55, and 18 more leaves
    // room for the must-pick flag.
    void setPhoto(const PhotoDraft *photo)
    {
        _picked = photo && photo->status == 1;
        _mustPick = _picked && photo->lockStatus == 1;
        setText(!_picked ? QStringLiteral("选择") : _mustPick ? QStringLiteral("必选") : QStringLiteral("已选"));
        setFixedWidth(17 + 6 + fontMetrics().horizontalAdvance(text()) + (_mustPick ? 18 : 0) + 8);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Centred in the fixed height of 28, so the mark starts 5.5 down. The label and flag are
        // placed from its right edge, and the width set in setPhoto() has to cover them.
        const QRectF mark(4, (height() - 17) / 2.0, 17, 17);
        if (_picked) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::accent());
            p.drawEllipse(mark);
            QPainterPath check;
            check.moveTo(mark.left() + 4.5, mark.center().y());
            check.lineTo(mark.left() + 7.5, mark.center().y() + 3);
            check.lineTo(mark.right() - 4, mark.top() + 5.5);
            p.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(check);
        } else {
            p.setPen(QPen(Qt::white, 1.2));
            p.setBrush(Theme::blackAt(0.3));
            // Drawn half a pixel inside, so the outline stays within the same 17 as the filled
            // mark.
            p.drawEllipse(mark.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        p.setPen(Theme::text());
        const QRectF label(mark.right() + 6, 0, width() - mark.right() - 6, height());
        p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
        if (_mustPick) {
            p.setPen(Theme::accent());
            p.drawText(QRectF(label.left() + fontMetrics().horizontalAdvance(text()) + 2, 0, 16, height()),
                       Qt::AlignCenter, QStringLiteral("\u2691"));
        }
    }

private:
    bool _picked = false;
    // Holds only together with _picked: a locked photo that is not picked still reads "选择".
    bool _mustPick = false;
};

// One photo of the comparison: the whole picture fitted with rounded
// corners; under the pointer a white border, its checked compare box and
// the bar with the tags-and-remark button and the pick toggle.
class OnsiteGalleryCompareCell : public QWidget
{
    static constexpr qreal kCompareCellRadius = 8;

public:
    // The cell reads the photo's pick once, here, and has no way to update it. A changed pick,
    // list or cell size therefore needs new cells from rebuildCompare().
    OnsiteGalleryCompareCell(OnsiteGalleryPage *page, OnsitePhoto photo, QSize size, QWidget *parent)
        : QWidget(parent), _photo(std::move(photo))
    {
        setObjectName(QStringLiteral("onsiteCompareCell"));
        setFixedSize(size);
        _view = new PhotoZoomView(this);
        // The picture covers the whole cell, so it lets the mouse through; otherwise it would take
        // the events itself instead of leaving them to the cell.
        _view->setAttribute(Qt::WA_TransparentForMouseEvents);
        _view->setGeometry(rect());
        _view->setCornerRadius(kCompareCellRadius);
        _view->setUrl(_photo->url, galleryRequestWidth(size.width(), devicePixelRatioF()));
        _box = new QToolButton(this);
        _box->setObjectName(QStringLiteral("onsiteCompareBox"));
        _box->setFixedSize(19, 19);
        _box->setText(QStringLiteral("\u2713"));
        _box->setStyleSheet(QStringLiteral("QToolButton { background: white; color: black; border: none;"
                                           " border-radius: 3px; font-size: 12px; }"));
        _box->move(width() - 19 - 10, 10);
        // The handler holds the page and its own copy of the photo handle, not the cell, because
        // checkToCompare() rebuilds the row and discards the cell whose box was clicked.
        connect(_box, &QToolButton::clicked, page, [page, photo = _photo] { page->checkToCompare(photo); });
        _bar = new QWidget(this);
        _bar->setObjectName(QStringLiteral("onsiteCompareBar"));
        _bar->setAttribute(Qt::WA_StyledBackground);
        _bar->setStyleSheet(QStringLiteral("#onsiteCompareBar { %1 }").arg(Theme::fillStyle(Theme::blackAt(0.6), 6)));
        auto *row = new QHBoxLayout(_bar);
        row->setContentsMargins(6, 2, 6, 2);
        row->setSpacing(4);
        QToolButton *remark = galleryIconButton(_bar, QStringLiteral("onsiteCellRemark"), IconNames::bianjisekuai);
        connect(remark, &QToolButton::clicked, page, [page, photo = _photo] { page->openRemark(photo); });
        row->addWidget(remark);
        auto *pick = new OnsiteGalleryPickToggle(_bar);
        pick->setObjectName(QStringLiteral("onsiteCellPick"));
        pick->setPhoto(_photo.get());
        // True marks the click as coming from a cell, which lets the picked gallery take the photo
        // out of the comparison once it is unpicked.
        connect(pick, &QAbstractButton::clicked, page, [page, photo = _photo] { page->pickToggle(photo, true); });
        row->addWidget(pick);
        // The bar takes its final size first, since its place is measured up from the cell's
        // bottom by its height.
        _bar->adjustSize();
        _bar->move(10, height() - _bar->height() - 10);
        _setHovered(false);
    }

protected:
    // Qt does not send a parent a leave event when the pointer moves onto its child, so the box
    // and the bar stay up while they are being used.
    void enterEvent(QEnterEvent *) override { _setHovered(true); }
    void leaveEvent(QEvent *) override { _setHovered(false); }
    void paintEvent(QPaintEvent *) override
    {
        if (!_hovered)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), kCompareCellRadius, kCompareCellRadius);
    }

private:
    void _setHovered(bool hovered)
    {
        _hovered = hovered;
        _box->setVisible(hovered);
        _bar->setVisible(hovered);
        update();
    }

    OnsitePhoto _photo;
    PhotoZoomView *_view;
    QToolButton *_box;
    QWidget *_bar;
    bool _hovered = false;
};

} // namespace

// A negative start becomes 0. The upper end cannot be checked yet, because shown() belongs to the
// subclass, which does not exist while this constructor runs; for the same reason build() is left
// to the subclass.
OnsiteGalleryPage::OnsiteGalleryPage(Project project, int startIndex, bool thumbsShown, QWidget *parent)
    : PhotoViewerBase(QStringLiteral("onsiteGalleryPage"), kGalleryPage, parent), _project(std::move(project)),
      _current(std::max(0, startIndex)), _thumbsShown(thumbsShown)
{
}

OnsiteGalleryPage::~OnsiteGalleryPage() = default;

// Gives a null photo when the index lies outside the list, as with an empty or not yet loaded one.
// Callers test the result before using it.
OnsitePhoto OnsiteGalleryPage::currentPhoto() const
{
    const OnsitePhotos &list = shown();
    return _current >= 0 && _current < list.size() ? list.at(_current) : OnsitePhoto();
}

// Makes the widgets in screen order and fills them at the end. refresh() tests only _zoom for null
// and then uses the bars, arrows, ring and strip, so it must not run until they have all been
// made.
void OnsiteGalleryPage::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_makeTitleBar());

    auto *viewing = new QWidget(this);
    auto *stack = new QVBoxLayout(viewing);
    stack->setContentsMargins(0, 0, 0, 0);
    _zoom = new PhotoZoomView(viewing);
    stack->addWidget(_zoom, 1);
    _compareRow = new QWidget(viewing);
    _compareRow->setObjectName(QStringLiteral("onsiteCompareRow"));
    auto *cells = new QHBoxLayout(_compareRow);
    cells->setContentsMargins(20, 20, 20, 20);
    cells->setSpacing(20);
    stack->addWidget(_compareRow, 1);
    column->addWidget(viewing, 1);
    // A child of the zoom view, so it is placed in that view's coordinates and disappears with it
    // during a comparison.
    _ring = new ProgressRing(36, _zoom);
    std::tie(_prev, _next) = makeArrows(_zoom, QStringLiteral("onsitePrev"), QStringLiteral("onsiteNext"));

    auto *stripBox = new QWidget(this);
    auto *stripRow = new QVBoxLayout(stripBox);
    stripRow->setContentsMargins(20, 20, 20, 0);
    _strip = new PhotoThumbnailStrip(stripBox);
    stripRow->addWidget(_strip);
    column->addWidget(stripBox);
    _strip->setObjectName(QStringLiteral("onsiteStrip"));
    // While comparing, a click on a thumbnail adds or removes that photo instead of stepping to
    // it. The index is checked against the list as it is now.
    connect(_strip, &PhotoThumbnailStrip::activatedAt, this, [this](int index) {
        if (isComparing()) {
            if (index >= 0 && index < shown().size())
                checkToCompare(shown().at(index));
            return;
        }
        stepToThumbnail(index);
    });
    // The thumbnail's compare box works outside a comparison too, which is how one is started.
    connect(_strip, &PhotoThumbnailStrip::compareToggledAt, this, [this](int index) {
        if (index >= 0 && index < shown().size())
            checkToCompare(shown().at(index));
    });
    loadMoreAtEnd(_strip);
    column->addWidget(_makeBottomBar());
    // The view can change its own transform, so _scale is copied back from it here. Without this
    // the zoom buttons would step from an outdated scale.
    connect(_zoom, &PhotoZoomView::transformChanged, this, [this] {
        _scale = _zoom->scale();
        _showZoomBounds();
        // Zoomed in, the photo comes in full.
        if (_scale > 1.01)
            _loadCurrent();
    });
    // Only now does every widget exist. refresh() decides which bars and views are visible, then
    // rebuildCompare() fills the row.
    refresh();
    rebuildCompare();
}

// Puts two bars in the same row, one for a single photo and one for the comparison; refresh()
// shows one and hides the other. The close button sits outside both, so it stays in either mode.
QWidget *OnsiteGalleryPage::_makeTitleBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("onsiteGalleryTitleBar"));
    bar->setFixedHeight(OnsiteRules::kTitleBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    _singleBar = new QWidget(bar);
    auto *single = new QHBoxLayout(_singleBar);
    single->setContentsMargins(20, 0, 0, 0);
    single->setSpacing(0);
    _position = new QLabel(_singleBar);
    _position->setObjectName(QStringLiteral("onsitePosition"));
    _position->setTextFormat(Qt::RichText);
    _position->setFont(Theme::font(14));
    single->addWidget(_position);
    single->addSpacing(30);
    _recommend = new QLabel(QStringLiteral("推荐"), _singleBar);
    _recommend->setFont(Theme::font(11));
    _recommend->setStyleSheet(QStringLiteral("background: %1; color: black; border-radius: 3px; padding: 1px 5px;")
                                  .arg(kGalleryYellow.name()));
    // A small label on the bar's middle line, not a block of its height.
    single->addWidget(_recommend, 0, Qt::AlignVCenter);
    single->addSpacing(8);
    _name = new QLabel(_singleBar);
    Theme::styleLabel(_name, 12, Theme::faintText());
    single->addWidget(_name);
    QToolButton *help = helpButton(_singleBar, QStringLiteral("onsiteHelp"),
                                   {QStringLiteral("空格键：选择/取消选择"), QStringLiteral("回车键：添加标签和备注")});
    _remark = galleryIconButton(_singleBar, QStringLiteral("onsiteRemark"), IconNames::bianjisekuai);
    // The photo is looked up at the click, not when the bar is made, because the current index
    // moves on.
    connect(_remark, &QToolButton::clicked, this, [this] {
        if (OnsitePhoto photo = currentPhoto())
            openRemark(photo);
    });
    std::tie(_zoomOut, _zoomIn) =
        makeZoomButtons(_singleBar, QStringLiteral("onsiteZoomOut"), QStringLiteral("onsiteZoomIn"));
    auto *pick = new OnsiteGalleryPickToggle(_singleBar);
    pick->setObjectName(QStringLiteral("onsitePick"));
    connect(pick, &QAbstractButton::clicked, this, [this] {
        if (OnsitePhoto photo = currentPhoto())
            pickToggle(photo, false);
    });
    // Kept as the base type, as the toggle's class is local to this source. refresh() casts it
    // back, so nothing else may be stored here.
    _pick = pick;
    addTitleButtons(single, _singleBar, {help, _remark, _zoomOut, _zoomIn, pick});
    row->addWidget(_singleBar, 1);

    _compareBar = new QWidget(bar);
    auto *compare = new QHBoxLayout(_compareBar);
    compare->setContentsMargins(0, 0, 0, 0);
    compare->setSpacing(0);
    auto *back = new QToolButton(_compareBar);
    back->setObjectName(QStringLiteral("onsiteCompareBack"));
    back->setFixedSize(44, 44);
    back->setText(QStringLiteral("\u2190"));
    back->setCursor(Qt::PointingHandCursor);
    back->setFocusPolicy(Qt::NoFocus);
    back->setStyleSheet(QStringLiteral("QToolButton { %1 border: none; background: transparent; } QToolButton:hover { %2 }")
                            .arg(Theme::textStyle(Theme::text(), 18), Theme::fillStyle(Theme::whiteAt(0.1))));
    connect(back, &QToolButton::clicked, this, &OnsiteGalleryPage::endCompare);
    compare->addWidget(back);
    compare->addSpacing(25);
    _compareText = new QLabel(_compareBar);
    _compareText->setObjectName(QStringLiteral("onsiteCompareText"));
    Theme::styleLabel(_compareText, 14, Theme::text());
    compare->addWidget(_compareText);
    compare->addWidget(new MyMoveWindow(_compareBar), 1);
    row->addWidget(_compareBar, 1);

    auto *close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("onsiteGalleryClose"));
    close->setText(QStringLiteral("\u2715"));
    close->setFixedSize(46, OnsiteRules::kTitleBarHeight);
    close->setFocusPolicy(Qt::NoFocus);
    close->setStyleSheet(QStringLiteral("QToolButton { %1 border: none; } QToolButton:hover { %2 }")
                             .arg(Theme::textStyle(Theme::text(), 14), Theme::fillStyle(Theme::closeHover())));
    connect(close, &QToolButton::clicked, this, &OnsiteGalleryPage::closePage);
    row->addWidget(close);
    return bar;
}

QWidget *OnsiteGalleryPage::_makeBottomBar()
{
    auto *bar = new QWidget(this);
    bar->setFixedHeight(OnsiteRules::kBottomBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 0, 20, 0);
    _stripToggle = new QPushButton(bar);
    _stripToggle->setObjectName(QStringLiteral("onsiteStripToggle"));
    _stripToggle->setFlat(true);
    _stripToggle->setFocusPolicy(Qt::NoFocus);
    _stripToggle->setCursor(Qt::PointingHandCursor);
    _stripToggle->setFont(Theme::font(12));
    _stripToggle->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; background: transparent; }")
                                    .arg(Theme::textStyle(Theme::secondaryText())));
    connect(_stripToggle, &QPushButton::clicked, this, &OnsiteGalleryPage::toggleStrip);
    row->addWidget(_stripToggle);
    row->addStretch(1);
    std::tie(_bottomZoomOut, _bottomZoomIn) =
        makeZoomButtons(bar, QStringLiteral("onsiteBottomZoomOut"), QStringLiteral("onsiteBottomZoomIn"));
    row->addWidget(_bottomZoomOut);
    row->addWidget(_bottomZoomIn);
    return bar;
}

// The title bar and the bottom bar each have a pair of zoom buttons. Both are set here from the
// one scale, so they cannot disagree.
void OnsiteGalleryPage::_showZoomBounds()
{
    const bool canOut = _scale > OnsiteRules::kMinZoom;
    const bool canIn = _scale < OnsiteRules::kMaxZoom;
    showZoomBounds(_zoomOut, _zoomIn, canOut, canIn, kGalleryDisabledIcon);
    showZoomBounds(_bottomZoomOut, _bottomZoomIn, canOut, canIn, kGalleryDisabledIcon);
}

// Redraws everything except the compare cells from the page's state. Code that changes the index,
// the compared ids or the strip's visibility calls this afterwards; if the comparison changed,
// rebuildCompare() has to run too.
void OnsiteGalleryPage::refresh()
{
    if (!_zoom)
        return;
    const OnsitePhotos &list = shown();
    // Not ready means either that the subclass is still loading or that the index is past the end.
    // Then there is no photo, the position and name are blank, the arrows are hidden and the ring
    // shows.
    const bool ready = isReady() && _current < list.size();
    const OnsitePhoto photo = ready ? currentPhoto() : OnsitePhoto();
    const bool comparing = isComparing();
    _singleBar->setVisible(!comparing);
    _compareBar->setVisible(comparing);
    _compareText->setText(QStringLiteral("正在对比%1张照片").arg(_compare.size()));
    // The index counts from 0 and the label from 1: index 4 of 12 photos reads "5 / 12".
    _position->setText(photo ? QStringLiteral("<span style='color:white'>%1</span>"
                                              "<span style='color:rgba(255,255,255,0.5)'> / %2</span>")
                                   .arg(_current + 1)
                                   .arg(list.size())
                             : QString());
    _recommend->setVisible(photo && photo->isRecommend > 0);
    _name->setText(photo ? photo->originalName : QString());
    static_cast<OnsiteGalleryPickToggle *>(_pick)->setPhoto(photo.get());
    _pick->setVisible(bool(photo));
    _remark->setVisible(bool(photo));
    _showZoomBounds();
    _bottomZoomOut->setVisible(!comparing);
    _bottomZoomIn->setVisible(!comparing);
    _stripToggle->setText(_thumbsShown ? QStringLiteral("\u2228  隐藏缩略图") : QStringLiteral("\u2227  显示缩略图"));

    _zoom->setVisible(!comparing);
    _compareRow->setVisible(comparing);
    // With three photos, index 0 has only the next arrow, index 1 has both and index 2 only the
    // previous one.
    _prev->setVisible(ready && _current >= 1);
    _next->setVisible(ready && _current < list.size() - 1);
    _ring->setVisible(!ready);
    placeArrows();

    QList<PhotoStripItem> items;
    items.reserve(list.size());
    for (const OnsitePhoto &p : list)
        items.append({p->url, p->status > 0, _compare.contains(p->id)});
    _strip->setItems(items);
    // While no photo is ready the strip gets -1 in place of a position.
    _strip->setCurrent(ready ? _current : -1);
    _strip->setCompareBoxes(true, comparing);
    // Hides the box around the strip, not just the strip, so its 20 pixel margins go as well.
    _strip->parentWidget()->setVisible(_thumbsShown);
    if (ready)
        _loadCurrent();
}

// Asks for the current photo at the width the view needs. It runs on each ready refresh and on
// each transform change while zoomed in, so it has to stay cheap to repeat.
void OnsiteGalleryPage::_loadCurrent()
{
    const OnsitePhoto photo = currentPhoto();
    if (!photo || !_zoom)
        return;
    const qreal dpr = devicePixelRatioF();
    // A view narrower than 400 is treated as 400. At 1250 wide and a ratio of 1 the request is
    // 1400; zoomed in, it becomes the picture's own width if that is known, or else 4 × 1400 =
    // 5600.
    int width = galleryRequestWidth(std::max(_zoom->width(), 400), dpr);
    if (_scale > 1.01)
        width = CustomCachedNetworkImage::ownWidthOf(photo->url).value_or(width * 4);
    _zoom->setUrl(photo->url, width);
    _prefetchAround();
}

// Fetches the next photo, then the previous one. The width is worked out as in _loadCurrent() for
// an unzoomed photo, so stepping to a neighbour asks for the very size fetched here; change both
// together.
void OnsiteGalleryPage::_prefetchAround()
{
    const OnsitePhotos &list = shown();
    const int width = galleryRequestWidth(std::max(_zoom->width(), 400), devicePixelRatioF());
    for (const int index : {_current + 1, _current - 1}) {
        if (index < 0 || index >= list.size())
            continue;
        _zoom->prefetch(list.at(index)->url, width);
    }
}

void OnsiteGalleryPage::_scrollStrip(bool animated)
{
    _strip->scrollToIndex(_current, width(), animated);
}

// The index must already be valid for shown(). It is stored first because both the redraw and the
// strip's scroll read it; the transform is then reset so the new photo starts fitted.
void OnsiteGalleryPage::stepTo(int index)
{
    _current = index;
    refresh();
    _scrollStrip();
    _zoom->resetTransform();
}

// An index outside the list is ignored.
void OnsiteGalleryPage::stepToThumbnail(int index)
{
    if (index < 0 || index >= shown().size())
        return;
    _strip->scrollToIndex(index, width());
    _current = index;
    // Reaching the last loaded thumbnail asks for more: with 40 photos loaded, index 39 does.
    // isLoadingMore() also answers true when there is no controller, so nothing is asked for then.
    if (index == shown().size() - 1 && !isLoadingMore())
        loadMore({});
    refresh();
}

// Does nothing when zoomStep() offers no further step, or during a comparison, when the zoom view
// is hidden.
void OnsiteGalleryPage::zoom(bool in)
{
    const std::optional<qreal> next = OnsiteRules::zoomStep(_scale, in);
    if (!next || isComparing())
        return;
    // Set before the animation starts, so the refresh below already shows the buttons for the new
    // scale and, above 1.01, asks for the larger picture.
    _scale = *next;
    _zoom->animateTo(OnsiteRules::zoomTarget(_scale, size()));
    refresh();
}

// Hands the compared ids, the current photo and the clicked one to OnsiteRules and applies its
// answer. A current photo is required because its id is part of the question.
void OnsiteGalleryPage::checkToCompare(const OnsitePhoto &photo)
{
    const OnsitePhoto current = currentPhoto();
    if (!photo || !current)
        return;
    const OnsiteRules::CompareStep step = OnsiteRules::checkToCompare(_compare, current->id, photo->id);
    if (step.refused)
        ViewUtil::showInfoBar(this, QStringLiteral("最多只能对比4张照片"));
    _compare = step.list;
    // The rule may name a photo for the single view to show. Since it comes as an id, its position
    // is searched for; if it is not in the list, the index stays as it was.
    if (step.singleOn) {
        const OnsitePhotos &list = shown();
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i)->id == *step.singleOn)
                _current = i;
        _scrollStrip();
    }
    // The bars and the strip's boxes follow the new ids first, then the cells are made from them.
    refresh();
    rebuildCompare();
}

// A comparison needs two photos: taking 7 out of [7, 9] would leave [9], so the list is emptied
// and the page is back to one photo. Only the cells are remade here; the caller must see to a
// refresh() for the bars to change over.
void OnsiteGalleryPage::removeFromCompare(qint64 id)
{
    _compare.removeAll(id);
    if (_compare.size() < 2)
        _compare.clear();
    rebuildCompare();
}

// The current index is untouched, so the single view comes back on the photo it stood at.
void OnsiteGalleryPage::endCompare()
{
    _compare.clear();
    refresh();
    rebuildCompare();
}

// Drops all cells and makes new ones; without a comparison the row stays empty. Cells have a fixed
// size worked out from the page, the number compared and whether the strip shows, so a change to
// the count or the strip needs another call.
void OnsiteGalleryPage::rebuildCompare()
{
    auto *row = static_cast<QHBoxLayout *>(_compareRow->layout());
    // Later: the chip or cell clicked may be the one that asked for this.
    clearLayout(row, WidgetLifetime::endsLater);
    if (!isComparing())
        return;
    const QSize cell = OnsiteRules::compareCellSize(size(), int(_compare.size()), _thumbsShown).toSize();
    row->addStretch(1);
    // The outer loop runs over the ids, so cells stand in the order of _compare, not of the list.
    // An id that is no longer in shown() gets no cell.
    for (const qint64 id : std::as_const(_compare)) {
        for (const OnsitePhoto &photo : shown())
            if (photo->id == id) {
                row->addWidget(new OnsiteGalleryCompareCell(this, photo, cell, _compareRow));
                break;
            }
    }
    row->addStretch(1);
}

void OnsiteGalleryPage::toggleStrip()
{
    _thumbsShown = !_thumbsShown;
    refresh();
    rebuildCompare();
    // The strip has just been made visible, so the scroll waits for the layout to settle. The
    // timer is tied to the page and does not fire once the page is gone.
    if (_thumbsShown)
        QTimer::singleShot(kGalleryStripDelayMs, this, [this] { _scrollStrip(); });
}

// A null controller is accepted and simply leaves the page without these updates. The connection
// ends with either side.
void OnsiteGalleryPage::followPicks(ProjectLocalSelectController *select)
{
    if (select)
        connect(select, &ProjectLocalSelectController::changed, this, [this] {
            refresh();
            // The cells show the picks as they are now.
            if (isComparing())
                rebuildCompare();
        });
}

bool OnsiteGalleryPage::refusedAsMustPick(const PhotoDraft &photo)
{
    // The same test as the toggle's "必选". The lock counts only for a picked photo, so a locked one
    // that is not picked can still be picked.
    const bool refused = photo.status == 1 && photo.lockStatus == 1;
    if (refused)
        ViewUtil::showInfoBar(this, QStringLiteral("必选照片不能取消"));
    return refused;
}

void OnsiteGalleryPage::openRemark(const OnsitePhoto &photo)
{
    // animatedFirstScroll() doubles as the dialog's fromPicked flag: it is true just for the
    // picked gallery. Overriding it merely to change the scrolling would also change what the
    // dialog is told.
    if (photo)
        OnsitePhotoRemarkDialog::open(this, photo, _project, animatedFirstScroll());
}

void OnsiteGalleryPage::keyPressEvent(QKeyEvent *event)
{
    // Every key is taken; while comparing, none acts.
    event->accept();
    if (!isComparing())
        PhotoViewerBase::keyPressEvent(event);
}

void OnsiteGalleryPage::viewerKey(QKeyEvent *event)
{
    const OnsitePhoto photo = currentPhoto();
    switch (event->key()) {
    case Qt::Key_Space:
        // A held key acts once: a repeat would flip the pick back and forth.
        if (!event->isAutoRepeat() && photo)
            pickToggle(photo, false);
        return;
    // Return is the main key and Enter the one on the number pad; both open the remark.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat() && photo)
            openRemark(photo);
        return;
    default:
        return;
    }
}

void OnsiteGalleryPage::firstShown()
{
    // Put off by one turn of the event loop, so that pending layout work can run before the strip
    // is scrolled.
    QTimer::singleShot(0, this, [this] { _scrollStrip(animatedFirstScroll()); });
}

void OnsiteGalleryPage::placeArrows()
{
    PhotoViewerBase::placeArrows();
    // Centred in the zoom view: a ring 36 wide in a view of 1000 by 600 goes to 482, 282.
    _ring->move((_zoom->width() - _ring->width()) / 2, (_zoom->height() - _ring->height()) / 2);
}

// The drafts gallery.

ProjectLocalSelectGalleryPage::ProjectLocalSelectGalleryPage(Project project, int startIndex, QWidget *parent)
    : OnsiteGalleryPage(project, startIndex, true, parent), _select(ProjectLocalSelectController::find(project.id))
{
    // The controller is looked up, not owned, and may be null. It is set in the initializer list,
    // before build() first reads shown(). The project is copied to the base, not moved, so its id
    // can still be read for that lookup.
    build();
    followPicks(_select);
}

QString ProjectLocalSelectGalleryPage::routeName()
{
    return QStringLiteral("projectLocalSelectGallery");
}

bool ProjectLocalSelectGalleryPage::open(const Project &project, int startIndex)
{
    return openRoute(routeName(),
                     {{QStringLiteral("project"), QVariant::fromValue(project)}, {QStringLiteral("index"), startIndex}});
}

// Returns a reference, so the empty list has to be static to outlive the call. _select turns null
// by itself when the controller is destroyed, and the page then sees no photos.
const OnsitePhotos &ProjectLocalSelectGalleryPage::shown() const
{
    static const OnsitePhotos none;
    return _select ? _select->photoList() : none;
}

bool ProjectLocalSelectGalleryPage::isLoadingMore() const
{
    // Without a controller this answers true, so callers that check it first do not ask for more.
    return !_select || _select->isLoadingMore();
}

void ProjectLocalSelectGalleryPage::loadMore(std::function<void()> done)
{
    // Without a controller the callback still runs, so a caller waiting for it can go on. It is
    // tested first because calling an empty std::function throws.
    if (_select)
        _select->loadMore(std::move(done));
    else if (done)
        done();
}

// Where the click came from makes no difference here: no photo leaves this list through a pick, so
// the comparison stays as it is.
void ProjectLocalSelectGalleryPage::pickToggle(const OnsitePhoto &photo, bool)
{
    if (photo && _select && !refusedAsMustPick(*photo))
        _select->check(*photo);
}

// The picked gallery.

ProjectLocalSelectedGalleryPage::ProjectLocalSelectedGalleryPage(Project project, int startIndex, QString tagName,
                                                                 QWidget *parent)
    : OnsiteGalleryPage(project, startIndex, false, parent)
{
    // The lease comes before build(), because shown() and isReady() read the controller through
    // it.
    _lease = Registry::shared().leaseTagged<ProjectLocalSelectedController>(
        ProjectLocalSelectController::tagOf(project.id), project, startIndex, std::move(tagName));
    build();
    if (ProjectLocalSelectedController *c = _lease.get())
        connect(c, &ProjectLocalSelectedController::changed, this, &ProjectLocalSelectedGalleryPage::_changed);
    followPicks(ProjectLocalSelectController::find(project.id));
    // Called once by hand: a controller that had loaded before the connection was made would
    // otherwise leave the start index unchecked.
    _changed();
}

QString ProjectLocalSelectedGalleryPage::routeName()
{
    return QStringLiteral("projectLocalSelectedGallery");
}

bool ProjectLocalSelectedGalleryPage::open(const Project &project, int startIndex, const QString &tagName)
{
    return openRoute(routeName(), {{QStringLiteral("project"), QVariant::fromValue(project)},
                                   {QStringLiteral("index"), startIndex},
                                   {QStringLiteral("tag"), tagName}});
}

const OnsitePhotos &ProjectLocalSelectedGalleryPage::shown() const
{
    static const OnsitePhotos none;
    return controller() ? controller()->filteredPhotos() : none;
}

bool ProjectLocalSelectedGalleryPage::isLoadingMore() const
{
    return !controller() || controller()->isLoadingMore();
}

void ProjectLocalSelectedGalleryPage::loadMore(std::function<void()> done)
{
    if (controller())
        controller()->loadMore(std::move(done));
    else if (done)
        done();
}

// False until the first load is done, which keeps the ring up instead of showing a photo from an
// unfinished list.
bool ProjectLocalSelectedGalleryPage::isReady() const
{
    return controller() && controller()->hasLoaded();
}

void ProjectLocalSelectedGalleryPage::_changed()
{
    ProjectLocalSelectedController *c = controller();
    // The start index is settled once, after the first load has finished and no further one is
    // running. Later changes skip this block and just redraw. For example, opening at index 12
    // with 8 photos loaded moves to index 7.
    if (c && !_settled && c->hasLoaded() && !c->isLoadingMore()) {
        _settled = true;
        // A list that came shorter than the photo asked for shows its last
        // photo; an empty one has nothing to show.
        if (shown().isEmpty()) {
            // The close is put off because this can run inside the constructor, before the page is
            // on screen. _settled is already set, so another change does not queue a second close.
            QTimer::singleShot(0, this, [this] { closePage(); });
            return;
        }
        if (currentIndex() >= shown().size())
            setCurrent(int(shown().size()) - 1);
    }
    refresh();
}

// Photos here are already picked, so a click means an unpick and asks first. A must-pick photo is
// turned away before the question appears.
void ProjectLocalSelectedGalleryPage::pickToggle(const OnsitePhoto &photo, bool fromCell)
{
    if (!photo || refusedAsMustPick(*photo))
        return;
    // The question may outlast the page, so the callback holds a guarded pointer and does nothing
    // once the page is gone. The photo handle is copied into it for the same reason.
    QPointer<ProjectLocalSelectedGalleryPage> self(this);
    ConfirmDialogOptions options;
    options.content = QStringLiteral("确定后，该照片将从已选照片中移除");
    options.callback = [self, photo, fromCell] {
        if (self)
            self->unpick(photo, fromCell);
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定不选这张照片了吗？"), options);
}

void ProjectLocalSelectedGalleryPage::unpick(const OnsitePhoto &photo, bool fromCell)
{
    ProjectLocalSelectedController *c = controller();
    if (!c || !photo)
        return;
    QPointer<ProjectLocalSelectedGalleryPage> self(this);
    // Everything below waits for the answer; on failure the list, the index and the comparison
    // stay as they are. The page and its controller are checked again because either may have gone
    // meanwhile.
    c->check(this, *photo, [self, photo, fromCell](bool ok) {
        if (!ok || !self || !self->controller())
            return;
        // The position has to be found before remove(), as afterwards the photo is no longer there
        // to find. A photo already missing gives -1 and leaves the index alone.
        const int removed = int(self->shown().indexOf(photo));
        if (removed >= 0)
            self->setCurrent(OnsiteRules::indexAfterRemoval(self->currentIndex(), removed));
        self->controller()->remove(photo->id);
        // Comes after remove(), so that the rebuilt cells are drawn from the shortened list.
        if (fromCell && self->compareList().contains(photo->id))
            self->removeFromCompare(photo->id);
        // Checked before the clamp below, which would turn the index into -1 for an empty list.
        if (self->shown().isEmpty()) {
            self->closePage();
            return;
        }
        // Keeps the index on the last photo at most: with 4 photos left, an index of 4 becomes 3.
        if (self->currentIndex() >= self->shown().size())
            self->setCurrent(int(self->shown().size()) - 1);
        // Comes last, when the list, the index and the comparison agree again, so that listeners
        // do not see a half-finished removal.
        self->controller()->notify();
    });
}

} // namespace vantrel
