/*
 * Shows one photo large above a strip of thumbnails, with a bar of buttons and a details panel
 * that opens at the side. The state is the own photo list, the index of the shown photo, the zoom
 * step and two flags; the widgets are set from these. Two refreshes share the work: _show refills
 * strip and picture after the list has changed, and ends in _sync, which sets labels, arrows,
 * buttons and details. Fetched pages go to the end of the list, so the index stays right. A
 * deletion runs through permission, question and removal before the list is touched, and late
 * answers check that the viewer still lives.
 */
#include "page/combo/showcase_gallery_page.h"

#include "controller/combo/combo_detail_controller.h"
#include "controller/combo/showcase_access.h"
#include "controller/portfolio/portfolio_detail_controller.h"
#include "platform/event_bus.h"
#include "page/combo/combo_dialogs.h"
#include "widget/photo_viewer_strip.h"
#include "widget/photo_viewer_zoom_view.h"
#include "widget/read_failed_view.h"
#include "widget/done_bar.h"
#include "page/project/project_cover_cache.h"
#include "platform/registry.h"
#include "service/photo_combo_service.h"
#include "service/photo_port_service.h"
#include "utils/common_util.h"
#include "utils/date_format_util.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrel {

namespace {

// The strip's and the arrows' icons, drawn as lines (white, grey when the
// button is disabled), so that they show whatever fonts the system has.
enum class ShowcaseGalleryIcon { help, info, remove, zoomOut, zoomIn, close, prev, next };

// Draws on a 40 x 40 pixel map (20 x 2.0) that counts as 20 x 20, so the coordinates below run
// from 0 to 20 and the lines stay sharp on dense screens. The ratio has to be set before the
// painter is made, or the drawing would fill just the upper left quarter. The fill is needed too,
// as a new pixmap starts with undefined content.
QPixmap showcaseGalleryPixmap(ShowcaseGalleryIcon icon, const QColor &colour)
{
    constexpr qreal ratio = 2.0;
    QPixmap pixmap(int(20 * ratio), int(20 * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring(2.5, 2.5, 15, 15);
    switch (icon) {
    case ShowcaseGalleryIcon::help: {
        painter.drawEllipse(ring);
        QPainterPath hook;
        hook.moveTo(7.6, 8.0);
        hook.cubicTo(7.6, 5.6, 12.4, 5.6, 12.4, 8.0);
        hook.cubicTo(12.4, 9.8, 10.0, 9.8, 10.0, 11.8);
        painter.drawPath(hook);
        // With the round cap of the pen a point comes out as a dot 1.6 across, which makes the
        // foot of the question mark.
        painter.drawPoint(QPointF(10.0, 14.3));
        break;
    }
    case ShowcaseGalleryIcon::info:
        painter.drawEllipse(ring);
        painter.drawLine(QPointF(10, 9), QPointF(10, 14));
        painter.drawPoint(QPointF(10, 6.3));
        break;
    case ShowcaseGalleryIcon::remove:
        painter.drawLine(QPointF(4, 5.5), QPointF(16, 5.5));
        painter.drawLine(QPointF(8, 5.5), QPointF(8.6, 3.5));
        painter.drawLine(QPointF(8.6, 3.5), QPointF(11.4, 3.5));
        painter.drawLine(QPointF(11.4, 3.5), QPointF(12, 5.5));
        painter.drawRoundedRect(QRectF(5.5, 5.5, 9, 11), 1.5, 1.5);
        painter.drawLine(QPointF(8.5, 8.5), QPointF(8.5, 13.5));
        painter.drawLine(QPointF(11.5, 8.5), QPointF(11.5, 13.5));
        break;
    // Both zoom icons share the lens, the handle and the level stroke; the upright stroke is what
    // turns the minus into a plus.
    case ShowcaseGalleryIcon::zoomIn:
    case ShowcaseGalleryIcon::zoomOut:
        painter.drawEllipse(QRectF(3, 3, 11, 11));
        painter.drawLine(QPointF(12.5, 12.5), QPointF(17, 17));
        painter.drawLine(QPointF(6, 8.5), QPointF(11, 8.5));
        if (icon == ShowcaseGalleryIcon::zoomIn)
            painter.drawLine(QPointF(8.5, 6), QPointF(8.5, 11));
        break;
    case ShowcaseGalleryIcon::close:
        painter.drawLine(QPointF(5, 5), QPointF(15, 15));
        painter.drawLine(QPointF(15, 5), QPointF(5, 15));
        break;
    case ShowcaseGalleryIcon::prev:
        painter.drawPolyline(QPolygonF({QPointF(12.5, 3.5), QPointF(6, 10), QPointF(12.5, 16.5)}));
        break;
    case ShowcaseGalleryIcon::next:
        painter.drawPolyline(QPolygonF({QPointF(7.5, 3.5), QPointF(14, 10), QPointF(7.5, 16.5)}));
        break;
    }
    return pixmap;
}

// Makes a flat icon button without a parent, so the caller has to put it into a layout or give it
// a parent. Both pixmaps are drawn up front: Qt picks the grey one by itself when the button is
// disabled, and _sync needs no more than setEnabled.
QPushButton *showcaseGalleryButton(ShowcaseGalleryIcon icon, const QString &name, const QString &tip = {})
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setFixedSize(32, 32);
    QIcon drawn;
    drawn.addPixmap(showcaseGalleryPixmap(icon, Qt::white), QIcon::Normal);
    drawn.addPixmap(showcaseGalleryPixmap(icon, QColor(0x66, 0x66, 0x66)), QIcon::Disabled);
    button->setIcon(drawn);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    // The keys stay with the viewer after a click on a button.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"
                                         " QPushButton:hover { %1 }")
                              .arg(Theme::fillStyle(Theme::whiteAt(0.1), 4)));
    return button;
}

// Turns the records of either photo service into the one type the viewer keeps, so that both kinds
// of owner share the same append step in loadMore.
template <class Record> QList<ShowcasePhoto> showcaseGalleryBase(const QList<Record> &records)
{
    QList<ShowcasePhoto> photos;
    photos.reserve(records.size());
    for (const Record &record : records)
        photos << record;
    return photos;
}

} // namespace

// Reads the size from the part before the last "-". For "x/a-800x600-1.jpg" the segment is
// "a-800x600-1.jpg", its parts are "a", "800x600" and "1.jpg", and the answer is 800 x 600.
// Without a "/" lastIndexOf gives -1 and the whole text is the segment. A missing "-", another
// pattern or a zero side ends in the fallback at the bottom.
QSize ShowcaseGalleryPage::sizeOf(const QString &url)
{
    // The last path segment only: a host or folder with "-" in it says nothing.
    const QString segment = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
    const QStringList parts = segment.split(QLatin1Char('-'));
    if (parts.size() >= 2) {
        // At most six digits a side, so toInt cannot overflow; the anchors refuse a part with
        // anything around the pair. The pattern is static and so compiled once.
        static const QRegularExpression pair(QStringLiteral("^([0-9]{1,6})x([0-9]{1,6})$"));
        const auto match = pair.match(parts.at(parts.size() - 2));
        if (match.hasMatch()) {
            const int w = match.captured(1).toInt();
            const int h = match.captured(2).toInt();
            // The pattern lets "0x600" through, so zero is refused here.
            if (w > 0 && h > 0)
                return {w, h};
        }
    }
    return {720, 720};
}

QString ShowcaseGalleryPage::routeName()
{
    return QStringLiteral("showcaseGallery");
}

QString ShowcaseGalleryPage::argsArgument()
{
    return QStringLiteral("args");
}

// The arguments travel as one QVariant under the name argsArgument() gives. That needs the
// metatype declaration at the end of the header; whoever builds the page has to look under the
// same name.
bool ShowcaseGalleryPage::open(const ShowcaseGalleryArgs &args)
{
    return openRoute(routeName(), {{argsArgument(), QVariant::fromValue(args)}});
}

// The list is copied from _args, not from the parameter, which has been moved from by then. This
// holds because the header declares _args before _photos, and members are initialised in that
// order.
ShowcaseGalleryPage::ShowcaseGalleryPage(ShowcaseGalleryArgs args, QWidget *parent)
    : PhotoViewerBase(QStringLiteral("showcaseGalleryPage"), Theme::pageBackground(), parent), _args(std::move(args)),
      _photos(_args.photos)
{
    // A start outside the list is pulled in: 7 with 3 photos becomes 2, -1 becomes 0. An empty
    // list also gives 0, which is no valid index, so an empty check has to come before a use of
    // _photos[_current].
    _current = std::clamp(_args.start, 0, std::max(0, int(_photos.size()) - 1));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    row->addLayout(column, 1);

    auto *bar = new QWidget;
    bar->setFixedHeight(44);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 0, 8, 0);
    _position = Theme::label(QString(), 15, Qt::white);
    _position->setObjectName(QStringLiteral("galleryPosition"));
    barRow->addWidget(_position);
    barRow->addSpacing(30);
    _name = Theme::label(QString(), 12, Theme::secondaryText());
    barRow->addWidget(_name);
    QPushButton *help = showcaseGalleryButton(ShowcaseGalleryIcon::help, QStringLiteral("galleryHelp"),
                                              helpText({QStringLiteral("Delete键：删除照片")}));
    QPushButton *info = showcaseGalleryButton(ShowcaseGalleryIcon::info, QStringLiteral("galleryInfo"));
    QPushButton *remove = showcaseGalleryButton(ShowcaseGalleryIcon::remove, QStringLiteral("galleryDelete"), QStringLiteral("删除"));
    _zoomOut = showcaseGalleryButton(ShowcaseGalleryIcon::zoomOut, QStringLiteral("galleryZoomOut"));
    _zoomIn = showcaseGalleryButton(ShowcaseGalleryIcon::zoomIn, QStringLiteral("galleryZoomIn"));
    addTitleButtons(barRow, bar, {help, info, remove, _zoomOut, _zoomIn});
    QPushButton *close = showcaseGalleryButton(ShowcaseGalleryIcon::close, QStringLiteral("galleryClose"));
    barRow->addWidget(close);
    column->addWidget(bar);
    connect(info, &QPushButton::clicked, this, &ShowcaseGalleryPage::toggleDetails);
    connect(remove, &QPushButton::clicked, this, &ShowcaseGalleryPage::deletePhoto);
    wireZoomButtons(_zoomOut, _zoomIn);
    connect(close, &QPushButton::clicked, this, &ShowcaseGalleryPage::closePage);

    _area = new QWidget;
    auto *areaLayout = new QVBoxLayout(_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    _zoom = new PhotoZoomView;
    areaLayout->addWidget(_zoom);
    _prev = showcaseGalleryButton(ShowcaseGalleryIcon::prev, QStringLiteral("galleryPrev"));
    _next = showcaseGalleryButton(ShowcaseGalleryIcon::next, QStringLiteral("galleryNext"));
    // The arrows become children of the area without joining its layout, so they lie over the
    // picture and take no width from it.
    _prev->setParent(_area);
    _next->setParent(_area);
    keepArrows(_area, _prev, _next);
    column->addWidget(_area, 1);
    _strip = new PhotoThumbnailStrip;
    column->addWidget(_strip);
    connect(_strip, &PhotoThumbnailStrip::activatedAt, this, &ShowcaseGalleryPage::choose);
    loadMoreAtEnd(_strip);

    _details = new QWidget;
    _details->setObjectName(QStringLiteral("galleryDetails"));
    _details->setFixedWidth(210);
    _details->setAttribute(Qt::WA_StyledBackground);
    // The selector with the object name keeps the fill on the panel itself; a bare rule would be
    // passed on to the labels and buttons inside it.
    _details->setStyleSheet(QStringLiteral("#galleryDetails { %1 }").arg(Theme::fillStyle(Theme::panelGround())));
    auto *detailColumn = new QVBoxLayout(_details);
    detailColumn->setContentsMargins(12, 12, 12, 12);
    detailColumn->setSpacing(20);
    auto *head = new QHBoxLayout;
    head->addWidget(Theme::label(QStringLiteral("文件详情"), 14, Qt::white, true));
    head->addStretch(1);
    QPushButton *closeDetails = showcaseGalleryButton(ShowcaseGalleryIcon::close, QStringLiteral("galleryDetailsClose"));
    connect(closeDetails, &QPushButton::clicked, this, &ShowcaseGalleryPage::toggleDetails);
    head->addWidget(closeDetails);
    detailColumn->addLayout(head);
    _detailPicture = new QLabel;
    _detailPicture->setObjectName(QStringLiteral("galleryDetailPicture"));
    _detailPicture->setFixedSize(186, 200);
    _detailPicture->setAlignment(Qt::AlignCenter);
    detailColumn->addWidget(_detailPicture);
    // The order of these captions is a contract with _sync, which fills _detailValues by position:
    // name, size in pixels, file size, upload time. A new row has to be added in both places at
    // the same index.
    for (const QString &label : {QStringLiteral("文件名"), QStringLiteral("尺寸"), QStringLiteral("文件大小"),
                                 QStringLiteral("上传时间")}) {
        auto *line = new QHBoxLayout;
        line->addWidget(Theme::label(label, 12, Theme::secondaryText()));
        QLabel *value = Theme::label(QString(), 12, Qt::white);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Without a small minimum the label would ask for the full width of its text, more than a
        // panel of fixed width can give.
        value->setMinimumWidth(10);
        line->addWidget(value, 1);
        _detailValues << value;
        detailColumn->addLayout(line);
    }
    detailColumn->addStretch(1);
    // Hidden by hand, because with an empty list _sync returns before it reaches the panel's
    // visibility.
    _details->hide();
    row->addWidget(_details);

    // When the cache reports a picture, _sync asks for the details picture again, so one that was
    // not there at first appears without a click.
    connect(&ProjectCoverCache::shared(), &ProjectCoverCache::ready, this, &ShowcaseGalleryPage::_sync);
    _show();
}

ShowcaseGalleryPage::~ShowcaseGalleryPage() = default;

void ShowcaseGalleryPage::closePage()
{
    if (!leaveRoute())
        hide();
}

// The refresh after the list itself has changed: strip, large picture, then the rest through
// _sync. _current must be a valid index by now, which removeFromList sees to before it calls. An
// empty list has nothing to load, and _sync then hides the parts that need a photo.
void ShowcaseGalleryPage::_show()
{
    if (_photos.isEmpty()) {
        _sync();
        return;
    }
    QList<PhotoStripItem> items;
    items.reserve(_photos.size());
    // A plain loop over the member could detach it: the list may still share its data with the
    // copy in _args, and as_const keeps it from being duplicated just for reading.
    for (const ShowcasePhoto &photo : std::as_const(_photos))
        items << PhotoStripItem{photo.url, false, false};
    _strip->setItems(items);
    _strip->setCurrent(_current);
    _zoom->setUrl(_photos[_current].url);
    _sync();
}

// Brings the widgets in line with the current state without loading the strip or the large picture
// again, so it can run on each cache signal. It reads the state and changes none of it.
void ShowcaseGalleryPage::_sync()
{
    const bool any = !_photos.isEmpty();
    for (QWidget *w : std::initializer_list<QWidget *>{_area, _strip, _position, _name})
        w->setVisible(any);
    // The same limits as in zoom(): at step 1 the way out is grey, at step 5 the way in.
    _zoomOut->setEnabled(_scale > 1);
    _zoomIn->setEnabled(_scale < 5);
    // Below this line a photo is read by index, which an empty list does not have.
    if (!any)
        return;
    const ShowcasePhoto &photo = _photos[_current];
    // The index counts from 0, the label from 1, and the total comes from the arguments, not from
    // the loaded list: index 2 with 50 of 120 photos loaded reads "3 / 120".
    _position->setText(QStringLiteral("%1 / %2").arg(_current + 1).arg(_args.total));
    _name->setText(photo.originalName);
    _prev->setVisible(_current >= 1);
    // The end meant here is that of the loaded list. On its last photo the arrow goes away, and it
    // comes back once a page has been appended, as _show ends in this method.
    _next->setVisible(_current < _photos.size() - 1);
    _details->setVisible(_detailsOpen);
    if (_detailsOpen) {
        const QSize size = sizeOf(photo.url);
        const QStringList values{photo.originalName, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                                 CommonUtil::getFileSize(photo.size),
                                 DateFormatUtil::formatSimple(photo.uploadTime,
                                                              {QStringLiteral("yyyy"), QStringLiteral("-"),
                                                               QStringLiteral("mm"), QStringLiteral("-"),
                                                               QStringLiteral("dd"), QStringLiteral(" "),
                                                               QStringLiteral("HH"), QStringLiteral(":"),
                                                               QStringLiteral("nn")})};
        // The panel is 210 wide and its margins take 2 x 12, which leaves 186. A value cut at 120
        // leaves 66 for its caption, so a long file name cannot push the row out of the panel.
        for (int i = 0; i < values.size(); ++i)
            _detailValues[i]->setText(_detailValues[i]->fontMetrics().elidedText(values[i], Qt::ElideRight, 120));
        // Fitted whole, in its own proportions: a landscape photo lies flat.
        const QPixmap picture = ProjectCoverCache::shared().picture(photo.url, QSize(80, 200), 100, true);
        _detailPicture->setPixmap(picture);
    }
}

// The move to a neighbour, reached through the base class. Unlike choose() it does not check the
// index, so the caller has to stay within 0 and photoCount() - 1.
void ShowcaseGalleryPage::stepTo(int index)
{
    _current = index;
    _strip->setCurrent(_current);
    _strip->scrollToIndex(_current, width());
    _zoom->resetTransform();
    _zoom->setUrl(_photos[_current].url);
    _sync();
}

// The move by a click on a thumbnail. An index outside the list is ignored, so a late signal from
// an older strip does no harm.
void ShowcaseGalleryPage::choose(int index)
{
    if (index < 0 || index >= _photos.size())
        return;
    _strip->scrollToIndex(index, width());
    _current = index;
    _strip->setCurrent(index);
    _zoom->setUrl(_photos[index].url);
    _sync();
    // On the last loaded photo the next page is asked for: with 50 loaded, index 49 starts the
    // fetch at offset 50. The total is not consulted, so this also happens at the real end, where
    // an empty page adds nothing.
    if (index == _photos.size() - 1)
        loadMore();
}

// Moves in whole steps from 1 to 5; a step beyond is dropped, as 5 + 1 = 6 returns before anything
// is changed. _scale is set first because the view's target is worked out from it.
void ShowcaseGalleryPage::zoom(bool in)
{
    const int next = _scale + (in ? 1 : -1);
    if (next < 1 || next > 5)
        return;
    _scale = next;
    _zoom->animateTo(_zoom->centredZoom(_scale));
    _sync();
}

// Serves the info button and the panel's own close button alike. While the panel is closed its
// values are not kept up, so opening it has to go through _sync to fill them.
void ShowcaseGalleryPage::toggleDetails()
{
    _detailsOpen = !_detailsOpen;
    _sync();
}

// Asks for the page that follows the loaded photos and appends what is new. `done` is also called
// when a fetch is already running or the page has failed, so a caller may use it to end its
// waiting but not as proof that photos were added.
void ShowcaseGalleryPage::loadMore(std::function<void()> done)
{
    // The flag keeps two fetches from asking for the same offset. The second caller is answered at
    // once, before the running page is in.
    if (_fetching) {
        if (done)
            done();
        return;
    }
    _fetching = true;
    QPointer<ShowcaseGalleryPage> self = this;
    auto append = [self, done](QList<ShowcasePhoto> page, const CallStatus &status) {
        // A failed page adds nothing and says so: the next fetch at the end
        // asks for the same page again.
        if (!status.ok())
            ReadFailedView::showErrorBar(status);
        if (self) {
            // Cleared for a failed page as well; otherwise one failure would block the later
            // fetches for as long as the viewer lives.
            self->_fetching = false;
            // A photo held already (the list shifted under a deletion) is
            // not shown twice.
            QSet<qint64> held;
            for (const ShowcasePhoto &photo : std::as_const(self->_photos))
                held.insert(photo.id);
            bool added = false;
            for (const ShowcasePhoto &photo : page)
                if (!held.contains(photo.id)) {
                    self->_photos << photo;
                    added = true;
                }
            // A page without news leaves strip and picture alone. When photos were added they
            // stand at the end, so _current still points to the same photo.
            if (added)
                self->_show();
        }
        if (done)
            done();
    };
    // The offset is the length of the own list, not a page number. After 50 photos and one
    // deletion here it is 49, which is right because the stored list has moved up by one as well.
    const qint64 offset = _photos.size();
    if (_args.portfolio)
        PhotoPortService().getList(_args.ownerId, offset, pageSize, this,
                                   [append](QList<PhotoPort> page, const CallStatus &status) {
                                       append(showcaseGalleryBase(page), status);
                                   });
    else
        PhotoComboService().getList(_args.ownerId, offset, pageSize, this,
                                    [append](QList<PhotoCombo> page, const CallStatus &status) {
                                        append(showcaseGalleryBase(page), status);
                                    });
}

// Starts the removal of the shown photo. Nothing leaves the list here: the permission check and
// the question come first, then the backend call, and removeFromList runs when that has ended
// well.
void ShowcaseGalleryPage::deletePhoto()
{
    if (_photos.isEmpty())
        return;
    const PermissionKey key = _args.portfolio ? PermissionKeys::managePortfolio : PermissionKeys::manageCombo;
    if (!ShowcaseAccess::check({}, key, true))
        return;
    // The id is kept and not the index, since the list or the shown photo may change before the
    // answer is in; the photo that was asked about is the one removed.
    const qint64 id = _photos[_current].id;
    QPointer<ShowcaseGalleryPage> self = this;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("注意：删除后无法找回！");
    // The question may be answered after the viewer has gone, so nothing of it is read before this
    // check.
    options.callback = [self, id] {
        if (!self)
            return;
        const bool portfolio = self->_args.portfolio;
        const qint64 owner = self->_args.ownerId;
        // The owner's editor and its card read again on the events the
        // removal touches; the viewer moves on once the photo is gone.
        const auto removed = [self, id](WriteEnding ending) {
            // The order of the two conditions matters: the outcome is told even if the viewer has
            // been closed meanwhile, and after that the list is touched only if it still exists.
            if (DoneBar::tell(ending, {}, QStringLiteral("已删除")) && self)
                self->removeFromList(id);
        };
        ShowcaseEditorController::removeOnePhoto(portfolio, owner, id, self, removed);
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定删除吗？"), std::move(options));
}

// An id that is no longer in the list changes nothing, so a second call for the same photo does no
// harm.
void ShowcaseGalleryPage::removeFromList(qint64 id)
{
    const auto at = std::find_if(_photos.begin(), _photos.end(), [id](const ShowcasePhoto &p) { return p.id == id; });
    if (at == _photos.end())
        return;
    _photos.erase(at);
    // With no photo left the viewer closes. _sync still runs for a page that stays around for a
    // moment: it hides the picture, strip and labels, and does not read by index.
    if (_photos.isEmpty()) {
        closePage();
        _sync();
        return;
    }
    // Within the list the index stays and the next photo moves into its place: removing index 1 of
    // 5 shows the former index 2. Removing index 4 of 5 leaves 4 photos, so the index drops to 3.
    if (_current >= _photos.size())
        _current = int(_photos.size()) - 1;
    _show();
}

// Takes the Delete key for itself and leaves the others to the base class, which has to be called
// or its keys would stop working here.
void ShowcaseGalleryPage::viewerKey(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete)
        deletePhoto();
    else
        PhotoViewerBase::viewerKey(event);
}

} // namespace vantrel
