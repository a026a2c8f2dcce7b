/*
 * Shows the photos of a local tool one at a time with zoom, or several side by side for
 * comparison. The photo list belongs to the controller and is asked for anew whenever it is
 * needed; the page itself keeps only a position, the compared photos and the held keys. Buttons,
 * thumbnails and keys change that state and then call _rebuild(), which brings the widgets in line
 * with it, as does each change the controller announces. Picking a photo goes through _check(),
 * which holds back the rebuild until the controller has answered. With an empty list the page
 * turns to a waiting screen.
 */
#include "page/tools/pick/photo_view_page.h"

#include "controller/tools/delete_tool_controller.h"
#include "controller/tools/pick/select_controller.h"
#include "iconfont/icon_font.h"
#include "widget/photo_viewer_strip.h"
#include "widget/photo_viewer_zoom_view.h"
#include "page/tools/pick/photo_remark_dialog.h"
#include "page/tools/pick/photo_view_widgets.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "utils/image/local_thumb_loader.h"
#include "widget/elided_label.h"
#include "widget/my_title_bar.h"
#include "widget/progress_ring.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// _placeOverlays() centres the bar's contents in this height; the comparison's back button is just
// as tall.
constexpr int kViewTitleHeight = 44;
// The place and name from the bar's left edge, and their least gap to the tools.
constexpr int kViewInfoLeft = 20;
constexpr int kViewInfoGap = 16;
constexpr int kViewBottomHeight = 40;
constexpr int kViewArrowSize = 24;
constexpr int kViewArrowInset = 10;
const QColor kViewFiveStar(0xFF, 0xEF, 0x81);

// The button is 8 wider and higher than its icon, so an icon of 16 gets a button of 24. It takes
// no focus, because a click would otherwise move the keyboard away from the page.
QToolButton *viewButton(QWidget *parent, const QString &name, int side)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(side + 8, side + 8);
    button->setIconSize(QSize(side, side));
    button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 4px; }"
                                         "QToolButton:hover:enabled { background: %1; }")
                              .arg(Theme::css(Theme::whiteAt(0.08))));
    return button;
}

// The colour is drawn into the icon, so state and icon have to change together. Calling
// setEnabled() alone would leave the old colour.
void viewIcon(QToolButton *button, IconNames icon, int side, bool enabled)
{
    button->setEnabled(enabled);
    button->setIcon(IconFont::icon(icon, side, enabled ? Theme::text().name() : QStringLiteral("#888888")));
}

// The side is 24 + 16 = 40, and the radius of 20 in the style sheet is half of that, which makes
// the arrow's ground a circle. Change them together.
QToolButton *viewArrow(QWidget *parent, const QString &name, const QString &glyph)
{
    auto *arrow = new QToolButton(parent);
    arrow->setObjectName(name);
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->setCursor(Qt::PointingHandCursor);
    arrow->setFixedSize(kViewArrowSize + 16, kViewArrowSize + 16);
    arrow->setText(glyph);
    QFont font = Theme::font(kViewArrowSize);
    arrow->setFont(font);
    arrow->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 20px; }"
                                        "QToolButton:hover { background: %3; }")
                             .arg(Theme::text().name(), Theme::css(Theme::blackAt(0.45)),
                                  Theme::css(Theme::blackAt(0.7))));
    return arrow;
}

QString viewHelpText(bool withRemark)
{
    QStringList lines{QStringLiteral("方向键“← →”：翻看照片"), QStringLiteral("空格键：选择/取消选择")};
    if (withRemark)
        lines.append(QStringLiteral("回车键：添加标签和备注"));
    lines << QStringLiteral("鼠标滚轮：放大缩小") << QStringLiteral("ESC：退出预览");
    QString html = QStringLiteral("<div style='font-size:14px; line-height:200%;'>");
    for (const QString &line : lines)
        html += line.toHtmlEscaped() + QStringLiteral("<br>");
    // Takes off the last "<br>", four characters, so the tooltip has no blank line at its end.
    // There is always one, as the list of lines is never empty.
    html.chop(4);
    return html + QStringLiteral("</div>");
}

// Compares the pointers, not the paths: another record of the same file is not found. Gives -1
// when the photo is not in the list.
int viewIndexOf(const LocalPhotoList &list, const LocalPhotoPtr &photo)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i) == photo)
            return i;
    return -1;
}

// The keys the viewer acts on, first held first.
constexpr int kViewKeyOrder[] = {Qt::Key_Escape, Qt::Key_Left, Qt::Key_Right, Qt::Key_Space, Qt::Key_Return};

// The keypad's Enter counts as Return for press and release alike, so _held carries one code for
// both keys.
int viewKeyOf(int key)
{
    return key == Qt::Key_Enter ? Qt::Key_Return : key;
}

} // namespace

// Each pair of tool and list has its own route.
QString PhotoViewPage::routeName(Tool tool, bool selectedOnly)
{
    if (tool == Tool::pick)
        return selectedOnly ? QStringLiteral("selectedGallery") : QStringLiteral("selectGallery");
    return selectedOnly ? QStringLiteral("selectedOfDelGallery") : QStringLiteral("toolPhotoGallery");
}

QString PhotoViewPage::startArgument()
{
    return QStringLiteral("index");
}

// The controller is looked up, not created. Without one the page still opens and stays on the
// empty screen. A missing start argument reads as 0, the first photo.
QWidget *PhotoViewPage::build(Tool tool, bool selectedOnly, const QVariantMap &arguments)
{
    LocalPhotoController *controller = nullptr;
    if (tool == Tool::pick)
        controller = Registry::shared().find<SelectController>();
    else
        controller = Registry::shared().find<DeleteToolController>();
    return new PhotoViewPage(controller, {tool, selectedOnly, arguments.value(startArgument()).toInt()});
}

// Returns false when there is no router. The start index travels as a route argument under the
// same key that build() reads.
bool PhotoViewPage::open(Options options)
{
    Router *router = Router::shared();
    if (!router)
        return false;
    return router->push(routeName(options.tool, options.selectedOnly), {{startArgument(), options.startIndex}});
}

// A negative start index becomes 0 here, while one past the end is cut in _rebuild(), where the
// list is known. The thumbnails start hidden in the viewer of selected photos.
PhotoViewPage::PhotoViewPage(LocalPhotoController *controller, Options options, QWidget *parent)
    : QWidget(parent), _controller(controller), _options(options), _currentIndex(std::max(0, options.startIndex)),
      _showThumbs(!options.selectedOnly)
{
    setObjectName(QStringLiteral("photoViewPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#photoViewPage { background: %1; }").arg(Theme::css(Theme::paneBackground())));
    // The page itself takes the keyboard; the buttons made in this code refuse focus so that it
    // stays here.
    setFocusPolicy(Qt::StrongFocus);

    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);
    // Both screens are built once and then only switched, and they must exist before _rebuild()
    // runs, which touches the widgets of the content even when it ends on the empty screen.
    _content = _makeContent();
    _empty = _makeEmptyScreen();
    _stack->addWidget(_content);
    _stack->addWidget(_empty);
    if (_controller)
        connect(_controller, &LocalPhotoController::changed, this, &PhotoViewPage::_rebuild);
    _rebuild();
}

PhotoViewPage::~PhotoViewPage() = default;

QWidget *PhotoViewPage::_makeContent()
{
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    MyTitleBar::Options bar;
    bar.isDialog = true;
    bar.isWindowsStyle = true;
    bar.showMoveArea = true;
    bar.onClose = [this] { closePage(); };
    // Made first, because the three groups below become its children and _makeImageArea() puts an
    // event filter on it. Those groups are in no layout of the bar: _placeOverlays() gives them
    // their places.
    _titleBar = new MyTitleBar(bar, content);
    column->addWidget(_titleBar);

    // What stands on the bar: the place and name at the left, the tools in
    // the middle, or the comparison's row; the rest of the bar drags.
    _makeBarInfo();
    _makeBarTools();
    _makeCompareRow();

    // The image area: the single view with its arrows, or the comparison.
    column->addWidget(_makeImageArea(content), 1);
    column->addWidget(_makeStripPanel(content));
    column->addWidget(_makeBottom(content));
    return content;
}

// The shown photo's place, its five-star badge and its name.
void PhotoViewPage::_makeBarInfo()
{
    _info = new QWidget(_titleBar);
    // Lets the mouse through to the bar, so it can also be dragged where the text stands.
    _info->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *infoRow = new QHBoxLayout(_info);
    infoRow->setContentsMargins(0, 0, 0, 0);
    infoRow->setSpacing(0);
    _position = Theme::label({}, 14, Theme::text(), false, _info);
    _position->setAttribute(Qt::WA_TransparentForMouseEvents);
    _position->setObjectName(QStringLiteral("viewPosition"));
    // _rebuild() writes the total in a dimmer span, which needs rich text.
    _position->setTextFormat(Qt::RichText);
    infoRow->addWidget(_position);
    infoRow->addSpacing(30);
    _badge = new QLabel(QStringLiteral("5星"), _info);
    _badge->setObjectName(QStringLiteral("viewFiveStar"));
    _badge->setFixedSize(34, 17);
    _badge->setAlignment(Qt::AlignCenter);
    QFont badgeFont = Theme::font(11);
    badgeFont.setWeight(QFont::Medium);
    _badge->setFont(badgeFont);
    _badge->setStyleSheet(
        QStringLiteral("color: black; background: %1; border-radius: 2px;").arg(kViewFiveStar.name()));
    infoRow->addWidget(_badge);
    infoRow->addSpacing(8);
    _name = new ElidedLabel(Qt::ElideMiddle, _info);
    Theme::styleLabel(_name, 12, Theme::faintText());
    // The name takes what the bar leaves (see _placeOverlays); the place keeps its own width.
    _name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _position->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    _name->setAttribute(Qt::WA_TransparentForMouseEvents);
    _name->setObjectName(QStringLiteral("viewName"));
    infoRow->addWidget(_name);
}

// The help, the remark (when picking), the zoom and the pick toggle.
void PhotoViewPage::_makeBarTools()
{
    _tools = new QWidget(_titleBar);
    auto *tools = new QHBoxLayout(_tools);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(20);
    auto *help = viewButton(_tools, QStringLiteral("viewHelp"), 19);
    viewIcon(help, IconNames::icon_question, 19, true);
    help->setCursor(Qt::ArrowCursor);
    help->setToolTip(viewHelpText(_options.tool == Tool::pick));
    // With -1 Qt works out how long the tooltip stays from the length of its text.
    help->setToolTipDuration(-1);
    tools->addWidget(help);
    if (_options.tool == Tool::pick) {
        _edit = viewButton(_tools, QStringLiteral("viewEdit"), 16);
        viewIcon(_edit, IconNames::bianjisekuai, 16, true);
        // The shown photo is asked for at the click, not when the button is made, so it is the one
        // on screen at that moment.
        connect(_edit, &QToolButton::clicked, this, [this] { openRemark(shownPhoto()); });
        tools->addWidget(_edit);
    }
    _zoomOut = viewButton(_tools, QStringLiteral("viewZoomOut"), 20);
    connect(_zoomOut, &QToolButton::clicked, this, [this] { zoom(false); });
    tools->addWidget(_zoomOut);
    _zoomIn = viewButton(_tools, QStringLiteral("viewZoomIn"), 20);
    connect(_zoomIn, &QToolButton::clicked, this, [this] { zoom(true); });
    tools->addWidget(_zoomIn);
    _select = new ViewerCheckToggle(_tools);
    connect(_select, &ViewerCheckToggle::clicked, this, [this] { toggleSelection(shownPhoto(), this); });
    tools->addWidget(_select);
    _tools->adjustSize();
}

// The comparison's row: back, and what is compared.
void PhotoViewPage::_makeCompareRow()
{
    _compareRow = new QWidget(_titleBar);
    auto *compare = new QHBoxLayout(_compareRow);
    compare->setContentsMargins(0, 0, 0, 0);
    compare->setSpacing(25);
    _back = new QToolButton(_compareRow);
    _back->setObjectName(QStringLiteral("compareBack"));
    _back->setFocusPolicy(Qt::NoFocus);
    _back->setCursor(Qt::PointingHandCursor);
    _back->setFixedSize(44, 44);
    _back->setText(QStringLiteral("\u2190"));
    _back->setFont(Theme::font(20));
    _back->setStyleSheet(QStringLiteral("QToolButton { color: white; background: #222222; border: none; }"
                                        "QToolButton:hover { background: %1; }")
                             .arg(Theme::css(Theme::whiteAt(0.2))));
    // Leaves _currentIndex alone, so the single view returns to the photo at the position the page
    // kept during the comparison.
    connect(_back, &QToolButton::clicked, this, [this] {
        _compare.clear();
        _rebuild();
    });
    compare->addWidget(_back);
    _compareText = Theme::label({}, 14, Theme::text(), false, _compareRow);
    _compareText->setAttribute(Qt::WA_TransparentForMouseEvents);
    _compareText->setObjectName(QStringLiteral("compareText"));
    compare->addWidget(_compareText);
    _compareRow->hide();
}

QWidget *PhotoViewPage::_makeImageArea(QWidget *parent)
{
    auto *area = new QWidget(parent);
    auto *areaStack = new QStackedLayout(area);
    // Both views fill the same area and may be visible together as far as the layout goes;
    // _rebuild() sees to it that only one of them is.
    areaStack->setStackingMode(QStackedLayout::StackAll);
    _zoom = new PhotoZoomView(area);
    areaStack->addWidget(_zoom);
    _compareView = new QWidget(area);
    auto *cells = new QHBoxLayout(_compareView);
    cells->setContentsMargins(20, 20, 20, 20);
    cells->setSpacing(20);
    areaStack->addWidget(_compareView);
    _compareView->hide();
    _loader = new ViewerImageLoader(_options.selectedOnly ? kPartWidth : 0, this);
    // An empty result is passed on only while the view has no picture, so a failed decode does not
    // wipe a picture already shown.
    connect(_loader, &ViewerImageLoader::decoded, this, [this](const QString &path, const QImage &image, bool) {
        if (!image.isNull() || _zoom->image().isNull())
            _zoom->setImage(path, image);
    });
    // The view holds the real scale. _scale is a copy that follows each reported change, so the
    // zoom buttons also stay right when the change did not come from them.
    connect(_zoom, &PhotoZoomView::transformChanged, this, [this] {
        _scale = _zoom->scale();
        _updateZoomButtons();
    });
    // Children of the zoom view, so they disappear with it in a comparison and are placed in its
    // coordinates.
    _prev = viewArrow(_zoom, QStringLiteral("viewPrev"), QStringLiteral("\u2039"));
    _next = viewArrow(_zoom, QStringLiteral("viewNext"), QStringLiteral("\u203A"));
    connect(_prev, &QToolButton::clicked, this, &PhotoViewPage::toPrev);
    connect(_next, &QToolButton::clicked, this, &PhotoViewPage::toNext);
    // The layout sizes the zoom view and the bar on its own, for instance when the thumbnails are
    // hidden. The filter notices this even if the page's size stays the same.
    _zoom->installEventFilter(this);
    _titleBar->installEventFilter(this);
    return area;
}

// The thumbnails under the photo.
QWidget *PhotoViewPage::_makeStripPanel(QWidget *parent)
{
    _stripPanel = new QWidget(parent);
    _stripPanel->setObjectName(QStringLiteral("viewStripPanel"));
    auto *stripColumn = new QVBoxLayout(_stripPanel);
    stripColumn->setContentsMargins(0, 20, 0, 0);
    _strip = new PhotoThumbnailStrip(_stripPanel);
    _strip->setCompareBoxes(true, false);
    _strip->setStyleSheet(
        QStringLiteral("QListView { background: %1; border-radius: 8px; }").arg(Theme::css(Theme::whiteAt(0.04))));
    stripColumn->addWidget(_strip);
    _strip->setPictureSource([](const QString &path) { return LocalThumbLoader::shared().thumbnail(path); });
    // Thumbnails arrive later than the items that ask for them; each arrival makes the strip fetch
    // its pictures again.
    connect(&LocalThumbLoader::shared(), &LocalThumbLoader::ready, _strip, &PhotoThumbnailStrip::refreshPictures);
    connect(_strip, &PhotoThumbnailStrip::activatedAt, this, &PhotoViewPage::stepToThumbnail);
    // The strip reports only a position, which is turned into a photo through the list as it is
    // now. The range is checked because that list may have become shorter.
    connect(_strip, &PhotoThumbnailStrip::compareToggledAt, this, [this](int index) {
        const LocalPhotoList list = photos();
        if (index >= 0 && index < list.size())
            checkToCompare(list.at(index));
    });
    return _stripPanel;
}

// The bottom row: the thumbnails' toggle and the second zoom.
QWidget *PhotoViewPage::_makeBottom(QWidget *parent)
{
    auto *bottom = new QWidget(parent);
    bottom->setFixedHeight(kViewBottomHeight);
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(20, 0, 20, 0);
    bottomRow->setSpacing(10);
    _thumbsToggle = new QToolButton(bottom);
    _thumbsToggle->setObjectName(QStringLiteral("viewThumbsToggle"));
    _thumbsToggle->setFocusPolicy(Qt::NoFocus);
    _thumbsToggle->setCursor(Qt::PointingHandCursor);
    _thumbsToggle->setToolButtonStyle(Qt::ToolButtonTextOnly);
    _thumbsToggle->setFont(Theme::font(12));
    _thumbsToggle->setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent; border: none; }"));
    connect(_thumbsToggle, &QToolButton::clicked, this, [this] { setShowThumbs(!_showThumbs); });
    bottomRow->addWidget(_thumbsToggle);
    bottomRow->addStretch(1);
    // Both buttons share one widget, so _rebuild() can hide them together in a comparison.
    _bottomZoom = new QWidget(bottom);
    auto *bottomZoom = new QHBoxLayout(_bottomZoom);
    bottomZoom->setContentsMargins(0, 0, 0, 0);
    bottomZoom->setSpacing(10);
    _zoomOut2 = viewButton(_bottomZoom, QStringLiteral("viewZoomOut2"), 18);
    _zoomIn2 = viewButton(_bottomZoom, QStringLiteral("viewZoomIn2"), 18);
    connect(_zoomOut2, &QToolButton::clicked, this, [this] { zoom(false); });
    connect(_zoomIn2, &QToolButton::clicked, this, [this] { zoom(true); });
    bottomZoom->addWidget(_zoomOut2);
    bottomZoom->addWidget(_zoomIn2);
    bottomRow->addWidget(_bottomZoom);
    return bottom;
}

// Has a title bar of its own, because the one with the tools belongs to the content and is hidden
// with it; the page can thus still be closed while nothing is listed.
QWidget *PhotoViewPage::_makeEmptyScreen()
{
    auto *empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("viewEmptyScreen"));
    auto *column = new QVBoxLayout(empty);
    column->setContentsMargins(0, 0, 0, 0);
    MyTitleBar::Options bar;
    bar.isDialog = true;
    bar.isWindowsStyle = false;
    bar.showMoveArea = true;
    bar.onClose = [this] { closePage(); };
    column->addWidget(new MyTitleBar(bar, empty));
    column->addStretch(1);
    column->addWidget(new ProgressRing(36, empty), 0, Qt::AlignCenter);
    column->addStretch(1);
    return empty;
}

// Read from the controller on each call. A position is therefore good only for the list it was
// checked against and must be checked again after a change.
LocalPhotoList PhotoViewPage::photos() const
{
    if (!_controller)
        return {};
    return _options.selectedOnly ? _controller->selectedPhotoList() : _controller->photoList();
}

// Null when the position lies outside the list, so callers have to check for it.
LocalPhotoPtr PhotoViewPage::shownPhoto() const
{
    const LocalPhotoList list = photos();
    return _currentIndex >= 0 && _currentIndex < list.size() ? list.at(_currentIndex) : nullptr;
}

bool PhotoViewPage::isEmptyScreen() const
{
    return _stack->currentWidget() == _empty;
}

bool PhotoViewPage::_check(const LocalPhotoPtr &photo, QWidget *context)
{
    // The controller announces before it shows its info bar on the context:
    // the page rebuilds once the answer is in, so a compare cell asking
    // stays alive meanwhile and a deselection counts from the old position.
    _holdRebuild = true;
    const bool done = _controller && _controller->check(context, photo);
    _holdRebuild = false;
    return done;
}

// Can be called at any time and as often as needed, since it derives what is shown from the list
// and the page's state. The order matters: position and comparison are put right first, because
// the lines after them index the list.
void PhotoViewPage::_rebuild()
{
    if (_holdRebuild)
        return;
    const LocalPhotoList list = photos();
    if (list.isEmpty()) {
        // The comparison goes with its cells, and a picture still loading is cancelled, since
        // there is no photo left to show it for.
        _compare.clear();
        _rebuildCompare();
        _loader->cancel();
        _stack->setCurrentWidget(_empty);
        return;
    }
    _stack->setCurrentWidget(_content);
    // The list can shrink under the viewer (files removed from the folder,
    // picks taken back elsewhere): the position stays within it, and the
    // comparison keeps only photos still listed.
    _currentIndex = std::clamp(_currentIndex, 0, int(list.size()) - 1);
    _compare.erase(std::remove_if(_compare.begin(), _compare.end(),
                                  [&list](const LocalPhotoPtr &p) { return viewIndexOf(list, p) < 0; }),
                   _compare.end());
    // One photo alone is no comparison; the page then falls back to the single view.
    if (_compare.size() < 2)
        _compare.clear();
    const bool comparing = !_compare.isEmpty();
    const LocalPhotoPtr shown = list.at(_currentIndex);

    _info->setVisible(!comparing);
    _tools->setVisible(!comparing);
    _compareRow->setVisible(comparing);
    _bottomZoom->setVisible(!comparing);
    // The position counts from 0 and the text from 1: position 2 of 12 photos reads "3 / 12".
    _position->setText(QStringLiteral("%1<span style='color:%2'> / %3</span>")
                           .arg(_currentIndex + 1)
                           .arg(Theme::css(Theme::whiteAt(0.5)))
                           .arg(list.size()));
    _badge->setVisible(shown->rating == 5);
    _name->setFullText(shown->name);
    _select->setChecked(shown->status == 1);
    _compareText->setText(QStringLiteral("正在对比%1张照片").arg(_compare.size()));
    _updateZoomButtons();

    // Each arrow is hidden where it could not lead on: the left one at the first photo, the right
    // one at the last, and both in a comparison.
    _prev->setVisible(!comparing && _currentIndex > 0);
    _next->setVisible(!comparing && _currentIndex < list.size() - 1);
    _zoom->setVisible(!comparing);
    _compareView->setVisible(comparing);
    // In a comparison the cells show the photos, so no load is started for the hidden single view.
    if (!comparing)
        _showPhoto(shown);

    QList<PhotoStripItem> items;
    items.reserve(list.size());
    for (const LocalPhotoPtr &photo : list)
        items.append({photo->path, photo->status > 0, viewIndexOf(_compare, photo) >= 0});
    _strip->setItems(items);
    _strip->setCurrent(_currentIndex);
    _strip->setCompareBoxes(true, comparing);
    _stripPanel->setVisible(_showThumbs);
    _thumbsToggle->setText(_showThumbs ? QStringLiteral("\u25BE  隐藏缩略图") : QStringLiteral("\u25B4  显示缩略图"));
    _rebuildCompare();
    // Comes last, because the new texts change the width of the groups on the bar.
    _placeOverlays();
}

// If the cells already show the same photos in the same order, they are only refreshed, so a
// changed pick does not build them anew. Otherwise the whole row is replaced.
void PhotoViewPage::_rebuildCompare()
{
    bool same = _cells.size() == _compare.size();
    // With different counts the loop does not start, so the index fits both lists.
    for (int i = 0; same && i < _cells.size(); ++i)
        same = _cells.at(i)->photo() == _compare.at(i);
    if (same) {
        for (ViewerCompareCell *cell : std::as_const(_cells))
            cell->refresh();
        return;
    }
    qDeleteAll(_cells);
    _cells.clear();
    const int width = _options.selectedOnly ? 0 : kPartWidth;
    // The delete tool's selected viewer takes photos out only in single view.
    const bool withBar = !(_options.tool == Tool::del && _options.selectedOnly);
    for (const LocalPhotoPtr &photo : std::as_const(_compare)) {
        auto *cell = new ViewerCompareCell(photo, width, withBar, _options.tool == Tool::pick, _compareView);
        // The handlers keep the photo itself and not a position, so they still act on the right
        // one after the list has changed.
        connect(cell, &ViewerCompareCell::compareClicked, this, [this, photo] { checkToCompare(photo); });
        connect(cell, &ViewerCompareCell::editClicked, this, [this, photo] { openRemark(photo); });
        connect(cell, &ViewerCompareCell::selectClicked, this,
                [this, photo, cell] { toggleSelection(photo, cell); });
        _compareView->layout()->addWidget(cell);
        _cells.append(cell);
    }
}

// _rebuild() comes here on every change, so a photo that is already shown or still loading is left
// alone; otherwise each pick would start its load again.
void PhotoViewPage::_showPhoto(const LocalPhotoPtr &photo)
{
    if (_loader->path() == photo->path && (_zoom->url() == photo->path || _loader->isBusy()))
        return;
    // Clears the former photo at once, so it does not stand under the new photo's name while that
    // one loads.
    if (_zoom->url() != photo->path)
        _zoom->setImage(photo->path, QImage());
    // The loader gets the window's size in device pixels: 1200 by 800 at a ratio of 1.5 asks for
    // 1800 by 1200.
    const qreal ratio = devicePixelRatioF();
    const QSize screen = window() ? window()->size() * ratio : size() * ratio;
    _loader->request(photo->path, screen);
}

// Zooming out ends at 1 and zooming in at kMaxScale. Both pairs of buttons are set here so that
// they agree.
void PhotoViewPage::_updateZoomButtons()
{
    viewIcon(_zoomOut, IconNames::sousuobianxiao, 20, _scale > 1);
    viewIcon(_zoomIn, IconNames::sousuofangda, 20, _scale < PhotoZoomView::kMaxScale);
    viewIcon(_zoomOut2, IconNames::sousuobianxiao, 18, _scale > 1);
    viewIcon(_zoomIn2, IconNames::sousuofangda, 18, _scale < PhotoZoomView::kMaxScale);
}

void PhotoViewPage::_placeOverlays()
{
    if (!_titleBar)
        return;
    _tools->adjustSize();
    // Centred on the bar, whatever stands to the left: tools 240 wide on a bar of 1000 start at
    // 380.
    _tools->move((_titleBar->width() - _tools->width()) / 2, (kViewTitleHeight - _tools->height()) / 2);
    // The place and the name end before the tools: a long name is cut in
    // its middle (its tooltip holds it whole), never drawn over them.
    _info->adjustSize();
    // The width the group would have if the name were shown whole: its present width with the
    // name's part replaced by that of the full text, and 2 more. A group of 300 with a name cell
    // of 100 and a text of 250 gives 452. With the tools at 380 the room is 380 - 16 - 20 = 344,
    // so the group gets 344 and the name is cut.
    const int named = _info->width() - _name->width() + _name->fontMetrics().horizontalAdvance(_name->fullText()) + 2;
    const int room = std::max(0, _tools->x() - kViewInfoGap - kViewInfoLeft);
    _info->resize(std::min(named, room), _info->height());
    _info->move(kViewInfoLeft, (kViewTitleHeight - _info->height()) / 2);
    _compareRow->adjustSize();
    _compareRow->move(0, 0);
    // The arrows are centred by height, each 10 from its edge. In a view 1000 wide the right one,
    // 40 wide, starts at 950.
    const int y = (_zoom->height() - _prev->height()) / 2;
    _prev->move(kViewArrowInset, y);
    _next->move(_zoom->width() - kViewArrowInset - _next->width(), y);
}

void PhotoViewPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _placeOverlays();
}

bool PhotoViewPage::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == _zoom || watched == _titleBar) && event->type() == QEvent::Resize)
        _placeOverlays();
    // The event is only observed and goes on to the widget it was meant for.
    return QWidget::eventFilter(watched, event);
}

// Does nothing at the last photo, nor on an empty list, where count - 1 is -1. The zoom is reset
// before the rebuild, so the next photo does not take over the scale and offset of this one.
void PhotoViewPage::toNext()
{
    const int count = int(photos().size());
    if (_currentIndex >= count - 1)
        return;
    ++_currentIndex;
    _strip->scrollToIndex(_currentIndex, width());
    _zoom->resetTransform();
    _rebuild();
}

// The counterpart of toNext(), ending at position 0.
void PhotoViewPage::toPrev()
{
    if (_currentIndex <= 0)
        return;
    --_currentIndex;
    _strip->scrollToIndex(_currentIndex, width());
    _zoom->resetTransform();
    _rebuild();
}

// Moves by one whole step, so from 1 a step in aims at 2. The buttons follow the target before the
// animation begins; after that transformChanged writes the view's own scale back into _scale.
void PhotoViewPage::zoom(bool in)
{
    const qreal target = _scale + (in ? 1 : -1);
    _scale = target;
    _updateZoomButtons();
    _zoom->animateTo(_zoom->centredZoom(target));
}

void PhotoViewPage::stepToThumbnail(int index)
{
    const LocalPhotoList list = photos();
    if (index < 0 || index >= list.size())
        return;
    // During a comparison a click on a thumbnail adds or removes that photo and leaves the
    // position as it is.
    if (isCompareView()) {
        checkToCompare(list.at(index));
        return;
    }
    _strip->scrollToIndex(index, width());
    _currentIndex = index;
    _rebuild();
}

// Adds the photo to the comparison or takes it out. The first check brings the shown photo along:
// with A on screen, checking B compares A and B. Taking B out again leaves A alone, which ends the
// comparison with A as the shown photo. Checking A itself while it is shown also leaves just A, so
// no comparison starts.
void PhotoViewPage::checkToCompare(const LocalPhotoPtr &photo)
{
    if (!photo)
        return;
    const LocalPhotoList list = photos();
    const int at = viewIndexOf(_compare, photo);
    if (at >= 0) {
        _compare.removeAt(at);
    } else {
        if (_compare.isEmpty() && shownPhoto() && shownPhoto() != photo)
            _compare.append(shownPhoto());
        // A full comparison stays as it is and the user is told; nothing is pushed out to make
        // room.
        if (_compare.size() >= kMaxCompare)
            ViewUtil::showInfoBar(this, QStringLiteral("最多只能对比4张照片"));
        else if (viewIndexOf(_compare, photo) < 0)
            _compare.append(photo);
    }
    if (_compare.size() == 1) {
        // The photo left over becomes the shown one, so the single view continues with it and not
        // with the one seen before the comparison.
        const int index = viewIndexOf(list, _compare.first());
        if (index >= 0) {
            _currentIndex = index;
            _strip->scrollToIndex(index, width());
        }
        _compare.clear();
    }
    _rebuild();
}

void PhotoViewPage::setShowThumbs(bool shown)
{
    _showThumbs = shown;
    _rebuild();
    // The strip is scrolled only after a delay, once the panel has been made visible. The flag is
    // asked again then, as the thumbnails may have been hidden in the meantime.
    if (shown)
        QTimer::singleShot(kThumbsShowDelayMs, this, [this] {
            if (_showThumbs)
                _strip->scrollToIndex(_currentIndex, width());
        });
}

// In the viewer of selected photos, taking one out removes it from the very list on screen, so
// _deselect() asks first. Elsewhere the pick is flipped at once and the page rebuilt by hand,
// since _check() suppressed the announced change.
void PhotoViewPage::toggleSelection(const LocalPhotoPtr &photo, QWidget *context)
{
    if (!photo || !_controller)
        return;
    if (_options.selectedOnly)
        _deselect(photo, context);
    else if (_check(photo, context))
        _rebuild();
}

void PhotoViewPage::_deselect(const LocalPhotoPtr &photo, QWidget *context)
{
    // The answer comes later, when the page or the compare cell that asked may be gone. Both are
    // held weakly; if only the cell is gone, the page takes its place as the context.
    QPointer<PhotoViewPage> self(this);
    QPointer<QWidget> from(context);
    ConfirmDialogOptions confirm;
    confirm.content = QStringLiteral("确定后，该照片将从已选照片中移除");
    confirm.callback = [self, from, photo] {
        if (!self || !self->_controller)
            return;
        if (!self->_check(photo, from ? from.data() : self.data()))
            return;
        // Steps back to the photo before the removed one. With A, B, C and B shown, position 1
        // becomes 0 and A appears; at position 0 the following photo moves up instead.
        if (self->_currentIndex > 0)
            --self->_currentIndex;
        // Has to be done before _deselected(), whose notify() leads to a rebuild from this state.
        const int at = viewIndexOf(self->_compare, photo);
        if (at >= 0) {
            self->_compare.removeAt(at);
            if (self->_compare.size() < 2)
                self->_compare.clear();
        }
        self->_deselected();
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定不选这张照片了吗？"), confirm);
}

// Closes the page after the last selected photo is gone. Otherwise notify() makes up for the
// rebuild that _check() held back, now that position and comparison are settled.
void PhotoViewPage::_deselected()
{
    if (photos().isEmpty()) {
        closePage();
        return;
    }
    _controller->notify();
}

void PhotoViewPage::openRemark(const LocalPhotoPtr &photo)
{
    if (!photo || _options.tool != Tool::pick)
        return;
    // The dialog takes the keyboard, so the release of the key that opened it may not arrive here.
    // A key left in _held would act again at the next press.
    _held.clear();
    emit remarkRequested(photo);
    PhotoRemarkDialog::open(this, photo, _options.selectedOnly);
}

// Pops only while this page is on top. A second call, for instance from a held Escape, would
// otherwise close the page below it.
void PhotoViewPage::closePage()
{
    Router *router = Router::shared();
    if (router && router->currentPage() == this)
        router->pop();
}

void PhotoViewPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Without the focus the key events would not reach event().
    setFocus(Qt::OtherFocusReason);
    _rebuild();
    if (_scrolledOnce || _options.selectedOnly)
        return;
    _scrolledOnce = true;
    // Waits for the event loop, so that the layout has given the page its width. Done at the first
    // showing only, and not for the selected photos, whose thumbnails start hidden.
    QTimer::singleShot(0, this, [this] { _strip->scrollToIndex(_currentIndex, width(), false); });
}

void PhotoViewPage::focusOutEvent(QFocusEvent *event)
{
    // Keys released while a dialog had the keyboard never reach the page.
    _held.clear();
    QWidget::focusOutEvent(event);
}

// Keys are taken here and not in keyPressEvent(), because QWidget::event() would first use Tab to
// move the focus. On the empty screen keys are left to the default handling.
bool PhotoViewPage::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        || isEmptyScreen())
        return QWidget::event(event);
    // Every key event stops here, so no key reaches the tool page below.
    auto *key = static_cast<QKeyEvent *>(event);
    key->accept();
    // An accepted ShortcutOverride makes Qt deliver the key as a normal press instead of
    // triggering a shortcut, so the action follows with that press.
    if (type == QEvent::ShortcutOverride)
        return true;
    const int code = viewKeyOf(key->key());
    if (type == QEvent::KeyRelease) {
        // Holding a key can produce releases marked as repeats; they are passed over, as the key
        // is still down.
        if (!key->isAutoRepeat())
            _held.remove(code);
        return true;
    }
    _held.insert(code);
    _keyAction(code, key->isAutoRepeat());
    return true;
}

// Acts on the first held key in the order of kViewKeyOrder, which need not be the one just
// pressed: with Left held, pressing Space steps back once more and flips nothing. In a comparison
// no key acts, Escape included.
void PhotoViewPage::_keyAction(int key, bool repeated)
{
    if (isCompareView())
        return;
    for (int held : kViewKeyOrder) {
        if (!_held.contains(held))
            continue;
        switch (held) {
        case Qt::Key_Escape:
            closePage();
            break;
        case Qt::Key_Left:
            toPrev();
            break;
        case Qt::Key_Right:
            toNext();
            break;
        case Qt::Key_Space:
            // A held Space flips once, not at the repeat rate.
            if (!repeated || key != Qt::Key_Space)
                toggleSelection(shownPhoto(), this);
            break;
        case Qt::Key_Return:
            // A held Return opens the dialog once. openRemark() empties _held, which does not
            // disturb the loop, as that runs over the fixed order.
            if (!repeated && _options.tool == Tool::pick)
                openRemark(shownPhoto());
            break;
        }
        // One key event leads to one action at most; keys further down the order are not looked
        // at.
        return;
    }
}

} // namespace vantrel
