/*
 * Shows one project's photos one at a time in a full window, with a title bar, a zoomable image, a
 * thumbnail strip and an optional details panel. The state that matters (photos, current index,
 * scale, permissions) lives in a controller leased under the project's id; the page itself keeps
 * only whether the details are open. Buttons, keys and thumbnails call the controller, and its
 * changed signal runs _update, which rewrites the widgets from that state. The controller is held
 * weakly, so handlers test it before use.
 */
#include "page/photo/photo_gallery_page.h"

#include "model/photo_draft.h"
#include "page/photo/photo_viewer_details.h"
#include "widget/photo_viewer_strip.h"
#include "widget/photo_viewer_zoom_view.h"
#include "widget/pane/pane_entry.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

constexpr int kGalleryTitleBarHeight = 44;
const QColor kGalleryRecommendYellow(0xFF, 0xEF, 0x81);

// A title bar button drawn as a glyph in the given colour.
void galleryGlyph(QToolButton *button, const QString &glyph, const QColor &colour)
{
    button->setText(glyph);
    QFont font = PaneEntry::glyphFont();
    font.setPixelSize(18);
    button->setFont(font);
    // The colour is written with its alpha (HexArgb), so a translucent one stays translucent in
    // the style sheet. The hover fill is the text colour at 8 percent.
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; border: none;"
                                         " border-radius: 4px; }"
                                         "QToolButton:hover { background: %2; }")
                              .arg(colour.name(QColor::HexArgb), PhotoViewerBase::rgba(Theme::text(), 0.08)));
}

// A title-bar action told by its words ("设为推荐", "删除"), in the
// colour of its state, as wide as they are.
void galleryText(QToolButton *button, const QString &text, const QColor &colour)
{
    button->setText(text);
    button->setToolTip(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFont(Theme::font(14));
    // Measured after setFont, since the metrics follow the button's font. The extra 20 pixels are
    // the 10 of padding on each side in the style sheet below: a text 56 wide gives a button 76
    // wide. As the width is fixed, each change of words must come through here again or the new
    // text could be cut.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(text) + 20);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; border: none;"
                                         " border-radius: 4px; padding: 0 10px; }"
                                         "QToolButton:hover { background: %2; }")
                              .arg(colour.name(QColor::HexArgb), PhotoViewerBase::rgba(Theme::text(), 0.08)));
}

} // namespace

QString PhotoGalleryPage::routeName()
{
    return QStringLiteral("photoGallery");
}

QString PhotoGalleryPage::argsArgument()
{
    return QStringLiteral("gallery");
}

bool PhotoGalleryPage::open(const PhotoGalleryArgs &args)
{
    // An empty list returns false before any route is pushed. The arguments travel as one QVariant
    // under the argsArgument() key, so whatever builds the page has to read that same key.
    return !args.photos.isEmpty() && openRoute(routeName(), {{argsArgument(), QVariant::fromValue(args)}});
}

PhotoGalleryPage::PhotoGalleryPage(PhotoGalleryArgs args, QWidget *parent)
    : PhotoViewerBase(QStringLiteral("photoGalleryPage"), Theme::pageBackground(), parent)
{
    // The tag has to be taken before the next statement moves args away. It depends on the project
    // id alone, not on the photos or their kind.
    const QString tag = Registry::tagFor(QString::number(args.projectId));
    _lease = Registry::shared().leaseTagged<PhotoGalleryController>(tag, std::move(args));
    // The lease is kept as a member for the page's lifetime; this second handle is a QPointer that
    // turns null if the controller is destroyed.
    _controller = _lease.get();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_makeTitleBar());

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *viewing = new QVBoxLayout;
    viewing->setContentsMargins(0, 0, 0, 10);
    viewing->setSpacing(20);
    _zoom = new PhotoZoomView(this);
    viewing->addWidget(_zoom, 1);
    std::tie(_prev, _next) = makeArrows(_zoom, QStringLiteral("prevArrow"), QStringLiteral("nextArrow"));
    _strip = new PhotoThumbnailStrip(this);
    viewing->addWidget(_strip);
    row->addLayout(viewing, 1);
    _details = new PhotoDetailsPanel(this);
    _details->hide();
    // The panel's own close request goes through setShowInfo, so the flag and the panel's
    // visibility cannot drift apart.
    connect(_details, &PhotoDetailsPanel::closeRequested, this, [this] { setShowInfo(false); });
    row->addWidget(_details);
    column->addLayout(row, 1);

    connect(_strip, &PhotoThumbnailStrip::activatedAt, this, &PhotoGalleryPage::stepToThumbnail);
    loadMoreAtEnd(_strip);
    if (_controller) {
        connect(_controller, &PhotoGalleryController::changed, this, &PhotoGalleryPage::_update);
        connect(_controller, &PhotoGalleryController::deleteAnswered, this, &PhotoGalleryPage::_answered);
        connect(_controller, &PhotoGalleryController::emptied, this, &PhotoGalleryPage::closePage);
    }
    // Fills the widgets once by hand, because the connections above only report later changes. It
    // runs last, as it touches the title bar, the arrows, the strip and the zoom view.
    _update();
}

PhotoGalleryPage::~PhotoGalleryPage() = default;

QWidget *PhotoGalleryPage::_makeTitleBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("galleryTitleBar"));
    bar->setFixedHeight(kGalleryTitleBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(4);

    _title = new QLabel(bar);
    _title->setObjectName(QStringLiteral("galleryTitle"));
    // Rich text, as _update writes the title as two coloured spans.
    _title->setTextFormat(Qt::RichText);
    _title->setFont(Theme::font(14));
    // Mouse events pass through the label to the bar beneath it.
    _title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_title);

    QToolButton *help = helpButton(bar, QStringLiteral("galleryHelp"),
                                   {QStringLiteral("空格键：推荐/取消推荐"), QStringLiteral("Delete键：删除照片")});
    _infoToggle = iconButton(bar, QStringLiteral("galleryInfo"));
    galleryGlyph(_infoToggle, QStringLiteral("\u24D8"), Theme::text());
    connect(_infoToggle, &QToolButton::clicked, this, [this] { setShowInfo(!_showInfo); });
    _recommend = iconButton(bar, QStringLiteral("galleryRecommend"));
    connect(_recommend, &QToolButton::clicked, this, &PhotoGalleryPage::toggleRecommend);
    _lock = iconButton(bar, QStringLiteral("galleryLock"));
    connect(_lock, &QToolButton::clicked, this, &PhotoGalleryPage::toggleLock);
    _delete = iconButton(bar, QStringLiteral("galleryDelete"));
    galleryText(_delete, QStringLiteral("删除"), Theme::text());
    connect(_delete, &QToolButton::clicked, this, &PhotoGalleryPage::askDelete);
    std::tie(_zoomOut, _zoomIn) =
        makeZoomButtons(bar, QStringLiteral("galleryZoomOut"), QStringLiteral("galleryZoomIn"));
    addTitleButtons(row, bar, {help, _infoToggle, _recommend, _lock, _delete, _zoomOut, _zoomIn});
    return bar;
}

// Rebuilds the whole display from the controller and keeps nothing from the previous call, so it
// can run after any change. Both photo and draft may be null: the position is then left blank and
// the marks count as unset.
void PhotoGalleryPage::_update()
{
    PhotoGalleryController *c = _controller;
    if (!c)
        return;
    const ProjectPhoto *photo = c->photoAt(c->currentIndex());
    const PhotoDraft *draft = c->draftAt(c->currentIndex());
    const QString position = photo ? QString::number(c->currentIndex() + 1) : QString();
    // The title is escaped because the label would read a "<" in it as markup. All values go into
    // one arg call, which replaces them in a single pass, so a "%4" inside a title stays as it is.
    // Index 2 with a total of 40 reads "3 / 40".
    _title->setText(QStringLiteral("<span style='color:%1'>%2&nbsp;&nbsp;%3</span>"
                                   "<span style='color:%4'> / %5</span>")
                        .arg(Theme::text().name(), c->title().toHtmlEscaped(), position,
                             rgba(Theme::text(), 0.5), QString::number(c->pageTotal())));

    _recommend->setVisible(c->canMark());
    _lock->setVisible(c->canMark());
    if (c->canMark()) {
        // The threshold matches toggleRecommend, so the words on the button name what a click will
        // do. The must-pick button pairs with toggleLock in the same way.
        const bool recommended = draft && draft->isRecommend >= 1;
        galleryText(_recommend, recommended ? QStringLiteral("取消推荐") : QStringLiteral("设为推荐"),
                    recommended ? kGalleryRecommendYellow : Theme::text());
        const bool mustPick = draft && draft->lockStatus >= 1;
        galleryText(_lock, mustPick ? QStringLiteral("取消必选") : QStringLiteral("设为必选"),
                    mustPick ? Theme::accent() : Theme::text());
    }
    _delete->setVisible(c->canDelete());
    showZoomBounds(_zoomOut, _zoomIn, c->scale() > PhotoGalleryController::kMinScale,
                   c->scale() < PhotoGalleryController::kMaxScale, Theme::disabledText());

    // The arrows follow the controller's count, not the page total in the title. With 3 photos,
    // index 0 shows only the next arrow and index 2 only the previous one; with none, both are
    // hidden.
    _prev->setVisible(c->currentIndex() >= 1);
    _next->setVisible(c->currentIndex() < c->count() - 1);

    QList<PhotoStripItem> items;
    items.reserve(c->count());
    for (int i = 0; i < c->count(); ++i) {
        const auto d = c->draftAt(i);
        // A photo without a draft gets an unmarked thumbnail. The photo itself is dereferenced
        // untested, so every index below count() must have one.
        items.append({c->photoAt(i)->url, d && d->status > 0});
    }
    // The items go in before the current index, which refers to the new list.
    _strip->setItems(items);
    _strip->setCurrent(c->currentIndex());
    _strip->setVisible(c->count() > 0);
    _zoom->setVisible(c->count() > 0);
    if (photo)
        _zoom->setUrl(photo->url);
    // A closed panel is not refreshed; setShowInfo brings it up to date when it opens. The two
    // flags are opposites: picks pass false and true, other kinds true and false.
    if (_showInfo)
        _details->setPhoto(photo, draft, c->kind() != PhotoViewerKind::picks,
                           c->kind() == PhotoViewerKind::picks);
}

void PhotoGalleryPage::setShowInfo(bool shown)
{
    // Set before _update, which reads the flag to decide whether to fill the panel.
    _showInfo = shown;
    _details->setVisible(shown);
    _update();
}

void PhotoGalleryPage::stepTo(int index)
{
    _controller->setCurrentIndex(index);
    // The index is read back from the controller, so the strip scrolls to the position it actually
    // holds, not to the one requested.
    _strip->scrollToIndex(_controller->currentIndex(), width());
    _zoom->resetTransform();
}

void PhotoGalleryPage::loadMore(std::function<void()> done)
{
    if (_controller)
        _controller->loadMore(std::move(done));
}

void PhotoGalleryPage::stepToThumbnail(int index)
{
    PhotoGalleryController *c = _controller;
    if (!c || index < 0 || index >= c->count())
        return;
    _strip->scrollToIndex(index, width());
    c->setCurrentIndex(index);
    // Choosing the last thumbnail asks for more photos: with 50 held, that is index 49. The count
    // is read again here, after the index has been set.
    if (index == c->count() - 1)
        c->loadMore();
}

void PhotoGalleryPage::askDelete()
{
    PhotoGalleryController *c = _controller;
    if (!c || !c->canDelete() || !c->current())
        return;
    // The dialog's answer comes later, so the callback carries its own weak pointer and the photo
    // chosen now. Moving to another photo meanwhile does not change what is deleted, and if the
    // controller has gone the answer does nothing.
    QPointer<PhotoGalleryController> target(c);
    PhotoRecordPtr photo = c->current();
    ConfirmDialogOptions options;
    options.content = QStringLiteral("注意：删除后无法找回！");
    options.callback = [target, photo] {
        if (target)
            target->deletePhoto(photo);
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定删除吗？"), options);
}

// Only a plain Done is announced here; every other ending leaves this page silent.
void PhotoGalleryPage::_answered(WriteEnding ending)
{
    // A deletion found done after a lost answer was told by the shared bar.
    if (ending == WriteEnding::Done)
        ViewUtil::showInfoBar(this, QStringLiteral("已删除"), {}, InfoBarSeverity::success);
}

// Reached from both the title bar button and the Space key. Without a draft for the current photo
// there is no state to flip, so nothing is sent.
void PhotoGalleryPage::toggleRecommend()
{
    PhotoGalleryController *c = _controller;
    const PhotoDraft *draft = c ? c->draftAt(c->currentIndex()) : nullptr;
    if (!draft)
        return;
    if (draft->isRecommend < 1)
        c->recommendPhoto(c->current());
    else
        c->unRecommendPhoto(c->current());
}

void PhotoGalleryPage::toggleLock()
{
    PhotoGalleryController *c = _controller;
    const PhotoDraft *draft = c ? c->draftAt(c->currentIndex()) : nullptr;
    if (!draft)
        return;
    if (draft->lockStatus < 1)
        c->lockPhoto(c->current());
    else
        c->unLockPhotos(c->current());
}

void PhotoGalleryPage::zoom(bool in)
{
    // The controller owns the scale and says whether the step was taken; only then does the view
    // animate to the new value.
    if (_controller && _controller->zoom(in))
        _zoom->animateTo(_zoom->centredZoom(_controller->scale()));
}

// Delete and Space end here even when their action is not allowed, so the base class never sees
// them. Space asks canRecommendByKey, a separate condition from the canMark that shows the button.
void PhotoGalleryPage::viewerKey(QKeyEvent *event)
{
    PhotoGalleryController *c = _controller;
    switch (event->key()) {
    case Qt::Key_Delete:
        // A held key does not ask again while its confirmation is open.
        if (!event->isAutoRepeat() && c && c->canDelete())
            askDelete();
        return;
    case Qt::Key_Space:
        if (!event->isAutoRepeat() && c && c->canRecommendByKey())
            toggleRecommend();
        return;
    default:
        PhotoViewerBase::viewerKey(event);
    }
}

void PhotoGalleryPage::firstShown()
{
    // Put off to the next turn of the event loop, and the width is read only then, not when the
    // call is queued. With the page as context, the call is dropped if the page is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        if (_controller)
            _strip->scrollToIndex(_controller->currentIndex(), width(), false);
    });
}

} // namespace vantrel
