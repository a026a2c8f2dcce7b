/*
 * Shows a batch of photos as a grid of tiles beside a column of settings, and lets the user start,
 * follow and close a compression run. The controller holds the list, the limits and the run state;
 * the widgets send user input to it, and _sync copies its values back into them. The constructor
 * builds the widgets, connects the controller's signals and then calls _sync once, so _sync can
 * count on the widgets being there. Tiles keep a copy of their item and paint from it, fetching
 * pictures from the shared thumbnail loader. A tool may release its controller when the frame
 * closes, before the body is deleted, so later handlers test controller() for null first.
 */
#include "page/tools/compress_tool_dialog.h"

#include "page/tools/batch_tool_views.h"
#include "utils/common_util.h"
#include "utils/image/local_thumb_loader.h"
#include "widget/common_dialog.h"
#include "widget/my_drop_down_button.h"
#include "widget/number_box/photo_number_box.h"
#include "widget/number_box/photo_size_box.h"
#include "widget/plain_scroll_area.h"
#include "widget/progress_ring.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QFileInfo>
#include <QPointer>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Used twice: to work out the side of a tile and to turn a photo's index into its row and column
// in _sync.
constexpr int kCompressColumns = 5;
constexpr int kCompressGap = 12;
// The photos' column of the 1000-wide body beside its 260-wide settings.
constexpr int kCompressTile = (1000 - 260 - 2 * 24 - (kCompressColumns - 1) * kCompressGap - 12) / kCompressColumns;

// One photo of the grid: the picture covering the square, the badge of its
// progress, and while idle the veil with its name, size and "删除".
class CompressTile : public QWidget
{
public:
    // The index is the photo's position in the controller's list and stays the same for the tile's
    // life. That works because _sync replaces all tiles when the length of the list changes and
    // otherwise gives each tile the item now at its index.
    CompressTile(CompressToolDialog *dialog, int index) : _dialog(dialog), _index(index)
    {
        setFixedSize(kCompressTile, kCompressTile);
        setAttribute(Qt::WA_Hover);
        _badge = new QWidget(this);
        auto *badgeRow = new QHBoxLayout(_badge);
        badgeRow->setContentsMargins(6, 2, 8, 2);
        badgeRow->setSpacing(4);
        _ring = new ProgressRing(12);
        _ring->setStrokeWidth(2);
        badgeRow->addWidget(_ring);
        _badgeText = Theme::label({}, 11);
        badgeRow->addWidget(_badgeText);
        _badge->setAttribute(Qt::WA_StyledBackground);
        _badge->hide();

        _veil = new QWidget(this);
        _veil->setGeometry(rect());
        _veil->setAttribute(Qt::WA_StyledBackground);
        _veil->setStyleSheet(Theme::fillStyle(Theme::blackAt(0.627), 8));
        auto *veilColumn = new QVBoxLayout(_veil);
        veilColumn->setContentsMargins(8, 8, 8, 8);
        veilColumn->setSpacing(4);
        _name = Theme::label({}, 12);
        _name->setWordWrap(true);
        _name->setMaximumHeight(34);
        _name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        veilColumn->addWidget(_name);
        _size = Theme::label({}, 11, Theme::whiteAt(0.63));
        _size->setAlignment(Qt::AlignHCenter);
        veilColumn->addWidget(_size);
        veilColumn->addStretch(1);
        auto *remove = new QPushButton(QStringLiteral("删除"));
        remove->setObjectName(QStringLiteral("compressTileDelete"));
        remove->setCursor(Qt::PointingHandCursor);
        remove->setFixedSize(64, 26);
        remove->setStyleSheet(QStringLiteral("QPushButton { %1 %2 border: none; } QPushButton:hover { %3 }")
                                  .arg(Theme::fillStyle(Theme::whiteAt(0.16), 13), Theme::textStyle(Theme::text(), 12),
                                       Theme::fillStyle(Theme::danger())));
        veilColumn->addWidget(remove, 0, Qt::AlignHCenter);
        // The tile does not remove anything itself. The dialog asks first, and the tile goes away
        // when _sync finds a list of another length.
        connect(remove, &QPushButton::clicked, this, [this] { _dialog->confirmDelete(_index); });
        _veil->hide();
        // The picture may arrive after the first paint. The repaint calls thumbnail() again, and
        // the path test keeps a finished thumbnail from repainting the other tiles. With the tile
        // as context, the connection ends when _sync deletes it.
        connect(&LocalThumbLoader::shared(), &LocalThumbLoader::ready, this, [this](const QString &path) {
            if (path == _item.path)
                update();
        });
    }

    // Takes over the item and the state of the whole run, then sets up the badge. Called again for
    // every tile on each _sync, so it must give the same result when nothing has changed.
    void display(const CompressItem &item, int state)
    {
        _item = item;
        _state = state;
        setProperty("status", item.status);
        _name->setText(item.name);
        // The size is read from disk on each call; a file that no longer exists counts as 0 bytes.
        _size->setText(CommonUtil::getFileSize(QFileInfo(item.path).size()));
        const bool busy = state != CompressToolController::idle;
        // The pointer may be resting on the tile when the run starts, and no leave event comes
        // then, so the veil with its delete button is taken away here.
        if (busy)
            _veil->hide();
        // While idle the item's own status is passed over and treated as queued, which hides the
        // badge. The "status" property set above still carries the real value.
        const int status = busy ? item.status : CompressItem::queued;
        _badge->setVisible(status != CompressItem::queued);
        _ring->setVisible(status == CompressItem::compressing);
        // Queued has no branch: its badge is hidden, so the old text and colour do not matter.
        if (status == CompressItem::compressing) {
            _badgeText->setText(QStringLiteral("压缩中"));
            Theme::styleLabel(_badgeText, 11, Qt::black);
            _badge->setStyleSheet(Theme::fillStyle(Theme::accent(), 9));
        } else if (status == CompressItem::done) {
            _badgeText->setText(QStringLiteral("✓ 已完成"));
            Theme::styleLabel(_badgeText, 11, Theme::text());
            _badge->setStyleSheet(Theme::fillStyle(Theme::blackAt(0.302), 9));
        } else if (status == CompressItem::failed) {
            _badgeText->setText(QStringLiteral("压缩失败"));
            Theme::styleLabel(_badgeText, 11, Theme::text());
            _badge->setStyleSheet(Theme::fillStyle(Theme::danger(), 9));
        }
        // The text, font and the ring's visibility must be set before this, since a hidden ring
        // takes no room in the layout. The move then needs the new width to align right: a badge
        // 60 wide on a tile of 126 starts at x = 60.
        _badge->adjustSize();
        _badge->move(width() - _badge->width() - 6, 6);
        update();
    }

protected:
    // Paints the rounded square first and the picture over it, so a photo without a thumbnail yet
    // shows as a faint plain tile.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        painter.setClipPath(clip);
        painter.fillRect(rect(), QColor(255, 255, 255, 15));
        // Photos still waiting in a run are dimmed. Set after the background fill, so that only
        // the picture fades.
        if (_state != CompressToolController::idle && _item.status == CompressItem::queued)
            painter.setOpacity(0.5);
        const QImage image = LocalThumbLoader::shared().thumbnail(_item.path);
        if (!image.isNull()) {
            // Covers the square: the middle of the picture.
            const QSizeF scaled = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
            // The offsets turn negative on the longer side and the clip path cuts off what sticks
            // out. A 300x200 picture on a tile of 126 becomes 189x126 and is drawn from x = -31.5,
            // y = 0.
            const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                                scaled.height());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, image);
        }
    }

    void enterEvent(QEnterEvent *) override
    {
        // Photos can be removed only before a run, so the veil stays away in the other states.
        if (_state == CompressToolController::idle) {
            _veil->show();
            _veil->raise();
        }
    }

    // Moving onto the veil or its button is no leave event for the tile, as they are its children,
    // so the button stays reachable.
    void leaveEvent(QEvent *) override { _veil->hide(); }

private:
    CompressToolDialog *_dialog;
    // Position in the controller's list, handed to confirmDelete.
    int _index;
    // A copy, so painting does not depend on the controller still being there.
    CompressItem _item;
    int _state = CompressToolController::idle;
    QWidget *_badge;
    ProgressRing *_ring;
    QLabel *_badgeText;
    QWidget *_veil;
    QLabel *_name;
    QLabel *_size;
};

} // namespace

// Reads the controller without a null test here and in the two _add methods, so the base class
// must have it ready before this body runs.
CompressToolDialog::CompressToolDialog(QWidget *parent)
    : LeasedBatchToolDialog({QStringLiteral("compress"), QStringLiteral("批量压缩"), QStringLiteral("选择照片"),
                       QStringLiteral("点击导入或拖入待压缩的照片（JPG，PNG）"), QMargins(24, 20, 12, 20), 16, 24, 8},
                            parent)
{
    // The photos, once there are any.
    QScrollArea *scroll = plainScrollArea();
    _grid = new QWidget;
    _grid->setStyleSheet(QStringLiteral("background: transparent;"));
    _gridLayout = new QGridLayout(_grid);
    _gridLayout->setContentsMargins(0, 0, 0, 0);
    _gridLayout->setSpacing(kCompressGap);
    _gridLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(_grid);
    setBatchView(scroll);

    // The settings and the actions.
    QVBoxLayout *settings = this->settings();
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(Theme::label(QStringLiteral("照片数"), 13, Theme::secondaryText()));
    countRow->addStretch(1);
    _count = Theme::label(QStringLiteral("0"), 13);
    _count->setObjectName(QStringLiteral("compressCount"));
    countRow->addWidget(_count);
    settings->addLayout(countRow);
    settings->addSpacing(10);

    settings->addWidget(Theme::label(QStringLiteral("照片质量"), 13, Theme::secondaryText()));
    QList<MenuFlyoutItem> qualityItems;
    // The capture spells out value = value because a structured binding cannot be captured by its
    // plain name before C++20.
    for (const auto &[labelText, value] : CompressToolController::qualityOptions())
        qualityItems << MenuFlyoutItem::entry(labelText, [this, value = value] {
            if (controller())
                controller()->setQuality(value);
        });
    // Greyed with the drop-down while a run is on.
    _qualityText = Theme::label({}, 13);
    _qualityText->setStyleSheet(Theme::labelStyle(Theme::text(), Theme::whiteAt(0.35)));
    // The drop-down shows _qualityText, whose text comes from _sync and not from the entries
    // above, so it follows the controller's value.
    _quality = new MyDropDownButton(_qualityText, qualityItems);
    _quality->setObjectName(QStringLiteral("compressQuality"));
    _quality->setFixedHeight(32);
    settings->addWidget(_quality);
    settings->addSpacing(10);

    _addSizeSettings(settings);
    _addParallelSettings(settings);

    // The last, empty name means no progress row: during a run the count is shown in the title
    // instead.
    addFoot(QStringLiteral("导出位置"),
            {QStringLiteral("开始压缩"), QStringLiteral("compressStart"), QStringLiteral("查看压缩图"),
             QStringLiteral("compressView"), {}},
            [this] { pressStart(); });

    CompressToolController *c = controller();
    connect(c, &CompressToolController::changed, this, &CompressToolDialog::_sync);
    // One photo's change also moves the counts in the title and may end the run, hence the full
    // _sync after the tile.
    connect(c, &CompressToolController::itemChanged, this, [this](int index) {
        _syncTile(index);
        _sync();
    });
    // The labels were made empty; this first pass gives them their texts and sets the foot to the
    // current state.
    _sync();
}

CompressToolDialog::~CompressToolDialog() = default;

// "照片尺寸": the slider, its figure and the box, up to 2000万像素.
void CompressToolDialog::_addSizeSettings(QVBoxLayout *settings)
{
    const CompressToolController *c = controller();
    settings->addWidget(Theme::label(QStringLiteral("照片尺寸"), 13, Theme::secondaryText()));
    _sizeSlider = BatchToolViews::slider(CompressToolController::kMinSize, CompressToolController::kMaxSize, c->sizeLimit());
    _sizeText = Theme::label({}, 12);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(_sizeSlider, 1);
    sizeRow->addWidget(_sizeText);
    settings->addLayout(sizeRow);
    // The controller and the slider count in steps of 100万 pixels, the box in 万, hence the factor
    // of 100 both ways. The division drops the rest: 1250 in the box becomes a limit of 12, which
    // _sync shows as 1200.
    _sizeBox = new PhotoSizeBox(c->sizeLimit() * 100, 100, 2000, [this](int value) {
        if (controller())
            controller()->setSizeLimit(value / 100);
    });
    settings->addWidget(_sizeBox);
    QLabel *sizeHint = Theme::label(QStringLiteral("最高2000万像素"), 11, Theme::whiteAt(0.43));
    sizeHint->setWordWrap(true);
    settings->addWidget(sizeHint);
    // Runs for the user's moves; _sync blocks the slider's signals while it sets the value itself.
    connect(_sizeSlider, &QSlider::valueChanged, this, [this](int value) {
        if (controller())
            controller()->setSizeLimit(value);
    });
    settings->addSpacing(10);
}

// "最大同时压缩张数": the slider, its figure and the box.
void CompressToolDialog::_addParallelSettings(QVBoxLayout *settings)
{
    const CompressToolController *c = controller();
    auto *parallelHead = new QHBoxLayout;
    parallelHead->setSpacing(4);
    parallelHead->addWidget(Theme::label(QStringLiteral("最大同时压缩张数"), 13, Theme::secondaryText()));
    QLabel *info = Theme::label(QStringLiteral("ⓘ"), 13, Theme::whiteAt(0.6));
    info->setToolTip(QStringLiteral("同时压缩张数越多，对电脑配置要求越高"));
    parallelHead->addWidget(info);
    parallelHead->addStretch(1);
    settings->addLayout(parallelHead);
    _parallelSlider = BatchToolViews::slider(1, CompressToolController::kMaxParallel, c->parallelCount());
    _parallelText = Theme::label({}, 12);
    auto *parallelRow = new QHBoxLayout;
    parallelRow->addWidget(_parallelSlider, 1);
    parallelRow->addWidget(_parallelText);
    settings->addLayout(parallelRow);
    // Slider, box and controller share one unit here, so the value passes through unchanged.
    _parallelBox = new PhotoNumberBox(c->parallelCount(), 1, CompressToolController::kMaxParallel, [this](int value) {
        if (controller())
            controller()->setParallelCount(value);
    });
    settings->addWidget(_parallelBox);
    // The 10 is part of the text and does not follow kMaxParallel; change both together.
    QLabel *parallelHint = Theme::label(QStringLiteral("最大可设置10张，张数越大，对电脑性能要求越高"), 11, Theme::whiteAt(0.43));
    parallelHint->setWordWrap(true);
    settings->addWidget(parallelHint);
    connect(_parallelSlider, &QSlider::valueChanged, this, [this](int value) {
        if (controller())
            controller()->setParallelCount(value);
    });
    settings->addSpacing(10);
}

DialogHandle CompressToolDialog::open(QWidget *context)
{
    return openFrame(context, new CompressToolDialog);
}

// A drop is taken only for an empty list before a run, the same emptiness that addPhotos asks for.
bool CompressToolDialog::takesDrop() const
{
    CompressToolController *c = controller();
    return c && c->isIdle() && c->items().isEmpty();
}

// Fills an empty list only; files that come while photos are already listed are ignored.
void CompressToolDialog::addPhotos(const QStringList &files)
{
    if (controller() && controller()->items().isEmpty())
        controller()->push(files);
}

void CompressToolDialog::pressStart()
{
    if (!controller())
        return;
    // start() answers with the reason it refused, or an empty text, for which no message appears.
    BatchToolViews::showStartRefusal(this, controller()->start(), true);
}

void CompressToolDialog::pressClose()
{
    CompressToolController *c = controller();
    // Asks whenever photos are listed and the run is not finished, so also before the start. An
    // empty list, a finished run or a released controller closes at once.
    BatchToolViews::closeOrConfirm(this, c && !c->items().isEmpty() && c->state() != CompressToolController::finished,
                                   QStringLiteral("确定关闭吗？"), QStringLiteral("关闭后将停止压缩"));
}

void CompressToolDialog::confirmDelete(int index)
{
    // The answer may come after the dialog is gone, so the callback holds a guarded pointer and
    // tests both it and the controller.
    QPointer<CompressToolDialog> self(this);
    ConfirmDialogOptions options;
    options.callback = [self, index] {
        if (self && self->controller())
            self->controller()->deleteItem(index);
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定移除这张照片吗？"), std::move(options));
}

// The index is checked against both lists, since a signal for one photo can arrive while the tiles
// and the controller's items differ in number. The cast holds because _sync puts only CompressTile
// objects into _tiles.
void CompressToolDialog::_syncTile(int index)
{
    CompressToolController *c = controller();
    if (!c || index < 0 || index >= _tiles.size() || index >= c->items().size())
        return;
    static_cast<CompressTile *>(_tiles[index])->display(c->items()[index], c->state());
}

// Copies the controller's whole state into the widgets and can be called at any time. A state that
// is neither idle nor finished is treated as running.
void CompressToolDialog::_sync()
{
    CompressToolController *c = controller();
    if (!c)
        return;
    const int total = int(c->items().size());
    const int state = c->state();
    const bool idle = state == CompressToolController::idle;
    const bool finished = state == CompressToolController::finished;
    // A finished run says how many photos were compressed and how many
    // failed; only a run without a failure is "完成".
    QString title;
    if (idle) {
        title = QStringLiteral("批量压缩");
    } else if (!finished) {
        title = QStringLiteral("正在压缩...(%1/%2)").arg(c->finishedCount()).arg(total);
    } else {
        const int done = c->getCompletedCount();
        const int failed = c->failedCount();
        // Eight done and two failed gives "压缩结束：成功8张，失败2张"; none done and ten failed starts with
        // "压缩失败".
        title = (failed == 0 ? QStringLiteral("压缩完成") : done > 0 ? QStringLiteral("压缩结束") : QStringLiteral("压缩失败"))
                + QStringLiteral("：成功%1张，失败%2张").arg(done).arg(failed);
    }
    titleLabel()->setText(title);

    // The tiles follow the list: rebuilt when it changed.
    if (_tiles.size() != total) {
        // Deleting a widget also takes it out of the grid layout, so the new tiles start from an
        // empty grid. The list is cleared at once, as its pointers are dead by then.
        qDeleteAll(_tiles);
        _tiles.clear();
        for (int i = 0; i < total; ++i) {
            auto *tile = new CompressTile(this, i);
            // Fills row by row: index 7 goes to row 1, column 2.
            _gridLayout->addWidget(tile, i / kCompressColumns, i % kCompressColumns);
            _tiles << tile;
        }
    }
    for (int i = 0; i < total; ++i)
        _syncTile(i);
    showBatch(total > 0);

    _count->setText(QString::number(total));
    // A quality that matches no option leaves the former text in place.
    for (const auto &[labelText, value] : CompressToolController::qualityOptions())
        if (value == c->quality())
            _qualityText->setText(labelText);
    // _sync itself runs on the controller's signal, so without the blockers setValue would send
    // the values back to the controller through valueChanged. They last until the end of the
    // method.
    const QSignalBlocker sizeBlocker(_sizeSlider);
    const QSignalBlocker parallelBlocker(_parallelSlider);
    _sizeSlider->setValue(c->sizeLimit());
    _sizeText->setText(QString::number(c->sizeLimit() * 100) + QStringLiteral("万像素"));
    _sizeBox->setValue(c->sizeLimit() * 100);
    _parallelSlider->setValue(c->parallelCount());
    _parallelText->setText(QString::number(c->parallelCount()) + QStringLiteral("张"));
    _parallelBox->setValue(c->parallelCount());
    showFolder(c->desPath(), QStringLiteral("压缩后图片存放在哪"));
    // The settings are locked once a run starts and stay locked after it has finished, as only
    // idle enables them.
    for (QWidget *control : {static_cast<QWidget *>(_quality), static_cast<QWidget *>(_sizeSlider),
                             static_cast<QWidget *>(_sizeBox), static_cast<QWidget *>(_parallelSlider),
                             static_cast<QWidget *>(_parallelBox), folderWidget()})
        control->setEnabled(idle);
    BatchToolViews::showRunState(_foot, idle ? BatchToolViews::RunState::idle
                                         : finished ? BatchToolViews::RunState::finished
                                                    : BatchToolViews::RunState::running);
    // Comes after showRunState so that the result decides last: without failures the summary is
    // empty and hidden, and the button to the folder appears only if at least one photo was
    // compressed.
    if (finished) {
        const int failed = c->failedCount();
        BatchToolViews::showRunResult(_foot, failed ? QStringLiteral("%1张照片未能压缩：").arg(failed) : QString(),
                                      c->failures(), c->getCompletedCount() > 0, QStringLiteral("查看压缩图"));
    }
}

} // namespace vantrel
