/*
 * Builds the tab panes that show a project's uploaded photos, with the steps common to them in
 * PhotoTabPane and the finals and trailers as its two subclasses here. A subclass constructor
 * leases its controller, passes it to build(), which lays out the header, the stacked states, the
 * grid, the drawer and the floating tools, and then calls update(). From then on signals of the
 * controller and of the project run update(), which shows or hides the parts by state. Files from
 * a menu, a folder or a drop all end in showUploadingDialog(). Copying trailers goes through
 * CopyTipsDialog, which reads the customer's picks again before it reports an answer.
 */
#include "page/photo/photo_tab_pane.h"

#include "controller/photo/final_trailer_controller.h"
#include "controller/photo/photo_gallery_controller.h"
#include "controller/project/project_detail_controller.h"
#include "page/photo/locked_tips_bar.h"
#include "page/photo/photo_gallery_page.h"
#include "page/photo/photo_grid_view.h"
#include "page/photo/photo_tab_states.h"
#include "page/photo/uploading_dialog.h"
#include "page/photo/wait_select_drawer.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "utils/file_util.h"
#include "widget/common_dialog.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/image_files.h"
#include "widget/message_dialog.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The 236 tile of an empty tab: a plus and its text.
class UploadedAddTile : public QWidget
{
public:
    // The callback must not be empty: it is called without a check, with the global position a
    // menu can open at.
    UploadedAddTile(QString text, std::function<void(const QPoint &)> onClick)
        : _text(std::move(text)), _onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("uploadTile"));
        setFixedSize(236, 236);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 20));
        p.drawRoundedRect(rect(), 8, 8);
        p.setPen(QPen(Theme::accent(), 3, Qt::SolidLine, Qt::RoundCap));
        // The plus is centred at 118 across and 96 down; its arms of 18 reach from 100 to 136, and
        // the text starts below it at 140.
        const QPointF c(width() / 2.0, 96);
        p.drawLine(c - QPointF(18, 0), c + QPointF(18, 0));
        p.drawLine(c - QPointF(0, 18), c + QPointF(0, 18));
        p.setPen(Theme::secondaryText());
        p.setFont(Theme::font(13));
        p.drawText(QRect(20, 140, width() - 40, 60), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, _text);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            _onClick(event->globalPosition().toPoint());
    }

private:
    QString _text;
    std::function<void(const QPoint &)> _onClick;
};

// Takes no focus, so a click on it leaves the keyboard with the grid and its keys go on working.
// The button has no parent yet; the layout it is added to gives it one.
QPushButton *uploadedToolButton(const QString &text, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedHeight(40);
    button->setFont(Theme::font(14));
    return button;
}

// Dimming is a matter of looks: the button stays enabled, and a click on it still reaches its
// handler, which makes its own checks.
void styleUploadedTool(QPushButton *button, bool dimmed)
{
    button->setProperty("dimmed", dimmed);
    button->setStyleSheet(QStringLiteral("QPushButton { %1 %2 border: none; padding: 0 18px; }")
                              .arg(Theme::textStyle(dimmed ? Theme::faintText() : QColor(Qt::black)),
                                   Theme::fillStyle(dimmed ? Theme::whiteAt(0.1) : Theme::accent(), 4)));
}

} // namespace

// ---- shared ----------------------------------------------------------------

PhotoTabPane::PhotoTabPane(qint64 pid, PhotoViewerKind kind, QWidget *parent) : QWidget(parent), _pid(pid), _kind(kind)
{
    // The picks take no uploads, so neither the pane nor its grid accepts files there.
    setAcceptDrops(kind != PhotoViewerKind::picks);
    _detail = ProjectDetailController::find(pid);
}

PhotoTabPane::~PhotoTabPane() = default;

void PhotoTabPane::build(PhotoTabController *controller, ControllerLease lease)
{
    build(controller, std::move(lease), Parts());
}

// Has to be called from the constructor body of the subclass: it uses buildHeader(), buildEmpty()
// and buildTools(), and while the base constructor runs, the overrides of the subclass are not
// reachable yet. update(), state() and the rest rely on the widgets made here.
void PhotoTabPane::build(PhotoTabController *controller, ControllerLease lease, const Parts &parts)
{
    _tab = controller;
    // Held as a member, so the lease lasts as long as the pane.
    _leaseHandle = std::move(lease);
    const bool picks = _kind == PhotoViewerKind::picks;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _main = new QWidget(this);
    _main->setObjectName(parts.main);
    auto *column = new QVBoxLayout(_main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _lockBar = new LockedTipsBar(_detail, _main);
    column->addWidget(_lockBar);
    _header = buildHeader();
    if (_header)
        column->addWidget(_header);
    else
        column->addSpacing(14); // the first row clear of the title bar, as under the other tabs' bars
    // The order of the pages matters: the ring is 0, the empty page 1 and the grid 2, the same
    // numbers update() compares the state with.
    _states = new QStackedWidget(_main);
    auto *ring = new QWidget;
    auto *ringBox = new QVBoxLayout(ring);
    ringBox->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);
    _states->addWidget(ring);
    _states->addWidget(buildEmpty());
    // Finals and trailers have cards of their own; the remaining kinds use the draft card.
    const PhotoCardKind card = _kind == PhotoViewerKind::finals     ? PhotoCardKind::final
                               : _kind == PhotoViewerKind::trailers ? PhotoCardKind::trailer
                                                                    : PhotoCardKind::draft;
    // The null cache makes the grid use the shared one.
    _grid = new PhotoGridView(card, nullptr, _states);
    _grid->setObjectName(parts.grid);
    _grid->setAddCell(!picks);
    _grid->setController(controller);
    _states->addWidget(_grid);
    column->addWidget(_states, 1);
    _shownState = new PhotoTabStates(controller, _states, column);
    row->addWidget(_main, 1);
    _drawer = new WaitSelectDrawer(controller, this);
    row->addWidget(_drawer);
    // Belongs to no layout: the box floats over the lower right corner of the states, and
    // placeTools() has to move it whenever its size or that of the pane changes.
    _tools = new QWidget(_main);
    _tools->setObjectName(parts.tools);
    _tools->setAttribute(Qt::WA_StyledBackground);
    // Selecting by object name keeps the background and the round corners off the labels and
    // buttons inside the box.
    _tools->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 8px; }").arg(parts.tools, Theme::surface().name()));
    if (parts.toolsHeight > 0)
        _tools->setFixedHeight(parts.toolsHeight);
    buildTools(_tools);

    // The callbacks stored in the grid hold guarded pointers, so a call that comes after the pane
    // or the project's controller has gone does nothing, or reads the default slider position.
    QPointer<PhotoTabPane> self(this);
    if (_detail) {
        QPointer<ProjectDetailController> detail = _detail;
        _grid->setSlider([detail] { return detail ? detail->sliderPosition() : ProjectDetailController::kDefaultSlider; },
                         [detail](int position) {
                             if (detail)
                                 detail->changeSliderPosition(position);
                         });
        // The project's status and switches decide much of what is shown, so each change of it
        // refreshes the pane.
        connect(_detail, &ProjectDetailController::changed, this, [this] { update(); });
    }
    // A drop asks for the permission only, whatever the status.
    if (!picks)
        _grid->setDropTarget([self] { return self && self->uploadAllowed(); },
                             [self](const QStringList &files) {
                                 if (self)
                                     self->showUploadingDialog(files);
                             });
    _grid->setMenuCallback([self](int index, const QPoint &pos) {
        if (self)
            self->showRightClickMenu(index, pos);
    });
    connect(_grid, &PhotoGridView::emptySpaceClicked, this, [this] {
        if (_tab)
            _tab->clearSelect();
    });
    if (controller) {
        connect(controller, &PhotoTabController::openRequested, this, &PhotoTabPane::openViewer);
        // A braced list needs signals of one and the same type; listAppended is therefore
        // connected on its own below.
        for (auto signal : {&PhotoTabController::listReset, &PhotoTabController::recordsRemoved,
                            &PhotoTabController::stateChanged})
            connect(controller, signal, this, [this] { update(); });
        connect(controller, &PhotoTabController::listAppended, this, [this] { update(); });
    }
    if (parts.focusGrid)
        _grid->setFocus();
}

// Valid only after build(), which makes the object that knows the state.
QString PhotoTabPane::state() const
{
    return PhotoTabStates::nameOf(_shownState->state());
}

// The permission is asked at the click and not when the page is built, so a change of rights takes
// effect on a tile already shown. The stretches of 1 and 2 split the free height: of 300 spare
// pixels, 100 lie above the tile and 200 below.
QWidget *PhotoTabPane::addTile(const QString &text, const QString &tileName)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    auto *tile = new UploadedAddTile(text, [this](const QPoint &pos) {
        if (uploadAllowed())
            showUploadMenu(pos);
    });
    tile->setObjectName(tileName);
    column->addWidget(tile, 0, Qt::AlignCenter);
    column->addStretch(2);
    return page;
}

// A page with a large symbol, a heading and one line of text, placed at the same height as the
// tile by the same 1 to 2 stretches.
QWidget *PhotoTabPane::emptyNotice(const QString &symbol, const QString &title, const QString &text)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    auto *mark = new QLabel(symbol);
    Theme::styleLabel(mark, 56, Theme::whiteAt(0.16));
    column->addWidget(mark, 0, Qt::AlignCenter);
    auto *heading = new QLabel(title);
    heading->setFont(Theme::font(16));
    column->addWidget(heading, 0, Qt::AlignCenter);
    auto *line = new QLabel(text);
    Theme::styleLabel(line, 13, Theme::secondaryText());
    column->addWidget(line, 0, Qt::AlignCenter);
    column->addStretch(2);
    return page;
}

// Lets the state object choose the page and fits the parts around it to the number it returns. The
// name hides QWidget::update(), so code in a pane that wants a plain repaint has to name the
// QWidget version.
void PhotoTabPane::update()
{
    if (!_tab)
        return;
    const int state = _shownState->update();
    // The bar shows only above the grid: a locked project without loaded photos has no lock bar.
    _lockBar->setVisible(state == 2 && LockedTipsBar::isLocked(_detail));
    if (_header)
        _header->setVisible(state == 2);
    // The picks' tools stay on the empty state; a failed read offers none
    // (an export would write what could not be read).
    _tools->setVisible(!_tab->failure() && (state == 2 || (state == 1 && _kind == PhotoViewerKind::picks)));
    // Comes last, since a box that has just been shown or changed needs its size and place worked
    // out anew.
    placeTools();
}

void PhotoTabPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTools();
}

void PhotoTabPane::placeTools()
{
    // A resize may arrive before build() has made the tools.
    if (!_tools)
        return;
    // The size is settled first because the place is counted from it: a box of 200 by 60 in a main
    // area of 1000 by 700 goes to 776, 616, which leaves 24 pixels at the right and below.
    _tools->adjustSize();
    _tools->move(_main->width() - _tools->width() - 24, _main->height() - _tools->height() - 24);
    _tools->raise();
}

// Puts the preview entry before those of the subclass. The position arrives in global coordinates
// and the flyout wants those of the window. The index is checked again in openViewer(), as the
// list may have shrunk while the menu was open.
void PhotoTabPane::openCardMenu(int index, const QPoint &globalPos, QList<MenuFlyoutItem> items)
{
    FlyoutOptions options;
    options.at = window()->mapFromGlobal(globalPos);
    options.barrierColor = Theme::blackAt(0.1);
    QPointer<PhotoTabPane> self(this);
    items.prepend(MenuFlyoutItem::entry(QStringLiteral("预览"), [self, index] { if (self) self->openViewer(index); }));
    MenuFlyout::open(this, std::move(items), options);
}

void PhotoTabPane::showUploadMenu(const QPoint &globalPos)
{
    QPointer<PhotoTabPane> self(this);
    ImageFiles::openMenu(
        this, globalPos, [self] { if (self) self->chooseFolder(); }, [self] { if (self) self->chooseFiles(); });
}

// Does nothing on a platform without file dialogs; an empty path adds nothing either. The pane is
// passed as the context of the answer.
void PhotoTabPane::chooseFolder()
{
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs)
        return;
    dialogs->openFolder(QStringLiteral("选择文件夹"), {}, this, [this](const QString &path) {
        if (!path.isEmpty())
            addFolder(path);
    });
}

// The scan hands its files to showUploadingDialog(). The text for a folder without matching images
// differs slightly for the finals.
void PhotoTabPane::addFolder(const QString &path)
{
    ImageFiles::scanFolder(this, path,
                           _kind == PhotoViewerKind::finals ? QStringLiteral("未找到任何相应的图片文件")
                                                            : QStringLiteral("未找到相应的图片文件"),
                           [this](const QStringList &files) { showUploadingDialog(files); });
}

void PhotoTabPane::chooseFiles()
{
    ImageFiles::choose(this, [this](const QStringList &files) { showUploadingDialog(files); });
}

void PhotoTabPane::dragEnterEvent(QDragEnterEvent *event)
{
    // Having addresses is enough to accept the drag; whether they are local files is sorted out at
    // the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Serves drops on the pane outside the grid's own target, such as over the tile of an empty tab.
// Addresses that are not local files are left out, and when none remain the drop is not accepted.
void PhotoTabPane::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    dropPaths(paths);
}

// Asks for the permission before the paths are looked up on the disk, in the same order as the
// grid's drop handler.
void PhotoTabPane::dropPaths(const QStringList &paths)
{
    if (!uploadAllowed())
        return;
    const QStringList files = ImageFiles::dropped(paths);
    if (!files.isEmpty())
        showUploadingDialog(files);
}

// The one gate before an upload, whichever way the files came. A pane hidden in the meantime opens
// no dialog, which matters because the folder scan and the file choice answer later. The picks
// must be turned away here, since the choice below would treat them as trailers.
void PhotoTabPane::showUploadingDialog(const QStringList &files)
{
    if (files.isEmpty() || !isVisible() || _kind == PhotoViewerKind::picks)
        return;
    UploadingDialog::open(this, _kind == PhotoViewerKind::finals ? UploadingDialog::Kind::finals : UploadingDialog::Kind::trailers,
                          _pid, std::nullopt, files);
}

void PhotoTabPane::openViewer(int index)
{
    // The index may come from a menu opened earlier, so it is held against the current list.
    if (!_tab || index < 0 || index >= _tab->count())
        return;
    PhotoGalleryArgs args;
    args.projectId = _pid;
    args.kind = _kind;
    args.photos = _tab->photos();
    args.index = index;
    // Comes after the photos are set: the subclasses fall back on their number when they have no
    // controller to ask for the total.
    fillViewerArgs(args);
    PhotoGalleryPage::open(args);
}

// ---- finals ----------------------------------------------------------------

FinalPane::FinalPane(qint64 pid, QWidget *parent) : PhotoTabPane(pid, PhotoViewerKind::finals, parent)
{
    setObjectName(QStringLiteral("finalPane"));
    Lease<FinalController> lease;
    // Uses the controller already registered for this project if there is one; otherwise the lease
    // is filled with a new one. It then goes to build(), which keeps it with the pane.
    _controller = Registry::shared().findOrLease(lease, FinalController::tagOf(pid), pid);
    build(_controller, std::move(lease));
    // Only now can update() run: it uses the empty pages and the buttons made during build().
    update();
    connect(_grid, &PhotoGridView::addRequested, this, [this](const QPoint &pos) {
        // The add cell goes through mayUpload(), which gets the pane, while the tile and the drops
        // ask uploadAllowed() alone.
        if (_controller && _controller->mayUpload(this))
            showUploadMenu(pos);
    });
    connect(_grid, &PhotoGridView::deleteRequested, this, [this] {
        if (_controller)
            ViewUtil::ask(this, _controller->deleteQuestion());
    });
}

FinalController *FinalPane::controller() const
{
    return _controller;
}

// Without a controller the answer is no, so a pane that lost it takes no files.
bool FinalPane::uploadAllowed() const
{
    return _controller && _controller->allowed(PermissionKeys::manageFinal);
}

// Two pages in a fixed order: 0 is the notice that the customer has not finished choosing, 1 the
// upload tile. update() picks one by the project's status.
QWidget *FinalPane::buildEmpty()
{
    _emptyStates = new QStackedWidget;
    _emptyStates->setObjectName(QStringLiteral("finalsEmpty"));
    auto *waiting = emptyNotice(QStringLiteral("\U0001F5BC"), QStringLiteral("客户还没有完成选片~"),
                                QStringLiteral("客户提交选片后，可在这里上传精修好的照片，供客户下载"));
    _emptyStates->addWidget(waiting);
    _emptyStates->addWidget(addTile(QStringLiteral("点击导入或拖入精修照片（JPG）")));
    return _emptyStates;
}

// One button serves both directions, delivering and taking the delivery back; its text is set by
// update() and its action is chosen at the click.
void FinalPane::buildTools(QWidget *box)
{
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    _delivered = new QLabel(QStringLiteral("当前已交片"));
    _delivered->setObjectName(QStringLiteral("finalsDelivered"));
    _delivered->setFont(Theme::font(14));
    row->addWidget(_delivered);
    _submit = uploadedToolButton(QStringLiteral("确认交片"), QStringLiteral("finalsSubmit"));
    row->addWidget(_submit);
    connect(_submit, &QPushButton::clicked, this, [this] {
        if (!_controller || !_detail)
            return;
        // The same limit of 6 as in update(), so the question asked matches the text on the
        // button.
        if (_detail->project().status >= 6)
            ViewUtil::ask(this, _controller->resetQuestion());
        else
            ViewUtil::ask(this, _controller->submitQuestion(this));
    });
}

// Without a project the status counts as 0. A status of 2 shows the waiting notice on the empty
// page and 3 shows the upload tile; from 6 on the delivered label appears and the button offers to
// cancel, without being dimmed.
void FinalPane::update()
{
    PhotoTabPane::update();
    if (!_controller)
        return;
    const qint64 status = _detail ? _detail->project().status : 0;
    _emptyStates->setCurrentIndex(status < 3 ? 0 : 1);
    const bool delivered = status >= 6;
    _delivered->setVisible(delivered);
    _submit->setText(delivered ? QStringLiteral("取消交片") : QStringLiteral("确认交片"));
    styleUploadedTool(_submit, !delivered && _controller->isDeliveryDimmed());
    // The base has placed the tools already, but the label and the button text set since then
    // change their width.
    placeTools();
}

void FinalPane::showRightClickMenu(int index, const QPoint &globalPos)
{
    if (!_controller || index < 0 || index >= _controller->count())
        return;
    // Setting the cover and deleting take no index; they act on what the controller has selected.
    // The right click therefore has to reach it before the menu opens.
    _controller->rightClick(index);
    QPointer<FinalController> c = _controller;
    QPointer<FinalPane> self(this);
    openCardMenu(index, globalPos,
                 {MenuFlyoutItem::entry(QStringLiteral("设为封面"), [c] { if (c) c->setCover(); }),
                  MenuFlyoutItem::entry(QStringLiteral("删除"), [c, self] { if (c) ViewUtil::ask(self, c->deleteQuestion()); })});
}

void FinalPane::fillViewerArgs(PhotoGalleryArgs &args) const
{
    // The total known to the controller may exceed the photos loaded so far; without a controller
    // the loaded number stands in.
    args.totalCount = _controller ? _controller->totalCount() : args.photos.size();
}

// ---- trailers --------------------------------------------------------------

TrailerPane::TrailerPane(qint64 pid, QWidget *parent) : PhotoTabPane(pid, PhotoViewerKind::trailers, parent)
{
    setObjectName(QStringLiteral("trailerPane"));
    Lease<TrailerController> lease;
    // The same steps as for the finals: find or lease the controller, build the widgets with it,
    // then update.
    _controller = Registry::shared().findOrLease(lease, TrailerController::tagOf(pid), pid);
    build(_controller, std::move(lease));
    update();
    connect(_grid, &PhotoGridView::addRequested, this, [this](const QPoint &pos) {
        if (uploadAllowed())
            showUploadMenu(pos);
    });
    connect(_grid, &PhotoGridView::deleteRequested, this, [this] {
        if (_controller)
            ViewUtil::ask(this, _controller->deleteQuestion());
    });
}

TrailerController *TrailerPane::controller() const
{
    return _controller;
}

// Trailers ask for the right to manage drafts, not the one for finals.
bool TrailerPane::uploadAllowed() const
{
    return _controller && _controller->allowed(PermissionKeys::manageDraft);
}

QWidget *TrailerPane::buildEmpty()
{
    return addTile(QStringLiteral("点击导入或拖入预告片（JPG）（不超过20张）"));
}

// Holds the switch that lets customers save trailer photos. It is part of the header, so the base
// shows it only together with the grid.
QWidget *TrailerPane::buildHeader()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("trailersHeader"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(25, 12, 25, 12);
    row->addStretch(1);
    _save = new QCheckBox(QStringLiteral("允许客户长按保存预告照片"), bar);
    _save->setObjectName(QStringLiteral("trailersSave"));
    _save->setFont(Theme::font(13));
    row->addWidget(_save);
    auto *help = new QLabel(QStringLiteral("\u24D8"), bar);
    help->setToolTip(QStringLiteral("勾选后，客户可在小程序长按保存预告中的照片；\n保存的照片不带水印，请慎重开启该功能；"));
    help->setStyleSheet(Theme::textStyle(Theme::faintText()));
    row->addWidget(help);
    // Listens to clicked and not to toggled: update() sets the box from code, which emits no
    // click, so putting it back does not ask the question again.
    connect(_save, &QCheckBox::clicked, this, [this] {
        // The box shows the project's value as last read; the switch asks first.
        update();
        if (_detail)
            ViewUtil::ask(this, _detail->trailerSaveQuestion());
    });
    return bar;
}

void TrailerPane::buildTools(QWidget *box)
{
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 10, 10, 10);
    _copy = uploadedToolButton(QStringLiteral("一键复制到「全部底片」"), QStringLiteral("trailersCopy"));
    row->addWidget(_copy);
    // Copies the whole tab: checkCopy() may refuse first, and only then is everything selected,
    // because copyPhotos() works on the selection. A refused copy leaves the selection as it was.
    connect(_copy, &QPushButton::clicked, this, [this] {
        if (!_controller || !_controller->checkCopy())
            return;
        _controller->selectAll();
        copyPhotos();
    });
}

void TrailerPane::update()
{
    PhotoTabPane::update();
    if (!_controller)
        return;
    // Unchecked when there is no project to read the value from.
    _save->setChecked(_detail && _detail->project().trailerSave > 0);
    styleUploadedTool(_copy, _controller->isCopyDimmed());
    placeTools();
}

// Runs in steps that each may end it: read which picks the copy would replace, ask in the dialog,
// then copy the selection with the chosen action. Both the tool button and the card menu come here
// with a selection already made.
void TrailerPane::copyPhotos()
{
    if (!_controller || _controller->selectedIds().isEmpty())
        return;
    QPointer<TrailerController> c = _controller;
    QPointer<TrailerPane> self(this);
    // A copy replaces the drafts of the same names: the customer's picks
    // among them are named before anything is replaced, and read again
    // when the copy is confirmed.
    const CopyTipsDialog::ReadPicks readPicks = [c](QObject *context, auto done) {
        if (c)
            c->readCopyPicks(context, std::move(done));
    };
    _controller->readCopyPicks(this, [c, self, readPicks](std::optional<TrailerController::CopyPicks> picks,
                                                           const CallStatus &status) {
        // The answer may come after the tab was closed; there is then nothing left to ask or copy.
        if (!c || !self)
            return;
        if (!picks)
            return ReadFailedView::showErrorBar(status);
        // The number is taken from the selection as it stands after the read. The reader goes
        // along so that the dialog can repeat the read when the user confirms.
        CopyTipsDialog::ask(self, int(c->selectedIds().size()), picks->replaced, readPicks,
                            [c](std::optional<qint64> action, const QStringList &keep, const QStringList &before) {
                                // A cancelled dialog brings no action, and nothing is sent.
                                if (c && action && *action > 0)
                                    c->copySelected(*action, keep, before);
                            });
    });
}

void TrailerPane::showRightClickMenu(int index, const QPoint &globalPos)
{
    if (!_controller || index < 0 || index >= _controller->count())
        return;
    // As with the finals, the entries act on the selection, so the right click comes first. Unlike
    // the tool button, the copy entry takes only that selection.
    _controller->rightClick(index);
    QPointer<TrailerController> c = _controller;
    QPointer<TrailerPane> self(this);
    openCardMenu(index, globalPos,
                 {MenuFlyoutItem::entry(QStringLiteral("设为封面"), [c] { if (c) c->setCover(); }),
                  MenuFlyoutItem::entry(QStringLiteral("复制到「全部底片」"),
                                        [c, self] {
                                            if (c && self && c->checkCopy())
                                                self->copyPhotos();
                                        }),
                  MenuFlyoutItem::entry(QStringLiteral("删除"), [c, self] { if (c) ViewUtil::ask(self, c->deleteQuestion()); })});
}

void TrailerPane::fillViewerArgs(PhotoGalleryArgs &args) const
{
    args.totalCount = _controller ? _controller->totalCount() : args.photos.size();
}

// ---- copy dialog -----------------------------------------------------------

CopyTipsDialog::CopyTipsDialog(int count, const QStringList &picked, ReadPicks readPicks, QWidget *parent)
    : QWidget(parent), _readPicks(std::move(readPicks)), _choices(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("copyTipsBody"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 20);
    column->setSpacing(12);
    auto *question = new QLabel(QStringLiteral("确定将这") + QString::number(count) + QStringLiteral("张照片复制到「全部底片」吗？"));
    question->setObjectName(QStringLiteral("copyQuestion"));
    question->setFont(Theme::font(15));
    question->setWordWrap(true);
    column->addWidget(question);
    auto *note = new QLabel(QStringLiteral("若底片中已存在与预告片同名的照片，则该底片将会被替换。"));
    note->setFont(Theme::font(12));
    note->setWordWrap(true);
    note->setStyleSheet(Theme::textStyle(Theme::warning()));
    column->addWidget(note);
    _pickedNames = new QLabel;
    _pickedNames->setObjectName(QStringLiteral("copyPickedNames"));
    _pickedNames->setFont(Theme::font(12));
    _pickedNames->setWordWrap(true);
    _pickedNames->setStyleSheet(Theme::textStyle(Theme::warning()));
    column->addWidget(_pickedNames);
    _keep = new QCheckBox(QStringLiteral("保留客户已选的底片（不复制这些同名预告片）"));
    _keep->setObjectName(QStringLiteral("copyKeepPicks"));
    // Checked from the start, so replacing a photo the customer has picked takes a deliberate
    // click.
    _keep->setChecked(true);
    column->addWidget(_keep);
    // Laid out in a column: the reason wraps in the narrow dialog.
    _failed = new ReadFailedView([this] { _reload(); }, this);
    _failed->setText(QStringLiteral("客户已选的底片加载失败"));
    _failed->hide();
    column->addWidget(_failed);
    // Needs the label and the box made above; it hides both when no pick is affected.
    _showPicked(picked);
    auto *choices = new QHBoxLayout;
    auto *plain = new QRadioButton(QStringLiteral("直接复制"));
    auto *must = new QRadioButton(QStringLiteral("复制并设为必选"));
    plain->setObjectName(QStringLiteral("copyPlain"));
    must->setObjectName(QStringLiteral("copyMustPick"));
    // The chosen action readable on the dark dialog: a ring, filled in the accent colour when chosen.
    const QString radio = QStringLiteral("QRadioButton::indicator { width: 12px; height: 12px; border-radius: 7px;"
                                         " border: 1px solid %2; }"
                                         "QRadioButton::indicator:checked { border-color: %1; background: %1; }")
                              .arg(Theme::accent().name(), Theme::css(Theme::faintText()));
    // A width of 12 and a border of 1 on each side make 14 pixels, so the radius of 7 gives a full
    // circle.
    plain->setStyleSheet(radio);
    must->setStyleSheet(radio);
    // The button ids are the action values handed out by action(): 1 copies plainly, 2 also sets
    // the photos as must-picks.
    _choices->addButton(plain, 1);
    _choices->addButton(must, 2);
    plain->setChecked(true);
    choices->addWidget(plain);
    choices->addSpacing(16);
    choices->addWidget(must);
    auto *help = new QLabel(QStringLiteral("\u24D8"));
    help->setToolTip(QStringLiteral("设为必选的照片，默认已经被选中，并且在选片时无法被取消；"));
    help->setStyleSheet(Theme::textStyle(Theme::faintText()));
    choices->addWidget(help);
    choices->addStretch(1);
    column->addLayout(choices);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPushButton *cancel = MessageDialog::makeButton(QStringLiteral("取消"), false, 40);
    _confirm = MessageDialog::makeButton(QStringLiteral("确定"), true, 40);
    cancel->setObjectName(QStringLiteral("copyCancel"));
    _confirm->setObjectName(QStringLiteral("copyConfirm"));
    buttons->addWidget(cancel);
    buttons->addWidget(_confirm);
    column->addSpacing(6);
    column->addLayout(buttons);
    // An empty answer stands for a cancelled copy.
    connect(cancel, &QPushButton::clicked, this, [this] { emit finished(std::nullopt); });
    connect(_confirm, &QPushButton::clicked, this, [this] { confirm(); });
}

// Remembers the names the user has seen. confirm() compares a later read with them to find the
// picks made in between.
void CopyTipsDialog::_showPicked(const QStringList &picked)
{
    _shown = picked;
    _pickedNames->setText(QStringLiteral("以下底片已被客户选中，替换后将不再是已选：") + picked.join(QStringLiteral("、")));
    _pickedNames->setVisible(!picked.isEmpty());
    _keep->setVisible(!picked.isEmpty());
}

// The box stays checked while it is hidden, so its state counts only when names were shown.
bool CopyTipsDialog::keepsPicks() const
{
    return !_shown.isEmpty() && _keep->isChecked();
}

// Returns true when the read failed, and callers must then stop, since there are no picks to use.
// A read that worked clears the message of an earlier one.
bool CopyTipsDialog::_showFailed(const std::optional<Picks> &picks, const CallStatus &status)
{
    if (picks) {
        _failed->hide();
        return false;
    }
    _failed->tell(status, true);
    return true;
}

// The retry of a failed read. _reading is shared with confirm(), so only one read runs at a time
// and a confirmation during it is ignored. When the retry fails too, the names shown before stay
// in place.
void CopyTipsDialog::_reload()
{
    if (!_readPicks || _reading)
        return;
    _reading = true;
    _readPicks(this, [this](std::optional<Picks> picks, const CallStatus &status) {
        _reading = false;
        if (_showFailed(picks, status))
            return;
        _showPicked(picks->replaced);
    });
}

// Reads the picks once more and works out which names the copy must leave alone. Without a reader
// the names already shown are all there is to go by. After a failed read the button works again
// and the dialog stays open, with the reason shown.
void CopyTipsDialog::confirm()
{
    if (!_readPicks) {
        _keepNow = keepsPicks() ? _shown : QStringList();
        emit finished(action());
        return;
    }
    if (_reading)
        return;
    _reading = true;
    _confirm->setEnabled(false);
    _readPicks(this, [this](std::optional<Picks> picks, const CallStatus &status) {
        _reading = false;
        _confirm->setEnabled(true);
        // Nothing is sent on picks that could not be read.
        if (_showFailed(picks, status))
            return;
        // A pick made since the names were shown is kept whatever the box
        // says: nobody chose to replace it.
        _keepNow.clear();
        // Say A and B were shown and the new read gives A, B and C. With the box checked all three
        // are kept; without it only C is, as it was not on view. A name no longer in the new read
        // is not kept in either case.
        for (const QString &name : picks->replaced)
            if (keepsPicks() || !_shown.contains(name))
                _keepNow.append(name);
        // All current picks, not only those the copy would replace; pickedBefore() passes them on
        // to the caller.
        _pickedNow = picks->picked;
        emit finished(action());
    });
}

// The group gives -1 when no button is checked; that counts as the plain copy.
qint64 CopyTipsDialog::action() const
{
    return _choices->checkedId() > 0 ? _choices->checkedId() : 1;
}

// An action without a button of its own leaves the choice unchanged.
void CopyTipsDialog::setAction(qint64 action)
{
    if (QAbstractButton *button = _choices->button(int(action)))
        button->setChecked(true);
}

// Shows the dialog and calls `done` once it has closed: with the action and the two name lists
// when confirmed, without an action when it was cancelled or closed some other way.
void CopyTipsDialog::ask(QWidget *context, int count, const QStringList &picked, ReadPicks readPicks, Answer done)
{
    auto *body = new CopyTipsDialog(count, picked, std::move(readPicks));
    CommonDialogOptions options;
    options.title = QStringLiteral("复制到全部底片");
    options.maxWidth = 420;
    options.maxHeight = 460;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("copyTipsDialog"));
    dialog->setFixedWidth(420);
    MyDialogOptions route;
    struct Chosen
    {
        QStringList keep;
        QStringList before;
    };
    // The result of the dialog carries the action alone. The two lists travel beside it in this
    // shared object, which the closing callback and the finished handler both hold.
    const auto chosen = std::make_shared<Chosen>();
    route.onClosed = [done = std::move(done), chosen](const QVariant &result) {
        if (done)
            done(result.isValid() ? std::optional<qint64>(result.toLongLong()) : std::nullopt, chosen->keep,
                 chosen->before);
    };
    // The handle exists only once the dialog is shown, so the handler that closes through it is
    // connected afterwards.
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(context, dialog, std::move(route)));
    QObject::connect(body, &CopyTipsDialog::finished, body, [handle, body, chosen](std::optional<qint64> action) {
        // Filled before the close, because closing leads to the callback that reads the lists.
        if (action)
            *chosen = {body->keep(), body->pickedBefore()};
        handle->close(action ? QVariant(*action) : QVariant());
    });
}

} // namespace vantrel
