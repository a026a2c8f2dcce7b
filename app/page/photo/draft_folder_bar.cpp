/*
 * Draws the folder pills of the drafts tab, turns clicks, drags and menu choices into controller
 * calls, and asks for folder names in a dialog. The bar keeps no folder list of its own: rebuild()
 * reads the controller's folders and replaces the pills, and foldersChanged runs it again. A pill
 * reports through signals and knows its place only as a number, which a drag carries as text and
 * dropEvent() reads back. Menu and dialog callbacks can outlive the bar or the controller, so they
 * hold QPointers and test them first.
 */
#include "page/photo/draft_folder_bar.h"

#include "controller/photo/wait_select_controller.h"
#include "platform/overlay_host.h"
#include "widget/common_dialog.h"
#include "widget/flow_layout.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/read_failed_view.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace vantrel {

namespace {

constexpr int kCatHeight = 30;
constexpr int kCatPadding = 14;

// Shared by sizeHint() and paintEvent(): measuring with another font than the drawn one would clip
// the text or leave a gap.
QFont catFont()
{
    return Theme::font(13);
}

} // namespace

// ---- pill ------------------------------------------------------------------

CatItem::CatItem(const QString &title, std::optional<qint64> count, bool current, int position, QWidget *parent)
    : QWidget(parent), _title(title), _count(count ? QString::number(*count) : QString()), _current(current),
      _position(position)
{
    setObjectName(QStringLiteral("catItem"));
    setProperty("title", title);
    setProperty("current", current);
    setCursor(Qt::PointingHandCursor);
    // The title and count are already set by the initialiser list, so the size can be fixed here.
    // They don't change later; a new text means a new pill.
    setFixedSize(sizeHint());
}

QString CatItem::mimeType()
{
    return QStringLiteral("application/x-vantrel-draft-folder");
}

QSize CatItem::sizeHint() const
{
    const QFontMetrics m(catFont());
    // The 3 pixels separate the title from the count, which paintEvent() aligns to the right edge
    // of the same rectangle. A 26-wide title with a 14-wide count gives 28 + 26 + 3 + 14 = 71.
    const int count = _count.isEmpty() ? 0 : 3 + m.horizontalAdvance(_count);
    return {2 * kCatPadding + m.horizontalAdvance(_title) + count, kCatHeight};
}

void CatItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so it stays sharp and isn't
    // cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(_current ? QPen(Theme::accent(), 1) : Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, _hovered ? 51 : 26));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setFont(catFont());
    const QFontMetrics m(catFont());
    QRect text = rect().adjusted(kCatPadding, 0, -kCatPadding, 0);
    p.setPen(_current ? Theme::accent() : Theme::text());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, _title);
    if (!_count.isEmpty()) {
        QColor countColor = _current ? Theme::accent() : QColor(255, 255, 255, 128);
        p.setPen(countColor);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignRight, _count);
    }
}

void CatItem::enterEvent(QEnterEvent *)
{
    _hovered = true;
    update();
}

void CatItem::leaveEvent(QEvent *)
{
    _hovered = false;
    update();
}

void CatItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press only arms the pill; the following move or release decides between a drag and a
    // click.
    _pressed = true;
    _pressAt = event->position().toPoint();
}

void CatItem::mouseMoveEvent(QMouseEvent *event)
{
    // Small movements still count as a click. With a start distance of 10, moving 6 across and 3
    // down gives 9 and does nothing yet; 6 and 4 starts the drag.
    if (!_pressed || (event->position().toPoint() - _pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Disarmed before the drag starts, so a release that follows isn't taken for a click.
    _pressed = false;
    auto *data = new QMimeData;
    data->setData(mimeType(), QByteArray::number(_position));
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(grab());
    drag->setHotSpot(_pressAt);
    drag->exec(Qt::MoveAction);
}

void CatItem::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the pill cancels the click, as with an ordinary button.
    const bool click = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    _pressed = false;
    if (click)
        emit clicked(); // may rebuild the bar: touch nothing of this pill afterwards
}

void CatItem::contextMenuEvent(QContextMenuEvent *)
{
    emit menuRequested();
}

// ---- bar -------------------------------------------------------------------

DraftFolderBar::DraftFolderBar(WaitSelectController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("draftFolderBar"));
    setAcceptDrops(true);
    // Giving the bar as parent installs the layout on it, which layout() relies on from here on.
    new FlowLayout(10, 10, this);
    layout()->setContentsMargins(0, 0, 0, 0);
    if (_controller)
        connect(_controller, &WaitSelectController::foldersChanged, this, &DraftFolderBar::rebuild);
    // The first fill is made here, since foldersChanged reports only later changes. Without a
    // controller the bar stays empty.
    rebuild();
}

void DraftFolderBar::rebuild()
{
    // A pill's own click rebuilds the bar: the old pills go once their
    // events have returned.
    while (QLayoutItem *item = layout()->takeAt(0)) {
        if (QWidget *pill = item->widget()) {
            pill->hide();
            // Until the deferred deletion runs, the old pill is still a child of the bar with a
            // valid position; this mark lets pillAt() skip it.
            pill->setProperty("stale", true);
            pill->deleteLater();
        }
        // takeAt() hands over the layout item, which must be deleted here; that doesn't delete the
        // widget it holds.
        delete item;
    }
    if (!_controller)
        return;
    const QList<PhotoDraftFolder> &folders = _controller->folders();
    // No folders read: the bar says the read failed, not that there are none.
    if (folders.isEmpty() && _controller->foldersFailure()) {
        auto *failed = new ReadFailedView(
            [controller = _controller] {
                if (controller)
                    controller->loadFolders();
            },
            this, true);
        failed->setStatus(*_controller->foldersFailure());
        layout()->addWidget(failed);
        updateGeometry();
        return;
    }
    const qint64 current = _controller->currentFolderId();
    for (int i = 0; i < folders.size(); ++i) {
        const PhotoDraftFolder &f = folders[i];
        auto *pill = new CatItem(f.title, f.photoCount, f.id == current, i, this);
        // Captured by value, because the click comes long after this loop and `f` refers into the
        // controller's list, which may have changed by then.
        const PhotoDraftFolder folder = f;
        connect(pill, &CatItem::clicked, this, [this, folder] {
            if (_controller)
                _controller->changeFolder(folder);
        });
        connect(pill, &CatItem::menuRequested, this, [this, i] { openMenu(i); });
        layout()->addWidget(pill);
    }
    // Its position is one past the last folder: with four entries at 0 to 3 it gets 4, which
    // openMenu() rejects as out of range.
    auto *add = new CatItem(QStringLiteral("+ 添加分类"), std::nullopt, false, int(folders.size()), this);
    add->setObjectName(QStringLiteral("addCatItem"));
    connect(add, &CatItem::clicked, this, &DraftFolderBar::askNew);
    layout()->addWidget(add);
    updateGeometry();
}

CatItem *DraftFolderBar::pillAt(int position) const
{
    // Just after a rebuild, old and new pills can share a position, so the stale ones are passed
    // over.
    for (CatItem *pill : findChildren<CatItem *>(Qt::FindDirectChildrenOnly))
        if (pill->position() == position && !pill->property("stale").toBool())
            return pill;
    return nullptr;
}

void DraftFolderBar::openMenu(int position)
{
    if (!_controller || position <= 0 || position >= _controller->folders().size())
        return; // "全部" and the add pill have no menu
    // A copy, so the menu acts on the folder it was opened for even if the list is reordered or
    // reloaded meanwhile.
    const PhotoDraftFolder folder = _controller->folders().at(position);
    FlyoutOptions options;
    options.placement = FlyoutPlacement::bottomCenter;
    options.barrierColor = Theme::blackAt(0.1);
    QPointer<DraftFolderBar> self(this);
    MenuFlyout::open(pillAt(position),
                     {MenuFlyoutItem::entry(QStringLiteral("重命名"), [self, folder] { if (self) self->rename(folder); }),
                      MenuFlyoutItem::entry(QStringLiteral("仅删除分类"),
                                            [self, folder] { if (self) self->askRemove(folder, false); }),
                      MenuFlyoutItem::entry(QStringLiteral("删除分类及照片"),
                                            [self, folder] { if (self) self->askRemove(folder, true); })},
                     options);
}

void DraftFolderBar::rename(const PhotoDraftFolder &folder)
{
    QPointer<WaitSelectController> controller = _controller;
    const qint64 id = folder.id;
    // The callback needs just the id and the controller, so it doesn't depend on the bar or on the
    // caller's folder reference.
    NewCatDialog::open(this, folder.title, [controller, id](const QString &name) {
        if (controller)
            controller->updateCat(id, name);
    });
}

void DraftFolderBar::askNew()
{
    QPointer<WaitSelectController> controller = _controller;
    NewCatDialog::open(this, std::nullopt, [controller](const QString &name) {
        if (controller)
            controller->addFolder(name);
    });
}

void DraftFolderBar::askRemove(const PhotoDraftFolder &folder, bool withPhotos)
{
    ConfirmDialogOptions options;
    options.content = withPhotos ? QStringLiteral("该操作不可撤销，谨慎操作。\n分类：") + folder.title
                                 : QStringLiteral("分类：") + folder.title;
    QPointer<WaitSelectController> controller = _controller;
    // Runs after this method has returned, so folder and flag are captured by value and the
    // controller is tested again.
    options.callback = [controller, folder, withPhotos] {
        if (!controller)
            return;
        if (withPhotos)
            controller->removeCatAndPhotos(folder);
        else
            controller->removeCat(folder);
    };
    ViewUtil::showConfirmDialog(this, withPhotos ? QStringLiteral("确定删除该分类及照片吗？") : QStringLiteral("确定删除该分类吗？"),
                                std::move(options));
}

void DraftFolderBar::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers the drop only to a widget that accepted the drag, so drags without the pill type
    // are turned away here.
    if (event->mimeData()->hasFormat(CatItem::mimeType()))
        event->acceptProposedAction();
}

void DraftFolderBar::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(CatItem::mimeType()))
        event->acceptProposedAction();
}

void DraftFolderBar::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(CatItem::mimeType()) || !_controller)
        return;
    const int from = event->mimeData()->data(CatItem::mimeType()).toInt();
    // childAt() gives nullptr in the gaps between pills, and the cast gives nullptr for other
    // widgets; in both cases the drop is ignored and the order stays.
    QWidget *hit = childAt(event->position().toPoint());
    auto *pill = qobject_cast<CatItem *>(hit);
    if (!pill)
        return;
    event->acceptProposedAction();
    // Both numbers are bar positions that count "全部" as 0: dropping pill 3 on pill 1 calls
    // reorderCat(3, 1).
    _controller->reorderCat(from, pill->position());
}

// ---- name dialog -----------------------------------------------------------

NewCatDialog::NewCatDialog(const std::optional<QString> &title, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("newCatDialog"));
    auto *panel = new TextEntryPanel(QStringLiteral("输入分类名称"), 20, this);
    _box = panel->box();
    _box->setFixedHeight(40);
    if (title)
        _box->setText(*title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(panel);
    setFocusProxy(_box);
    connect(panel, &TextEntryPanel::confirmPressed, this, &NewCatDialog::confirm);
    // Closing with an invalid QVariant marks a cancel; open() then leaves `done` uncalled.
    connect(panel, &TextEntryPanel::cancelPressed, this, [this] {
        if (OverlayHost *host = OverlayHost::of(this))
            host->closeDialog(this, QVariant());
    });
}

void NewCatDialog::confirm()
{
    // Trimming serves only the blank test. The text is answered as typed, so " A " keeps its
    // spaces, while "   " shows the notice and leaves the dialog open.
    if (_box->text().trimmed().isEmpty()) {
        ViewUtil::showInfoBar(this, {}, QStringLiteral("请填写分类名称"));
        return;
    }
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this, _box->text());
}

DialogHandle NewCatDialog::open(QWidget *context, const std::optional<QString> &title,
                                std::function<void(const QString &name)> done)
{
    auto *body = new NewCatDialog(title);
    CommonDialogOptions frame;
    frame.title = title ? QStringLiteral("编辑分类") : QStringLiteral("新建分类");
    frame.maxWidth = 368;
    auto *dialog = new CommonDialog(body, frame);
    dialog->setObjectName(QStringLiteral("newCatDialogFrame"));
    // Focus given to the frame goes to the body, and from there to the text box through the body's
    // own proxy.
    dialog->setFocusProxy(body);
    MyDialogOptions options;
    options.barrierColor = Theme::blackAt(0.9);
    // A valid result comes from confirm().
    options.onClosed = [done = std::move(done)](const QVariant &result) {
        if (result.isValid() && done)
            done(result.toString());
    };
    const DialogHandle handle = ViewUtil::showMyDialog(context, dialog, std::move(options));
    // Focus is set only once the dialog has really been shown, so that typing can start at once.
    if (handle)
        body->setFocus(Qt::OtherFocusReason);
    return handle;
}

} // namespace vantrel
