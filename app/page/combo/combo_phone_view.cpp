#include "page/combo/combo_phone_view.h"

#include "page/combo/showcase_gallery_page.h"
#include "controller/combo/combo_detail_controller.h"
#include "page/combo/combo_dialogs.h"
#include "page/combo/combo_uploading_dialog.h"
#include "page/project/project_cover_cache.h"
#include "platform/file_dialogs.h"
#include "platform/file_drop_target.h"
#include "platform/platform_services.h"
#include "platform/registry.h"
#include "utils/clock.h"
#include "utils/common_util.h"
#include "utils/file_util.h"
#include "widget/crop/crop_image_dialog.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace vantrel {

namespace {

constexpr int kPhoneGap = 10;
constexpr int kPhoneCoverRequest = 450;

QLabel *phoneLabel(const QString &text, int size, const QColor &colour, bool bold = false)
{
    return ComboDialogs::label(text, size, colour, bold);
}

// Row 0 the add cell, row i the photo at index i - 1.
class ComboPhotoModel : public QAbstractListModel
{
public:
    explicit ComboPhotoModel(ComboPhotoGrid *grid) : QAbstractListModel(grid), _grid(grid) {}

    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        const ShowcasePhotoSource *source = _grid->source();
        return parent.isValid() || !source ? 0 : source->photoCount() + 1;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const ShowcasePhotoSource *source = _grid->source();
        if (role != Qt::DisplayRole || !source)
            return {};
        if (index.row() == 0)
            return QStringLiteral("点击添加图片");
        const ShowcasePhoto *photo = source->photoAt(index.row() - 1);
        return photo ? photo->originalName : QString();
    }

private:
    ComboPhotoGrid *_grid;
};

// A detail image as the tile shows it: the photo filling the tile, the
// accent edge when selected, a white one under the pointer with a dark
// layer and the "more" mark.
class ComboPhotoDelegate : public QStyledItemDelegate
{
public:
    explicit ComboPhotoDelegate(ComboPhotoGrid *grid) : QStyledItemDelegate(grid), _grid(grid) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return cell; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ShowcasePhotoSource *c = _grid->source();
        if (!c)
            return;
        QRect tile(QPoint(0, 0), cell);
        tile.moveCenter(option.rect.center());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(tile, QColor(0x24, 0x24, 0x28));
        if (index.row() == 0) {
            painter->setPen(Theme::secondaryText());
            painter->setFont(Theme::font(22));
            painter->drawText(tile.adjusted(0, 0, 0, -24), Qt::AlignCenter, QStringLiteral("\u25A8"));
            painter->setFont(Theme::font(12));
            painter->drawText(tile.adjusted(0, 30, 0, 0), Qt::AlignCenter, QStringLiteral("点击添加图片"));
            painter->restore();
            return;
        }
        const int i = index.row() - 1;
        const ShowcasePhoto *shown = c->photoAt(i);
        if (!shown) {
            painter->restore();
            return;
        }
        const ShowcasePhoto &photo = *shown;
        if (index.row() == _grid->dragRow())
            painter->setOpacity(0.5);
        const QPixmap picture = ProjectCoverCache::shared().picture(photo.url, tile.size(), 200);
        if (!picture.isNull())
            painter->drawPixmap(tile, picture);
        const bool hovered = index.row() == _grid->hoveredRow();
        if (hovered) {
            painter->fillRect(tile, QColor(0, 0, 0, 77));
            painter->setPen(Qt::white);
            painter->setFont(Theme::font(13));
            painter->drawText(QRect(tile.right() - 29, tile.top() + 5, 24, 18), Qt::AlignCenter, QStringLiteral("\u22EF"));
        }
        const bool dropping = index.row() == _grid->dropRow() && _grid->dragRow() > 0;
        QColor edge = c->isSelected(i) ? Theme::accent() : (hovered || dropping ? QColor(Qt::white) : QColor());
        if (edge.isValid()) {
            painter->setOpacity(1);
            painter->setPen(QPen(edge, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        painter->restore();
    }

    QSize cell{100, 83};

private:
    ComboPhotoGrid *_grid;
};

bool phoneHeldControl(Qt::KeyboardModifiers modifiers)
{
    // Either side's Control or Command counts.
    return modifiers & (Qt::ControlModifier | Qt::MetaModifier);
}

} // namespace

// --- grid ----------------------------------------------------------------------

ComboPhotoGrid::ComboPhotoGrid(QWidget *parent) : QListView(parent), _model(new ComboPhotoModel(this))
{
    setObjectName(QStringLiteral("comboPhotoGrid"));
    setModel(_model);
    setItemDelegate(new ComboPhotoDelegate(this));
    ComboDialogs::setUpIconGrid(this);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(&ProjectCoverCache::shared(), &ProjectCoverCache::ready, viewport(), [this] { viewport()->update(); });
}

void ComboPhotoGrid::setSource(QObject *owner, const ShowcasePhotoSource *source)
{
    _owner = owner;
    _source = source;
    reload();
}

void ComboPhotoGrid::reload()
{
    static_cast<ComboPhotoModel *>(_model)->reset();
    fitHeight();
}

void ComboPhotoGrid::setColumns(int columns)
{
    _columns = std::max(1, columns);
    _layout();
}

void ComboPhotoGrid::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    _layout();
}

void ComboPhotoGrid::_layout()
{
    auto *delegate = static_cast<ComboPhotoDelegate *>(itemDelegate());
    // A little room to spare: the list wraps a cell that would touch the edge.
    const int gridWidth = std::max(20, (viewport()->width() - 4) / _columns);
    const int width = gridWidth - kPhoneGap;
    const QSize cell(width, int(std::round(width / 1.2)));
    if (cell == delegate->cell && gridSize().width() == gridWidth)
        return;
    delegate->cell = cell;
    setGridSize(QSize(gridWidth, cell.height() + kPhoneGap));
    doItemsLayout();
    fitHeight();
}

void ComboPhotoGrid::fitHeight()
{
    const int rows = (_model->rowCount() + _columns - 1) / _columns;
    const int height = rows * std::max(1, gridSize().height());
    if (minimumHeight() != height)
        setFixedHeight(height);
}

int ComboPhotoGrid::_rowAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    return index.isValid() ? index.row() : -1;
}

void ComboPhotoGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    _pressRow = _rowAt(event->position().toPoint());
    _pressPos = event->position().toPoint();
    _dragging = false;
}

void ComboPhotoGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int row = _rowAt(pos);
    if ((event->buttons() & Qt::LeftButton) && _pressRow > 0 && (pos - _pressPos).manhattanLength() >= 3) {
        _dragging = true;
        _dragRow = _pressRow;
        _dropRow = row > 0 ? row : -1;
    }
    _hover = row;
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
}

void ComboPhotoGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const int row = _rowAt(pos);
    const int pressed = _pressRow;
    const bool dragged = _dragging;
    _pressRow = -1;
    _dragging = false;
    _dragRow = -1;
    _dropRow = -1;
    viewport()->update();
    if (dragged) {
        // Onto the add cell, or from it, nothing moves.
        if (pressed > 0 && row > 0 && row != pressed)
            emit moved(pressed - 1, row - 1);
        return;
    }
    if (row < 0 || row != pressed)
        return;
    if (row == 0)
        emit addClicked(viewport()->mapToGlobal(pos));
    else
        emit photoClicked(row - 1, event->modifiers());
}

void ComboPhotoGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a press like any other: the
    // view tells double clicks apart by time and photo.
    mousePressEvent(event);
}

void ComboPhotoGrid::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    _hover = -1;
    viewport()->update();
}

void ComboPhotoGrid::contextMenuEvent(QContextMenuEvent *event)
{
    const int row = _rowAt(event->pos());
    if (row > 0)
        emit menuRequested(row - 1, event->globalPos());
    event->accept();
}

// --- view ----------------------------------------------------------------------

ComboPhoneView::ComboPhoneView(qint64 comboId, QWidget *parent) : QWidget(parent), _comboId(comboId)
{
    setObjectName(QStringLiteral("comboPhoneView"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#comboPhoneView { background: #141416; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    outer->addWidget(scroll);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("comboPhoneContent"));
    content->setStyleSheet(QStringLiteral("#comboPhoneContent { background: transparent; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(30, 20, 30, 30);
    column->setSpacing(12);
    scroll->setWidget(content);

    auto *coverHead = new QHBoxLayout;
    coverHead->addWidget(phoneLabel(QStringLiteral("封面"), 15, Theme::text(), true));
    coverHead->addStretch(1);
    _coverToggle = phoneLabel(QString(), 13, Theme::secondaryText());
    _coverToggle->setObjectName(QStringLiteral("comboCoverToggle"));
    _coverToggle->setCursor(Qt::PointingHandCursor);
    _coverToggle->installEventFilter(this);
    coverHead->addWidget(_coverToggle);
    column->addLayout(coverHead);

    _coverBox = new QWidget;
    auto *coverColumn = new QVBoxLayout(_coverBox);
    coverColumn->setContentsMargins(0, 0, 0, 0);
    _cover = new QLabel;
    _cover->setObjectName(QStringLiteral("comboCoverImage"));
    _cover->setFixedWidth(coverWidth);
    _cover->setCursor(Qt::PointingHandCursor);
    coverColumn->addWidget(_cover);
    _coverPanel = new QWidget(_coverBox);
    _coverPanel->setObjectName(QStringLiteral("comboCoverPanel"));
    _coverPanel->setAttribute(Qt::WA_StyledBackground);
    _coverPanel->setStyleSheet(QStringLiteral("#comboCoverPanel { background: rgba(30,30,34,220); border-radius: 4px; }"));
    auto *panelColumn = new QVBoxLayout(_coverPanel);
    panelColumn->addStretch(1);
    QLabel *icon = phoneLabel(QStringLiteral("\u25A8"), 26, Theme::secondaryText());
    icon->setAlignment(Qt::AlignCenter);
    panelColumn->addWidget(icon);
    QLabel *hint = phoneLabel(QStringLiteral("点击修改封面"), 13, Theme::secondaryText());
    hint->setAlignment(Qt::AlignCenter);
    panelColumn->addWidget(hint);
    panelColumn->addStretch(1);
    _coverPanel->setCursor(Qt::PointingHandCursor);
    _cover->installEventFilter(this);
    _coverPanel->installEventFilter(this);
    column->addWidget(_coverBox);

    auto *photoHead = new QHBoxLayout;
    photoHead->addWidget(phoneLabel(QStringLiteral("详情图"), 15, Theme::text(), true));
    auto *sort = new QPushButton(QStringLiteral("排序"));
    sort->setObjectName(QStringLiteral("comboSortByName"));
    sort->setToolTip(QStringLiteral("按文件名排序"));
    sort->setFixedSize(40, 24);
    sort->setCursor(Qt::PointingHandCursor);
    sort->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,160); background: transparent; border: none;"
                                        " font-size: 12px; padding: 0; min-width: 0; } QPushButton:hover { color: white; }"));
    connect(sort, &QPushButton::clicked, this, [this] {
        QPointer<ComboPhoneView> self = this;
        ConfirmDialogOptions options;
        options.content = QStringLiteral("将按文件名升序排列");
        options.callback = [self] {
            ComboDetailController *c = self ? self->controller() : nullptr;
            if (!c)
                return;
            const DialogHandle loading = ViewUtil::showLoading();
            c->reorderByName([loading] { ViewUtil::hideLoading(loading); });
        };
        ViewUtil::showConfirmDialog(this, QStringLiteral("是否确定按文件名排序"), std::move(options));
    });
    photoHead->addWidget(sort);
    photoHead->addStretch(1);
    _count = phoneLabel(QString(), 12, Theme::disabledText());
    photoHead->addWidget(_count);
    column->addLayout(photoHead);

    _grid = new ComboPhotoGrid;
    if (ComboDetailController *c = controller()) {
        _grid->setSource(c, c);
        connect(c, &ComboDetailController::photosChanged, _grid, &ComboPhotoGrid::reload);
    }
    column->addWidget(_grid);
    column->addStretch(1);

    connect(_grid, &ComboPhotoGrid::photoClicked, this, [this](int index, Qt::KeyboardModifiers modifiers) {
        clickPhoto(index, modifiers, Clock::now().toMSecsSinceEpoch());
    });
    connect(_grid, &ComboPhotoGrid::moved, this, [this](int from, int to) {
        if (ComboDetailController *c = controller())
            c->reorder(from, to);
    });
    connect(_grid, &ComboPhotoGrid::addClicked, this, [this](const QPoint &globalPos) { openAddMenu(globalPos); });
    connect(_grid, &ComboPhotoGrid::menuRequested, this, &ComboPhoneView::_openMenu);

    auto *drops = new FileDropTarget(this);
    connect(drops, &FileDropTarget::dropped, this, [this](const QStringList &paths) {
        ComboDetailController *c = controller();
        if (!c || !c->hasPermission(PermissionKeys::manageCombo, true))
            return;
        const QStringList files = droppedImages(paths);
        if (!files.isEmpty())
            showUploadingDialog(files);
    });

    if (ComboDetailController *c = controller()) {
        connect(c, &ComboDetailController::changed, this, &ComboPhoneView::_sync);
        connect(c, &ComboDetailController::photosChanged, this, &ComboPhoneView::_sync);
    }
    connect(&ProjectCoverCache::shared(), &ProjectCoverCache::ready, this, &ComboPhoneView::_syncCover);
    _sync();
}

ComboPhoneView::~ComboPhoneView() = default;

ComboDetailController *ComboPhoneView::controller() const
{
    return Registry::shared().find<ComboDetailController>(Registry::tagFor(QString::number(_comboId)));
}

int ComboPhoneView::columnsFor(bool expanded, int windowWidth)
{
    return expanded ? std::max(1, (windowWidth - 690) / 140) : 2;
}

void ComboPhoneView::setExpanded(bool expanded)
{
    _expanded = expanded;
    _grid->setColumns(columnsFor(_expanded, window()->width()));
}

void ComboPhoneView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _grid->setColumns(columnsFor(_expanded, window()->width()));
}

void ComboPhoneView::_sync()
{
    ComboDetailController *c = controller();
    if (!c)
        return;
    _count->setText(QStringLiteral("共%1张图片，可拖动排序").arg(c->combo().photoCount));
    _coverToggle->setText(c->showCover ? QStringLiteral("收起 \u02C4") : QStringLiteral("展开 \u02C5"));
    _coverBox->setVisible(c->showCover);
    _syncCover();
    _grid->viewport()->update();
}

void ComboPhoneView::_syncCover()
{
    ComboDetailController *c = controller();
    if (!c)
        return;
    const QString address = c->combo().firstCover();
    const bool isDefault = address.contains(QLatin1String("default_combo_cover"));
    if (isDefault || address.isEmpty()) {
        _cover->setFixedHeight(180);
        _cover->setPixmap(QPixmap());
        _cover->setStyleSheet(QStringLiteral("background: #1e1e22; border-radius: 4px;"));
        _coverPanel->setGeometry(_cover->geometry().isValid() ? QRect(0, 0, coverWidth, 180) : QRect());
        _coverPanel->show();
    } else {
        const int height = int(std::round(CommonUtil::getPhotoHeight(address, coverWidth)));
        _cover->setFixedHeight(std::max(1, height));
        const QPixmap picture = ProjectCoverCache::shared().picture(address, QSize(coverWidth, height), kPhoneCoverRequest);
        _cover->setPixmap(picture);
        _cover->setStyleSheet(QStringLiteral("background: #1e1e22;"));
        _coverPanel->setGeometry(0, 0, coverWidth, height);
        _coverPanel->setVisible(_cover->underMouse());
    }
    _coverPanel->raise();
}

bool ComboPhoneView::clickPhoto(int index, Qt::KeyboardModifiers modifiers, qint64 nowMs)
{
    ComboDetailController *c = controller();
    if (!c || index < 0 || index >= c->photoList().size())
        return false;
    const qint64 id = c->photoList()[index].id;
    const bool twice = c->lastTapPhotoId == id && nowMs - c->lastTapTime <= doubleClickMs;
    c->lastTapTime = nowMs;
    c->lastTapPhotoId = id;
    if (twice) {
        c->select(index);
        openViewer(index);
        return true;
    }
    if (phoneHeldControl(modifiers))
        c->selectMulti(index);
    else if (modifiers & Qt::ShiftModifier)
        c->selectContinuously(index);
    else
        c->select(index);
    return false;
}

QStringList ComboPhoneView::droppedImages(const QStringList &paths)
{
    QStringList files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            const QFileInfoList entries = QDir(path).entryInfoList(QDir::Files, QDir::Name);
            for (const QFileInfo &entry : entries)
                if (CommonUtil::isValidJpgFile(entry.fileName()))
                    files << entry.absoluteFilePath();
        } else if (info.isFile() && CommonUtil::isValidJpgFile(info.fileName())) {
            files << info.absoluteFilePath();
        }
    }
    return files;
}

void ComboPhoneView::openViewer(int index)
{
    ComboDetailController *c = controller();
    if (!c || index < 0 || index >= c->photoList().size())
        return;
    ShowcaseGalleryArgs args;
    args.portfolio = false;
    args.ownerId = _comboId;
    for (const PhotoCombo &photo : c->photoList())
        args.photos << photo;
    args.start = index;
    args.total = c->combo().photoCount;
    ShowcaseGalleryPage::open(args);
}

void ComboPhoneView::showUploadingDialog(const QStringList &files)
{
    ComboDetailController *c = controller();
    if (!c)
        return;
    QSet<QString> names;
    for (const PhotoCombo &photo : c->photoList())
        names.insert(photo.originalName);
    const QStringList kept = withoutDuplicates(this, files, names);
    if (!kept.isEmpty())
        ComboUploadingDialog::open(this, c->combo(), kept);
}

QStringList ComboPhoneView::withoutDuplicates(QWidget *view, const QStringList &files, const QSet<QString> &names)
{
    QStringList kept;
    int duplicates = 0;
    for (const QString &file : files) {
        if (names.contains(file.mid(file.lastIndexOf(QLatin1Char('/')) + 1)))
            ++duplicates;
        else
            kept << file;
    }
    if (duplicates > 0)
        ViewUtil::showInfoBar(view, {}, QStringLiteral("已为你过滤掉%1张重复照片").arg(duplicates),
                              InfoBarSeverity::warning);
    return kept;
}

void ComboPhoneView::chooseCover()
{
    ComboDetailController *c = controller();
    if (!c || !c->hasPermission(PermissionKeys::manageCombo, true))
        return;
    FileDialogs *dialogs = PlatformServices::shared() ? PlatformServices::shared()->fileDialogs() : nullptr;
    if (!dialogs)
        return;
    OpenFilesOptions options;
    options.filters = {{QStringLiteral("JPEGs"), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}}};
    options.multiple = false;
    const qint64 id = _comboId;
    dialogs->openFiles(options, this, [this, id](const QStringList &paths) {
        if (paths.isEmpty())
            return;
        CropImageDialog::Options crop;
        crop.file = paths.first();
        crop.aspectRatio = 1.0;
        crop.ratioChoices = {{QStringLiteral("方图"), 1.0}, {QStringLiteral("竖图"), 0.75}, {QStringLiteral("横图"), 1.67}};
        CropImageDialog::open(this, crop, [id](std::optional<QByteArray> jpeg) {
            if (!jpeg)
                return;
            const QString tag = Registry::tagFor(QString::number(id));
            ComboDetailController *owner = Registry::shared().find<ComboDetailController>(tag);
            if (!owner)
                return;
            // The page has closed; the upload starts a moment later, bound to
            // the controller (it dies with the editor).
            QTimer::singleShot(300, owner, [owner, bytes = *jpeg] { owner->uploadCover(bytes); });
        });
    });
}

void ComboPhoneView::openAddMenu(const QPoint &globalPos)
{
    ComboDetailController *c = controller();
    if (!c || !c->hasPermission(PermissionKeys::manageCombo, true))
        return;
    QPointer<ComboPhoneView> self = this;
    openAddMenu(this, globalPos, QStringLiteral("images"), [self](const QStringList &files) {
        if (self)
            self->showUploadingDialog(files);
    });
}

void ComboPhoneView::openAddMenu(QWidget *view, const QPoint &globalPos, const QString &filterName,
                                 std::function<void(const QStringList &files)> chosen)
{
    QPointer<QWidget> self = view;
    QList<MenuFlyoutItem> items;
    items << MenuFlyoutItem::entry(QStringLiteral("选择文件夹"), [self, chosen] {
        FileDialogs *dialogs = PlatformServices::shared() ? PlatformServices::shared()->fileDialogs() : nullptr;
        if (!self || !dialogs)
            return;
        dialogs->openFolder(QStringLiteral("选择文件夹"), {}, self, [self, chosen](const QString &folder) {
            if (!self || folder.isEmpty())
                return;
            const DialogHandle loading =
                ViewUtil::showLoading(QStringLiteral("正在从 ") + folder + QStringLiteral(" 中加载图片..."));
            FileUtil::getAllJpegFiles(folder, self, [self, chosen, loading](const FileUtil::Scan &scan) {
                ViewUtil::hideLoading(loading);
                if (!self)
                    return;
                if (scan.files.isEmpty())
                    ViewUtil::showInfoBar(self, {}, QStringLiteral("未找到任何JPG或PNG格式的图片文件"),
                                          InfoBarSeverity::warning);
                else
                    chosen(scan.files);
            });
        });
    });
    items << MenuFlyoutItem::entry(QStringLiteral("选择照片"), [self, chosen, filterName] {
        FileDialogs *dialogs = PlatformServices::shared() ? PlatformServices::shared()->fileDialogs() : nullptr;
        if (!self || !dialogs)
            return;
        OpenFilesOptions options;
        options.filters = {{filterName, {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}}};
        dialogs->openFiles(options, self, [self, chosen](const QStringList &paths) {
            if (self && !paths.isEmpty())
                chosen(paths);
        });
    });
    openMenuAt(view, globalPos, items);
}

void ComboPhoneView::openMenuAt(QWidget *view, const QPoint &globalPos, const QList<MenuFlyoutItem> &items)
{
    FlyoutOptions options;
    options.at = view->window()->mapFromGlobal(globalPos);
    options.distance = 0;
    options.barrierColor = QColor(0, 0, 0, 26);
    MenuFlyout::open(view, items, options);
}

void ComboPhoneView::_openMenu(int index, const QPoint &globalPos)
{
    ComboDetailController *c = controller();
    if (!c || index < 0 || index >= c->photoList().size())
        return;
    if (!c->isSelected(index))
        c->select(index);
    const qint64 id = c->photoList()[index].id;
    QPointer<ComboPhoneView> self = this;
    QList<MenuFlyoutItem> items;
    items << MenuFlyoutItem::entry(QStringLiteral("预览"), [self, index] {
        if (self)
            self->openViewer(index);
    });
    items << MenuFlyoutItem::entry(QStringLiteral("置顶"), [self, id] {
        if (ComboDetailController *c = self ? self->controller() : nullptr)
            c->reorderToTop(id);
    });
    items << MenuFlyoutItem::entry(QStringLiteral("删除"), [self] {
        if (!self)
            return;
        ConfirmDialogOptions options;
        options.content = QStringLiteral("注意：删除后无法找回！");
        options.callback = [self] {
            if (ComboDetailController *c = self ? self->controller() : nullptr)
                c->deleteSelected();
        };
        ViewUtil::showConfirmDialog(self, QStringLiteral("确定删除吗？"), std::move(options));
    });
    openMenuAt(this, globalPos, items);
}

bool ComboPhoneView::eventFilter(QObject *watched, QEvent *event)
{
    ComboDetailController *c = controller();
    if (!c)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == _coverToggle) {
            c->showCover = !c->showCover;
            c->refresh();
            return true;
        }
        if (watched == _cover || watched == _coverPanel) {
            chooseCover();
            return true;
        }
    }
    if (watched == _cover && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        const bool isDefault = c->combo().firstCover().contains(QLatin1String("default_combo_cover"));
        _coverPanel->setVisible(isDefault || c->combo().firstCover().isEmpty() || event->type() == QEvent::Enter);
    }
    if (watched == _coverPanel && event->type() == QEvent::Leave) {
        const bool isDefault = c->combo().firstCover().contains(QLatin1String("default_combo_cover"));
        if (!isDefault && !_cover->rect().contains(_cover->mapFromGlobal(QCursor::pos())))
            _coverPanel->hide();
    }
    return QWidget::eventFilter(watched, event);
}

void ComboPhoneView::keyPressEvent(QKeyEvent *event)
{
    ComboDetailController *c = controller();
    if (!c) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_A && phoneHeldControl(event->modifiers())) {
        c->selectAll();
    } else if (event->key() == Qt::Key_Delete) {
        QPointer<ComboPhoneView> self = this;
        ConfirmDialogOptions options;
        options.content = QStringLiteral("注意：删除后无法找回！");
        options.callback = [self] {
            if (ComboDetailController *c = self ? self->controller() : nullptr)
                c->deleteSelected();
        };
        ViewUtil::showConfirmDialog(this, QStringLiteral("确定删除吗？"), std::move(options));
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (int i = 0; i < c->photoList().size(); ++i)
            if (c->isSelected(i)) {
                openViewer(i);
                break;
            }
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    c->refresh();
}

} // namespace vantrel
