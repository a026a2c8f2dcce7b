#include "page/photo/wait_select_pane.h"

#include "controller/photo/photo_gallery_controller.h"
#include "controller/photo/wait_select_controller.h"
#include "controller/project/project_detail_controller.h"
#include "page/photo/draft_folder_bar.h"
#include "page/photo/locked_tips_bar.h"
#include "page/photo/photo_gallery_page.h"
#include "page/photo/photo_grid_view.h"
#include "page/photo/photo_tab_pane.h"
#include "page/photo/photo_tab_states.h"
#include "page/photo/uploading_dialog.h"
#include "page/tools/filter_tool_dialog.h"
#include "page/photo/wait_select_drawer.h"
#include "widget/image_files.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "utils/file_util.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/progress_ring.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

WaitSelectPane::UploadOpener &uploadOpener()
{
    static WaitSelectPane::UploadOpener opener;
    return opener;
}

// The large add tile of the empty tab.
class DraftsAddTile : public QWidget
{
public:
    explicit DraftsAddTile(std::function<void(const QPoint &)> onClick) : _onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("draftsAddTile"));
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
        const QPointF c(width() / 2.0, 96);
        p.drawLine(c - QPointF(18, 0), c + QPointF(18, 0));
        p.drawLine(c - QPointF(0, 18), c + QPointF(0, 18));
        p.setPen(Theme::secondaryText());
        p.setFont(Theme::font(13));
        p.drawText(QRect(20, 140, width() - 40, 60), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral("点击导入或拖入待客户挑选的照片（JPG）"));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            _onClick(event->globalPosition().toPoint());
    }

private:
    std::function<void(const QPoint &)> _onClick;
};

QStringList localPaths(const QMimeData *data)
{
    QStringList paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

} // namespace

void WaitSelectPane::setUploadOpener(UploadOpener opener)
{
    uploadOpener() = std::move(opener);
}

WaitSelectPane::WaitSelectPane(qint64 pid, QWidget *parent) : QWidget(parent), _pid(pid)
{
    setObjectName(QStringLiteral("waitSelectPane"));
    setAcceptDrops(true);
    // A controller registered for the project before is kept: the photos,
    // the folder on view and the selection survive a tab switch.
    _controller = Registry::shared().findOrLease(_lease, WaitSelectController::tagOf(pid), pid);
    _detail = ProjectDetailController::find(pid);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _main = new QWidget(this);
    _main->setObjectName(QStringLiteral("draftsMain"));
    auto *column = new QVBoxLayout(_main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _lockBar = new LockedTipsBar(_detail, _main);
    column->addWidget(_lockBar);
    column->addWidget(_buildFolders());
    _states = new QStackedWidget(_main);
    auto *ring = new QWidget;
    auto *ringBox = new QVBoxLayout(ring);
    ringBox->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);
    _states->addWidget(ring);
    _states->addWidget(_buildEmpty());
    _grid = new PhotoGridView(PhotoCardKind::draft, nullptr, _states);
    _grid->setObjectName(QStringLiteral("draftsGrid"));
    _grid->setAddCell(true);
    _grid->setController(_controller);
    _states->addWidget(_grid);
    column->addWidget(_states, 1);
    _shownState = new PhotoTabStates(_controller, _states, column);
    row->addWidget(_main, 1);
    _drawer = new WaitSelectDrawer(_controller, this);
    row->addWidget(_drawer);
    _tools = _buildBottomTools();

    QPointer<WaitSelectPane> self(this);
    if (_detail) {
        QPointer<ProjectDetailController> detail = _detail;
        _grid->setSlider([detail] { return detail ? detail->sliderPosition() : ProjectDetailController::kDefaultSlider; },
                         [detail](int position) {
                             if (detail)
                                 detail->changeSliderPosition(position);
                         });
        connect(_detail, &ProjectDetailController::changed, this, &WaitSelectPane::_update);
    }
    _grid->setDropTarget([self] { return self && self->_controller && self->_controller->allowed(PermissionKeys::manageDraft); },
                         [self](const QStringList &files) {
                             if (self)
                                 self->showUploadingDialog(files);
                         });
    _grid->setMenuCallback([self](int index, const QPoint &pos) {
        if (self)
            self->showRightClickMenu(index, pos);
    });
    connect(_grid, &PhotoGridView::addRequested, this, &WaitSelectPane::showUploadMenu);
    connect(_grid, &PhotoGridView::deleteRequested, this, [this] {
        if (_controller)
            ViewUtil::ask(this, _controller->deleteQuestion());
    });
    connect(_grid, &PhotoGridView::spaceRequested, this, [this] {
        if (!_controller)
            return;
        if (_controller->isAllRecommend())
            _controller->unRecommendPhotos();
        else
            _controller->recommendPhotos();
    });
    connect(_grid, &PhotoGridView::emptySpaceClicked, this, [this] {
        if (_controller)
            _controller->clearSelect();
    });
    if (_controller) {
        connect(_controller, &PhotoTabController::openRequested, this, &WaitSelectPane::openViewer);
        for (auto signal : {&PhotoTabController::listReset, &PhotoTabController::recordsRemoved,
                            &PhotoTabController::stateChanged})
            connect(_controller, signal, this, &WaitSelectPane::_update);
        connect(_controller, &PhotoTabController::listAppended, this, &WaitSelectPane::_update);
    }
    _update();
}

WaitSelectPane::~WaitSelectPane() = default;

WaitSelectController *WaitSelectPane::controller() const
{
    return _controller;
}

QString WaitSelectPane::state() const
{
    return PhotoTabStates::nameOf(_shownState->state());
}

QStringList WaitSelectPane::droppedImages(const QStringList &paths)
{
    return ImageFiles::dropped(paths);
}

QString WaitSelectPane::loadingText(const QString &folder)
{
    return QStringLiteral("正在从 ") + folder + QStringLiteral(" 中加载图片...");
}

// ---- layout ----------------------------------------------------------------

QWidget *WaitSelectPane::_buildFolders()
{
    auto *bar = new QWidget(_main);
    bar->setObjectName(QStringLiteral("draftsFolderRow"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(25, 14, 25, 12);
    row->setSpacing(10);
    _folderBar = new DraftFolderBar(_controller, bar);
    row->addWidget(_folderBar, 1, Qt::AlignTop);
    auto *label = new QLabel(QStringLiteral("选片排序："), bar);
    Theme::styleLabel(label, 13, Theme::secondaryText());
    row->addWidget(label, 0, Qt::AlignTop);
    _order = new QComboBox(bar);
    _order->setObjectName(QStringLiteral("draftsOrder"));
    _order->setFixedHeight(30);
    for (const auto &[text, value] : WaitSelectController::orderTypes())
        _order->addItem(text, value);
    row->addWidget(_order, 0, Qt::AlignTop);
    _reshuffle = new QPushButton(QStringLiteral("\u21BB"), bar);
    _reshuffle->setObjectName(QStringLiteral("draftsReshuffle"));
    _reshuffle->setToolTip(QStringLiteral("重新打乱"));
    _reshuffle->setFixedSize(30, 30);
    _reshuffle->setCursor(Qt::PointingHandCursor);
    row->addWidget(_reshuffle, 0, Qt::AlignTop);
    _recommendTop = new QCheckBox(QStringLiteral("置顶推荐"), bar);
    _recommendTop->setObjectName(QStringLiteral("draftsRecommendTop"));
    _recommendTop->setFixedHeight(30);
    row->addWidget(_recommendTop, 0, Qt::AlignTop);
    connect(_order, &QComboBox::activated, this, [this](int i) { _changeOrder(_order->itemData(i).toLongLong(), false); });
    connect(_reshuffle, &QPushButton::clicked, this, [this] { _changeOrder(3, true); });
    // The box follows the project; a click asks first when switching on.
    connect(_recommendTop, &QCheckBox::clicked, this, [this] {
        _updateOrder();
        _changeRecommendTop();
    });
    return bar;
}

QWidget *WaitSelectPane::_buildEmpty()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("draftsEmpty"));
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(new DraftsAddTile([this](const QPoint &pos) { showUploadMenu(pos); }), 0, Qt::AlignCenter);
    column->addStretch(2);
    return page;
}

QWidget *WaitSelectPane::_buildBottomTools()
{
    auto *box = new QWidget(_main);
    box->setObjectName(QStringLiteral("draftsQuickExtraction"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#draftsQuickExtraction { background: %1; border-radius: 8px; }")
                           .arg(Theme::surface().name()));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    auto *button = new QPushButton(QStringLiteral("\u26A1 快速分片（已选）"), box);
    button->setObjectName(QStringLiteral("quickExtraction"));
    button->setToolTip(QStringLiteral("批量提取本地的同名JPEG/RAW文件"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(34);
    row->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this] {
        if (!_controller)
            return;
        QPointer<WaitSelectPane> self(this);
        _controller->quickExtraction([self](const QList<PhotoDraft> &picks) {
            if (self && self->isVisible() && self->_detail)
                FilterToolDialog::openForProject(self, self->_detail->project(), picks);
        });
    });
    return box;
}

void WaitSelectPane::_update()
{
    if (!_controller)
        return;
    const int state = _shownState->update();
    const bool locked = LockedTipsBar::isLocked(_detail);
    _lockBar->setVisible(state == 2 && locked);
    _main->findChild<QWidget *>(QStringLiteral("draftsFolderRow"))->setVisible(state != 0);
    const bool fast = _detail && _detail->project().type == 3;
    _tools->setVisible(state == 2 && !fast);
    if (auto *button = _tools->findChild<QPushButton *>(QStringLiteral("quickExtraction")))
        button->setStyleSheet(_detail && _detail->project().status < 3 ? QStringLiteral("QPushButton { %1 }").arg(Theme::textStyle(Theme::whiteAt(0.35)))
                                                                        : QString());
    _updateOrder();
    _placeTools();
}

void WaitSelectPane::_updateOrder()
{
    const qint64 type = _detail ? _detail->project().orderType : 1;
    const int index = _order->findData(type);
    _order->setCurrentIndex(index < 0 ? 0 : index);
    _reshuffle->setVisible(type == 3);
    _recommendTop->setChecked(_detail && _detail->project().recommendTop > 0);
}

void WaitSelectPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _placeTools();
}

void WaitSelectPane::_placeTools()
{
    _tools->adjustSize();
    _tools->move(_main->width() - _tools->width() - 24, _main->height() - _tools->height() - 24);
    _tools->raise();
}

// ---- order -----------------------------------------------------------------

void WaitSelectPane::_changeOrder(qint64 orderType, bool force)
{
    if (!_detail)
        return;
    const DialogHandle loading = ViewUtil::showLoadingDialog(this);
    QPointer<WaitSelectPane> self(this);
    _detail->changeOrderType(orderType > 0 ? orderType : 1, force, [self, loading](bool ok) {
        if (ok && self && self->_controller)
            self->_controller->loadPhotos();
        if (self)
            ViewUtil::hideLoadingDialog(loading);
    });
}

void WaitSelectPane::_changeRecommendTop()
{
    if (!_detail)
        return;
    QPointer<WaitSelectPane> self(this);
    auto change = [self] {
        if (!self || !self->_detail)
            return;
        const DialogHandle loading = ViewUtil::showLoading();
        self->_detail->changeRecommendTop(self->_detail->project().recommendTop > 0 ? 0 : 1, [self, loading](bool ok) {
            if (ok && self && self->_controller)
                self->_controller->loadPhotos();
            ViewUtil::hideLoading(loading);
        });
    };
    if (_detail->project().recommendTop > 0) {
        change();
        return;
    }
    ConfirmDialogOptions options;
    options.content = QStringLiteral("置顶后，被推荐的照片将会排在最前面");
    options.callback = change;
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定将推荐的照片置顶吗？"), std::move(options));
}

// ---- adding photos ---------------------------------------------------------

void WaitSelectPane::showUploadMenu(const QPoint &globalPos)
{
    if (!_controller || !_controller->allowed(PermissionKeys::manageDraft))
        return;
    QPointer<WaitSelectPane> self(this);
    ImageFiles::openMenu(
        this, globalPos, [self] { if (self) self->chooseFolder(); }, [self] { if (self) self->chooseFiles(); });
}

void WaitSelectPane::chooseFolder()
{
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs)
        return;
    dialogs->openFolder(QStringLiteral("选择文件夹"), {}, this, [this](const QString &path) {
        if (!path.isEmpty())
            addFolder(path);
    });
}

void WaitSelectPane::addFolder(const QString &path)
{
    ImageFiles::scanFolder(this, path, QStringLiteral("未找到相应的图片文件"),
                             [this](const QStringList &files) { showUploadingDialog(files); });
}

void WaitSelectPane::chooseFiles()
{
    ImageFiles::choose(this, [this](const QStringList &paths) { showUploadingDialog(paths); });
}

void WaitSelectPane::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void WaitSelectPane::dropEvent(QDropEvent *event)
{
    const QStringList paths = localPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    dropPaths(paths);
}

void WaitSelectPane::dropPaths(const QStringList &paths)
{
    if (!_controller || !_controller->allowed(PermissionKeys::manageDraft))
        return;
    const QStringList files = droppedImages(paths);
    if (!files.isEmpty())
        showUploadingDialog(files);
}

void WaitSelectPane::showUploadingDialog(const QStringList &files)
{
    if (files.isEmpty() || !_controller || !isVisible())
        return;
    const qint64 folder = _controller->currentFolderId();
    const std::optional<qint64> folderId = folder > 0 ? std::optional<qint64>(folder) : std::nullopt;
    if (uploadOpener())
        uploadOpener()(this, _pid, folderId, files);
    else
        UploadingDialog::open(this, UploadingDialog::Kind::drafts, _pid, folderId, files);
}

// ---- photo menu and viewer -------------------------------------------------

void WaitSelectPane::showRightClickMenu(int index, const QPoint &globalPos)
{
    if (!_controller || index < 0 || index >= _controller->count())
        return;
    _controller->rightClick(index);
    QPointer<WaitSelectController> c = _controller;
    QPointer<WaitSelectPane> self(this);
    const bool recommended = c->isAllRecommend();
    const bool locked = c->isAllLocked();
    FlyoutOptions options;
    options.at = window()->mapFromGlobal(globalPos);
    options.barrierColor = Theme::blackAt(0.1);
    MenuFlyout::open(this,
                     {MenuFlyoutItem::entry(QStringLiteral("预览"), [self, index] { if (self) self->openViewer(index); }),
                      MenuFlyoutItem::entry(QStringLiteral("设为封面"), [c] { if (c) c->setCover(); }),
                      MenuFlyoutItem::entry(recommended ? QStringLiteral("取消推荐") : QStringLiteral("设为推荐"),
                                            [c, recommended] {
                                                if (c)
                                                    recommended ? c->unRecommendPhotos() : c->recommendPhotos();
                                            }),
                      MenuFlyoutItem::entry(locked ? QStringLiteral("取消必选") : QStringLiteral("设为必选"),
                                            [c, locked] {
                                                if (c)
                                                    locked ? c->unLockPhotos() : c->lockPhotos();
                                            }),
                      MenuFlyoutItem::entry(QStringLiteral("删除"), [c, self] { if (c) ViewUtil::ask(self, c->deleteQuestion()); })},
                     options);
}

void WaitSelectPane::openViewer(int index)
{
    // The photo viewer, kind 1 (drafts), from the photo at index.
    if (!_controller || index < 0 || index >= _controller->count())
        return;
    PhotoGalleryArgs args;
    args.projectId = _pid;
    args.kind = PhotoViewerKind::drafts;
    args.photos = _controller->photos();
    args.index = index;
    args.totalCount = _controller->totalCount();
    args.folder = _controller->currentFolder();
    PhotoGalleryPage::open(args);
}

} // namespace vantrel
