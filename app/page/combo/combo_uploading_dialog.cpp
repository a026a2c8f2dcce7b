/*
 * Shows the photos chosen for a package or a portfolio before their upload, with the quality and
 * size they will be sent in. The controller holds the file list and both settings: the widgets
 * write to it, and its changed signal resets the grid and runs _sync, which copies its state back
 * into the widgets. Pictures are made on demand, as painting a tile asks the dialog for its
 * thumbnail, a worker decodes it, and a repaint shows it. The controller must be set before _build
 * runs, since the grid and the connections use it. The dialog closes once the controller reports
 * the files handed over, or through requestClose.
 */
#include "page/combo/combo_uploading_dialog.h"

#include "page/combo/combo_dialogs.h"
#include "constants/my_strings.h"
#include "controller/combo/photo_combo_upload_controller.h"
#include "model/portfolio.h"
#include "platform/background_work.h"
#include "utils/common_util.h"
#include "utils/image/local_thumb_loader.h"
#include "widget/my_floating_dialog.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QThread>
#include <QThreadPool>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

constexpr int kUploadThumbWidth = 200;
// A tile of the grid: its cell less 4 on each side.
constexpr int kUploadCell = 120;
constexpr int kUploadTile = kUploadCell - 8;

// The photo cut to the tile's square (covered, centred) at `pixels`, made in a
// worker: smoothing every tile's picture at every paint would stall the dialog.
QImage uploadTileImage(const QString &path, int pixels)
{
    const QImage thumb = LocalThumbLoader::decodeFile(path, kUploadThumbWidth);
    // A file that cannot be decoded gives a null image, which the dialog stores like any other and
    // the delegate leaves undrawn, so the tile stays a plain raised square.
    if (thumb.isNull())
        return {};
    // Expanding makes the shorter side exactly `pixels`, so the cut below has no empty edge. A 200
    // x 133 picture for 112 pixels becomes 168 x 112, and the copy starts at x = (168 - 112) / 2 =
    // 28.
    const QImage scaled = thumb.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - pixels) / 2, (scaled.height() - pixels) / 2, pixels, pixels);
}
constexpr int kFirstThumbWidth = 500;
constexpr QSize kStackSize(220, 120);

// The illustration beside the counts: two photos fanned out behind a front
// one, which shows the first file's picture (covered, centred) once it is
// decoded and a plain frame until then.
QPixmap uploadStackPicture(const QImage &first, QSize size, qreal ratio)
{
    // The pixmap is sized in device pixels, 330 x 180 for 220 x 120 at a ratio of 1.5. The ratio
    // has to be set before the painter opens, so that everything below can be drawn in logical
    // units.
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the origin in the middle, and the frame laid around it from -42.5 to 42.5 and -50 to
    // 50, each rotation turns a photo about its own centre.
    p.translate(size.width() / 2.0, size.height() / 2.0);
    const QRectF frame(-42.5, -50, 85, 100);
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 6, 6);
    // The back photos come first so that the front one covers them. Save and restore undo each
    // turn, otherwise the 9 degrees would add to the -12. Tilted by 12 degrees the frame is about
    // 104 x 116, which still fits in kStackSize.
    for (const qreal angle : {-12.0, 9.0}) {
        p.save();
        p.rotate(angle);
        p.fillPath(rounded, QColor(0x2E, 0x2E, 0x34));
        p.setPen(QPen(QColor(255, 255, 255, 46), 1));
        p.drawPath(rounded);
        p.restore();
    }
    p.fillPath(rounded, QColor(0x3A, 0x3A, 0x42));
    if (!first.isNull()) {
        p.setClipPath(rounded);
        // The largest area with the frame's proportions that fits inside the picture, in the
        // picture's own pixels. For a 500 x 333 picture that is about 283 x 333, starting near x =
        // 108, so the sides are cut and nothing is stretched.
        const QSizeF shown = frame.size().scaled(QSizeF(first.size()), Qt::KeepAspectRatio);
        const QRectF source(QPointF((first.width() - shown.width()) / 2, (first.height() - shown.height()) / 2), shown);
        p.drawImage(frame, first, source);
        // The outline is centred on the path, half of its width outside, so it would lose that
        // half if the clip were still on.
        p.setClipping(false);
    }
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.drawPath(rounded);
    return picture;
}

// A view onto the controller's file list that keeps no copy: each call reads the list afresh.
// Single insertions and removals are not reported, so a change to the list has to be followed by
// reset() for the grid to drop the rows it knew.
class UploadFilesModel : public QAbstractListModel
{
public:
    explicit UploadFilesModel(ShowcaseUploadController *controller, QObject *parent)
        : QAbstractListModel(parent), _controller(controller)
    {
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The list is flat, and Qt expects a valid parent, which is one of the files, to have no
        // rows beneath it.
        return parent.isValid() ? 0 : int(_controller->files().size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // value() gives an empty string for a row past the end, where at() would assert.
        return role == Qt::DisplayRole ? QVariant(_controller->files().value(index.row())) : QVariant();
    }

private:
    // Not owned; the dialog holds the lease.
    ShowcaseUploadController *_controller;
};

// Paints one file's tile: the raised ground, the picture if it is ready, and under the mouse a
// dark veil with the name, the file size and the delete label. The label is only painted; the
// click on it is recognised in _makeGrid.
class UploadThumbDelegate : public QStyledItemDelegate
{
public:
    UploadThumbDelegate(ComboUploadingDialog *dialog, QListView *view) : QStyledItemDelegate(view), _dialog(dialog), _view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {kUploadCell, kUploadCell}; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The click handler in _makeGrid insets the cell by the same 4 pixels. Change both
        // together, or the delete label and the area that reacts to it drift apart.
        const QRect tile = option.rect.adjusted(4, 4, -4, -4);
        const QString path = index.data().toString();
        painter->save();
        painter->fillRect(tile, Theme::surfaceRaised());
        // This call is also what starts the decoding, so files whose cells are not painted cost
        // nothing. The result is null until the worker is done, and its arrival triggers another
        // paint.
        const QImage thumb = _dialog->thumbnail(path);
        if (!thumb.isNull()) {
            // Already the tile's square: copied, not scaled, unless the tile is another size.
            const QRect square(tile.topLeft() + QPoint((tile.width() - kUploadTile) / 2, (tile.height() - kUploadTile) / 2),
                               QSize(kUploadTile, kUploadTile));
            // The image carries no pixel ratio of its own, so the target square decides its size:
            // at a ratio of 1.5 its 168 pixels land on 112 logical units, one to one on the
            // screen.
            painter->drawImage(square, thumb);
        }
        if (option.state & QStyle::State_MouseOver) {
            painter->fillRect(tile, QColor(0, 0, 0, 160));
            painter->setPen(Qt::white);
            painter->setFont(Theme::font(11));
            // Without a slash lastIndexOf gives -1, and mid(0) keeps the whole path.
            const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
            // The name wraps in a box 100 wide and is shortened to about two lines of it: for a
            // 112 tile, 112 * 2 - 20 = 204.
            painter->drawText(tile.adjusted(6, 6, -6, -40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere,
                              painter->fontMetrics().elidedText(name, Qt::ElideRight, tile.width() * 2 - 20));
            // The size is read from the disk at each hovered paint, and is 0 for a file that is
            // gone. The text ends 30 above the tile's bottom, clear of the delete label.
            painter->drawText(tile.adjusted(6, 0, -6, -30), Qt::AlignLeft | Qt::AlignBottom,
                              CommonUtil::getFileSize(QFileInfo(path).size()));
            painter->setPen(Theme::error());
            painter->drawText(deleteRect(tile), Qt::AlignCenter, QStringLiteral("删除"));
        }
        painter->restore();
    }

    // Shared by the painting and the click test. For a 112 high tile starting at 0, bottom() is
    // 111, so the strip covers 85 to 108.
    static QRect deleteRect(const QRect &tile) { return QRect(tile.left(), tile.bottom() - 26, tile.width(), 24); }

private:
    ComboUploadingDialog *_dialog;
    QListView *_view;
};

} // namespace

ComboUploadingDialog::ComboUploadingDialog(const Combo &combo, const QStringList &files, QWidget *parent)
    : QWidget(parent)
{
    // The lease member keeps the controller, and _controller is a plain pointer to it for use
    // through the common base. The portfolio's lease stays empty here.
    _controller = Registry::shared().findOrLease(_lease, Registry::tagFor(QString::number(combo.id)), combo, this, files);
    _build();
}

ComboUploadingDialog::ComboUploadingDialog(const Portfolio &portfolio, const QStringList &files, QWidget *parent)
    : QWidget(parent)
{
    _controller = Registry::shared().findOrLease(_portLease, Registry::tagFor(QString::number(portfolio.id)),
                                                 portfolio, this, files);
    _build();
}

// Lays out the grid on the left and the settings on the right. The order matters: the pool must
// exist before a picture is asked for, and _sync comes last because it writes to widgets made by
// the steps before it.
void ComboUploadingDialog::_build()
{
    // The pictures decode in a pool of their own: a smooth scaling of a
    // large picture on the UI thread runs its parts in the global pool, and
    // would wait there behind every decode still queued (hundreds when as
    // many photos are chosen), freezing the window until all are done. Its
    // threads keep the normal priority: the pictures are what the user is
    // looking at, and must not wait behind an upload already running.
    _decoders = new QThreadPool(this);
    // With eight logical processors this is seven decodes at a time; with one it is still one.
    _decoders->setMaxThreadCount(decoderCount());
    setObjectName(QStringLiteral("comboUploadingDialog"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#comboUploadingDialog { %1 }").arg(Theme::fillStyle(Theme::panelGround(), 10)));
    setFixedSize(1000, 660);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(20);
    _makeGrid();
    row->addWidget(_grid);

    auto *side = new QVBoxLayout;
    side->setSpacing(12);
    auto *close = new QPushButton(QStringLiteral("\u2715"));
    close->setObjectName(QStringLiteral("comboUploadClose"));
    close->setFixedSize(28, 28);
    close->setStyleSheet(Theme::textButtonStyle(Theme::text(), QColor(), 16));
    connect(close, &QPushButton::clicked, this, &ComboUploadingDialog::requestClose);
    side->addWidget(close, 0, Qt::AlignRight);
    // The stack of photos with the first file's picture on top, decoded 500 wide.
    _first = new QLabel;
    _first->setObjectName(QStringLiteral("uploadFirstPicture"));
    _first->setAlignment(Qt::AlignCenter);
    _first->setFixedHeight(kStackSize.height());
    side->addWidget(_first);
    const auto pair = [&](const QString &label, QLabel *value) {
        auto *line = new QHBoxLayout;
        line->addWidget(Theme::label(label, 13, Theme::secondaryText()));
        line->addStretch(1);
        line->addWidget(value);
        side->addLayout(line);
    };
    _count = Theme::label(QString(), 13, Theme::text());
    _count->setObjectName(QStringLiteral("comboUploadCount"));
    pair(QStringLiteral("照片数"), _count);
    pair(QStringLiteral("状态"), Theme::label(QStringLiteral("等待上传"), 13, Theme::text()));
    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(Theme::fillStyle(Theme::divider()));
    side->addWidget(divider);
    _addQualityRow(side);
    _addSizeRows(side);
    side->addStretch(1);
    QPushButton *go = TextEntryPanel::actionButton(QStringLiteral("立即上传"), true);
    go->setObjectName(QStringLiteral("comboUploadStart"));
    go->setFixedHeight(40);
    // Starting the upload does not close the dialog; that waits for handedOver below.
    connect(go, &QPushButton::clicked, this, [this] { _controller->upload(); });
    side->addWidget(go);
    row->addLayout(side, 1);

    // Made after _makeGrid's connection to the same signal. Qt runs slots in the order they were
    // connected, which is what puts the grid's reset first.
    connect(_controller, &ShowcaseUploadController::changed, this, &ComboUploadingDialog::_sync);
    connect(_controller, &ShowcaseUploadController::handedOver, this, [this] {
        if (OverlayHost *host = OverlayHost::of(this))
            host->closeDialog(this, QVariant());
    });
    // The labels and settings are still blank or at their defaults, and no change has been
    // signalled to fill them.
    _sync();
}

void ComboUploadingDialog::_makeGrid()
{
    _grid = new QListView;
    _grid->setObjectName(QStringLiteral("comboUploadGrid"));
    auto *model = new UploadFilesModel(_controller, _grid);
    _grid->setModel(model);
    _grid->setItemDelegate(new UploadThumbDelegate(this, _grid));
    _grid->setViewMode(QListView::IconMode);
    _grid->setResizeMode(QListView::Adjust);
    _grid->setMovement(QListView::Static);
    _grid->setUniformItemSizes(true);
    _grid->setGridSize(QSize(128, 128));
    _grid->setMouseTracking(true);
    _grid->setSelectionMode(QAbstractItemView::NoSelection);
    _grid->setFrameShape(QFrame::NoFrame);
    // Five columns of 128 and 12 spare, 652 in all. With the margins and the spacing that leaves
    // 288 of the dialog's 1000 for the side.
    _grid->setFixedWidth(5 * 128 + 12);
    _grid->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // clicked tells which tile was hit but not where, so the cursor is mapped into the viewport,
    // whose coordinates visualRect also uses. A click outside the delete strip does nothing.
    connect(_grid, &QListView::clicked, this, [this](const QModelIndex &index) {
        const QRect tile = _grid->visualRect(index).adjusted(4, 4, -4, -4);
        if (UploadThumbDelegate::deleteRect(tile).contains(_grid->viewport()->mapFromGlobal(QCursor::pos())))
            removeAt(index.row());
    });
    // The tiles follow a change before the side's figures do.
    connect(_controller, &ShowcaseUploadController::changed, model, [model] { model->reset(); });
}

void ComboUploadingDialog::_addQualityRow(QVBoxLayout *side)
{
    QLabel *qualityLabel = Theme::label(QStringLiteral("照片质量 \u24D8"), 13, Theme::secondaryText());
    qualityLabel->setToolTip(QStringLiteral("照片质量影响上传速度、小程序的加载速度。质量越高，速度越慢。"));
    side->addWidget(qualityLabel);
    _quality = new QComboBox;
    _quality->setObjectName(QStringLiteral("comboUploadQuality"));
    // The quality value travels as the item's data, so the controller is given the value and not
    // the row, and _sync finds the row again by it.
    for (const auto &[name, value] : MyStrings::imageQuality())
        _quality->addItem(name, value);
    // activated fires for the user's choice only, not when the index is set from code.
    connect(_quality, &QComboBox::activated, this, [this](int) { _controller->setQuality(_quality->currentData().toInt()); });
    side->addWidget(_quality);
}

void ComboUploadingDialog::_addSizeRows(QVBoxLayout *side)
{
    QLabel *sizeLabel = Theme::label(QStringLiteral("照片尺寸 \u24D8"), 13, Theme::secondaryText());
    sizeLabel->setToolTip(QStringLiteral("照片尺寸影响上传速度、小程序的加载速度。尺寸越大，速度越慢。"));
    side->addWidget(sizeLabel);
    auto *sizeRow = new QHBoxLayout;
    _slider = new QSlider(Qt::Horizontal);
    // The slider and the controller count in hundreds while the box shows the full figure: 3 here
    // is 300 there, and both ranges cover the same sizes.
    _slider->setRange(2, 8);
    _spin = new QSpinBox;
    _spin->setObjectName(QStringLiteral("comboUploadSize"));
    _spin->setRange(200, 800);
    _spin->setSingleStep(100);
    _spin->setSuffix(QStringLiteral("万像素"));
    connect(_slider, &QSlider::sliderReleased, this, [this] { _controller->setSize(_slider->value()); });
    // During a drag only the label follows, and the controller gets the size once, on release.
    // Keys, the wheel and clicks on the groove move the value with the handle not held, so they
    // are passed on at once.
    connect(_slider, &QSlider::valueChanged, this, [this](int v) {
        if (!_slider->isSliderDown())
            _controller->setSize(v);
        _sliderLabel->setText(QString::number(v * 100) + QStringLiteral("万像素"));
    });
    // Whole hundreds only: the division drops the rest, so a typed 250 is passed on as 2.
    connect(_spin, &QSpinBox::editingFinished, this, [this] { _controller->setSize(_spin->value() / 100); });
    // The arrows step by a hundred: the slider and its label follow at once,
    // not only when the box loses focus.
    connect(_spin, &QSpinBox::valueChanged, this, [this](int value) {
        // A number typed by hand that is not a full hundred, such as 350, is left for
        // editingFinished, so the box is not rewritten while the user is still typing.
        if (value % 100 == 0)
            _controller->setSize(value / 100);
    });
    sizeRow->addWidget(_slider, 1);
    sizeRow->addWidget(_spin);
    side->addLayout(sizeRow);
    _sliderLabel = Theme::label(QString(), 12, Theme::secondaryText());
    side->addWidget(_sliderLabel);
    side->addWidget(Theme::label(QStringLiteral("最高800万像素"), 12, Theme::disabledText()));
}

ComboUploadingDialog::~ComboUploadingDialog()
{
    // Decodes nobody will see are dropped; the running ones end with the pool.
    _decoders->clear();
}

DialogHandle ComboUploadingDialog::open(QWidget *context, const Combo &combo, const QStringList &files)
{
    return _show(context, new ComboUploadingDialog(combo, files));
}

DialogHandle ComboUploadingDialog::open(QWidget *context, const Portfolio &portfolio, const QStringList &files)
{
    return _show(context, new ComboUploadingDialog(portfolio, files));
}

DialogHandle ComboUploadingDialog::_show(QWidget *context, ComboUploadingDialog *dialog)
{
    MyDialogOptions options;
    // Esc would otherwise discard the chosen files without the question requestClose asks.
    options.dismissWithEsc = false;
    options.barrierColor = QColor(0, 0, 0, 204);
    return ViewUtil::showMyDialog(context, dialog, std::move(options));
}

void ComboUploadingDialog::_sync()
{
    _count->setText(QString::number(_controller->files().size()));
    {
        // Setting these values would otherwise send them back to the controller as if the user had
        // chosen them, and could end up here again through changed. The blocked slider does not
        // update its label either, so that is done by hand below.
        const QSignalBlocker a(_quality), b(_slider), c(_spin);
        // findData gives -1 for a quality that is not in the list; the first entry is then shown,
        // while the controller keeps its own value.
        _quality->setCurrentIndex(std::max(0, _quality->findData(_controller->quality())));
        _slider->setValue(_controller->size());
        _spin->setValue(_controller->size() * 100);
    }
    _sliderLabel->setText(QString::number(_controller->size() * 100) + QStringLiteral("万像素"));
    _syncFirst();
}

// Shows the picture of whichever file is first now. It runs at each change and again when a decode
// ends, so a late result for a file that has since been removed is stored but not shown.
void ComboUploadingDialog::_syncFirst()
{
    const QString path = _controller->files().value(0);
    const auto present = [this](const QImage &picture) {
        _first->setPixmap(uploadStackPicture(picture, kStackSize, devicePixelRatioF()));
    };
    if (path.isEmpty())
        return present({});
    const auto found = _firstThumbs.constFind(path);
    if (found == _firstThumbs.constEnd()) {
        // The null entry marks the decode as started. Without it each _sync before the result
        // would queue the same file again. A failed decode leaves it null, and it is not tried
        // again.
        _firstThumbs.insert(path, QImage());
        BackgroundWork::whenReady(
            this, QtConcurrent::run(_decoders, [path] { return LocalThumbLoader::decodeFile(path, kFirstThumbWidth); }),
            [this, path](const QImage &image) {
                _firstThumbs.insert(path, image);
                _syncFirst();
            });
        return present({});
    }
    // Until it is decoded (or when it cannot be), the plain stack.
    present(*found);
}

// With every core decoding, the window would wait for a processor in the
// middle of a paint.
int ComboUploadingDialog::decoderCount() { return std::max(1, QThread::idealThreadCount() - 1); }

// Called from the delegate's paint, so it must not wait: it returns the stored picture, or a null
// one after queueing the decode. _thumbs holds the finished pictures and _pending the paths still
// under way.
QImage ComboUploadingDialog::thumbnail(const QString &path)
{
    const auto found = _thumbs.constFind(path);
    if (found != _thumbs.constEnd())
        return *found;
    // A cell can be painted many times before its picture arrives, as when the mouse passes over
    // it; only the first paint queues the work.
    if (!_pending.contains(path)) {
        _pending.insert(path);
        // Rounded up so that the picture never has fewer pixels than the tile covers: at a ratio
        // of 1.1, 123.2 becomes 124. It is computed here because the worker must not touch the
        // widget; it gets only copies of the path and the number.
        const int pixels = int(std::ceil(kUploadTile * devicePixelRatioF()));
        BackgroundWork::whenReady(this, QtConcurrent::run(_decoders, [path, pixels] { return uploadTileImage(path, pixels); }),
                                  [this, path](const QImage &image) {
                                      // A null result is stored too, which stops a broken file
                                      // from being decoded again at every paint.
                                      _thumbs.insert(path, image);
                                      _pending.remove(path);
                                      // The whole viewport is repainted, since the file may have
                                      // moved to another row since it was asked for.
                                      _grid->viewport()->update();
                                  });
    }
    return {};
}

void ComboUploadingDialog::removeAt(int index)
{
    // The answer comes after this function has returned, and the dialog may be gone by then; the
    // pointer turns null in that case and the answer is ignored.
    QPointer<ComboUploadingDialog> self = this;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("移除后，该照片不会上传");
    options.callback = [self, index] {
        if (self)
            self->_controller->remove(index);
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定移除这张照片吗？"), std::move(options));
}

void ComboUploadingDialog::requestClose()
{
    // Used only within this call, so it can hold `this` directly. The confirmed close further down
    // runs later and goes through a guarded pointer instead.
    const auto closeNow = [this] {
        if (OverlayHost *host = OverlayHost::of(this))
            host->closeDialog(this, QVariant());
    };
    // With no files left there is nothing to lose, so no question is asked.
    if (_controller->files().isEmpty()) {
        closeNow();
        return;
    }
    QPointer<ComboUploadingDialog> self = this;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("关闭后当前照片将不再上传");
    options.callback = [self] {
        if (self)
            if (OverlayHost *host = OverlayHost::of(self))
                host->closeDialog(self, QVariant());
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定关闭吗？"), std::move(options));
}

} // namespace vantrel
