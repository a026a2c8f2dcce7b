/*
 * Shows one group project: a header, the grid of its members, and tools that import photos or
 * upload finals for the whole group. The state lives in the leased controller; its changed signal
 * runs _sync, which picks the view to show and lets _syncGrid rebuild the cards when their
 * signature differs. Imports from files or folders end in _openSplitter. The batch tools first
 * read the members through loadAllMembers, and the finals then go through _finalUploadSource to
 * showUploadingDialog. Much of this is asynchronous, so the page can be gone when an answer
 * arrives, and callbacks hold a guarded pointer to it.
 */
#include "page/project_group/project_group_page.h"

#include "controller/project_group/group_photo_final_upload_controller.h"
#include "iconfont/icon_font.h"
#include "page/photo/uploading_dialog.h"
#include "page/project/project_create_dialog.h"
#include "page/project/project_item.h"
#include "page/project/project_orders_dialog.h"
#include "page/project/project_list_controls.h"
#include "page/project/project_page.h"
#include "page/project_group/group_filter_dialog.h"
#include "page/project_group/group_setting_dialog.h"
#include "page/project_group/group_title_bar.h"
#include "page/upload/upload_overlay.h"
#include "platform/file_dialogs.h"
#include "platform/file_drop_target.h"
#include "page/project_group/photo_splitter_page.h"
#include "platform/overlay_host.h"
#include "platform/platform_services.h"
#include "platform/router.h"
#include "widget/dropped_chars.h"
#include "widget/common_dialog.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/message_dialog.h"
#include "widget/plain_scroll_area.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Stands between the cells and enters the cell width in _syncGrid. columnsFor has the same 20
// written out, so change them together.
constexpr int kGroupGridGap = 20;
const QList<FileFilter> kGroupJpegs{{QStringLiteral("JPEGs"), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}}};

FileDialogs *groupPageDialogs()
{
    return platform::fileDialogs();
}

QPushButton *groupCreateTile(const QString &text, QSize size, QWidget *parent)
{
    auto *tile = new QPushButton(text, parent);
    tile->setFixedSize(size);
    tile->setCursor(Qt::PointingHandCursor);
    // Each rule has its own selector and closing brace, so a caller can append another rule, as
    // _buildEmpty does for the larger font.
    tile->setStyleSheet(QStringLiteral("QPushButton { %1 %2 border: none; } QPushButton:hover { %3 }")
                            .arg(Theme::fillStyle(Theme::whiteAt(20 / 255.0), 6), Theme::textStyle(Theme::accent(), 14),
                                 Theme::fillStyle(Theme::whiteAt(36 / 255.0))));
    return tile;
}

} // namespace

ProjectGroupPage::ProjectGroupPage(const ProjectGroup &group, QWidget *parent) : QWidget(parent), _group(group)
{
    setObjectName(QStringLiteral("projectGroupPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#projectGroupPage { background: %1; }").arg(Theme::pageBackground().name()));
    // The controller comes first because the title bar and the signal connection below need it.
    // Its tag is built from the group's id, which keeps the controllers of different groups apart.
    _lease = Registry::shared().leaseTagged<ProjectGroupDetailController>(
        Registry::tagFor(QString::number(group.id)), group);
    _controller = _lease.get();
    // dropPaths reads this flag and ignores files dropped while a project's detail page is open.
    _detailOpenCallback = bus().on(Events::projectDetailPageOpen, [this](const QVariant &open) {
        _projectDetailOpen = open.toBool();
    }, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _titleBar = new GroupTitleBar(_controller, this);
    column->addWidget(_titleBar);
    _stack = new QStackedWidget(this);
    auto *ring = new QWidget;
    auto *ringLayout = new QVBoxLayout(ring);
    ringLayout->addWidget(new ProgressRing(36, ring), 0, Qt::AlignCenter);
    // Index 0 of the outer stack is the waiting ring and index 1 the body; _sync and content()
    // rely on these numbers.
    _stack->addWidget(ring);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("groupPageBody"));
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(20, 10, 20, 0);
    bodyColumn->setSpacing(8);
    bodyColumn->addWidget(_buildHeader());
    _summary = new QLabel(body);
    _summary->setObjectName(QStringLiteral("groupSummary"));
    Theme::styleLabel(_summary, 13, Theme::faintText());
    bodyColumn->addWidget(_summary);
    auto *inner = new QStackedWidget(body);
    // _sync and content() find the inner stack by this name.
    inner->setObjectName(QStringLiteral("groupContent"));
    // The order matters: 0 is the empty group with its tile, 1 nothing found, 2 the grid, 3 the
    // failed read. _sync selects by these numbers, and content() turns them into Content values by
    // adding one.
    inner->addWidget(_buildEmpty(false));
    inner->addWidget(_buildEmpty(true));
    _scroll = plainScrollArea();
    _scroll->setObjectName(QStringLiteral("groupMembers"));
    inner->addWidget(_scroll);
    _failed = new ReadFailedView([this] {
        if (!_controller)
            return;
        // Stands until the controller's next change; _sync then writes the failure text again if
        // the read failed once more.
        _failed->setText(QStringLiteral("正在重新加载…"));
        _controller->loadProjects();
    });
    _failed->setObjectName(QStringLiteral("groupMembersFailed"));
    _failed->setText(QStringLiteral("子项目加载失败"));
    inner->addWidget(_failed);
    bodyColumn->addWidget(inner, 1);
    _stack->addWidget(body);
    UploadOverlay::reserveRoom(_stack);
    column->addWidget(_stack, 1);

    // In no layout, so it floats over the page; _placeBottom moves it on each resize.
    _bottom = new QWidget(this);
    _bottom->setObjectName(QStringLiteral("groupBottomTools"));
    _bottom->setAttribute(Qt::WA_StyledBackground);
    _bottom->setFixedSize(300, 60);
    _bottom->setStyleSheet(QStringLiteral("#groupBottomTools { %1 }").arg(Theme::fillStyle(Theme::popupBackground(), 8)));
    auto *tools = new QHBoxLayout(_bottom);
    tools->setContentsMargins(10, 10, 10, 10);
    tools->setSpacing(10);
    QPushButton *split = MessageDialog::makeButton(QStringLiteral("批量分片"), false, 40);
    QPushButton *finals = MessageDialog::makeButton(QStringLiteral("批量上传精修"), true, 40);
    split->setObjectName(QStringLiteral("groupBatchSplit"));
    finals->setObjectName(QStringLiteral("groupBatchFinal"));
    connect(split, &QPushButton::clicked, this, [this] { runBottomTool(1); });
    connect(finals, &QPushButton::clicked, this, [this] { runBottomTool(2); });
    tools->addWidget(split, 1);
    tools->addWidget(finals, 1);

    auto *drops = new FileDropTarget(body);
    connect(drops, &FileDropTarget::dropped, this, &ProjectGroupPage::dropPaths);
    connect(_controller, &ProjectGroupDetailController::changed, this, &ProjectGroupPage::_sync);
    // Shows the state the controller already holds, without waiting for a signal. It has to come
    // last because _sync touches the stacks, the summary, the not-found text and the bottom bar.
    _sync();
}

ProjectGroupPage::~ProjectGroupPage()
{
    // The callback captures this, so it must not stay on the bus after the page is gone.
    bus().off(_detailOpenCallback);
}

QString ProjectGroupPage::routeName()
{
    return QStringLiteral("projectGroup");
}

QString ProjectGroupPage::groupArgument()
{
    return QStringLiteral("group");
}

bool ProjectGroupPage::open(const ProjectGroup &group)
{
    Router *router = Router::shared();
    return router && router->push(routeName(), {{groupArgument(), QVariant::fromValue(group)}});
}

int ProjectGroupPage::columnsFor(int width)
{
    // A column is a cell of at least 220 plus a gap of 20, with one more gap at the edge. A width
    // of 1000 gives 980 / 240 = 4 columns; 499 still gives 1, and 500 gives 2. Below 260 the
    // quotient is 0, and the lower bound keeps a division by the result valid.
    return std::max(1, (width - 20) / 240);
}

QWidget *ProjectGroupPage::_buildHeader()
{
    auto *row = new QWidget;
    row->setMinimumHeight(60);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    _statusBox = ProjectListControls::statusBox(row, [this](int value) {
        if (_controller)
            _controller->changeStatus(value);
    });
    _statusBox->setObjectName(QStringLiteral("groupStatusBox"));
    layout->addWidget(_statusBox);
    _search = new QLineEdit(row);
    _search->setObjectName(QStringLiteral("groupSearchBox"));
    DroppedChars::apply(_search);
    _search->setPlaceholderText(QStringLiteral("输入名称搜索"));
    _search->setFixedSize(260, 38);
    QAction *find = _search->addAction(IconFont::icon(IconNames::sousuo, 16, Theme::secondaryText().name()),
                                       QLineEdit::TrailingPosition);
    // Each edit has already handed the keyword to the controller, so the icon only has to start a
    // read.
    connect(find, &QAction::triggered, this, [this] {
        if (_controller)
            _controller->loadProjects();
    });
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (_controller)
            _controller->setKeyword(text);
    });
    layout->addWidget(_search);
    layout->addStretch(1);
    const auto tool = [row, layout](const QString &text) {
        QPushButton *button = ProjectListControls::button(text, row);
        layout->addWidget(button);
        return button;
    };
    connect(tool(QStringLiteral("刷新")), &QPushButton::clicked, this, [this] {
        if (_controller)
            _controller->refreshData();
    });
    connect(tool(QStringLiteral("相关订单")), &QPushButton::clicked, this,
            [this] { GroupOrderListDialog::open(this, _group.id); });
    QPushButton *excel = tool(QStringLiteral("Excel"));
    excel->setObjectName(QStringLiteral("groupExcelButton"));
    connect(excel, &QPushButton::clicked, this, [this] {
        if (_controller)
            _controller->exportExcel();
    });
    // The group is taken from the controller at the click; _group stays the record the page was
    // opened with.
    connect(tool(QStringLiteral("批量设置子项目")), &QPushButton::clicked, this,
            [this] {
                if (_controller)
                    GroupSettingDialog::open(this, _controller->projectGroup());
            });
    return row;
}

QWidget *ProjectGroupPage::_buildEmpty(bool notFound)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->addStretch();
    if (notFound) {
        layout->addWidget(new IconFont(IconNames::sousuo, 64, QStringLiteral("#80FFFFFF")), 0, Qt::AlignHCenter);
        // Filled by _sync with the search conditions; it reads as one sentence with the fixed line
        // below it.
        _notFoundText = new QLabel;
        _notFoundText->setObjectName(QStringLiteral("groupMembersNotFound"));
        _notFoundText->setAlignment(Qt::AlignCenter);
        Theme::styleLabel(_notFoundText, 16, Theme::faintText());
        layout->addWidget(_notFoundText);
        auto *below = new QLabel(QStringLiteral("中没有找到对应的项目"));
        below->setAlignment(Qt::AlignCenter);
        Theme::styleLabel(below, 14, Theme::faintText());
        layout->addWidget(below);
    } else {
        QPushButton *tile = groupCreateTile(QStringLiteral("+"), QSize(236, 236), box);
        tile->setObjectName(QStringLiteral("groupEmptyTile"));
        tile->setStyleSheet(tile->styleSheet() + QStringLiteral("QPushButton { font-size: 72px; font-weight: 200; }"));
        connect(tile, &QPushButton::clicked, this, [this, tile] {
            showUploadMenu(tile->mapTo(this, tile->rect().center()));
        });
        layout->addWidget(tile, 0, Qt::AlignHCenter);
        auto *text = new QLabel(QStringLiteral("点击选择或拖入文件夹/照片（JPG）"));
        text->setAlignment(Qt::AlignCenter);
        Theme::styleLabel(text, 14, Theme::faintText());
        layout->addWidget(text);
    }
    layout->addStretch(2);
    return box;
}

ProjectGroupPage::Content ProjectGroupPage::content() const
{
    if (_stack->currentIndex() == 0)
        return Content::loading;
    const auto *inner = findChild<QStackedWidget *>(QStringLiteral("groupContent"));
    return Content(inner->currentIndex() + 1);
}

QList<ProjectItem *> ProjectGroupPage::cards() const
{
    // Sorted by the stored index, since the order of a widget's children says nothing binding
    // about their place in the grid. The list is empty until the first grid exists.
    QList<ProjectItem *> out;
    if (QWidget *grid = _scroll->widget())
        for (ProjectItem *card : grid->findChildren<ProjectItem *>(Qt::FindDirectChildrenOnly))
            out.append(card);
    std::sort(out.begin(), out.end(), [](ProjectItem *a, ProjectItem *b) {
        return a->property("memberIndex").toInt() < b->property("memberIndex").toInt();
    });
    return out;
}

void ProjectGroupPage::_sync()
{
    if (!_controller)
        return;
    const ProjectGroupDetailController &c = *_controller;
    _stack->setCurrentIndex(c.isLoading() ? 0 : 1);
    // A status outside the entries 0 to 6 is pulled to the nearest end: -1 shows entry 0, and 9
    // shows entry 6.
    _statusBox->setCurrentIndex(std::clamp(c.status(), 0, 6));
    const QStringList conditions = c.getSearchConditionHasNames();
    _summary->setText(c.summaryText());
    // Hidden when the read failed or the conditions matched nothing; an unfiltered empty group
    // still shows it.
    _summary->setVisible(!c.membersFailed() && (conditions.isEmpty() || !c.projects().isEmpty()));
    auto *inner = findChild<QStackedWidget *>(QStringLiteral("groupContent"));
    if (c.membersFailed()) {
        // Never the empty group with its import tile: the user would
        // import the members again.
        _failed->setText(QStringLiteral("子项目加载失败"));
        _failed->setStatus(c.membersReadStatus());
        inner->setCurrentIndex(3);
    } else if (c.projects().isEmpty()) {
        inner->setCurrentIndex(conditions.isEmpty() ? 0 : 1);
        _notFoundText->setText(QStringLiteral("“ ") + conditions.join(QStringLiteral("  /  ")) + QStringLiteral(" ”"));
    } else {
        inner->setCurrentIndex(2);
    }
    // Follows the listed members, so a filter that matches nothing hides the batch tools as well.
    _bottom->setVisible(!c.isLoading() && !c.projects().isEmpty());
    _raiseBottom();
    _syncGrid();
}

void ProjectGroupPage::_syncGrid()
{
    const QList<Project> &members = _controller->projects();
    // The scroll area's own width, less a scrollbar: its viewport keeps a
    // stale width while the member grid waits behind the empty view.
    const int width = std::max(260, _scroll->width() - _scroll->verticalScrollBar()->sizeHint().width());
    const int columns = columnsFor(width);
    // Each column brings one gap and the edge one more: a width of 1000 with 4 columns gives (1000
    // - 100) / 4 = 225. The floor of 260 above gives one column of 220.
    const int cell = (width - kGroupGridGap * (columns + 1)) / columns;
    // Sums up what the grid was built from, in member order, for example 4:225|7:5000:1:A. An
    // unchanged signature returns before anything is built, so calls from resizing, showing and
    // syncing stay cheap. If a card shows a field that can change without lastUpdateTime, that
    // field has to be added here, or the old card stays.
    QString signature = QString::number(columns) + QLatin1Char(':') + QString::number(cell);
    for (const Project &p : members)
        signature += QStringLiteral("|%1:%2:%3:%4").arg(p.id).arg(p.lastUpdateTime).arg(p.status).arg(p.title);
    if (signature == _shownGrid)
        return;
    _shownGrid = signature;
    // Read before setWidget destroys the old grid and put back afterwards, so a refresh does not
    // throw the user back to the top.
    const int scrolled = _scroll->verticalScrollBar()->value();
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("groupMemberGrid"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, kGroupGridGap);
    layout->setHorizontalSpacing(kGroupGridGap);
    layout->setVerticalSpacing(kGroupGridGap);
    const QSize size(cell, int(cell / ProjectItem::kAspectRatio));
    QPushButton *tile = groupCreateTile(QStringLiteral("+\n创建子项目"), size, grid);
    tile->setObjectName(QStringLiteral("groupCreateMember"));
    connect(tile, &QPushButton::clicked, this, [this, tile] {
        showUploadMenu(tile->mapTo(this, tile->rect().center()));
    });
    layout->addWidget(tile, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    for (int i = 0; i < members.size(); ++i) {
        auto *card = new ProjectItem(members.at(i), cell, false, grid);
        // Position in the member list, not counting the create tile; cards() sorts by it and a
        // drag reports it.
        card->setProperty("memberIndex", i);
        card->installEventFilter(this);
        // The tile holds cell 0, so member i goes to cell i + 1. With 4 columns, member 2 ends row
        // 0 and member 3 starts row 1.
        layout->addWidget(card, (i + 1) / columns, (i + 1) % columns, Qt::AlignTop | Qt::AlignLeft);
    }
    // An extra column and row take the spare room and keep the cells packed to the top left. With
    // 4 columns, seven members and the tile fill rows 0 and 1, and 7 / 4 + 1 = 2 is the row after
    // them.
    layout->setColumnStretch(columns, 1);
    layout->setRowStretch(int(members.size()) / columns + 1, 1);
    _scroll->setWidget(grid);
    _scroll->verticalScrollBar()->setValue(scrolled);
}

// Follows a press on a card to its release. A left press notes the card and the position, a long
// enough move makes it a drag, and the release either passes on as a tap or looks for the card
// under the pointer. Qt keeps sending the mouse to the pressed card, so the target has to be found
// by global position.
bool ProjectGroupPage::eventFilter(QObject *watched, QEvent *event)
{
    auto *card = qobject_cast<ProjectItem *>(watched);
    if (!card)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            _dragFrom = card->property("memberIndex").toInt();
            _pressAt = mouse->globalPosition().toPoint();
            _dragging = false;
        }
    } else if (event->type() == QEvent::MouseMove && _dragFrom >= 0) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Three times Qt's drag distance, so a shaky click still opens the card. Once set, the
        // flag stays even if the pointer returns to its start.
        if ((mouse->globalPosition().toPoint() - _pressAt).manhattanLength() >= QApplication::startDragDistance() * 3)
            _dragging = true;
    } else if (event->type() == QEvent::MouseButtonRelease && _dragFrom >= 0) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int from = _dragFrom;
        const bool dragged = _dragging;
        // Cleared before the reorder; -1 means no press is being followed, so moves and releases
        // without a left press are left alone.
        _dragFrom = -1;
        _dragging = false;
        if (dragged) {
            const QPoint at = mouse->globalPosition().toPoint();
            // A release over the tile, a gap or outside the grid finds no card and reorders
            // nothing, yet it is still swallowed below.
            for (ProjectItem *other : cards()) {
                if (other->rect().contains(other->mapFromGlobal(at))) {
                    dragCard(from, other->property("memberIndex").toInt());
                    // Stops at the first hit: a reorder can lead to a new grid, which destroys the
                    // cards still in this list.
                    break;
                }
            }
            // A drag is no tap: the card does not open.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ProjectGroupPage::dragCard(int from, int to)
{
    if (_controller)
        _controller->reorder(from, to);
}

void ProjectGroupPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _placeBottom();
    // Small changes often leave the signature alone: widths from 1000 to 1003 all give 4 columns
    // of 225.
    if (_controller)
        _syncGrid();
}

void ProjectGroupPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!_controller)
        return;
    // The scroll area learns its width once laid out.
    QTimer::singleShot(0, this, [this] {
        if (_controller)
            _syncGrid();
    });
    // Runs at once with the width known so far. The delayed call corrects it, and does nothing if
    // the signature is still the same.
    _syncGrid();
}

void ProjectGroupPage::_placeBottom()
{
    // Keeps 30 from the right edge and 24 from the bottom: on a page of 1000 by 700 the bar goes
    // to 670, 616.
    _bottom->move(width() - _bottom->width() - 30, height() - _bottom->height() - 24);
    _raiseBottom();
}

void ProjectGroupPage::_raiseBottom()
{
    // Above the members, below the page's dialogs and their barrier.
    _bottom->raise();
    if (auto *host = findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly))
        host->raise();
}

bool ProjectGroupPage::_may(PermissionKey key)
{
    // A missing controller counts as no right, so true also means that the controller is there. A
    // refusal shows a message, which makes this a test for the moment of an action, not for
    // deciding what to display.
    if (_controller && _controller->hasPermission(key))
        return true;
    ViewUtil::showInfoBar(this, QStringLiteral("抱歉："), QStringLiteral("您没有该操作的权限，请联系管理员"),
                          InfoBarSeverity::error);
    return false;
}

bool ProjectGroupPage::_mayCreate()
{
    return _may(PermissionKeys::manageDraft);
}

bool ProjectGroupPage::_mayUploadFinals()
{
    return _may(PermissionKeys::manageFinal);
}

void ProjectGroupPage::showUploadMenu(const QPoint &at)
{
    if (!_mayCreate())
        return;
    FlyoutOptions options;
    // The point arrives in page coordinates and is turned into the window's for the flyout.
    options.at = mapTo(window(), at);
    options.barrierColor = QColor(0, 0, 0, 26);
    QPointer<ProjectGroupPage> self = this;
    QList<MenuFlyoutItem> items;
    items.append(MenuFlyoutItem::entry(QStringLiteral("选择文件夹"), [self] {
        if (self)
            self->chooseFolder();
    }));
    items.append(MenuFlyoutItem::entry(QStringLiteral("选择照片"), [self] {
        if (self)
            self->choosePhotos();
    }));
    items.append(MenuFlyoutItem::entry(QStringLiteral("直接创建"), [self] {
        if (self)
            self->createDirectly();
    }));
    // The icons are set by index and must follow the order of the entries above.
    items[0].leading = IconFont::icon(IconNames::dakaiwenjianjia, 16, Theme::text().name());
    items[1].leading = IconFont::icon(IconNames::zhaopian, 16, Theme::text().name());
    items[2].leading = IconFont::icon(IconNames::bianjisekuai, 16, Theme::text().name());
    MenuFlyout::open(this, items, options);
}

void ProjectGroupPage::chooseFolder()
{
    FileDialogs *dialogs = groupPageDialogs();
    if (!dialogs)
        return;
    // The loading display goes up before the chooser opens and has to come down on each way out:
    // at once for an empty choice or a page that is gone, otherwise when the collecting ends.
    const DialogHandle loading = ViewUtil::showLoading();
    QPointer<ProjectGroupPage> self = this;
    dialogs->openFolder(QStringLiteral("选择文件夹"), {}, this, [self, loading](const QString &folder) {
        if (folder.isEmpty() || !self)
            return ViewUtil::hideLoading(loading);
        ProjectGroupDetailController::collectAsync({folder}, false, self, [self, loading](GroupPhotoCollection found) {
            ViewUtil::hideLoading(loading);
            self->_openSplitter(found);
        });
    });
}

void ProjectGroupPage::choosePhotos()
{
    FileDialogs *dialogs = groupPageDialogs();
    if (!dialogs)
        return;
    const DialogHandle loading = ViewUtil::showLoading();
    OpenFilesOptions options;
    options.filters = kGroupJpegs;
    QPointer<ProjectGroupPage> self = this;
    dialogs->openFiles(options, this, [self, loading](const QStringList &files) {
        ViewUtil::hideLoading(loading);
        // Chosen files need no collecting, so they go straight on with an empty source folder.
        if (self && !files.isEmpty())
            self->_openSplitter({QString(), files});
    });
}

void ProjectGroupPage::createDirectly()
{
    // Asked here as well as in the menu, so a call from elsewhere is held to the same right.
    // Passing it also means _controller can be used below without another test.
    if (!_mayCreate())
        return;
    ProjectCreateOptions options;
    options.type = 1;
    options.projectGroup = _controller->projectGroup();
    QPointer<ProjectGroupPage> self = this;
    // The dialog stays with the typed name until the member is made: a
    // taken name, a refusal or a save that did not arrive keep it open.
    options.submit = [self](const QVariantMap &result, std::function<void(bool)> finish) {
        // finish tells the dialog how the save ended, and has to be called on this early return
        // too, or the dialog would get no answer.
        if (!self || !self->_controller)
            return finish(false);
        // The dialog gets its answer first. The new project's page opens only if this page is
        // still visible, so a late answer does not pull the user away from elsewhere.
        self->_controller->createProject(result.value(QStringLiteral("title")).toString(),
                                         [self, finish](std::optional<Project> project, const CallStatus &) {
                                             finish(project.has_value());
                                             if (project && self && self->isVisible())
                                                 ProjectPage::open(*project);
                                         });
    };
    ProjectCreateDialog::open(this, options, {});
}

void ProjectGroupPage::dropPaths(const QStringList &paths)
{
    // The right is tested last, so the refusal message appears only for a drop that would
    // otherwise count.
    if (_projectDetailOpen || paths.isEmpty() || !_mayCreate())
        return;
    const DialogHandle loading = ViewUtil::showLoading();
    QPointer<ProjectGroupPage> self = this;
    ProjectGroupDetailController::collectAsync(paths, true, this, [self, loading](GroupPhotoCollection found) {
        ViewUtil::hideLoading(loading);
        self->_openSplitter(found);
    });
}

void ProjectGroupPage::_openSplitter(const GroupPhotoCollection &photos)
{
    if (photos.photos.isEmpty()) {
        ViewUtil::showInfoBar(this, QStringLiteral("未找到任何有效照片"), {}, InfoBarSeverity::warning);
        return;
    }
    // Collecting takes time; if the user has left the page by then, the splitter does not open
    // over what they are doing.
    if (isVisible() && _controller)
        PhotoSplitterPage::open(_controller->projectGroup(), photos.sourceFolder, photos.photos);
}

// Kind 1 is the split, anything else the finals. The members are read anew through loadAllMembers,
// since the listed ones may be narrowed by status or keyword.
void ProjectGroupPage::runBottomTool(int kind)
{
    if (!_controller)
        return;
    // The finals' right is asked before anything is read or chosen.
    if (kind != 1 && !_mayUploadFinals())
        return;
    const DialogHandle loading = ViewUtil::showLoading();
    QPointer<ProjectGroupPage> self = this;
    _controller->loadAllMembers([self, loading, kind](const QList<Project> &members, const CallStatus &read) {
        // Taken down before the page is tested, so the loading display also goes away when the
        // page is gone.
        ViewUtil::hideLoading(loading);
        if (!self)
            return;
        // The order of the tests matters: a failed read would otherwise be reported as an empty
        // group. After that, a single member counted by notSubmittedCount is enough to stop both
        // tools and show the tips.
        if (!read.ok()) {
            ViewUtil::showInfoBar(self, QStringLiteral("读取子项目失败，请稍后再试"), read.message, InfoBarSeverity::error);
            return;
        }
        if (members.isEmpty()) {
            ViewUtil::showInfoBar(self, kind == 1 ? QStringLiteral("没有可以分片的子项目") : QStringLiteral("没有需要精修的子项目"),
                                  {}, InfoBarSeverity::error);
            return;
        }
        if (const int waiting = ProjectGroupDetailController::notSubmittedCount(members); waiting > 0) {
            self->showNotCompleteTips(waiting, kind);
            return;
        }
        if (kind == 1 && self->_controller)
            ViewUtil::showMyDialog(self, new GroupFilterDialog(self->_controller->projectGroup(), members));
        else if (kind != 1)
            self->_finalUploadSource();
    });
}

void ProjectGroupPage::_finalUploadSource()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(16);
    QPushButton *folder = MessageDialog::makeButton(QStringLiteral("选择文件夹"), true, 44);
    QPushButton *photos = MessageDialog::makeButton(QStringLiteral("选择照片"), false, 44);
    column->addWidget(folder);
    column->addWidget(photos);
    CommonDialogOptions frame;
    frame.showTitleBar = false;
    frame.maxWidth = 300;
    frame.maxHeight = 400;
    auto *dialog = new CommonDialog(body, frame);
    dialog->setObjectName(QStringLiteral("groupFinalSource"));
    dialog->setFixedWidth(300);
    MyDialogOptions route;
    route.barrierDismissible = true;
    const DialogHandle handle = ViewUtil::showMyDialog(this, dialog, std::move(route));
    QPointer<ProjectGroupPage> self = this;
    // Both ways of choosing end here. The warning for an empty list can come only from a folder
    // without usable photos, because the photo chooser's handler drops an empty choice, taken as a
    // cancel, before calling this.
    const auto upload = [self](const QStringList &files) {
        if (!self)
            return;
        if (files.isEmpty()) {
            ViewUtil::showInfoBar(self, QStringLiteral("未找到任何相应的图片文件"), {}, InfoBarSeverity::warning);
            return;
        }
        self->showUploadingDialog(files);
    };
    connect(photos, &QPushButton::clicked, body, [self, handle, upload] {
        handle.close();
        FileDialogs *dialogs = groupPageDialogs();
        if (!self || !dialogs)
            return;
        OpenFilesOptions options;
        options.filters = kGroupJpegs;
        // Tied to the page and not to body, since the dialog around body has just been told to
        // close.
        dialogs->openFiles(options, self, [upload](const QStringList &files) {
            if (!files.isEmpty())
                upload(files);
        });
    });
    connect(folder, &QPushButton::clicked, body, [self, handle, upload] {
        handle.close();
        FileDialogs *dialogs = groupPageDialogs();
        if (!self || !dialogs)
            return;
        dialogs->openFolder(QStringLiteral("选择文件夹"), {}, self, [self, upload](const QString &path) {
            if (path.isEmpty() || !self)
                return;
            ProjectGroupDetailController::collectAsync({path}, false, self,
                                                       [upload](GroupPhotoCollection found) { upload(found.photos); });
        });
    });
}

void ProjectGroupPage::showUploadingDialog(const QStringList &files)
{
    if (files.isEmpty() || !_controller)
        return;
    // Asked again, since choosing and collecting files can put some time between this step and the
    // test in runBottomTool.
    if (!_mayUploadFinals())
        return;
    const DialogHandle loading = ViewUtil::showLoading();
    QPointer<ProjectGroupPage> self = this;
    // A copy, so the callback does not depend on the page's controller still being there.
    const ProjectGroup group = _controller->projectGroup();
    GroupPhotoFinalUploadController::fetchAndMatch(
        group.id, files, this,
        [self, loading, group](const QList<PhotoDraft> &picks, const GroupPhotoFinalUploadController::Match &match,
                               const CallStatus &status) {
            ViewUtil::hideLoading(loading);
            if (!self)
                return;
            // Without the picks no file can be matched: nothing opens, and
            // the user may choose the files again.
            if (!status.ok())
                return ReadFailedView::showErrorBar(status);
            // The lease moves on into the dialog, so this page does not hold the upload controller
            // once the dialog is open.
            Lease<GroupPhotoFinalUploadController> lease;
            GroupPhotoFinalUploadController *c = Registry::shared().findOrLease(
                lease, Registry::tagFor(QString::number(group.id)), self.data(), group, match, picks);
            UploadingDialog::open(self, c, std::move(lease));
        });
}

DialogHandle ProjectGroupPage::showNotCompleteTips(int count, int kind)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("groupNotCompleteTips"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    // Adds one centred line; the order of the calls is the order from top to bottom. Rich text is
    // needed for the coloured count, and the texts consist of fixed words, a colour and a number,
    // with nothing a user typed in them.
    const auto line = [body, column](const QString &text, const QString &style) {
        auto *label = new QLabel(text, body);
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(style);
        column->addWidget(label);
        return label;
    };
    line(QStringLiteral("还有<span style='color:%1;'> %2 </span>个子项目未提交选片").arg(Theme::accent().name()).arg(count),
         Theme::textStyle(Theme::text(), 18));
    // kind picks the wording as in runBottomTool: 1 speaks of the split, anything else of the
    // upload.
    line(QStringLiteral("请在所有子项目均提交选片后再进行") + (kind == 1 ? QStringLiteral("分片") : QStringLiteral("上传"))
             + QStringLiteral("。"),
         Theme::textStyle(Theme::whiteAt(178 / 255.0), 14));
    line(QStringLiteral("也可前往具体的子项目中单独") + (kind == 1 ? QStringLiteral("分片") : QStringLiteral("上传精修片")),
         QStringLiteral("color: %1; font-size: 12px;").arg(Theme::accent().name()));
    QPushButton *ok = MessageDialog::makeButton(QStringLiteral("知道了"), true, 38);
    column->addWidget(ok);
    CommonDialogOptions frame;
    frame.showTitleBar = false;
    frame.maxWidth = 356;
    frame.maxHeight = 300;
    auto *dialog = new CommonDialog(body, frame);
    dialog->setObjectName(QStringLiteral("groupNotCompleteDialog"));
    dialog->setFixedWidth(356);
    const DialogHandle handle = ViewUtil::showMyDialog(this, dialog);
    connect(ok, &QPushButton::clicked, body, [handle] { handle.close(); });
    return handle;
}

} // namespace vantrel
