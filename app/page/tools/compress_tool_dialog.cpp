#include "page/tools/compress_tool_dialog.h"

#include "page/tools/batch_tool_views.h"
#include "platform/file_drop_target.h"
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

constexpr int kCompressWidth = 1000;
constexpr int kCompressHeight = 660;
constexpr int kCompressRight = 260;
constexpr int kCompressColumns = 5;
constexpr int kCompressGap = 12;
constexpr int kCompressTile = (kCompressWidth - kCompressRight - 2 * 24 - (kCompressColumns - 1) * kCompressGap
                               - 12)
                              / kCompressColumns;

// One photo of the grid: the picture covering the square, the badge of its
// progress, and while idle the veil with its name, size and "删除".
class CompressTile : public QWidget
{
public:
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
        _badgeText = BatchToolViews::label({}, 11);
        badgeRow->addWidget(_badgeText);
        _badge->setAttribute(Qt::WA_StyledBackground);
        _badge->hide();

        _veil = new QWidget(this);
        _veil->setGeometry(rect());
        _veil->setAttribute(Qt::WA_StyledBackground);
        _veil->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 160); border-radius: 8px;"));
        auto *veilColumn = new QVBoxLayout(_veil);
        veilColumn->setContentsMargins(8, 8, 8, 8);
        veilColumn->setSpacing(4);
        _name = BatchToolViews::label({}, 12);
        _name->setWordWrap(true);
        _name->setMaximumHeight(34);
        _name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        _name->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        veilColumn->addWidget(_name);
        _size = BatchToolViews::label({}, 11, QStringLiteral("rgba(255, 255, 255, 160)"));
        _size->setAlignment(Qt::AlignHCenter);
        _size->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 160); background: transparent;"));
        veilColumn->addWidget(_size);
        veilColumn->addStretch(1);
        auto *remove = new QPushButton(QStringLiteral("删除"));
        remove->setObjectName(QStringLiteral("compressTileDelete"));
        remove->setCursor(Qt::PointingHandCursor);
        remove->setFixedSize(64, 26);
        remove->setStyleSheet(QStringLiteral("QPushButton { background: rgba(255, 255, 255, 40); color: white;"
                                             " border: none; border-radius: 13px; font-size: 12px; }"
                                             "QPushButton:hover { background: #FB6157; }"));
        veilColumn->addWidget(remove, 0, Qt::AlignHCenter);
        connect(remove, &QPushButton::clicked, this, [this] { _dialog->confirmDelete(_index); });
        _veil->hide();
        connect(&LocalThumbLoader::shared(), &LocalThumbLoader::ready, this, [this](const QString &path) {
            if (path == _item.path)
                update();
        });
    }

    void display(const CompressItem &item, int state)
    {
        _item = item;
        _state = state;
        setProperty("status", item.status);
        _name->setText(item.name);
        _size->setText(CommonUtil::getFileSize(QFileInfo(item.path).size()));
        const bool busy = state != CompressToolController::idle;
        if (busy)
            _veil->hide();
        const int status = busy ? item.status : CompressItem::queued;
        _badge->setVisible(status != CompressItem::queued);
        _ring->setVisible(status == CompressItem::compressing);
        if (status == CompressItem::compressing) {
            _badgeText->setText(QStringLiteral("压缩中"));
            _badgeText->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
            _badge->setStyleSheet(QStringLiteral("background: #00E64B; border-radius: 9px;"));
        } else if (status == CompressItem::done) {
            _badgeText->setText(QStringLiteral("✓ 已完成"));
            _badgeText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
            _badge->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 77); border-radius: 9px;"));
        } else if (status == CompressItem::failed) {
            _badgeText->setText(QStringLiteral("压缩失败"));
            _badgeText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
            _badge->setStyleSheet(QStringLiteral("background: #FB6157; border-radius: 9px;"));
        }
        _badge->adjustSize();
        _badge->move(width() - _badge->width() - 6, 6);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        painter.setClipPath(clip);
        painter.fillRect(rect(), QColor(255, 255, 255, 15));
        if (_state != CompressToolController::idle && _item.status == CompressItem::queued)
            painter.setOpacity(0.5);
        const QImage image = LocalThumbLoader::shared().thumbnail(_item.path);
        if (!image.isNull()) {
            // Covers the square: the middle of the picture.
            const QSizeF scaled = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
            const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                                scaled.height());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, image);
        }
    }

    void enterEvent(QEnterEvent *) override
    {
        if (_state == CompressToolController::idle) {
            _veil->show();
            _veil->raise();
        }
    }

    void leaveEvent(QEvent *) override { _veil->hide(); }

private:
    CompressToolDialog *_dialog;
    int _index;
    CompressItem _item;
    int _state = CompressToolController::idle;
    QWidget *_badge;
    ProgressRing *_ring;
    QLabel *_badgeText;
    QWidget *_veil;
    QLabel *_name;
    QLabel *_size;
};

QLabel *compressHint(const QString &text)
{
    QLabel *hint = BatchToolViews::label(text, 11, QStringLiteral("rgba(255, 255, 255, 110)"));
    hint->setWordWrap(true);
    return hint;
}

} // namespace

CompressToolDialog::CompressToolDialog(QWidget *parent)
    : QWidget(parent), _lease(Registry::shared().leaseNew<CompressToolController>())
{
    setObjectName(QStringLiteral("compressToolDialog"));
    setFixedSize(kCompressWidth, kCompressHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The photos.
    auto *left = new QWidget;
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(24, 20, 12, 20);
    leftColumn->setSpacing(16);
    _title = BatchToolViews::label(QStringLiteral("批量压缩"), 18, QStringLiteral("white"), true);
    _title->setObjectName(QStringLiteral("compressTitle"));
    leftColumn->addWidget(_title);
    _area = new QStackedWidget;
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("compressDropArea"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    QPushButton *box = BatchToolViews::importBox(220, [this](const QPoint &at) {
        BatchToolViews::openImportMenu(this, at, QStringLiteral("选择照片"), [this](const QStringList &files) {
            if (controller() && controller()->items().isEmpty())
                controller()->push(files);
        });
    });
    emptyColumn->addWidget(box, 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(16);
    QLabel *emptyText = BatchToolViews::label(QStringLiteral("点击导入或拖入待压缩的照片（JPG，PNG）"), 13,
                                              QStringLiteral("rgba(255, 255, 255, 150)"));
    emptyColumn->addWidget(emptyText, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    auto *drops = new FileDropTarget(empty);
    connect(drops, &FileDropTarget::dropped, this, &CompressToolDialog::takeDroppedPaths);
    _area->addWidget(empty);
    QScrollArea *scroll = plainScrollArea();
    _grid = new QWidget;
    _grid->setStyleSheet(QStringLiteral("background: transparent;"));
    _gridLayout = new QGridLayout(_grid);
    _gridLayout->setContentsMargins(0, 0, 0, 0);
    _gridLayout->setSpacing(kCompressGap);
    _gridLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(_grid);
    _area->addWidget(scroll);
    leftColumn->addWidget(_area, 1);
    row->addWidget(left, 1);

    // The settings and the actions.
    auto *right = new QWidget;
    right->setObjectName(QStringLiteral("compressSettings"));
    right->setFixedWidth(kCompressRight);
    right->setAttribute(Qt::WA_StyledBackground);
    right->setStyleSheet(QStringLiteral("#compressSettings { background: #232326; border-top-right-radius: 12px;"
                                        " border-bottom-right-radius: 12px; }"));
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(20, 8, 8, 24);
    column->setSpacing(8);
    _close = BatchToolViews::closeButton();
    connect(_close, &QPushButton::clicked, this, &CompressToolDialog::pressClose);
    column->addWidget(_close, 0, Qt::AlignRight);
    auto *settings = new QVBoxLayout;
    settings->setContentsMargins(0, 0, 12, 0);
    settings->setSpacing(8);
    column->addLayout(settings);

    auto *countRow = new QHBoxLayout;
    countRow->addWidget(BatchToolViews::label(QStringLiteral("照片数"), 13, QStringLiteral("rgba(255, 255, 255, 180)")));
    countRow->addStretch(1);
    _count = BatchToolViews::label(QStringLiteral("0"), 13);
    _count->setObjectName(QStringLiteral("compressCount"));
    countRow->addWidget(_count);
    settings->addLayout(countRow);
    settings->addSpacing(10);

    settings->addWidget(BatchToolViews::label(QStringLiteral("照片质量"), 13, QStringLiteral("rgba(255, 255, 255, 180)")));
    QList<MenuFlyoutItem> qualityItems;
    for (const auto &[labelText, value] : CompressToolController::qualityOptions())
        qualityItems << MenuFlyoutItem::entry(labelText, [this, value = value] {
            if (controller())
                controller()->setQuality(value);
        });
    _qualityText = BatchToolViews::label({}, 13);
    _quality = new MyDropDownButton(_qualityText, qualityItems);
    _quality->setObjectName(QStringLiteral("compressQuality"));
    _quality->setFixedHeight(32);
    settings->addWidget(_quality);
    settings->addSpacing(10);

    settings->addWidget(BatchToolViews::label(QStringLiteral("照片尺寸"), 13, QStringLiteral("rgba(255, 255, 255, 180)")));
    CompressToolController *c = controller();
    _sizeSlider = BatchToolViews::slider(CompressToolController::kMinSize, CompressToolController::kMaxSize, c->sizeLimit());
    _sizeText = BatchToolViews::label({}, 12);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(_sizeSlider, 1);
    sizeRow->addWidget(_sizeText);
    settings->addLayout(sizeRow);
    _sizeBox = new PhotoSizeBox(c->sizeLimit() * 100, 100, 2000, [this](int value) {
        if (controller())
            controller()->setSizeLimit(value / 100);
    });
    settings->addWidget(_sizeBox);
    settings->addWidget(compressHint(QStringLiteral("最高2000万像素")));
    connect(_sizeSlider, &QSlider::valueChanged, this, [this](int value) {
        if (controller())
            controller()->setSizeLimit(value);
    });
    settings->addSpacing(10);

    auto *parallelHead = new QHBoxLayout;
    parallelHead->setSpacing(4);
    parallelHead->addWidget(BatchToolViews::label(QStringLiteral("最大同时压缩张数"), 13, QStringLiteral("rgba(255, 255, 255, 180)")));
    QLabel *info = BatchToolViews::label(QStringLiteral("ⓘ"), 13, QStringLiteral("rgba(255, 255, 255, 150)"));
    info->setToolTip(QStringLiteral("同时压缩张数越多，对电脑配置要求越高"));
    parallelHead->addWidget(info);
    parallelHead->addStretch(1);
    settings->addLayout(parallelHead);
    _parallelSlider = BatchToolViews::slider(1, CompressToolController::kMaxParallel, c->parallelCount());
    _parallelText = BatchToolViews::label({}, 12);
    auto *parallelRow = new QHBoxLayout;
    parallelRow->addWidget(_parallelSlider, 1);
    parallelRow->addWidget(_parallelText);
    settings->addLayout(parallelRow);
    _parallelBox = new PhotoNumberBox(c->parallelCount(), 1, CompressToolController::kMaxParallel, [this](int value) {
        if (controller())
            controller()->setParallelCount(value);
    });
    settings->addWidget(_parallelBox);
    settings->addWidget(compressHint(QStringLiteral("最大可设置10张，张数越大，对电脑性能要求越高")));
    connect(_parallelSlider, &QSlider::valueChanged, this, [this](int value) {
        if (controller())
            controller()->setParallelCount(value);
    });
    settings->addSpacing(10);

    settings->addWidget(BatchToolViews::label(QStringLiteral("导出位置"), 13, QStringLiteral("rgba(255, 255, 255, 180)")));
    const BatchToolViews::FolderField folder = BatchToolViews::folderField(this, [this] {
        if (controller())
            controller()->selectDesPath();
    });
    _folder = folder.widget;
    _folderText = folder.text;
    settings->addWidget(_folder);
    settings->addStretch(1);

    _foot = BatchToolViews::runFoot(
        this, settings,
        {QStringLiteral("开始压缩"), QStringLiteral("compressStart"), QStringLiteral("查看压缩图"),
         QStringLiteral("compressView"), {}},
        [this] { pressStart(); }, [this] { return controller() ? controller()->desPath() : QString(); });
    row->addWidget(right);

    connect(c, &CompressToolController::changed, this, &CompressToolDialog::_sync);
    connect(c, &CompressToolController::itemChanged, this, [this](int index) {
        _syncTile(index);
        _sync();
    });
    _sync();
}

CompressToolDialog::~CompressToolDialog() = default;

DialogHandle CompressToolDialog::open(QWidget *context)
{
    auto *body = new CompressToolDialog;
    // The run stops the moment the frame closes, not when the body is deleted.
    return BatchToolViews::openFrame(context, body, QStringLiteral("compressToolFrame"),
                                     [body = QPointer<CompressToolDialog>(body)] {
                                         if (body)
                                             body->_lease.release();
                                     });
}

void CompressToolDialog::takeDroppedPaths(const QStringList &paths)
{
    CompressToolController *c = controller();
    if (!c || !c->isIdle() || !c->items().isEmpty())
        return;
    const QStringList files = BatchToolViews::droppedPhotos(paths);
    if (!files.isEmpty())
        c->push(files);
}

void CompressToolDialog::pressStart()
{
    if (!controller())
        return;
    BatchToolViews::showStartRefusal(this, controller()->start(), true);
}

void CompressToolDialog::pressClose()
{
    CompressToolController *c = controller();
    BatchToolViews::closeOrConfirm(this, c && !c->items().isEmpty() && c->state() != CompressToolController::finished,
                                   QStringLiteral("确定关闭吗？"), QStringLiteral("关闭后将停止压缩"));
}

void CompressToolDialog::confirmDelete(int index)
{
    QPointer<CompressToolDialog> self(this);
    ConfirmDialogOptions options;
    options.callback = [self, index] {
        if (self && self->controller())
            self->controller()->deleteItem(index);
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定移除这张照片吗？"), std::move(options));
}

void CompressToolDialog::_syncTile(int index)
{
    CompressToolController *c = controller();
    if (!c || index < 0 || index >= _tiles.size() || index >= c->items().size())
        return;
    static_cast<CompressTile *>(_tiles[index])->display(c->items()[index], c->state());
}

void CompressToolDialog::_sync()
{
    CompressToolController *c = controller();
    if (!c)
        return;
    const int total = int(c->items().size());
    const int state = c->state();
    const bool idle = state == CompressToolController::idle;
    const bool finished = state == CompressToolController::finished;
    // A run that wrote nothing did not complete.
    QString title = idle ? QStringLiteral("批量压缩")
                    : !finished ? QStringLiteral("正在压缩...")
                    : c->getCompletedCount() > 0 ? QStringLiteral("压缩完成")
                                                 : QStringLiteral("压缩失败");
    if (!idle)
        title += QStringLiteral("(%1/%2)").arg(c->getCompletedCount()).arg(total);
    _title->setText(title);

    // The tiles follow the list: rebuilt when it changed.
    if (_tiles.size() != total) {
        qDeleteAll(_tiles);
        _tiles.clear();
        for (int i = 0; i < total; ++i) {
            auto *tile = new CompressTile(this, i);
            _gridLayout->addWidget(tile, i / kCompressColumns, i % kCompressColumns);
            _tiles << tile;
        }
    }
    for (int i = 0; i < total; ++i)
        _syncTile(i);
    _area->setCurrentIndex(total == 0 ? 0 : 1);

    _count->setText(QString::number(total));
    for (const auto &[labelText, value] : CompressToolController::qualityOptions())
        if (value == c->quality())
            _qualityText->setText(labelText);
    const QSignalBlocker sizeBlocker(_sizeSlider);
    const QSignalBlocker parallelBlocker(_parallelSlider);
    _sizeSlider->setValue(c->sizeLimit());
    _sizeText->setText(QString::number(c->sizeLimit() * 100) + QStringLiteral("万像素"));
    _sizeBox->setValue(c->sizeLimit() * 100);
    _parallelSlider->setValue(c->parallelCount());
    _parallelText->setText(QString::number(c->parallelCount()) + QStringLiteral("张"));
    _parallelBox->setValue(c->parallelCount());
    BatchToolViews::showFolder({_folder, _folderText, nullptr}, c->desPath(), QStringLiteral("压缩后图片存放在哪"));
    for (QWidget *control : {static_cast<QWidget *>(_quality), static_cast<QWidget *>(_sizeSlider),
                             static_cast<QWidget *>(_sizeBox), static_cast<QWidget *>(_parallelSlider),
                             static_cast<QWidget *>(_parallelBox), _folder})
        control->setEnabled(idle);
    BatchToolViews::showRunState(_foot, idle ? BatchToolViews::RunState::idle
                                         : finished ? BatchToolViews::RunState::finished
                                                    : BatchToolViews::RunState::running);
    if (finished) {
        const int failed = c->failedCount();
        BatchToolViews::showRunResult(_foot, failed ? QStringLiteral("%1张照片未能压缩：").arg(failed) : QString(),
                                      c->failures(), c->getCompletedCount() > 0, QStringLiteral("查看压缩图"));
    }
}

} // namespace vantrel
