/*
 * Puts the draft photos of one project on a tab, with a header for folder and sort order, a tile
 * for the empty case and a quick extraction box. The photos, the selection and the folder on view
 * belong to a controller found or leased by project id, while the order settings are read from the
 * project in `_detail`. Clicks go out to one of those two, and `update()` copies their state back
 * into the widgets. Both are checked for null before use, and callbacks that may run later hold
 * guarded pointers.
 */
#include "page/photo/wait_select_pane.h"

#include "controller/photo/photo_gallery_controller.h"
#include "controller/photo/wait_select_controller.h"
#include "controller/project/project_detail_controller.h"
#include "page/photo/draft_folder_bar.h"
#include "page/photo/locked_tips_bar.h"
#include "page/photo/photo_grid_view.h"
#include "page/photo/photo_tab_pane.h"
#include "page/photo/photo_tab_states.h"
#include "page/photo/uploading_dialog.h"
#include "page/tools/filter_tool_dialog.h"
#include "widget/image_files.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vantrel {

namespace {

// One opener for the whole process, built on the first call and empty until `setUploadOpener`
// fills it.
WaitSelectPane::UploadOpener &uploadOpener()
{
    static WaitSelectPane::UploadOpener opener;
    return opener;
}

} // namespace

// Applies to every pane at once, open ones included. An empty function brings back the built-in
// dialog, because `showUploadingDialog` tests the opener at each call.
void WaitSelectPane::setUploadOpener(UploadOpener opener)
{
    uploadOpener() = std::move(opener);
}

WaitSelectPane::WaitSelectPane(qint64 pid, QWidget *parent) : PhotoTabPane(pid, PhotoViewerKind::drafts, parent)
{
    setObjectName(QStringLiteral("waitSelectPane"));
    // A controller registered for the project before is kept: the photos,
    // the folder on view and the selection survive a tab switch.
    Lease<WaitSelectController> lease;
    // `_controller` is a QPointer and owns nothing, so the lease has to be handed on to `build`;
    // kept as a local it would end with this constructor.
    _controller = Registry::shared().findOrLease(lease, WaitSelectController::tagOf(pid), pid);
    Parts parts;
    parts.main = QStringLiteral("draftsMain");
    parts.grid = QStringLiteral("draftsGrid");
    parts.tools = QStringLiteral("draftsQuickExtraction");
    parts.toolsHeight = 0;
    parts.focusGrid = false;
    // Inside this constructor body the object already is a `WaitSelectPane`, so virtual calls made
    // from here reach the overrides below; from the base constructor they could not. The connects
    // that follow need the `_grid` this call leaves behind.
    build(_controller, std::move(lease), parts);

    connect(_grid, &PhotoGridView::addRequested, this, [this](const QPoint &pos) {
        if (uploadAllowed())
            showUploadMenu(pos);
    });
    connect(_grid, &PhotoGridView::deleteRequested, this, [this] {
        if (_controller)
            ViewUtil::ask(this, _controller->deleteQuestion());
    });
    // Space works as a toggle: recommendations are taken back only if `isAllRecommend()` holds,
    // and in every other case they are set.
    connect(_grid, &PhotoGridView::spaceRequested, this, [this] {
        if (!_controller)
            return;
        if (_controller->isAllRecommend())
            _controller->unRecommendPhotos();
        else
            _controller->recommendPhotos();
    });
    update();
}

WaitSelectPane::~WaitSelectPane() = default;

WaitSelectController *WaitSelectPane::controller() const
{
    return _controller;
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

bool WaitSelectPane::uploadAllowed() const
{
    // Without a controller the answer is no, so a request to add photos shows no menu.
    return _controller && _controller->allowed(PermissionKeys::manageDraft);
}

QWidget *WaitSelectPane::buildHeader()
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
    // The order type travels as item data, which `_updateOrder` searches to find the entry, so the
    // entries may be in any sequence.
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
    // `activated` fires only for a choice by the user. The `setCurrentIndex` in `_updateOrder`
    // does not raise it, so showing the project's order never writes it back.
    connect(_order, &QComboBox::activated, this, [this](int i) { _changeOrder(_order->itemData(i).toLongLong(), false); });
    // The button is on view only while the order type is 3 already, so the type stays as it is and
    // `force` marks the call as a wish for a new shuffle.
    connect(_reshuffle, &QPushButton::clicked, this, [this] { _changeOrder(3, true); });
    // The box follows the project; a click asks first when switching on.
    connect(_recommendTop, &QCheckBox::clicked, this, [this] {
        // The click has flipped the box already, so it is first set back to the project's value.
        // With `recommendTop` 0 the box goes from checked to unchecked before the question
        // appears, and a refusal needs no undo. `setChecked` does not emit `clicked`, so this
        // cannot loop.
        _updateOrder();
        _changeRecommendTop();
    });
    return bar;
}

QWidget *WaitSelectPane::buildEmpty()
{
    QWidget *page = addTile(QStringLiteral("点击导入或拖入待客户挑选的照片（JPG）"), QStringLiteral("draftsAddTile"));
    page->setObjectName(QStringLiteral("draftsEmpty"));
    return page;
}

void WaitSelectPane::buildTools(QWidget *box)
{
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    auto *button = new QPushButton(QStringLiteral("\u26A1 快速分片（已选）"), box);
    // `update()` finds the button by this name to restyle it, so the two strings must stay equal.
    button->setObjectName(QStringLiteral("quickExtraction"));
    button->setToolTip(QStringLiteral("批量提取本地的同名JPEG/RAW文件"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(34);
    row->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this] {
        if (!_controller)
            return;
        // Guards against an answer that comes after the pane is gone. The picks are also dropped
        // if the tab has been hidden meanwhile.
        QPointer<WaitSelectPane> self(this);
        _controller->quickExtraction([self](const QList<PhotoDraft> &picks) {
            if (self && self->isVisible() && self->_detail)
                FilterToolDialog::openForProject(self, self->_detail->project(), picks);
        });
    });
}

// Hides `QWidget::update()`: a plain `update()` in this class brings the widgets in line with the
// current state and is not a repaint request. It touches the header and tools widgets, so it must
// not run before `build`.
void WaitSelectPane::update()
{
    if (!_controller)
        return;
    // State 0 hides the header row; the lock bar and the extraction box need state 2, each with a
    // further condition of its own.
    const int state = _shownState->update();
    const bool locked = LockedTipsBar::isLocked(_detail);
    _lockBar->setVisible(state == 2 && locked);
    _header->setVisible(state != 0);
    const bool fast = _detail && _detail->project().type == 3;
    _tools->setVisible(state == 2 && !fast);
    // Below status 3 the text is only dimmed. The button stays enabled, and a click still reaches
    // the controller.
    if (auto *button = _tools->findChild<QPushButton *>(QStringLiteral("quickExtraction")))
        button->setStyleSheet(_detail && _detail->project().status < 3 ? QStringLiteral("QPushButton { %1 }").arg(Theme::textStyle(Theme::whiteAt(0.35)))
                                                                        : QString());
    _updateOrder();
    placeTools();
}

void WaitSelectPane::_updateOrder()
{
    // With no project detail the order counts as type 1. A type the box does not list gives index
    // -1 and shows the first entry, while the reshuffle button goes by the type itself.
    const qint64 type = _detail ? _detail->project().orderType : 1;
    const int index = _order->findData(type);
    _order->setCurrentIndex(index < 0 ? 0 : index);
    _reshuffle->setVisible(type == 3);
    _recommendTop->setChecked(_detail && _detail->project().recommendTop > 0);
}

// ---- order -----------------------------------------------------------------

void WaitSelectPane::_changeOrder(qint64 orderType, bool force)
{
    // A type of 0 or less is sent as 1, the default `_updateOrder` uses too; item data that is no
    // number converts to 0 and ends there as well.
    if (!_detail)
        return;
    // The box shows the order at once; the photos read again once the
    // backend has it (the write's touched events).
    _detail->changeOrderType(orderType > 0 ? orderType : 1, force);
}

void WaitSelectPane::_changeRecommendTop()
{
    if (!_detail)
        return;
    QPointer<WaitSelectPane> self(this);
    // Shared by the direct path and the dialog's callback. It checks the pane and the detail
    // again, since either may be gone by the time the user answers.
    auto change = [self] {
        if (!self || !self->_detail)
            return;
        self->_detail->changeRecommendTop(self->_detail->project().recommendTop > 0 ? 0 : 1);
    };
    // Switching off goes through at once; only switching on is confirmed.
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

void WaitSelectPane::showUploadingDialog(const QStringList &files)
{
    if (files.isEmpty() || !_controller || !isVisible())
        return;
    const qint64 folder = _controller->currentFolderId();
    // Only ids above 0 name a folder: 42 is passed on as 42, while 0 becomes "no folder".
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
    // Comes before the two `isAll` queries, so the labels describe the state after the right
    // click.
    _controller->rightClick(index);
    QPointer<WaitSelectController> c = _controller;
    QPointer<WaitSelectPane> self(this);
    // Both flags are captured by value, so an entry does what its label said even if the state
    // changes while the menu is open.
    const bool recommended = c->isAllRecommend();
    const bool locked = c->isAllLocked();
    openCardMenu(index, globalPos,
                 {MenuFlyoutItem::entry(QStringLiteral("设为封面"), [c] { if (c) c->setCover(); }),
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
                  MenuFlyoutItem::entry(QStringLiteral("删除"), [c, self] { if (c) ViewUtil::ask(self, c->deleteQuestion()); })});
}

// Without a controller the total falls back to the photos already in `args`, so the caller must
// have filled those in before.
void WaitSelectPane::fillViewerArgs(PhotoGalleryArgs &args) const
{
    // The photo viewer, kind 1 (drafts): the whole count, and the folder on view.
    args.totalCount = _controller ? _controller->totalCount() : args.photos.size();
    args.folder = _controller ? _controller->currentFolder() : std::nullopt;
}

} // namespace vantrel
