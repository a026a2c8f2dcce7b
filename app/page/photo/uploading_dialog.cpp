/*
 * Shows the photos waiting for upload in a grid beside a column of upload settings, and lets the
 * user remove photos, change quality and size, and start the upload. The photo list, selection,
 * quality and size live in a leased PhotoUploadController; the widgets pass user input to it, and
 * its changed signal brings the new state back through _update. The grid's delegate and the
 * preview get their pictures from picture(), which answers from a cache or queues a background
 * decode that repaints when it is done. The dialog depends on the controller's life: if the
 * controller is destroyed, the dialog closes itself.
 */
#include "page/photo/uploading_dialog.h"

#include "controller/photo/photo_upload_controller.h"
#include "controller/project/project_detail_controller.h"
#include "iconfont/icon_font.h"
#include "page/photo/over_limit_dialog.h"
#include "platform/background_work.h"
#include "platform/overlay_host.h"
#include "utils/common_util.h"
#include "widget/cached_image/cached_image_reader.h"
#include "widget/common_dialog.h"
#include "widget/number_box/photo_size_box.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace vantrel {

// A flat list of file paths, handed out under Qt::UserRole alone. Selection, batch mode and file
// sizes are not in the model; the delegate reads them from the controller while it paints.
class UploadFilesModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;
    // A valid parent has no children, as Qt expects of a list model.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(files.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::UserRole && index.isValid() && index.row() < files.size() ? QVariant(files.at(index.row()))
                                                                                      : QVariant();
    }
    void setFiles(const QStringList &next, QWidget *viewport)
    {
        // An unchanged list still needs a repaint, because the selection or batch mode may have
        // changed and the model knows nothing of either. Skipping the reset spares the view a new
        // layout on each such change.
        if (next == files) {
            viewport->update();
            return;
        }
        // The list may change only between these two calls, or the view would keep indexes into
        // the old rows.
        beginResetModel();
        files = next;
        endResetModel();
    }
    QStringList files;
};

namespace {

// The most decodes one dialog runs at a time; further requests wait in _queue.
constexpr int uploadMaxDecodes = 4;
// Besides setting the preview's size, this width tells _pump that a finished picture belongs to
// the preview.
constexpr int uploadPreviewWidth = 500;

// Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole text is returned.
QString uploadName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Runs on a worker thread, so it must not touch widgets or the dialog's members. The huge height
// bound lets the width alone decide the scale: 4000 x 3000 at width 500 becomes 500 x 375. A
// picture no wider than the limit gets an empty size instead of being enlarged.
QImage uploadDecode(const QString &path, int width)
{
    return readCachedImage(path, {}, [width](QSize own) {
        return own.width() > width ? own.scaled(width, 1 << 20, Qt::KeepAspectRatio) : QSize();
    });
}

// The picture cropped to fill the rectangle.
void uploadDrawFilled(QPainter *p, const QRect &rect, const QPixmap &picture)
{
    // Happens while a decode is under way or after it failed; the caller's background fill then
    // stays visible.
    if (picture.isNull())
        return;
    const QSize source = picture.size();
    // Finds the largest area of the rectangle's shape that fits inside the picture, then centres
    // it. A 600 x 400 picture in a square cell gives 400 x 400, cropped from x = 100, y = 0.
    const QSize fitted = rect.size().scaled(source, Qt::KeepAspectRatio);
    const QRect crop((source.width() - fitted.width()) / 2, (source.height() - fitted.height()) / 2, fitted.width(),
                     fitted.height());
    p->drawPixmap(rect, picture, crop);
}

// Used both for drawing the button and for testing clicks, so what is seen and what reacts stay
// the same area.
QRect uploadRemoveRect(const QRect &cell)
{
    return QRect(cell.center().x() - 30, cell.bottom() - 36, 60, 26);
}

// The round selection mark in the top right corner; in batch editing the size badge is placed to
// the left of it.
QRect uploadMarkRect(const QRect &cell)
{
    return QRect(cell.right() - 26, cell.top() + 8, 18, 18);
}

// A label with the information icon whose tooltip explains it.
QWidget *uploadTitled(const QString &title, const QString &tip, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(Theme::label(title, 14, Theme::text(), false, box));
    auto *icon = new QLabel(box);
    icon->setPixmap(IconFont::pixmap(IconNames::icon_question, 14, Theme::secondaryText().name(), box->devicePixelRatioF()));
    icon->setToolTip(tip);
    row->addWidget(icon);
    row->addStretch(1);
    return box;
}

// Draws a cell from the controller's current state. Painting also drives loading: asking the
// dialog for a picture it does not hold queues the decode, so cells that are never painted cost
// nothing.
class UploadFilesDelegate : public QStyledItemDelegate
{
public:
    explicit UploadFilesDelegate(UploadingDialog *dialog) : QStyledItemDelegate(dialog), _dialog(dialog) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(_dialog->cellSide(), _dialog->cellSide());
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The pointer is cleared when the controller is destroyed, and a paint may still come
        // before the dialog has gone.
        const PhotoUploadController *c = _dialog->controller();
        if (!c)
            return;
        const QString path = index.data(Qt::UserRole).toString();
        const int side = _dialog->cellSide();
        // Built from the top left corner and cellSide, just as mouseReleaseEvent does it; the two
        // must agree for clicks to hit the drawn button.
        const QRect cell(option.rect.topLeft(), QSize(side, side));
        const bool hovered = option.state & QStyle::State_MouseOver;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->fillRect(cell, Theme::surfaceRaised());
        uploadDrawFilled(p, cell, _dialog->picture(path, c->params().decodeWidth));
        const bool batch = c->isBatchEditing();
        // Darker outside batch editing, where the name, the size and the button must be readable
        // over the photo.
        if (hovered)
            p->fillRect(cell, QColor(0, 0, 0, batch ? 60 : 150));
        if (hovered && !batch) {
            p->setPen(Theme::text());
            p->setFont(Theme::font(12));
            // The 44 pixels kept free at the bottom hold the remove button, which starts 36 above
            // the cell's lower edge.
            const QRect text = cell.adjusted(8, 8, -8, -44);
            const QFontMetrics fm(p->font());
            QString name = uploadName(path);
            // At most two lines, the second cut with an ellipsis.
            int cut = 0;
            // Finds the longest beginning of the name that fits the width, measured character by
            // character, so the line may break inside a word. A name that fits whole leaves the
            // second line empty.
            while (cut < name.size() && fm.horizontalAdvance(name.left(cut + 1)) <= text.width())
                ++cut;
            const QString first = name.left(cut);
            const QString second = fm.elidedText(name.mid(cut), Qt::ElideRight, text.width());
            p->drawText(QRect(text.left(), text.top(), text.width(), fm.height()), Qt::AlignLeft, first);
            if (!second.isEmpty())
                p->drawText(QRect(text.left(), text.top() + fm.height(), text.width(), fm.height()), Qt::AlignLeft, second);
            const qint64 length = c->lengthOf(path);
            p->setPen(Theme::secondaryText());
            // A negative length means there is no size to show. The line keeps its place below two
            // name lines even when the name needs one.
            if (length >= 0)
                p->drawText(QRect(text.left(), text.top() + 2 * fm.height() + 4, text.width(), fm.height()),
                            Qt::AlignLeft, CommonUtil::getFileSize(length));
            const QRect remove = uploadRemoveRect(cell);
            p->setPen(QPen(Theme::text(), 1));
            p->setBrush(Qt::NoBrush);
            // The half pixel inset puts the one pixel outline on whole pixels, which keeps it
            // sharp under antialiasing.
            p->drawRoundedRect(QRectF(remove).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
            p->drawText(remove, Qt::AlignCenter, c->params().removeText);
        }
        // The last column the badge may use. With cell.right() at 199 it is 193, or 167 in batch
        // editing, where the mark starts at 173.
        int badgeRight = cell.right() - 6;
        if (batch) {
            const QRect mark = uploadMarkRect(cell);
            if (c->selection().contains(path)) {
                p->setPen(Qt::NoPen);
                p->setBrush(Theme::accent());
                p->drawEllipse(mark);
                p->setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                const QPointF o = mark.topLeft();
                p->drawPolyline(QPolygonF{o + QPointF(5, 9.5), o + QPointF(8, 12.5), o + QPointF(13.5, 6)});
            } else {
                p->setPen(QPen(Theme::text(), 1.5));
                p->setBrush(Theme::blackAt(0.235));
                p->drawEllipse(QRectF(mark).adjusted(0.75, 0.75, -0.75, -0.75));
            }
            badgeRight = mark.left() - 6;
        }
        // Drawn last and in both modes, so the hover shade does not dim the warning.
        if (c->isOverLimit(path)) {
            p->setFont(Theme::font(11));
            const QString text = QStringLiteral("超过20M");
            // The text's width plus 5 pixels on each side; the badge then grows leftwards from
            // badgeRight.
            const int w = QFontMetrics(p->font()).horizontalAdvance(text) + 10;
            const QRect badge(badgeRight - w + 1, cell.top() + 8, w, 18);
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(0xFF, 0x8A, 0x00));
            p->drawRoundedRect(badge, 4, 4);
            p->setPen(Qt::white);
            p->drawText(badge, Qt::AlignCenter, text);
        }
        p->restore();
    }

private:
    UploadingDialog *_dialog;
};

// Five square cells a row whatever the width; a click removes (the cell's
// button) or, in batch editing, selects.
class UploadFilesView : public QListView
{
public:
    explicit UploadFilesView(UploadingDialog *dialog) : QListView(dialog), _dialog(dialog)
    {
        setObjectName(QStringLiteral("uploadFilesGrid"));
        setViewMode(QListView::IconMode);
        setMovement(QListView::Static);
        setResizeMode(QListView::Adjust);
        setUniformItemSizes(true);
        setSpacing(UploadingDialog::kGap / 2);
        // Qt's own selection is off because the controller keeps the selected paths.
        setSelectionMode(QAbstractItemView::NoSelection);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Cell sizes are derived from the viewport's width. A scroll bar that came and went would
        // change that width, and with it the layout that decides whether the bar is needed.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        // Mouse tracking and the hover attribute give the delegate the hover state it bases the
        // shade, name and button on.
        setMouseTracking(true);
        viewport()->setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::NoFocus);
        setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    }

protected:
    // Recomputes the grid after the base class has handled the new size, since cellSide reads the
    // viewport's width. A grid step is one cell plus one gap.
    void resizeEvent(QResizeEvent *event) override
    {
        QListView::resizeEvent(event);
        const int side = _dialog->cellSide();
        setGridSize(QSize(side + UploadingDialog::kGap, side + UploadingDialog::kGap));
    }
    // Handles left clicks on a cell itself and leaves the rest to the base class. In batch editing
    // the whole cell toggles the selection; otherwise only the remove button reacts.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        PhotoUploadController *c = _dialog->controller();
        if (event->button() != Qt::LeftButton || !index.isValid() || !c)
            return QListView::mouseReleaseEvent(event);
        const QRect cell(visualRect(index).topLeft(), QSize(_dialog->cellSide(), _dialog->cellSide()));
        if (c->isBatchEditing())
            c->toggleSelected(index.data(Qt::UserRole).toString());
        else if (uploadRemoveRect(cell).contains(event->position().toPoint()))
            _dialog->askRemove(index.row());
    }

private:
    UploadingDialog *_dialog;
};

// Leases the controller of type T under the project's tag and parks the lease in the dialog's
// untyped holder. The plain pointer must be fetched before the move, which empties the typed
// lease, and it is good only while the controller exists.
template <typename T, typename... Args>
PhotoUploadController *uploadLease(ControllerLease &holder, qint64 pid, Args &&...args)
{
    Lease<T> lease = Registry::shared().leaseTagged<T>(Registry::tagFor(QString::number(pid)), std::forward<Args>(args)...);
    T *controller = lease.get();
    holder = std::move(lease);
    return controller;
}

} // namespace

// Leases the controller that fits the kind; the folder is passed on for drafts alone. The
// controller must be in place before _build, which reads its parameters without a check.
UploadingDialog::UploadingDialog(Kind kind, qint64 pid, std::optional<qint64> folderId, QStringList files, QWidget *parent)
    : QWidget(parent), _model(new UploadFilesModel(this)), _pictures(48 * 1024)
{
    setObjectName(QStringLiteral("uploadingDialog"));
    const ProjectDetailController *detail = ProjectDetailController::find(pid);
    Project project = detail ? detail->project() : Project();
    // Without a project page there is no project to copy, so the id is set on an otherwise blank
    // one.
    project.id = pid;
    if (kind == Kind::drafts)
        _controller = uploadLease<PhotoDraftUploadController>(_lease, pid, this, project, folderId, files);
    else if (kind == Kind::finals)
        _controller = uploadLease<PhotoFinalUploadController>(_lease, pid, this, project, files);
    else
        _controller = uploadLease<PhotoTrailerUploadController>(_lease, pid, this, project, files);
    _build();
}

// Takes over a controller that already exists together with the lease that holds it; from _build
// on, both ways of opening behave alike.
UploadingDialog::UploadingDialog(PhotoUploadController *controller, ControllerLease lease, QWidget *parent)
    : QWidget(parent), _controller(controller), _lease(std::move(lease)), _model(new UploadFilesModel(this)),
      _pictures(48 * 1024)
{
    setObjectName(QStringLiteral("uploadingDialog"));
    _build();
}

// Runs once, creating the widgets of both modes; _update later only shows, hides and fills them.
// The controller's signals are connected at the end, when the widgets _update touches exist.
void UploadingDialog::_build()
{
    const PhotoUploadParams &params = _controller->params();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *left = new QVBoxLayout;
    left->setContentsMargins(kGap / 2, kGap / 2, 0, kGap / 2);
    left->setSpacing(0);
    _banner = new QLabel(this);
    _banner->setObjectName(QStringLiteral("uploadFastBanner"));
    _banner->setFont(Theme::font(13));
    _banner->setContentsMargins(kGap / 2, 6, 0, 0);
    left->addWidget(_banner);
    _notMatch = new QWidget(this);
    _notMatch->setObjectName(QStringLiteral("uploadNotMatchBanner"));
    _notMatch->setCursor(Qt::PointingHandCursor);
    // A plain QWidget has no click signal, so eventFilter watches for the mouse release.
    _notMatch->installEventFilter(this);
    auto *notMatchRow = new QHBoxLayout(_notMatch);
    notMatchRow->setContentsMargins(kGap / 2, 6, 0, 6);
    notMatchRow->setSpacing(6);
    auto *infoIcon = new QLabel(_notMatch);
    infoIcon->setPixmap(IconFont::pixmap(IconNames::icon_question, 14, Theme::secondaryText().name(), devicePixelRatioF()));
    notMatchRow->addWidget(infoIcon);
    auto *notMatchText = new QLabel(_notMatch);
    notMatchText->setObjectName(QStringLiteral("uploadNotMatchText"));
    notMatchText->setFont(Theme::font(13));
    // Lets clicks on the text fall through to the banner, where the event filter is; a rich text
    // label could otherwise keep them.
    notMatchText->setAttribute(Qt::WA_TransparentForMouseEvents);
    notMatchRow->addWidget(notMatchText, 1);
    // Read once at build time; _update does not refresh this banner.
    if (const int unmatched = int(_controller->notMatchFiles().size()); unmatched > 0) {
        const QString accent = Theme::accent().name();
        notMatchText->setText(QStringLiteral("有<span style=\"color:%1\"> %2 </span>张精修片未匹配到同名已选照片，"
                                             "未匹配到的精修片将不会上传。"
                                             "<span style=\"color:%1; text-decoration: underline;\">点击查看</span>")
                                  .arg(accent)
                                  .arg(unmatched));
    } else {
        _notMatch->hide();
    }
    left->addWidget(_notMatch);
    _grid = new UploadFilesView(this);
    _grid->setModel(_model);
    // The delegate is a child of the dialog because setItemDelegate does not take ownership.
    _grid->setItemDelegate(new UploadFilesDelegate(this));
    left->addWidget(_grid, 1);
    row->addLayout(left, 1);

    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("uploadSideColumn"));
    side->setFixedWidth(kColumnWidth);
    side->setAttribute(Qt::WA_StyledBackground);
    side->setStyleSheet(QStringLiteral("#uploadSideColumn { background: %1; border-top-right-radius: 10px;"
                                       " border-bottom-right-radius: 10px; }")
                            .arg(Theme::surfaceRaised().name()));
    auto *column = new QVBoxLayout(side);
    column->setContentsMargins(20, 12, 20, 24);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    _batch = new QPushButton(QStringLiteral("批量编辑"), side);
    _batch->setObjectName(QStringLiteral("uploadBatchEdit"));
    _batch->setFlat(true);
    _batch->setCursor(Qt::PointingHandCursor);
    _batch->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0; }").arg(Theme::accent().name()));
    connect(_batch, &QPushButton::clicked, this, [this] {
        if (_controller)
            _controller->setBatchEditing(true);
    });
    head->addWidget(_batch);
    head->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("\u2715"), side);
    close->setObjectName(QStringLiteral("uploadClose"));
    close->setFlat(true);
    close->setFixedSize(28, 28);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &UploadingDialog::requestClose);
    head->addWidget(close);
    column->addLayout(head);

    _preview = new QLabel(side);
    _preview->setObjectName(QStringLiteral("uploadPreview"));
    _preview->setFixedSize(140, 130);
    _preview->setAlignment(Qt::AlignCenter);
    column->addWidget(_preview, 0, Qt::AlignHCenter);
    // Adds a title and value line and returns the value label through the reference. The title is
    // handed out as well for rows that _update hides, since the two labels must vanish together.
    auto addRow = [&](const QString &title, QLabel *&value, QLabel **titleOut = nullptr) {
        auto *line = new QHBoxLayout;
        QLabel *t = Theme::label(title, 14, Theme::secondaryText(), false, side);
        line->addWidget(t);
        line->addStretch(1);
        value = Theme::label({}, 14, Theme::text(), false, side);
        line->addWidget(value);
        column->addLayout(line);
        if (titleOut)
            *titleOut = t;
    };
    addRow(QStringLiteral("照片数"), _count);
    _count->setObjectName(QStringLiteral("uploadCount"));
    addRow(QStringLiteral("状态"), _status, &_statusRowLabel);
    // A fixed text: _update shows or hides it but does not change it.
    _status->setText(QStringLiteral("等待上传"));
    addRow(QStringLiteral("已选择"), _selected, &_selectedRowLabel);

    _normal = new QWidget(side);
    auto *normal = new QVBoxLayout(_normal);
    normal->setContentsMargins(0, 0, 0, 0);
    normal->setSpacing(10);
    auto *divider = new QFrame(_normal);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::divider().name(QColor::HexArgb)));
    normal->addWidget(divider);
    normal->addWidget(uploadTitled(QStringLiteral("照片质量"), params.qualityTip, _normal));
    _quality = new QComboBox(_normal);
    _quality->setObjectName(QStringLiteral("uploadQuality"));
    _quality->setFixedHeight(34);
    for (const auto &[name, value] : params.quality->options())
        _quality->addItem(name, value);
    // activated fires for the user's choice only, so the setCurrentIndex in _update does not come
    // back here as a change.
    connect(_quality, &QComboBox::activated, this, [this](int i) { _controller->changeQuality(_quality->itemData(i).toInt()); });
    normal->addWidget(_quality);
    _originalNote = Theme::label(QStringLiteral("*单张照片超20M将无法上传原图"), 12, Theme::secondaryText(), false, _normal);
    normal->addWidget(_originalNote);
    _sizeControls = new QWidget(_normal);
    auto *size = new QVBoxLayout(_sizeControls);
    size->setContentsMargins(0, 0, 0, 0);
    size->setSpacing(8);
    size->addWidget(uploadTitled(QStringLiteral("照片尺寸"), params.sizeTip, _sizeControls));
    auto *sizeRow = new QHBoxLayout;
    _slider = new QSlider(Qt::Horizontal, _sizeControls);
    _slider->setObjectName(QStringLiteral("uploadSizeSlider"));
    _slider->setRange(params.size->low(), params.size->high());
    // sliderMoved comes only from dragging, so the setValue in _update does not loop back. The
    // size is changed at each move and storeSize follows once, on release.
    connect(_slider, &QSlider::sliderMoved, this, [this](int value) {
        _controller->changeSize(value, false);
        QToolTip::showText(QCursor::pos(), QStringLiteral("%1万像素").arg(value * 100), _slider);
    });
    connect(_slider, &QSlider::sliderReleased, this, [this] { _controller->storeSize(); });
    sizeRow->addWidget(_slider, 1);
    // The slider and the controller count in steps of 100万 pixels, the box in 万: size 12 appears
    // as 1200, and 1250 typed in the box becomes 12 by whole number division.
    _sizeBox = new PhotoSizeBox(_controller->size() * 100, params.boxMin,
                                params.size->high() * 100, [this](int value) { _controller->changeSize(value / 100, true); },
                                _sizeControls);
    _sizeBox->setObjectName(QStringLiteral("uploadSizeBox"));
    sizeRow->addWidget(_sizeBox);
    size->addLayout(sizeRow);
    size->addWidget(Theme::label(QStringLiteral("最高%1万像素").arg(params.size->high() * 100), 12, Theme::secondaryText(), false, _sizeControls));
    normal->addWidget(_sizeControls);
    normal->addStretch(1);
    _upload = new QPushButton(QStringLiteral("立即上传"), _normal);
    _upload->setObjectName(QStringLiteral("uploadNow"));
    _upload->setProperty("primary", true);
    _upload->setFixedHeight(40);
    _upload->setCursor(Qt::PointingHandCursor);
    connect(_upload, &QPushButton::clicked, this, [this] { _controller->startUpload(); });
    normal->addWidget(_upload);
    column->addWidget(_normal, 1);

    _batchTools = new QWidget(side);
    auto *tools = new QVBoxLayout(_batchTools);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->addStretch(1);
    auto *toolRow = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("取消"), _batchTools);
    cancel->setObjectName(QStringLiteral("uploadBatchCancel"));
    cancel->setFixedHeight(40);
    connect(cancel, &QPushButton::clicked, this, [this] { _controller->setBatchEditing(false); });
    toolRow->addWidget(cancel, 1);
    auto *remove = new QPushButton(QStringLiteral("移除"), _batchTools);
    remove->setObjectName(QStringLiteral("uploadBatchRemove"));
    remove->setProperty("primary", true);
    remove->setFixedHeight(40);
    connect(remove, &QPushButton::clicked, this, &UploadingDialog::askRemoveSelected);
    toolRow->addWidget(remove, 1);
    tools->addLayout(toolRow);
    column->addWidget(_batchTools, 1);
    row->addWidget(side);

    // Another dialog of the kind for the project took the controller's place: this one goes.
    connect(_controller, &QObject::destroyed, this, [this] {
        // Cleared first, so that whatever hiding and closing set off finds no controller. The
        // signal comes from QObject's destructor, when the controller's own members are already
        // gone.
        _controller = nullptr;
        hide();
        _close();
    });
    connect(_controller, &PhotoUploadController::changed, this, &UploadingDialog::_update);
    // Closes directly, without the question requestClose asks.
    connect(_controller, &PhotoUploadController::handedOver, this, &UploadingDialog::_close);
    connect(_controller, &PhotoUploadController::overLimit, this, [this](const QStringList &over) {
        // The over limit dialog may still be open when the controller goes, so its callback holds
        // a guarded pointer and then does nothing.
        QPointer<PhotoUploadController> c = _controller;
        OverLimitDialog::open(this, over, [c] {
            if (c)
                c->upload();
        });
    });
    // Fills the widgets now, without waiting for a first change.
    _update();
}

UploadingDialog::~UploadingDialog()
{
    // The lease is released after this body, while QObject would cut the connections later still.
    // A controller dying with the lease would then call the destroyed handler on a half destroyed
    // dialog.
    if (_controller)
        disconnect(_controller, nullptr, this, nullptr);
}

int UploadingDialog::cellSide() const
{
    const int width = _grid ? _grid->viewport()->width() : kMaxWidth - kColumnWidth;
    // Takes off a gap on both sides of each column and shares out the rest. With 5 columns and a
    // gap of 10, a width of 860 gives (860 - 60) / 5 = 160. The floor of 40 keeps the side
    // positive in a very narrow window.
    return std::max(40, (width - kGap * (kColumns + 1)) / kColumns);
}

// Copies the controller's state into the widgets, whatever changed, so it can be called at any
// time after _build. It also runs when a preview picture has been decoded.
void UploadingDialog::_update()
{
    PhotoUploadController *c = _controller;
    if (!c)
        return;
    const PhotoUploadParams &params = c->params();
    _model->setFiles(c->files(), _grid->viewport());
    const bool batch = c->isBatchEditing();
    _batch->setVisible(params.batchEditing && !batch);
    _normal->setVisible(!batch);
    _batchTools->setVisible(batch);
    _selectedRowLabel->setVisible(batch);
    _selected->setVisible(batch);
    _statusRowLabel->setVisible(!batch);
    _status->setVisible(!batch);
    _count->setText(QString::number(c->files().size()));
    _selected->setText(QString::number(c->selection().size()));
    // A quality in use that is none of the entries (85 for drafts at the
    // start) is shown as its figure.
    _quality->setPlaceholderText(QString::number(c->quality()));
    // With index -1 no entry is current, and that is when the combo box shows the placeholder set
    // above.
    _quality->setCurrentIndex(c->qualityIndex());
    _originalNote->setVisible(params.limitsOriginals && c->isOriginal());
    // Originals hide the size controls unless the parameters ask for them in every case.
    _sizeControls->setVisible(params.sizeAlwaysShown || !c->isOriginal());
    // Clamped for the slider's range only; the controller's size is left alone and the box shows
    // it unclamped.
    _slider->setValue(std::clamp(c->size(), params.size->low(), params.size->high()));
    _sizeBox->setValue(c->size() * 100);

    const bool fast = params.fastLimit && c->isFastProject();
    _banner->setVisible(fast);
    if (fast) {
        const QString accent = Theme::accent().name();
        QString text = QStringLiteral("极速选片项目最多能上传<span style=\"color:%1\">%2</span>张照片")
                           .arg(accent)
                           .arg(PhotoUploadController::kFastProjectMax);
        if (const int excess = c->fastExcess(); excess > 0)
            text += QStringLiteral("，当前已超过<span style=\"color:%1\">%2</span>张。").arg(accent).arg(excess);
        _banner->setText(text);
    }

    // The preview: the multi-photo icon with the first (selected) photo over it.
    const QStringList &shown = batch ? c->selection() : c->files();
    const qreal ratio = devicePixelRatioF();
    // Created in device pixels and then given the ratio, so the drawing below works in logical
    // units: at ratio 2 the pixmap is 280 x 260 but still painted as 140 x 130.
    QPixmap preview(QSize(140, 130) * ratio);
    preview.setDevicePixelRatio(ratio);
    preview.fill(Qt::transparent);
    QPainter p(&preview);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawPixmap(QPoint(10, 5), IconFont::pixmap(IconNames::xuanzeduozhang, 120, {}, ratio));
    if (!shown.isEmpty()) {
        const QRect photo(27, 15, 85, 100);
        p.fillRect(photo, Theme::surface());
        // May be empty at first; the decode this queues calls _update again when it succeeds.
        uploadDrawFilled(&p, photo, picture(shown.first(), uploadPreviewWidth));
    }
    // Painting has to end before the pixmap is shared with the label.
    p.end();
    _preview->setPixmap(preview);
}

// Returns the cached picture, or an empty one after queuing its decode; it does not block, so
// paint can call it. The width is part of the key, since the same file is held separately for the
// grid and the preview. A picture already pending is not queued twice, and a failed one is not
// tried again in this dialog.
QPixmap UploadingDialog::picture(const QString &path, int width)
{
    const QString key = path + QLatin1Char('#') + QString::number(width);
    if (const QPixmap *held = _pictures.object(key))
        return *held;
    if (!_failed.contains(key) && !_pending.contains(key)) {
        _pending.insert(key);
        // The latest asked first: what is on screen now.
        _queue.emplace_front(path, width);
        _pump();
    }
    return {};
}

// Starts decodes until the limit is reached or the queue is empty. Each finished decode calls it
// again, so the queue drains without a timer.
void UploadingDialog::_pump()
{
    while (_decoding < uploadMaxDecodes && !_queue.empty()) {
        // Copies the entry, so removing it from the queue next is harmless.
        const auto [path, width] = _queue.front();
        _queue.pop_front();
        ++_decoding;
        // Only uploadDecode belongs on the worker thread. The callback changes members without a
        // lock, makes a QPixmap and updates widgets, so it has to run in the GUI thread.
        BackgroundWork::whenReady(this, QtConcurrent::run(uploadDecode, path, width),
                                  [this, path = path, width = width](const QImage &image) {
            // The slot is freed for failures too; otherwise a few unreadable files would stop all
            // decoding.
            --_decoding;
            const QString key = path + QLatin1Char('#') + QString::number(width);
            _pending.remove(key);
            if (image.isNull()) {
                _failed.insert(key);
            } else {
                // The cost is in KiB against a limit of 48 * 1024, that is 48 MiB. A 500 x 375
                // picture at 4 bytes a pixel costs 732, so about 67 fit before old ones are
                // dropped. The minimum of 1 keeps tiny pictures from counting as free.
                _pictures.insert(key, new QPixmap(QPixmap::fromImage(image)), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
                // The preview is drawn in _update, so it must be rebuilt; grid cells only need a
                // repaint, in which the delegate finds the picture in the cache.
                if (width == uploadPreviewWidth)
                    _update();
                else
                    _grid->viewport()->update();
            }
            _pump();
        });
    }
}

// Asks before removing one photo. Both row and path are remembered because the list may change
// while the question is open.
void UploadingDialog::askRemove(int index)
{
    if (!_controller)
        return;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("移除后，该照片不会上传");
    QPointer<PhotoUploadController> c = _controller;
    const QString path = _controller->files().value(index);
    options.callback = [c, index, path] {
        // If row 3 now holds another path, nothing is removed. value() gives an empty string for a
        // row past the end, where at() would not allow it.
        if (c && c->files().value(index) == path)
            c->remove(index);
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定移除这张照片吗？"), std::move(options));
}

// The callback removes what is selected at the moment of confirming, not a copy taken when the
// question was opened.
void UploadingDialog::askRemoveSelected()
{
    if (!_controller)
        return;
    if (_controller->selection().isEmpty()) {
        ViewUtil::showInfoBar(this, QStringLiteral("未选择要移除的照片"), {}, InfoBarSeverity::error, 2);
        return;
    }
    ConfirmDialogOptions options;
    QPointer<PhotoUploadController> c = _controller;
    options.callback = [c] {
        if (c)
            c->removeSelected();
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定移除已选择的照片吗？"), std::move(options));
}

// Asks only while there are photos to lose; with an empty list or no controller it closes at once.
void UploadingDialog::requestClose()
{
    if (!_controller || _controller->files().isEmpty()) {
        _close();
        return;
    }
    ConfirmDialogOptions options;
    options.content = QStringLiteral("关闭后当前照片将不再上传");
    // The dialog can close while the question is open, for example when the controller is
    // destroyed, so the callback must not rely on this.
    QPointer<UploadingDialog> self(this);
    options.callback = [self] {
        if (self)
            self->_close();
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定关闭吗？"), std::move(options));
}

// Leaves the closing to the overlay host that shows the dialog, with an empty result; without a
// host it does nothing.
void UploadingDialog::_close()
{
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this, QVariant());
}

void UploadingDialog::showNotMatched()
{
    if (_controller)
        NotMatchPhotosDialog::open(this, _controller->notMatchFiles());
}

// Turns a mouse release on the unmatched banner into opening the list, and consumes the event;
// other events take the normal way.
bool UploadingDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _notMatch && event->type() == QEvent::MouseButtonRelease) {
        showNotMatched();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

DialogHandle UploadingDialog::open(QWidget *context, Kind kind, qint64 pid, std::optional<qint64> folderId,
                                   const QStringList &files)
{
    // Checked before the dialog is created, so an empty call leases no controller and gets an
    // empty handle.
    if (files.isEmpty() || !context)
        return {};
    return _show(context, new UploadingDialog(kind, pid, folderId, files));
}

// The lease moves into the dialog, which then keeps it until it is destroyed. On the early return
// the lease ends with this call.
DialogHandle UploadingDialog::open(QWidget *context, PhotoUploadController *controller, ControllerLease lease)
{
    if (!context || !controller)
        return {};
    return _show(context, new UploadingDialog(controller, std::move(lease)));
}

DialogHandle UploadingDialog::_show(QWidget *context, UploadingDialog *body)
{
    const QWidget *window = context->window();
    // Sized once, on opening, with at least 40 pixels less than the window: a window 1000 wide
    // allows 960 at most.
    body->setFixedSize(std::min(kMaxWidth, window->width() - 40), std::min(kMaxHeight, window->height() - 40));
    CommonDialogOptions frame;
    frame.showTitleBar = false;
    frame.maxWidth = kMaxWidth;
    frame.maxHeight = kMaxHeight;
    auto *dialog = new CommonDialog(body, frame);
    dialog->setObjectName(QStringLiteral("uploadingDialogFrame"));
    MyDialogOptions options;
    // Esc would bypass requestClose and drop the photos without its question.
    options.dismissWithEsc = false;
    return ViewUtil::showMyDialog(context, dialog, std::move(options));
}

} // namespace vantrel
