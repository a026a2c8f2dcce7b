/*
 * Builds the dashboard, a scrolled main column of parts with the day column beside it, and keeps
 * it in step with three controllers. Their change signals set flags in _rebuildSoon, which queues
 * a single _rebuildDueParts. That either makes the main column afresh or lets _updateMain compare
 * the controller's revisions with those last shown and exchange just the parts that moved. Both
 * ways end in _applyWidths, which also follows resizes and itself falls back to a full rebuild
 * when the number of recent columns changes.
 */
#include "page/auth/auth_page.h"
#include "page/dashboard/dashboard_pane.h"
#include "page/photog_home/footprint_dialogs.h"

#include "page/tools/filter_tool_dialog.h"
#include "page/tools/compress_tool_dialog.h"
#include "page/schedule/reservation_views.h"

#include "page/tools/ftp_dialog.h"
#include "page/tools/watermark_tool_dialog.h"

#include "controller/dashboard/dashboard_controller.h"
#include "controller/home/home_controller.h"
#include "controller/main/main_controller.h"
#include "iconfont/icon_font.h"
#include "widget/clear_layout.h"
#include "widget/part_slot.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/dashboard_views.h"
#include "page/dashboard/day_column.h"
#include "page/dashboard/footprint_card.h"
#include "page/dashboard/locked_project_card.h"
#include "page/dashboard/overview_card.h"
#include "widget/pressable_card.h"
#include "page/dashboard/recent_project_tile.h"
#include "page/dashboard/scale_box.h"
#include "page/dashboard/scene_selector.h"
#include "page/tools/local_select_setting_dialog.h"
#include "page/project/project_create_dialog.h"
#include "page/project/project_page.h"
#include "page/project_group/project_group_page.h"
#include "page/project/project_list_dialog.h"
#include "page/tools/delete_tool_page.h"
#include "page/tools/photo_splitter_tool_page.h"
#include "page/tools/pick/select_page.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "widget/flyout/flyout.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/view_util.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace vantrel {

namespace {

// _applyWidths subtracts this margin and the gap again to find the main column's width, so the
// layout and the tile sizes have to use the same two values.
constexpr int kPaneMargin = 30;
constexpr int kPaneGap = 30;

struct Tool
{
    QString label;
    IconNames icon;
    std::function<void()> open; // opens its screen
};

} // namespace

// The frame (scroll area, main column, day column) is made once here and stays; later changes
// replace only what stands inside it. The controller may be null, which the build and the press
// handlers check for.
DashboardPane::DashboardPane(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardPane"));
    // The home page owns it; later panes find the registered one.
    _controller = Registry::shared().findOrLease(_lease, {});

    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *outer = new QVBoxLayout(this);
    // The day column and the scroll bar keep off the window's edge.
    outer->setContentsMargins(0, 0, 20, 0);
    outer->addWidget(_scroll);

    // Every part is made in its place: a widget with a style sheet of its
    // own is styled again, with all it holds, on each move to another parent.
    auto *content = new QWidget(_scroll->viewport());
    content->setObjectName(QStringLiteral("dashboardContent"));
    // The selector names the one widget, so the background does not cascade to the parts inside
    // it.
    content->setStyleSheet(QStringLiteral("#dashboardContent { background: %1; }").arg(Theme::pageBackground().name()));
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(kPaneMargin, 0, 0, 0);
    row->setSpacing(kPaneGap);
    _main = new QWidget(content);
    _mainLayout = new QVBoxLayout(_main);
    _mainLayout->setContentsMargins(0, 0, 0, 0);
    _mainLayout->setSpacing(0);
    // The main column has the only stretch and takes what is left; the day column's width is fixed
    // by _applyWidths.
    row->addWidget(_main, 1);
    _day = new DayColumn(_controller, content);
    row->addWidget(_day);
    _scroll->setWidget(content);
    // The recent tiles take their width from the scrolled area, which is
    // resized after the pane.
    _scroll->viewport()->installEventFilter(this);

    // The sources differ in reach: the dashboard's change asks for a comparison of the main column
    // and a refresh of the day column, while the main controller's asks for both to be made anew.
    if (_controller)
        connect(_controller, &DashboardController::changed, this, [this] { _rebuildSoon(true); });
    if (MainController *main = MainController::find())
        connect(main, &MainController::changed, this, [this] { _rebuildSoon(true, true); });
    if (HomeController *home = HomeController::find())
        connect(home, &HomeController::changed, this, [this] {
            // Of the home page's data the main column shows only the
            // merchant verification banner.
            if (_bannerText() != _bannerShown)
                _rebuildSoon(false, true);
        });
    _rebuildMain();
    // _rebuildMain returns before its own width pass when there is no controller; this call sizes
    // the day column in that case as well.
    _applyWidths();
}

// The menu's entry calls refresh() on this pane through a plain pointer, so a menu still open is
// asked to close along with the pane.
DashboardPane::~DashboardPane()
{
    if (_menu)
        _menu->requestClose();
}

// Up to a window of 1536 the column stays at 280; beyond that it takes all the extra width. A
// window of 1600 gives 1600 - 1256 = 344.
int DashboardPane::dayColumnWidth(int windowWidth)
{
    return qMax(windowWidth - 1256, 280);
}

// The limit itself still counts as narrow: 1400 gives 3 columns, 1401 gives 4.
int DashboardPane::recentColumns(int windowWidth)
{
    return windowWidth > 1400 ? 4 : 3;
}

void DashboardPane::_rebuildSoon(bool withDay, bool whole)
{
    // The reads of a start or a refresh answer in bursts (several in one
    // turn of the event loop, each with its change): the parts are built
    // once for all of them, when the loop comes back to this pane.
    _mainDue = true;
    // Requests only add up, so a weaker one cannot cancel a stronger one. A call with (true,
    // false) followed by (false, true) leaves both flags set, and the day column is then rebuilt
    // rather than refreshed.
    _dayDue = _dayDue || withDay;
    _wholeDue = _wholeDue || whole;
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    // The queued call belongs to this pane, so Qt drops it if the pane is destroyed first.
    QMetaObject::invokeMethod(this, &DashboardPane::_rebuildDueParts, Qt::QueuedConnection);
}

void DashboardPane::_rebuildDueParts()
{
    // Cleared before the work begins: a change signalled while the parts are being built queues
    // another pass instead of being lost.
    _rebuildQueued = false;
    const bool whole = std::exchange(_wholeDue, false);
    // _mainDue can be false by now, because a resize that changed the recent columns has already
    // run _rebuildMain. The day column is still served below.
    if (_mainDue)
        whole ? _rebuildMain() : _updateMain();
    if (_dayDue) {
        _dayDue = false;
        whole ? _day->rebuild() : _day->refresh();
    }
}

// Calls may nest, as when _updateMain ends in a full rebuild through _applyWidths. The second one
// finds updates already off and returns, so a single timer turns them on again. The same test
// leaves a hidden pane alone.
void DashboardPane::_holdPaint()
{
    // The rebuilt parts settle over a few posted layouts and resizes (the
    // column, then the scrolled content); the pane shows its last frame
    // until they have, not the parts on their way to their places.
    if (!isVisible() || !updatesEnabled())
        return;
    setUpdatesEnabled(false);
    QTimer::singleShot(0, this, [this] { setUpdatesEnabled(true); });
}

// Empties the main column and builds it again from top to bottom, the tool strip excepted. It
// needs no queued request and may run straight from a resize.
void DashboardPane::_rebuildMain()
{
    // A rebuild that was due is done now.
    _mainDue = false;
    // Recorded with the build, so the home controller's next change is compared with the banner
    // now on screen.
    _bannerShown = _bannerText();
    _holdPaint();
    // The strip shows nothing of the controller's data. It is taken out before the layout is
    // cleared, so that it outlives the rebuild and keeps its scroll position.
    if (_toolStrip)
        _mainLayout->removeWidget(_toolStrip);
    clearLayout(_mainLayout, WidgetLifetime::endsLater);
    _recentGrid = nullptr;
    // These pointers tell _updateMain which parts stand, and _fillSlot passes them on as the part
    // to be replaced. They must not still name the old column's widgets when the new slots are
    // filled.
    _overviewPart = _projectPart = _lockedPart = _recentPart = _lockedSlot = _recentSlot = nullptr;
    if (!_controller) {
        delete _toolStrip;
        return;
    }
    if (QWidget *banner = _merchantBanner()) {
        _mainLayout->addWidget(banner);
    }
    _mainLayout->addSpacing(30);
    _mainLayout->addWidget(_createBanner());
    _mainLayout->addSpacing(30);
    if (!_toolStrip)
        _toolStrip = _tools();
    _mainLayout->addWidget(_toolStrip);
    _mainLayout->addSpacing(30);
    // Taken from the same controller state the parts below are built from; a later change then
    // differs from it and is noticed by _updateMain.
    _shownRevisions = _controller->revisions();
    _mainLayout->addWidget(_overviewPart = _overviewRow());
    _mainLayout->addSpacing(30);
    _mainLayout->addWidget(_projectPart = _projectOverview());
    // The locked card and the recent tiles come and go with the reads: each
    // has its slot, hidden while empty, so that a start's answers fill them
    // without building the column again.
    _mainLayout->addWidget(_lockedSlot = partSlot(QMargins(0, 20, 0, 0), _main));
    // The slot has to exist first, because _lockedCard makes its box as the slot's child. The
    // recent projects depend on their slot in the same way.
    _fillSlot(_lockedSlot, _lockedPart, _lockedCard());
    _mainLayout->addSpacing(30);
    _mainLayout->addWidget(_recentSlot = partSlot(QMargins(0, 0, 0, 30), _main));
    _fillSlot(_recentSlot, _recentPart, _recentProjects());
    // The room below the parts is the stretch's: the tool strip and the
    // cards may grow, but would spread their rows over a tall window.
    _mainLayout->addStretch(1);
    // The column count was just taken from the same window width, so this call does not lead back
    // into another rebuild.
    _applyWidths();
    DashboardViews::showLaidOut(_mainLayout);
}

// Brings the standing column up to date part by part. It falls back to _rebuildMain when the day
// revision has moved or when a part or slot it relies on is gone.
void DashboardPane::_updateMain()
{
    _mainDue = false;
    if (!_controller)
        return;
    DashboardController *c = _controller;
    const DashboardController::Revisions now = c->revisions();
    const DashboardController::Revisions was = _shownRevisions;
    const bool projectsShown = c->hasPermission(PermissionKeys::viewProjects);
    // This and the next line repeat the tests by which _lockedCard and _recentProjects return
    // null. They must agree with them: a part promised here but not built would count as moving on
    // every later pass.
    const bool lockedComes = c->lockedProject() && projectsShown;
    const bool recentComes = (!c->recentProjects().isEmpty() || c->recentFailed()) && projectsShown;
    if (now.day != was.day || !_overviewPart || !_projectPart || !_lockedSlot || !_recentSlot)
        return _rebuildMain();
    // True when a slot goes from empty to filled or back. A permission that changes can cause that
    // while the revision stays the same, so the revision alone would not do.
    const bool lockedMoves = lockedComes != bool(_lockedPart);
    const bool recentMoves = recentComes != bool(_recentPart);
    // Reached, for example, when a change concerned the day column alone; leaving here spares the
    // pane a pause in painting.
    if (now == was && !lockedMoves && !recentMoves)
        return;
    _holdPaint();
    _shownRevisions = now;
    // Reservations and visitors stand side by side in one row widget, so a change in either
    // replaces the whole row.
    if (now.reservations != was.reservations || now.visitors != was.visitors)
        _replacePart(_overviewPart, _overviewRow());
    // The project figures change often (every project written): the card
    // keeps its counters and sets their figures.
    if (now.projects != was.projects) {
        if (auto *card = qobject_cast<OverviewCard *>(_projectPart.data()))
            _fillProjectOverview(card);
        else
            _replacePart(_projectPart, _projectOverview());
    }
    // A card already shown is made again when its revision moves. A revision that moves while the
    // slot is empty and stays empty is ignored.
    if (lockedMoves || (now.locked != was.locked && _lockedPart))
        _fillSlot(_lockedSlot, _lockedPart, _lockedCard());
    if (recentMoves || (now.recent != was.recent && _recentPart)) {
        // On success this has already pointed _recentGrid at the new grid or cleared it for a
        // failed read. A null result leaves it naming a grid in the part about to go, hence the
        // reset before the slot is emptied.
        QWidget *recent = _recentProjects();
        if (!recent)
            _recentGrid = nullptr;
        _fillSlot(_recentSlot, _recentPart, recent);
    }
    _applyWidths();
    DashboardViews::showLaidOut(_mainLayout);
}

// A null `fresh` empties the slot. `part` is set afterwards, since the helper still needs to be
// told which widget stood there.
void DashboardPane::_fillSlot(QWidget *slot, QPointer<QWidget> &part, QWidget *fresh)
{
    fillPartSlot(slot, part, fresh);
    part = fresh;
}

void DashboardPane::_replacePart(QPointer<QWidget> &part, QWidget *fresh)
{
    QWidget *old = part;
    // replaceWidget returns the old layout item, which the caller then owns. Deleting it frees
    // only the item; the old widget is retired separately on the next line.
    delete _mainLayout->replaceWidget(old, fresh);
    retireWidget(old);
    part = fresh;
}

// Null when there is no home controller, no application, or the application's status is 3 or -3.
// The pointer leads into the home controller's own data, so it is used at once and not kept.
const AuthApplyment *DashboardPane::_bannerApplyment()
{
    HomeController *home = HomeController::find();
    if (!home || !home->authApplyment())
        return nullptr;
    const AuthApplyment &apply = *home->authApplyment();
    return apply.status == 3 || apply.status == -3 ? nullptr : &apply;
}

// Serves as the banner's fingerprint: the two texts it shows, parted by a line break, or an empty
// string when there is no banner. Comparing it with _bannerShown spares a rebuild for home changes
// that leave the banner as it is.
QString DashboardPane::_bannerText()
{
    const AuthApplyment *apply = _bannerApplyment();
    return apply ? apply->statusTips() + QLatin1Char('\n') + apply->statusButton() : QString();
}

QWidget *DashboardPane::_merchantBanner()
{
    const AuthApplyment *shown = _bannerApplyment();
    if (!shown)
        return nullptr;
    const AuthApplyment &apply = *shown;
    auto *strip = new QWidget(_main);
    strip->setObjectName(QStringLiteral("merchantBanner"));
    strip->setFixedHeight(50);
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#merchantBanner { %1 }").arg(Theme::fillStyle(Theme::accentAt(0.08), 6)));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(16, 0, 12, 0);
    row->addWidget(new IconFont(IconNames::icon_question, 16, Theme::accent().name(), strip));
    row->addWidget(Theme::label(apply.statusTips(), 13, Theme::accent(), false, strip));
    row->addStretch();
    const QString label = apply.statusButton();
    auto *button = new QPushButton(label, strip);
    button->setObjectName(QStringLiteral("merchantButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(30);
    // The label decides the look: "查看" leaves the button plain, while other labels get the accent
    // style and the matching property.
    if (label != QStringLiteral("查看")) {
        button->setProperty("accent", true);
        button->setStyleSheet(Theme::accentButtonStyle() + QStringLiteral("QPushButton { padding: 0 16px; font-weight: bold; }"));
    }
    connect(button, &QPushButton::clicked, this, [] { AuthPage::open(); });
    row->addWidget(button);
    return strip;
}

QWidget *DashboardPane::_createBanner()
{
    PressableCard::Options options;
    options.radius = 12;
    // The gradient runs from the top left to the top right corner, so it changes only sideways.
    // Hovering lays a thin black over it, with an alpha of 30 out of 255.
    options.paint = [](QPainter &painter, const QRectF &rect, bool hovered) {
        QLinearGradient gradient(rect.topLeft(), rect.topRight());
        gradient.setColorAt(0, QColor(0x00, 0xC8, 0xF0));
        gradient.setColorAt(1, Theme::accent());
        painter.fillRect(rect, gradient);
        if (hovered)
            painter.fillRect(rect, QColor(0, 0, 0, 30));
    };
    options.onPressed = [this] { startCreation(); };
    auto *banner = new PressableCard(options, _main);
    banner->setObjectName(QStringLiteral("createBanner"));
    banner->setFixedHeight(96);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(30, 0, 30, 0);
    auto *tile = new QWidget(banner);
    tile->setObjectName(QStringLiteral("createTile"));
    tile->setAttribute(Qt::WA_StyledBackground);
    // Mouse events go past the tile to the banner beneath, so the tile is part of the same
    // pressable, hovering surface.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    tile->setStyleSheet(QStringLiteral("#createTile { background: white; border-radius: 8px; }"));
    auto *tileRow = new QHBoxLayout(tile);
    tileRow->setContentsMargins(16, 10, 20, 10);
    tileRow->setSpacing(8);
    tileRow->addWidget(new IconFont(IconNames::zhaopian, 20, Theme::pageBackground().name(), tile));
    tileRow->addWidget(Theme::label(QStringLiteral("创建在线选片"), 18, Theme::pageBackground(), true, tile));
    row->addWidget(tile, 0, Qt::AlignVCenter);
    row->addStretch();
    return banner;
}

void DashboardPane::startCreation()
{
    if (!_controller || !_controller->hasPermission(PermissionKeys::manageProject)) {
        DashboardController::refuse();
        return;
    }
    // The selector answers later, when the pane may be gone; the guarded pointer turns that answer
    // into nothing.
    QPointer<DashboardPane> self(this);
    SceneSelector::open(this, [self](int type) {
        if (self)
            self->showCreateDialog(type);
    });
}

// Turns the dialog's answers into one createProject call and opens what comes out of it, a project
// or a project group.
void DashboardPane::showCreateDialog(int type)
{
    QPointer<DashboardPane> self(this);
    ProjectCreateOptions options;
    options.type = type;
    // The dialog stays with everything typed until the backend holds the
    // project: a refusal, a save that did not arrive or one still not known
    // keep it open, and its next 确定 looks before it sends again.
    options.submit = [self, type](const QVariantMap &map, std::function<void(bool)> finish) {
        // The dialog waits for `finish`, so this early way out must call it too; false keeps the
        // dialog open.
        if (!self || !self->_controller || map.isEmpty())
            return finish(false);
        // Missing or null tags stay without a value, while an empty list is passed on as a list
        // with no ids. The plan below is told apart from "no plan" in the same way.
        std::optional<QList<qint64>> tagIds;
        const QVariant tags = map.value(QStringLiteral("tagIds"));
        if (tags.isValid() && !tags.isNull()) {
            QList<qint64> ids;
            for (const QVariant &id : tags.toList())
                ids << id.toLongLong();
            tagIds = ids;
        }
        const QVariant plan = map.value(QStringLiteral("planId"));
        const std::optional<qint64> planId = plan.isValid() && !plan.isNull() ? std::optional<qint64>(plan.toLongLong())
                                                                              : std::nullopt;
        // A type in the dialog's map wins over the one picked in the selector, which only fills in
        // when the key is absent. A missing "setting" becomes 0.
        self->_controller->createProject(planId, map.value(QStringLiteral("setting")).toLongLong(), tagIds,
                                         map.value(QStringLiteral("title")).toString(),
                                         map.value(QStringLiteral("type"), type).toLongLong(),
                                         [self, finish](const CreatedProject &created) {
                                             // Comes before the check of the pane, because the
                                             // dialog needs its answer even if the pane has gone.
                                             // Only opening the new page depends on the pane.
                                             finish(created.carriedOut());
                                             if (!self || !created.created())
                                                 return;
                                             // A created result without a project must carry a
                                             // group, which is read here without a further test.
                                             if (created.project)
                                                 ProjectPage::open(*created.project);
                                             else
                                                 ProjectGroupPage::open(*created.group);
                                         });
    };
    ProjectCreateDialog::open(this, options, {});
}

// Built once and carried over by _rebuildMain, so whatever is read here is not read again when
// data changes.
QWidget *DashboardPane::_tools()
{
    auto *box = new QWidget(_main);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(Theme::label(QStringLiteral("本地小工具"), 16, Theme::text(), true, box));
    auto *strip = new QScrollArea(box);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tiles are 88 high and the vertical scroll bar is off, so a taller tile would be cut;
    // both numbers have to grow together.
    strip->setFixedHeight(88 + 8);
    strip->setStyleSheet(Theme::transparentScrollStyle());
    auto *tiles = new QWidget(strip->viewport());
    tiles->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    // Seven tiles stand whole in the smallest window's column.
    row->setSpacing(10);
    // Makes an opener that holds its own copy of the route, since it runs long after this method
    // ends. The router is looked up at the press, and without one the press does nothing.
    const auto push = [](const QString &route) {
        return [route] {
            if (Router *router = Router::shared())
                router->push(route);
        };
    };
    // The list's order is the order on screen. Tools with a page of their own go through the
    // router, the others open a dialog over this pane.
    const QList<Tool> tools = {
        {QStringLiteral("本地选片"), IconNames::xianshiqi, push(SelectPage::routeName())},
        {QStringLiteral("本地分片"), IconNames::fenpian_tool, [this] { FilterToolDialog::open(this); }},
        {QStringLiteral("批量压缩"), IconNames::yasuo_tool, [this] { CompressToolDialog::open(this); }},
        {QStringLiteral("批量水印"), IconNames::shuiyin_1, [this] { WatermarkToolDialog::open(this); }},
        {QStringLiteral("删废片"), IconNames::function_tool, push(DeleteToolPage::routeName())},
        {QStringLiteral("照片整理"), IconNames::zhaopianzhengli, push(PhotoSplitterToolPage::routeName())},
        {QStringLiteral("FTP工具"), IconNames::baocunkuaizhao, [this] { ViewUtil::showMyDialog(this, new FtpDialog); }},
    };
    for (const Tool &tool : tools) {
        PressableCard::Options options;
        options.background = Theme::paneBackground();
        options.hoverBackground = QColor(0x24, 0x24, 0x27);
        options.radius = 10;
        options.onPressed = tool.open;
        auto *tile = new PressableCard(options, tiles);
        tile->setObjectName(QStringLiteral("toolTile"));
        tile->setProperty("toolLabel", tool.label);
        tile->setFixedSize(88, 88);
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(4, 18, 4, 14);
        tileColumn->setSpacing(10);
        auto *icon = new IconFont(tool.icon, 18, QStringLiteral("#FFF"), tile);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        tileColumn->addWidget(icon, 0, Qt::AlignHCenter);
        auto *name = Theme::label(tool.label, 13, Theme::text(), false, tile);
        name->setAlignment(Qt::AlignCenter);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        tileColumn->addWidget(name);
        // The gear is tied to the icon and not to the label: a second tool given this icon would
        // get the same settings button.
        if (tool.icon == IconNames::xianshiqi) {
            auto *settings = new QPushButton(QStringLiteral("⚙"), tile);
            settings->setObjectName(QStringLiteral("localSelectSettings"));
            settings->setFixedSize(20, 20);
            // Placed by hand over the tile's layout: 88 - 22 = 66, so the 20 wide button ends at
            // 86, two pixels from the right edge.
            settings->move(88 - 22, 2);
            settings->setCursor(Qt::PointingHandCursor);
            settings->setStyleSheet(QStringLiteral("QPushButton { border: none; %1 background: transparent; }"
                                                   "QPushButton:hover { %2 }")
                                        .arg(Theme::textStyle(Theme::whiteAt(0.6), 12), Theme::textStyle(Theme::text())));
            // The button takes its own clicks, so pressing the gear does not also open the tool.
            connect(settings, &QPushButton::clicked, this,
                    [this] { LocalSelectSettingDialog::open(this); });
        }
        row->addWidget(tile);
    }
    row->addStretch();
    strip->setWidget(tiles);
    column->addWidget(strip);
    return box;
}

QWidget *DashboardPane::_overviewRow()
{
    DashboardController *c = _controller;
    auto *box = new QWidget(_main);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);

    // The right is asked for at the press and not only when the card is built, as it may have
    // changed since. The heading passes no status, a counter passes its own.
    const auto reservations = [this](std::optional<qint64> status) {
        if (!_controller->hasPermission(PermissionKeys::viewReservation)) {
            DashboardController::refuse(QStringLiteral("您没有查看预约的权限，请联系管理员"));
            return;
        }
        ReservationListDialog::open(this, status);
    };
    auto *card = new OverviewCard(IconNames::xiangji, QStringLiteral("线上预约"), [reservations] { reservations({}); }, box);
    card->setObjectName(QStringLiteral("reservationCard"));
    // The order matters: a missing right hides a failed read, and a failed read hides the figures.
    // _fillProjectOverview decides in the same order.
    if (!c->hasPermission(PermissionKeys::viewReservation)) {
        card->setNoRight();
    } else if (c->reservationCountsFailed()) {
        QPointer<DashboardController> controller = c;
        card->setFailed(c->reservationStatus(), [controller] {
            if (controller)
                controller->loadReservation();
        });
    } else {
        QList<OverviewCard::Counter> counters;
        for (const StatusCount &entry : c->reservationCounts()) {
            // Copied out of the entry, because the press comes after the loop's reference has
            // ended. The flag in the counter is set only for status 0 with something in it: a
            // total of 3 sets it, a total of 0 does not.
            const qint64 status = entry.status;
            counters.append({QString::number(entry.total), entry.statusDesc.value_or(QString()),
                             status == 0 && entry.total > 0, [reservations, status] { reservations(status); }});
        }
        card->setCounters(counters);
    }
    row->addWidget(card, 1);

    auto *footprints = new FootprintCard(c->lastUsers(), c->hasPermission(PermissionKeys::viewShowcase), [this] {
        if (!_controller->hasPermission(PermissionKeys::viewShowcase)) {
            DashboardController::refuse(QStringLiteral("您没有查看橱窗权限，请联系管理员"));
            return;
        }
        UserFootprintDialog::open(this);
    }, box);
    footprints->setObjectName(QStringLiteral("footprintCard"));
    // The failure, with its retry, is shown only to someone who holds the right; otherwise the
    // card keeps the state given by its constructor.
    if (c->hasPermission(PermissionKeys::viewShowcase) && c->visitorsFailed()) {
        QPointer<DashboardController> controller = c;
        footprints->showFailed(c->visitorsStatus(), [controller] {
            if (controller)
                controller->loadVisitors();
        });
    }
    // Added without stretch, so the reservation card takes the rest of the row.
    row->addWidget(footprints);
    return box;
}

// Shared by the project card's heading, which passes no status, and its counters, which pass
// theirs. The right is checked here, so neither caller has to.
void DashboardPane::_openProjects(std::optional<qint64> status)
{
    if (!_controller)
        return;
    if (!_controller->hasPermission(PermissionKeys::viewProject)) {
        DashboardController::refuse(QStringLiteral("您没有查看项目的权限，请联系管理员"));
        return;
    }
    ProjectListDialog::open(this, status ? std::optional<int>(int(*status)) : std::nullopt);
}

QWidget *DashboardPane::_projectOverview()
{
    auto *card = new OverviewCard(IconNames::xiangmuwenjianjiabeifen, QStringLiteral("项目概览"),
                                  [this] { _openProjects({}); }, _main);
    card->setObjectName(QStringLiteral("projectCard"));
    _fillProjectOverview(card);
    return card;
}

// Fills a new card and a standing one alike: _updateMain calls it again on the same card to change
// its figures, so each branch has to set a complete state over whichever came before.
void DashboardPane::_fillProjectOverview(OverviewCard *card)
{
    DashboardController *c = _controller;
    if (!c->hasPermission(PermissionKeys::viewProject)) {
        card->setNoRight();
    } else if (c->projectCountsFailed()) {
        QPointer<DashboardController> controller = c;
        card->setFailed(c->projectStatus(), [controller] {
            if (controller)
                controller->loadProjectList();
        });
    } else {
        // The card may hand its presses on after the pane has gone, so the counters hold a guarded
        // pointer.
        QPointer<DashboardPane> self(this);
        QList<OverviewCard::Counter> counters;
        for (const StatusCount &entry : c->projectCounts()) {
            const qint64 status = entry.status;
            counters.append({QString::number(entry.total), OverviewCard::projectStatusName(status), false, [self, status] {
                                 if (self)
                                     self->_openProjects(status);
                             }});
        }
        card->setCounters(counters);
    }
}

// Returns null when there is no locked project or no right to see it, which empties the slot.
// _updateMain repeats this test.
QWidget *DashboardPane::_lockedCard()
{
    DashboardController *c = _controller;
    if (!c->lockedProject() || !c->hasPermission(PermissionKeys::viewProjects))
        return nullptr;
    // A copy, since the card and its actions live on while the controller may replace or drop its
    // own value.
    const Project project = *c->lockedProject();
    QPointer<DashboardController> controller = c;
    LockedProjectCard::Actions actions;
    actions.onOpen = [project] { ProjectPage::open(project); };
    actions.onIgnore = [controller, id = project.id] {
        if (controller)
            controller->ignoreLocked(id);
    };
    actions.onUnlock = [controller, id = project.id] {
        if (controller)
            controller->unLock(id);
    };
    auto *box = new ScaleBox([&](QWidget *in) { return new LockedProjectCard(project, actions, in); }, c->lockedScale(),
                             _lockedSlot);
    box->setObjectName(QStringLiteral("lockedBox"));
    // The box is the receiver, so the connection ends with it. A change of scale moves the
    // standing box and needs no rebuild.
    connect(c, &DashboardController::lockedScaleChanged, box, &ScaleBox::animateTo);
    return box;
}

// Gives the heading with either the tiles or the failed view under it, or null when there is
// neither a project nor a failure to show, or no right to see them.
QWidget *DashboardPane::_recentProjects()
{
    DashboardController *c = _controller;
    if ((c->recentProjects().isEmpty() && !c->recentFailed()) || !c->hasPermission(PermissionKeys::viewProjects))
        return nullptr;
    auto *box = new QWidget(_recentSlot);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(Theme::label(QStringLiteral("最近项目"), 14, Theme::faintText(), false, box));
    // A failed read comes before the tiles, even if the controller still holds projects. With no
    // grid, _applyWidths has nothing to size.
    if (c->recentFailed()) {
        _recentGrid = nullptr;
        QPointer<DashboardController> controller = c;
        auto *failed = new ReadFailedView(
            [controller] {
                if (controller)
                    controller->loadRecentProjects();
            },
            box);
        failed->setObjectName(QStringLiteral("recentFailed"));
        failed->setStatus(c->recentStatus());
        failed->setMinimumHeight(160);
        column->addWidget(failed);
        return box;
    }
    _recentGrid = new QWidget(box);
    _recentGrid->setObjectName(QStringLiteral("recentGrid"));
    auto *grid = new QGridLayout(_recentGrid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(20);
    // Kept for _applyWidths, which compares it with the count for the current window to tell when
    // the grid no longer fits.
    _recentColumnCount = recentColumns(window()->width());
    const QList<Project> &projects = c->recentProjects();
    for (int i = 0; i < projects.size(); ++i) {
        auto *tile = new RecentProjectTile(projects.at(i), [project = projects.at(i)] { ProjectPage::open(project); },
                                           _recentGrid);
        // Fills row by row: with 4 columns, index 5 lands in row 1, column 1, both counted from 0.
        grid->addWidget(tile, i / _recentColumnCount, i % _recentColumnCount);
    }
    column->addWidget(_recentGrid);
    return box;
}

void DashboardPane::_applyWidths()
{
    const int windowWidth = window()->width();
    _day->setFixedWidth(dayColumnWidth(windowWidth));
    // Keeps the day column at least as tall as the visible area when the main column is shorter.
    _day->setMinimumHeight(qMax(_scroll->viewport()->height(), 0));
    // A grid keeps the column count it was built with, so crossing the limit, say from 1400 to
    // 1401, needs new tiles. The rebuild stores the new count and comes back here, where the two
    // then agree.
    if (_recentGrid && recentColumns(windowWidth) != _recentColumnCount)
        return _rebuildMain();
    if (_recentGrid) {
        // The main column takes what the pane has left, not the window: the
        // navigation pane beside it takes its share.
        const int mainWidth = qMax(0, _scroll->viewport()->width() - kPaneMargin - kPaneGap - dayColumnWidth(windowWidth));
        // The 20 is the grid's spacing. In a window of 1500 with a viewport of 1300, the main
        // column has 1300 - 30 - 30 - 280 = 960, and four tiles get (960 - 60) / 4 = 225 each. The
        // floor of 10 below keeps sizes positive when there is no room.
        const int cell = (mainWidth - 20 * (_recentColumnCount - 1)) / _recentColumnCount;
        for (RecentProjectTile *tile : _recentGrid->findChildren<RecentProjectTile *>())
            tile->setFixedSize(qMax(cell, 10), qMax(int(cell / RecentProjectTile::kAspect), 10));
    }
}

void DashboardPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _applyWidths();
}

// Only listens: the event goes on to the viewport as usual. The pane's own resizeEvent can come
// while the viewport still has its old size, and this second pass corrects the widths.
bool DashboardPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _scroll->viewport() && event->type() == QEvent::Resize)
        _applyWidths();
    return QWidget::eventFilter(watched, event);
}

void DashboardPane::contextMenuEvent(QContextMenuEvent *event)
{
    // The event's point is relative to the pane, while the menu is placed by a point in the
    // window.
    openRefreshMenu(mapTo(window(), event->pos()));
    event->accept();
}

void DashboardPane::openRefreshMenu(const QPoint &windowPoint)
{
    // One menu at a time: a second request while one is open is ignored.
    if (_menu)
        return;
    MenuFlyoutItem item = MenuFlyoutItem::entry(QStringLiteral("刷新"), [this] { refresh(); });
    item.leading = IconFont::icon(IconNames::luanxu, 14, QStringLiteral("#FFF"));
    FlyoutOptions options;
    options.at = windowPoint;
    options.barrierColor = QColor(0, 0, 0, 26);
    _menu = MenuFlyout::open(this, {item}, std::move(options));
}

void DashboardPane::refresh()
{
    if (!_controller)
        return;
    const DialogHandle loading = ViewUtil::showLoading();
    // A read that failed has shown its error bar and kept its cards: the
    // pane was not refreshed.
    _controller->refreshData([loading](bool ok) {
        // The callback holds the loading handle and not the pane, so the loading sign goes away
        // even if the pane was closed during the reads, and whether they succeeded or not.
        ViewUtil::hideLoading(loading);
        if (ok)
            ViewUtil::showGlobalInfoBar(QStringLiteral("已刷新"), {}, InfoBarSeverity::success);
    });
}

} // namespace vantrel
