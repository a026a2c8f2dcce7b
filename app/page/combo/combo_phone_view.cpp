/*
 * Draws a combo's detail images as a grid with an add cell in front, and manages the cover picture
 * in the phone-like view. The grid is a list view whose model and delegate read straight from a
 * ShowcasePhotoSource; it turns mouse input into signals with photo indexes and sizes itself to
 * show all its rows. The view looks its controller up in the registry by combo id each time, so
 * every use has to allow for null. A new cover passes from the file dialog through the crop dialog
 * to the controller's upload.
 */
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

// Row 0 the add cell, row i the photo at index i - 1.
class ComboPhotoModel : public QAbstractListModel
{
public:
    explicit ComboPhotoModel(ComboPhotoGrid *grid) : QAbstractListModel(grid), _grid(grid) {}

    // The model keeps no copy of the photos, so a full reset is how the view learns that the
    // source's count or order has changed.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        const ShowcasePhotoSource *source = _grid->source();
        // Without a source there are no rows, not even the add cell. With 5 photos there are 6
        // rows. A valid parent has no children because the list is flat.
        return parent.isValid() || !source ? 0 : source->photoCount() + 1;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const ShowcasePhotoSource *source = _grid->source();
        if (role != Qt::DisplayRole || !source)
            return {};
        if (index.row() == 0)
            return _grid->addText();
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

    // The size is the one ComboPhotoGrid::_layout last stored in cell, the same for each row.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return cell; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ShowcasePhotoSource *c = _grid->source();
        if (!c)
            return;
        // The grid step is wider than the tile by kPhoneGap; centring the tile spreads that gap
        // evenly around it.
        QRect tile(QPoint(0, 0), cell);
        tile.moveCenter(option.rect.center());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(tile, QColor(0x24, 0x24, 0x28));
        if (index.row() == 0) {
            painter->setPen(Theme::secondaryText());
            painter->setFont(Theme::font(22));
            painter->drawText(tile.adjusted(0, 0, 0, -24), Qt::AlignCenter, _grid->addGlyph());
            painter->setFont(Theme::font(12));
            painter->drawText(tile.adjusted(0, 30, 0, 0), Qt::AlignCenter, _grid->addText());
            painter->restore();
            return;
        }
        const int i = index.row() - 1;
        const ShowcasePhoto *shown = c->photoAt(i);
        // The source may have no photo for this row. The tile then stays a plain dark square, and
        // the painter's state still has to be restored.
        if (!shown) {
            painter->restore();
            return;
        }
        const ShowcasePhoto &photo = *shown;
        if (index.row() == _grid->dragRow())
            painter->setOpacity(0.5);
        const QPixmap picture = ProjectCoverCache::shared().picture(photo.url, tile.size(), 200);
        // While the cache has no picture the dark ground stays visible. The grid repaints on the
        // cache's ready signal, and this line gets another try.
        if (!picture.isNull())
            painter->drawPixmap(tile, picture);
        const bool hovered = index.row() == _grid->hoveredRow();
        if (hovered) {
            painter->fillRect(tile, QColor(0, 0, 0, 77));
            painter->setPen(Qt::white);
            painter->setFont(Theme::font(13));
            painter->drawText(QRect(tile.right() - 29, tile.top() + 5, 24, 18), Qt::AlignCenter, QStringLiteral("\u22EF"));
        }
        // Marks the drop target only during a drag of a photo. Both rows are -1 when nothing is
        // dragged, which matches no row.
        const bool dropping = index.row() == _grid->dropRow() && _grid->dragRow() > 0;
        // Selection wins over hover and drop. The last case is an invalid colour, which means no
        // edge at all.
        QColor edge = c->isSelected(i) ? Theme::accent() : (hovered || dropping ? QColor(Qt::white) : QColor());
        if (edge.isValid()) {
            // Undoes the half opacity of a dragged tile, so its edge is drawn at full strength.
            painter->setOpacity(1);
            painter->setPen(QPen(edge, 1));
            painter->setBrush(Qt::NoBrush);
            // The half-pixel inset puts a 1-pixel pen right on the outermost pixels. For a tile
            // 100 wide starting at 0, the line lies at 0.5 and 99.5 and covers pixels 0 and 99.
            painter->drawRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        painter->restore();
    }

    QSize cell{100, 83};

private:
    ComboPhotoGrid *_grid;
};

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
    // The cast holds because the constructor installs a ComboPhotoModel and keeps it in _model.
    // The height is fitted afterwards, since it is worked out from the new row count.
    static_cast<ComboPhotoModel *>(_model)->reset();
    fitHeight();
}

void ComboPhotoGrid::setAddTile(const QString &glyph, const QString &text)
{
    _addGlyph = glyph;
    _addText = text;
    viewport()->update();
}

void ComboPhotoGrid::setColumns(int columns)
{
    // At least one column, because _layout and fitHeight both divide by this number.
    _columns = std::max(1, columns);
    _layout();
}

void ComboPhotoGrid::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    _layout();
}

// Works out tile and grid step from the viewport's width. With 334 pixels and 3 columns the step
// is (334 - 4) / 3 = 110, the tile 110 - 10 = 100 wide and round(100 / 1.2) = 83 high, and the
// grid size becomes 110 by 93. The floor of 20 keeps the tile at least 10 wide in a very narrow
// view.
void ComboPhotoGrid::_layout()
{
    auto *delegate = static_cast<ComboPhotoDelegate *>(itemDelegate());
    // A little room to spare: the list wraps a cell that would touch the edge.
    const int gridWidth = std::max(20, (viewport()->width() - 4) / _columns);
    const int width = gridWidth - kPhoneGap;
    const QSize cell(width, int(std::round(width / 1.2)));
    // fitHeight changes the widget's height, which brings another resizeEvent back here; this
    // return ends that round. The grid width is tested too, because the delegate starts with a 100
    // by 83 cell that could match before any step has been set.
    if (cell == delegate->cell && gridSize().width() == gridWidth)
        return;
    delegate->cell = cell;
    setGridSize(QSize(gridWidth, cell.height() + kPhoneGap));
    doItemsLayout();
    fitHeight();
}

void ComboPhotoGrid::fitHeight()
{
    // Rounds up to whole rows: 6 photos and the add cell make 7 cells, and in 3 columns (7 + 2) /
    // 3 = 3 rows. With a step of 93 the grid is 279 high. The vertical scroll bar is off, so a
    // lower height would leave the last rows with no bar to reach them.
    const int rows = (_model->rowCount() + _columns - 1) / _columns;
    const int height = rows * std::max(1, gridSize().height());
    if (minimumHeight() != height)
        setFixedHeight(height);
}

// Returns a model row, so 0 is the add cell and a photo's index is the row less 1. A point on no
// cell gives -1.
int ComboPhotoGrid::_rowAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    return index.isValid() ? index.row() : -1;
}

// The base class is not called, so the list view's own selection and dragging never start; clicks
// and moves are told apart by the fields set here.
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
    // A drag needs a press on a photo and at least 3 pixels of travel, across and down added
    // together: 2 and 1 are enough. Once begun it lasts until the release, even if the pointer
    // comes back to where it started.
    if ((event->buttons() & Qt::LeftButton) && _pressRow > 0 && (pos - _pressPos).manhattanLength() >= 3) {
        _dragging = true;
        _dragRow = _pressRow;
        // The add cell and empty space are no drop targets.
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
    // The press and drag state is copied and cleared before any signal goes out, so a slot that
    // reloads or repaints the grid finds no drag in progress.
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
        // A finished drag never counts as a click, even when it ends on the tile it began on.
        return;
    }
    // A click needs press and release on the same cell.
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
    // Accepted even where no menu opens, on the add cell or between tiles, so that the event does
    // not travel on to a parent widget.
    event->accept();
}

// --- view ----------------------------------------------------------------------

ComboPhoneView::ComboPhoneView(qint64 comboId, QWidget *parent)
    : ShowcasePhoneView({QStringLiteral("combo"), QStringLiteral("套系"), Events::comboExpandChanged},
                        {QStringLiteral("详情图"), QStringLiteral("共%1张图片，可拖动排序"), QStringLiteral("排序"),
                         QStringLiteral("images"), QStringLiteral("\u25A8"), QStringLiteral("点击添加图片")},
                        [comboId]() -> ShowcaseEditorController * {
                            // Looked up on each call and not stored, so the view holds no pointer
                            // that could outlast the controller; once that is gone, the answer is
                            // null.
                            return Registry::shared().find<ComboDetailController>(
                                Registry::tagFor(QString::number(comboId)));
                        },
                        parent),
      _comboId(comboId)
{
    _cover = new QLabel;
    _cover->setObjectName(QStringLiteral("comboCoverImage"));
    _cover->setFixedWidth(coverWidth);
    _cover->setCursor(Qt::PointingHandCursor);
    _coverColumn->addWidget(_cover);
    // A child of the cover's box but in no layout, so it can lie on top of the cover; _syncCover
    // places it by hand.
    _coverPanel = new QWidget(_coverBox);
    _coverPanel->setObjectName(QStringLiteral("comboCoverPanel"));
    _coverPanel->setAttribute(Qt::WA_StyledBackground);
    QColor veil = Theme::panelGround();
    veil.setAlpha(220);
    _coverPanel->setStyleSheet(QStringLiteral("#comboCoverPanel { %1 }").arg(Theme::fillStyle(veil, 4)));
    auto *panelColumn = new QVBoxLayout(_coverPanel);
    panelColumn->addStretch(1);
    QLabel *icon = Theme::label(QStringLiteral("\u25A8"), 26, Theme::secondaryText());
    icon->setAlignment(Qt::AlignCenter);
    panelColumn->addWidget(icon);
    QLabel *hint = Theme::label(QStringLiteral("点击修改封面"), 13, Theme::secondaryText());
    hint->setAlignment(Qt::AlignCenter);
    panelColumn->addWidget(hint);
    panelColumn->addStretch(1);
    _coverPanel->setCursor(Qt::PointingHandCursor);
    // Clicks and hovering on both widgets are handled in eventFilter, since neither a QLabel nor a
    // plain QWidget has signals for them.
    _cover->installEventFilter(this);
    _coverPanel->installEventFilter(this);
    _sync();
}

ComboPhoneView::~ComboPhoneView() = default;

ComboDetailController *ComboPhoneView::controller() const
{
    // The cast relies on the lookup given to the base in the constructor, which returns a
    // ComboDetailController or null.
    return static_cast<ComboDetailController *>(editor());
}

void ComboPhoneView::_syncCover()
{
    ComboDetailController *c = controller();
    if (!c)
        return;
    const QString address = c->combo().firstCover();
    const bool isDefault = address.contains(QLatin1String("default_combo_cover"));
    // With no cover, or with the default one, the box is an empty 180-pixel field and the hint
    // panel stays on show. A real cover takes its height from its address and the fixed width, and
    // shows the panel only under the pointer.
    if (isDefault || address.isEmpty()) {
        _cover->setFixedHeight(180);
        _cover->setPixmap(QPixmap());
        _cover->setStyleSheet(Theme::fillStyle(Theme::panelGround(), 4));
        _coverPanel->setGeometry(_cover->geometry().isValid() ? QRect(0, 0, coverWidth, 180) : QRect());
        _coverPanel->show();
    } else {
        const int height = int(std::round(CommonUtil::getPhotoHeight(address, coverWidth)));
        // The label stays at least one pixel high even if the computed height is 0.
        _cover->setFixedHeight(std::max(1, height));
        const QPixmap picture = ProjectCoverCache::shared().picture(address, QSize(coverWidth, height), kPhoneCoverRequest);
        _cover->setPixmap(picture);
        _cover->setStyleSheet(Theme::fillStyle(Theme::panelGround()));
        _coverPanel->setGeometry(0, 0, coverWidth, height);
        // The pointer may already rest on the cover during a refresh, when no new Enter event
        // would come to show the panel.
        _coverPanel->setVisible(_cover->underMouse());
    }
    // Panel and cover are siblings, so the panel has to be brought to the front to be seen.
    _coverPanel->raise();
}

void ComboPhoneView::openViewer(int index)
{
    ComboDetailController *c = controller();
    // An index outside the loaded photos opens nothing.
    if (!c || index < 0 || index >= c->photos().size())
        return;
    ShowcaseGalleryArgs args;
    args.portfolio = false;
    args.ownerId = _comboId;
    for (const PhotoCombo &photo : c->photos())
        args.photos << photo;
    args.start = index;
    // The total is the combo's own photoCount, not the length of the list handed over.
    args.total = c->combo().photoCount;
    ShowcaseGalleryPage::open(args);
}

void ComboPhoneView::_openUploadDialog(const QStringList &files)
{
    if (ComboDetailController *c = controller())
        ComboUploadingDialog::open(this, c->combo(), files);
}

void ComboPhoneView::chooseCover()
{
    ComboDetailController *c = controller();
    if (!c || !c->mayManage())
        return;
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs)
        return;
    OpenFilesOptions options;
    options.filters = {{QStringLiteral("JPEGs"), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}}};
    options.multiple = false;
    // The id is copied so that the crop callback can do without this view, which may be gone by
    // the time cropping ends.
    const qint64 id = _comboId;
    dialogs->openFiles(options, this, [this, id](const QStringList &paths) {
        if (paths.isEmpty())
            return;
        CropImageDialog::Options crop;
        crop.file = paths.first();
        crop.aspectRatio = 1.0;
        // The ratios are width over height: 0.75 is upright, such as 300 by 400, and 1.67 is wide.
        // The dialog starts with the square.
        crop.ratioChoices = {{QStringLiteral("方图"), 1.0}, {QStringLiteral("竖图"), 0.75}, {QStringLiteral("横图"), 1.67}};
        CropImageDialog::open(this, crop, [id](std::optional<QByteArray> jpeg) {
            if (!jpeg)
                return;
            // The controller is looked up again rather than captured, because the editor can close
            // while the crop dialog is open. In that case the cropped picture is dropped.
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

bool ComboPhoneView::eventFilter(QObject *watched, QEvent *event)
{
    ComboDetailController *c = controller();
    if (!c)
        return ShowcasePhoneView::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonRelease && (watched == _cover || watched == _coverPanel)) {
        chooseCover();
        // The release is consumed here. The hover events below only switch the panel and still go
        // on to the base class.
        return true;
    }
    if (watched == _cover && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        const bool isDefault = c->combo().firstCover().contains(QLatin1String("default_combo_cover"));
        _coverPanel->setVisible(isDefault || c->combo().firstCover().isEmpty() || event->type() == QEvent::Enter);
    }
    if (watched == _coverPanel && event->type() == QEvent::Leave) {
        const bool isDefault = c->combo().firstCover().contains(QLatin1String("default_combo_cover"));
        // The panel lies over the cover, so leaving the panel need not mean leaving the cover. The
        // real cursor position decides, and the panel hides only when the pointer is outside both.
        if (!isDefault && !_cover->rect().contains(_cover->mapFromGlobal(QCursor::pos())))
            _coverPanel->hide();
    }
    return ShowcasePhoneView::eventFilter(watched, event);
}

} // namespace vantrel
