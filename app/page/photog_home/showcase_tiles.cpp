/*
 * Supplies the building blocks for showing and editing pictures: choosing a file, cropping it,
 * uploading the result, and tiles in a grid that can be dragged. The free functions form a chain
 * of callbacks, from showcasePickPicture() through the size check and the crop dialog to bytes
 * that showcasePutPicture() uploads; they hold widgets by QPointer where an answer may outlive
 * them. ShowcaseTileGrid watches its tiles through an event filter and reports a drop as
 * moved(from, to), leaving the reordering to the listener. The tiles run the functions handed to
 * them when they are clicked.
 */
#include "page/photog_home/showcase_tiles.h"

#include "iconfont/icon_font.h"
#include "controller/photog_home/showcase_rules.h"
#include "utils/clock.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/clear_layout.h"
#include "widget/crop/crop_image_dialog.h"
#include "widget/flow_layout.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QPointer>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Marks a drag as a tile move; the data under it is the tile's index as decimal text.
constexpr const char *kTileMime = "application/x-vantrel-showcase-tile";

} // namespace

// picked runs with one path at most, and not at all when no file was chosen or there are no file
// dialogs.
void showcasePickPicture(QObject *context, const QString &group, std::function<void(const QString &)> picked)
{
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs)
        return;
    OpenFilesOptions options;
    options.filters = {FileFilter{group, {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}}};
    options.multiple = false;
    dialogs->openFiles(options, context, [picked](const QStringList &paths) {
        if (!paths.isEmpty())
            picked(paths.first());
    });
}

void showcasePickAndCrop(QWidget *context, qint64 capKilo, const QString &tooLarge, double ratio,
                         const QList<QPair<QString, double>> &choices, std::function<void(const QByteArray &)> cropped,
                         QObject *receiver)
{
    QPointer<QWidget> guard(context);
    // Two lifetimes are watched: context carries the crop dialog, while receiver, or context when
    // none is given, is the one the cropped bytes are meant for. If the receiver ends while the
    // crop dialog is open, the result is dropped.
    QPointer<QObject> target(receiver ? receiver : context);
    showcasePickPicture(context, QStringLiteral("JPEGs"), [guard, target, capKilo, tooLarge, ratio, choices, cropped](const QString &path) {
        if (!guard || !target)
            return;
        // The size is checked on the file itself before the crop dialog opens, so an oversized
        // picture is turned away without being decoded here.
        if (!ShowcaseRules::fitsKiloCap(QFileInfo(path).size(), capKilo)) {
            ViewUtil::showGlobalInfoBar(tooLarge);
            return;
        }
        CropImageDialog::Options options;
        options.file = path;
        options.aspectRatio = ratio;
        options.ratioChoices = choices;
        CropImageDialog::open(guard, options, [target, cropped](std::optional<QByteArray> jpeg) {
            if (target && jpeg)
                cropped(*jpeg);
        });
    });
}

void showcasePutPicture(QWidget *dialog, const QString &prefix, const QByteArray &jpeg,
                        std::function<void(const QString &)> stored)
{
    const DialogHandle loading = ViewUtil::showLoading();
    // The current time in milliseconds is one of the parts the key is made from, next to the
    // prefix and the studio id.
    const QString key = ShowcaseRules::objectKey(prefix, ShowcaseRules::studioId(), Clock::now().toMSecsSinceEpoch(),
                                                 QStringLiteral("jpg"));
    QPointer<QWidget> self(dialog);
    ShowcaseRules::put(dialog, key, jpeg, [self, loading, stored](std::optional<QString> answered) {
        // The loading sign goes away before the check on the dialog; the other way round it would
        // stay up when the dialog closes during the upload.
        ViewUtil::hideLoading(loading);
        if (!self)
            return;
        // Without a stored key nothing is saved: the dialog stays as it is.
        if (!answered) {
            ViewUtil::showInfoBar(self, QStringLiteral("上传失败"));
            return;
        }
        stored(*answered);
    });
}

ShowcaseTileGrid::ShowcaseTileGrid(int gap, QWidget *parent) : QWidget(parent)
{
    new FlowLayout(gap, gap, this);
    setAcceptDrops(true);
}

// Replaces all tiles and lets the layout take them over. The filter is needed because mouse events
// go to the tiles and not to the grid behind them. A remembered press is forgotten, as its index
// belonged to the old list.
void ShowcaseTileGrid::setTiles(const QList<QWidget *> &tiles)
{
    QLayout *flow = layout();
    clearLayout(flow, WidgetLifetime::endsLater);
    _tiles = tiles;
    for (QWidget *tile : _tiles) {
        tile->installEventFilter(this);
        flow->addWidget(tile);
    }
    _pressed = -1;
}

// pos is in the grid's own coordinates. A point in a gap between tiles gives -1.
int ShowcaseTileGrid::indexAt(const QPoint &pos) const
{
    for (int i = 0; i < _tiles.size(); ++i)
        if (_tiles[i]->geometry().contains(pos))
            return i;
    return -1;
}

// Turns a press followed by enough movement into a drag. Press events are noted and passed on, so
// the tile's own click still works, and a press with another button clears the memory. A move
// shorter than the platform's drag distance is left to the tile.
bool ShowcaseTileGrid::eventFilter(QObject *watched, QEvent *event)
{
    auto *tile = qobject_cast<QWidget *>(watched);
    const int index = int(_tiles.indexOf(tile));
    if (index < 0)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        _pressed = mouse->button() == Qt::LeftButton ? index : -1;
        _pressAt = mouse->globalPosition().toPoint();
    } else if (event->type() == QEvent::MouseMove && _pressed == index && _dragEnabled) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if ((mouse->globalPosition().toPoint() - _pressAt).manhattanLength() < QApplication::startDragDistance())
            return false;
        // Cleared before exec(), which runs its own event loop until the drop: a drop may call
        // setTiles() in that time, and further moves must not start a second drag. After exec()
        // the tile is not touched again.
        _pressed = -1;
        auto *mime = new QMimeData;
        mime->setData(QLatin1String(kTileMime), QByteArray::number(index));
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->setPixmap(tile->grab());
        // The hot spot is where the press happened and not where the drag began, so the picture
        // hangs from the cursor at the point that was grabbed.
        drag->setHotSpot(tile->mapFromGlobal(_pressAt));
        drag->exec(Qt::MoveAction);
        return true;
    }
    return false;
}

void ShowcaseTileGrid::dragEnterEvent(QDragEnterEvent *event)
{
    // The source must be this very grid. A tile of another grid has the same format, but its index
    // would point into the wrong list.
    if (event->mimeData()->hasFormat(QLatin1String(kTileMime)) && event->source() == this)
        event->acceptProposedAction();
}

void ShowcaseTileGrid::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() == this)
        event->acceptProposedAction();
}

void ShowcaseTileGrid::dropEvent(QDropEvent *event)
{
    if (event->source() != this)
        return;
    bool ok = false;
    const int from = event->mimeData()->data(QLatin1String(kTileMime)).toInt(&ok);
    const int to = indexAt(event->position().toPoint());
    event->acceptProposedAction();
    // Dragging tile 0 onto tile 2 emits moved(0, 2). A drop in a gap emits nothing, and a drop on
    // the tile itself sends two equal indices, which the listener has to accept.
    if (ok && to >= 0)
        emit moved(from, to);
}

// --- the add card ----------------------------------------------------------------

ShowcaseAddTile::ShowcaseAddTile(const QString &text, QSize size, std::function<void()> pressed, QWidget *parent)
    : QWidget(parent), _text(text), _pressed(std::move(pressed))
{
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
}

void ShowcaseAddTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn one pixel inside the widget, so the outline is not cut off at the edges.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    p.fillPath(shape, QColor(255, 255, 255, _hovered ? 20 : 8));
    QPen pen(QColor(255, 255, 255, 90), 1);
    // The pattern counts in pen widths: at width 1 that is 5 px drawn and 3 px left out.
    pen.setDashPattern({5, 3});
    p.setPen(pen);
    p.drawPath(shape);
    p.setPen(QColor(255, 255, 255, 170));
    QFont plus = Theme::font(30);
    p.setFont(plus);
    p.drawText(QRectF(box.left(), box.center().y() - 40, box.width(), 40), Qt::AlignCenter, QStringLiteral("+"));
    p.setFont(Theme::font(13));
    p.drawText(QRectF(box.left(), box.center().y() + 4, box.width(), 24), Qt::AlignCenter, _text);
}

void ShowcaseAddTile::enterEvent(QEnterEvent *)
{
    _hovered = true;
    update();
}

void ShowcaseAddTile::leaveEvent(QEvent *)
{
    _hovered = false;
    update();
}

void ShowcaseAddTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the tile does not count, so a press can be taken back by moving away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _pressed)
        _pressed();
}

// --- a picture tile ------------------------------------------------------------

ShowcasePictureTile::ShowcasePictureTile(Options options, QWidget *parent) : QWidget(parent), _options(std::move(options))
{
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *frame = new QWidget;
    frame->setFixedSize(_options.size);
    QWidget *picture = nullptr;
    // Bytes at hand win over the address and are shown without a request. They are scaled to fill
    // the frame, and the centred label cuts what stands over.
    if (!_options.bytes.isEmpty()) {
        auto *label = new QLabel(frame);
        QPixmap pixmap;
        pixmap.loadFromData(_options.bytes);
        label->setPixmap(pixmap.scaled(_options.size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        label->setAlignment(Qt::AlignCenter);
        picture = label;
    } else {
        CachedImageOptions image;
        image.url = _options.url;
        image.requestWidth = _options.requestWidth;
        image.width = _options.size.width();
        image.height = _options.size.height();
        picture = new CustomCachedNetworkImage(image, frame);
    }
    picture->setGeometry(QRect(QPoint(0, 0), _options.size));
    // Lets the mouse through to the frame, a plain widget that passes the events up to the tile,
    // where mouseReleaseEvent() and the grid's event filter receive them. The text layers and the
    // veil need the same.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!_options.centreText.isEmpty()) {
        auto *layer = new QLabel(frame);
        layer->setGeometry(QRect(QPoint(0, 0), _options.size));
        layer->setAlignment(Qt::AlignCenter);
        layer->setWordWrap(true);
        // With a sub text the label holds markup, so both texts are escaped before they are joined
        // and a < in either stays a character.
        QString text = _options.centreText.toHtmlEscaped();
        if (!_options.centreSubText.isEmpty())
            text += QStringLiteral("<br><span style='color:%1'>%2</span>")
                        .arg(Theme::accent().name(), _options.centreSubText.toHtmlEscaped());
        layer->setText(text);
        layer->setStyleSheet(Theme::fillStyle(Theme::blackAt(0.43)) + Theme::textStyle(Theme::text())
                             + QStringLiteral(" padding: 6px;"));
        layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (!_options.label.isEmpty()) {
        auto *label = new QLabel(frame);
        label->setText(label->fontMetrics().elidedText(QStringLiteral("\u221E ") + _options.label, Qt::ElideRight,
                                                        _options.size.width() - 16));
        // The text is elided before the sheet gives it its size.
        label->setStyleSheet(Theme::fillStyle(Theme::blackAt(0.627), 4) + Theme::textStyle(Theme::text(), 12)
                             + QStringLiteral(" padding: 2px 6px;"));
        label->adjustSize();
        label->move(4, _options.size.height() - label->height() - 4);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Made after the picture and the text layers, so it lies over them when shown; the delete
    // button comes later still and stays above it.
    _veil = new QLabel(_options.hoverText, frame);
    static_cast<QLabel *>(_veil)->setAlignment(Qt::AlignCenter);
    _veil->setStyleSheet(Theme::fillStyle(Theme::blackAt(0.8)) + Theme::textStyle(Theme::text()));
    _veil->setGeometry(QRect(QPoint(0, 0), _options.size));
    _veil->setAttribute(Qt::WA_TransparentForMouseEvents);
    _veil->hide();
    if (_options.removed) {
        auto *remove = new QPushButton(frame);
        remove->setIcon(IconFont::icon(IconNames::guanbi, 9, Theme::text().name()));
        remove->setObjectName(QStringLiteral("tileDelete"));
        remove->setFixedSize(22, 22);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setStyleSheet(QStringLiteral("QPushButton { %1 color: %2; border: none; font-size: 11px; }")
                                  .arg(Theme::fillStyle(Theme::blackAt(0.667), 11), Theme::css(Theme::text())));
        remove->move(_options.size.width() - 26, 4);
        // The button handles its own mouse events, so a click on it does not also run the tile's
        // pressed function.
        connect(remove, &QPushButton::clicked, this, [this] { _options.removed(); });
        // With badge set the button is shown from the start and setHovered() leaves its visibility
        // alone; otherwise it appears during hover.
        remove->setVisible(_options.badge);
        _delete = remove;
    }
    column->addWidget(frame);
    if (!_options.caption.isEmpty()) {
        column->addWidget(Theme::label(_options.caption));
    }
    if (!_options.subCaption.isEmpty()) {
        column->addWidget(Theme::label(_options.subCaption, 12, Theme::faintText()));
    }
}

// The veil needs a hover text, so a tile without one does not darken under the mouse. The button
// exists when a removed function was given, hence the null checks.
void ShowcasePictureTile::setHovered(bool hovered)
{
    _veil->setVisible(hovered && !_options.hoverText.isEmpty());
    if (_delete && !_options.badge)
        _delete->setVisible(hovered);
    if (_delete)
        _delete->raise();
}

void ShowcasePictureTile::enterEvent(QEnterEvent *)
{
    setHovered(true);
}

void ShowcasePictureTile::leaveEvent(QEvent *)
{
    setHovered(false);
}

void ShowcasePictureTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _options.pressed)
        _options.pressed();
}

} // namespace vantrel
