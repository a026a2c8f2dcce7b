/*
 * Lets the user manage the customer dictionaries: a chip dialog to add, rename, delete and reorder
 * entries, a pane listing system and custom fields, a dialog to choose custom fields, and a small
 * name dialog. The chip dialog, the pane and the choice dialog each lease a controller, draw its
 * entries and redraw on its changed signal. The name dialog leases none: it finds its opener's
 * controller by tag and shares the typed name through it, so an opener sets that name before
 * opening it. Writes go to the controller, whose reply decides the message and whether a dialog
 * closes.
 */
#include "page/customer/customer_dict_dialog.h"

#include "page/customer/customer_pane.h"
#include "page/customer/customer_table.h"
#include "page/customer/customer_widgets.h"
#include "platform/overlay_host.h"
#include "widget/dropped_chars.h"
#include "widget/common_dialog.h"
#include "widget/flow_layout.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace vantrel {

namespace {

// The fields pane and the choice dialog both lease with this type, and a rename started from the
// choice dialog passes it on, so all of them work on the same dictionary.
constexpr qint64 kDictFieldType = 4;
// A press held this long turns into a drag, and one released sooner counts as a click. A much
// smaller value would turn slow clicks into drags.
constexpr int kDictLongPressMs = 500;

// Closes the dialog that holds the body, found through its overlay host. Without a host it does
// nothing.
void dictCloseBody(QWidget *body, const QVariant &result = {})
{
    if (OverlayHost *host = OverlayHost::of(body))
        host->closeDialog(body, result);
}

} // namespace

// A chip or a row of a dictionary list: clicks, double clicks and, where it
// may move, a long press that starts dragging it.
class DictDragItem : public QWidget
{
public:
    // manageChip carries a delete cross when draggable, choiceChip fills with the accent colour
    // when chosen, and fieldRow paints only its hover and top line because its texts are child
    // labels.
    enum Look { manageChip, choiceChip, fieldRow };

    DictDragItem(const CustomerDataDic &entry, Look look, bool draggable, QWidget *parent)
        : QWidget(parent), entry(entry), look(look), draggable(draggable)
    {
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        _press.setSingleShot(true);
        _press.setInterval(kDictLongPressMs);
        // From here the hold is a drag: mouse moves are reported, and the release ends in dropped
        // instead of clicked.
        QObject::connect(&_press, &QTimer::timeout, this, [this] {
            _dragging = true;
            if (dragStarted)
                dragStarted(this);
        });
        // The font has to be set before setEntry, which measures the name with it to fix the
        // chip's width.
        if (look != fieldRow)
            setFont(Theme::font(14));
        setEntry(entry);
    }

    // The entry shown, as a refresh read it again.
    void setEntry(const CustomerDataDic &shown)
    {
        entry = shown;
        if (look != fieldRow) {
            const QString text = entry.name.value_or(QString());
            // 16 pixels of padding on each side, and 8 more where the delete cross overhangs. A
            // name 28 pixels wide gives 60, or 68 with the cross. paintEvent takes the 8 off
            // again, so both chips are drawn 59 wide.
            setFixedSize(fontMetrics().horizontalAdvance(text) + 32 + (look == manageChip && draggable ? 8 : 0), 32);
            setToolTip(text);
        }
        update();
    }

    // The owners' handlers read this when they run, so after setEntry a rename or removal works
    // with the refreshed name and id.
    CustomerDataDic entry;
    Look look;
    bool draggable;
    bool chosen = false;
    bool dragOver = false;
    // Handlers left unset are skipped. The owner sets those its kind of item needs, and
    // DictDragHost::add sets the three drag handlers.
    std::function<void()> clicked;
    std::function<void()> doubleClicked;
    std::function<void()> deleteClicked;
    std::function<void(DictDragItem *)> dragStarted;
    std::function<void(DictDragItem *, QPoint)> dragMoved;
    std::function<void(DictDragItem *, QPoint)> dropped;

    void setDragOver(bool over)
    {
        // DictDragHost calls this on its items at every mouse move, so only a real change
        // repaints.
        if (over != dragOver) {
            dragOver = over;
            update();
        }
    }

protected:
    // The top right 16 by 16 pixels, used both for drawing the cross and for hit testing. On a
    // chip 68 wide it covers x from 52 to 67.
    QRect deleteRect() const { return QRect(width() - 16, 0, 16, 16); }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // A press on the cross does not start the timer, so it can't become a drag. The deletion
        // itself waits for the release.
        if (look == manageChip && draggable && deleteRect().contains(event->position().toPoint())) {
            _onDelete = true;
            return;
        }
        if (draggable)
            _press.start();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Moves during the hold are ignored and don't cancel it. The position is global because
        // the host compares it with other items.
        if (_dragging && dragMoved)
            dragMoved(this, event->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // The press state is copied and cleared before a handler runs, so a handler that opens a
        // dialog leaves no half-finished press or drag behind.
        const bool wasDragging = _dragging;
        const bool onDelete = _onDelete;
        _press.stop();
        _dragging = false;
        _onDelete = false;
        // The release after a drag is a drop wherever it lands, so this comes before the test that
        // the pointer is still inside the item.
        if (wasDragging) {
            if (dropped)
                dropped(this, event->globalPosition().toPoint());
            return;
        }
        // Moving off the item before releasing cancels the click or the deletion.
        if (!rect().contains(event->position().toPoint()))
            return;
        if (onDelete) {
            // Both the press and the release must be on the cross. Sliding off it onto the chip
            // does nothing, not even a click.
            if (deleteRect().contains(event->position().toPoint()) && deleteClicked)
                deleteClicked();
            return;
        }
        if (clicked)
            clicked();
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // Qt sends this event in place of the second press, so holding the second press starts no
        // drag.
        _press.stop();
        if (event->button() == Qt::LeftButton && doubleClicked)
            doubleClicked();
    }
    // The hover look is read from underMouse while painting, so entering and leaving only have to
    // ask for a repaint.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool hovered = underMouse();
        if (look == fieldRow) {
            if (hovered)
                painter.fillRect(rect(), QColor(255, 255, 255, 12));
            // The top line doubles as the drop mark: one pixel in the divider colour normally, two
            // pixels in white while a dragged row is over this one.
            painter.fillRect(QRect(0, 0, width(), dragOver ? 2 : 1), dragOver ? QColor(Qt::white) : Theme::divider());
            return;
        }
        // The chip is drawn 4 pixels below the top and, with a cross, 8 pixels short of the right
        // edge, so the cross can sit over its corner within the widget. The half pixels keep the
        // outline sharp.
        const QRectF chip = QRectF(rect()).adjusted(0.5, 4.5, look == manageChip && draggable ? -8.5 : -0.5, -0.5);
        QColor fill = Theme::surfaceRaised();
        QColor ink = Theme::text();
        if (look == choiceChip && chosen) {
            fill = Theme::accent();
            ink = Qt::black;
        }
        if (look == manageChip && hovered)
            fill = fill.darker(140);
        painter.setPen(look == choiceChip && hovered ? QPen(Theme::accent(), 1) : QPen(Qt::NoPen));
        painter.setBrush(fill);
        painter.drawRoundedRect(chip, 4, 4);
        // A white bar on the left edge marks this chip as the one a drop would land on.
        if (dragOver)
            painter.fillRect(QRectF(chip.left(), chip.top(), 3, chip.height()), Qt::white);
        painter.setPen(look == manageChip && hovered ? ink.darker(130) : ink);
        painter.drawText(chip, Qt::AlignCenter, entry.name.value_or(QString()));
        // Drawn last so that it lies over the chip's corner.
        if (look == manageChip && draggable) {
            const QRectF cross = deleteRect().adjusted(1, 1, -1, -1);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xFF, 0x50, 0x50));
            painter.drawEllipse(cross);
            painter.setPen(QPen(Qt::white, 1.4));
            const QPointF c = cross.center();
            painter.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
            painter.drawLine(c + QPointF(3, -3), c + QPointF(-3, 3));
        }
    }

private:
    QTimer _press;
    bool _dragging = false;
    bool _onDelete = false;
};

// ---- dragging ----

DictDragHost::DictDragHost(QWidget *surface, CustomerDataDicManageController *controller)
    : QObject(surface), _surface(surface), _controller(controller)
{
}

// Registers an item as a possible drag source and drop target and replaces its drag handlers.
// Items kept over a rebuild are added again, so clear has to run first or they would be listed
// twice.
void DictDragHost::add(DictDragItem *item)
{
    _items.append(item);
    item->dragStarted = [this](DictDragItem *dragged) {
        delete _ghost;
        // The ghost is a child of the window, not of the surface, so it can follow the pointer
        // beyond the dialog's edge.
        _ghost = new QLabel(dragged->entry.name.value_or(QString()), _surface->window());
        _ghost->setFont(Theme::font(14));
        _ghost->setStyleSheet(QStringLiteral("QLabel { background: #E8E8EA; color: #18181A; border-radius: 4px;"
                                             " padding: 6px 14px; }"));
        // The ghost moves along with the pointer and must not take mouse events from the widgets
        // under it.
        _ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
        _ghost->adjustSize();
        _ghost->show();
        _ghost->raise();
        // Places the ghost and the drop mark at once. Otherwise they would wait for the first
        // mouse move after the long press.
        _moved(dragged, QCursor::pos());
    };
    item->dragMoved = [this](DictDragItem *dragged, QPoint at) { _moved(dragged, at); };
    item->dropped = [this](DictDragItem *dragged, QPoint at) { _dropped(dragged, at); };
}

void DictDragHost::clear()
{
    // Forgets the items without deleting them, as they belong to the dialog. A rebuild can arrive
    // in the middle of a drag, so the ghost goes too, and later moves find none to move.
    _items.clear();
    delete _ghost;
    _ghost = nullptr;
}

// Returns the first draggable item under the point, or null. Hidden items are skipped because a
// rebuild hides discarded ones before they are deleted. The dragged item itself can be returned
// too.
DictDragItem *DictDragHost::_itemAt(const QPoint &globalPos) const
{
    for (const QPointer<DictDragItem> &item : _items)
        if (item && item->isVisible() && item->draggable && item->rect().contains(item->mapFromGlobal(globalPos)))
            return item;
    return nullptr;
}

void DictDragHost::_moved(DictDragItem *dragged, const QPoint &globalPos)
{
    // Global coordinates are mapped into the window that holds the ghost. The offset of 8 pixels
    // keeps the name clear of the pointer.
    if (_ghost)
        _ghost->move(_ghost->parentWidget()->mapFromGlobal(globalPos) + QPoint(8, 8));
    DictDragItem *over = _itemAt(globalPos);
    // Every item is set, not just the one under the pointer, so the mark leaves the previous
    // target. The dragged item is not marked when the pointer is over itself.
    for (const QPointer<DictDragItem> &item : _items)
        if (item)
            item->setDragOver(item == over && item != dragged);
}

void DictDragHost::_dropped(DictDragItem *dragged, const QPoint &globalPos)
{
    delete _ghost;
    _ghost = nullptr;
    // The target is looked up again at the release point instead of being kept from the last move.
    DictDragItem *target = _itemAt(globalPos);
    for (const QPointer<DictDragItem> &item : _items)
        if (item)
            item->setDragOver(false);
    if (!target || !dragged->entry.id || !target->entry.id)
        return;
    // Only the ids go into the deferred call, since the items may be gone when it runs. The host
    // is the timer's context, so the call is dropped if the host is destroyed first.
    const qint64 draggedId = *dragged->entry.id;
    const qint64 targetId = *target->entry.id;
    // The items are rebuilt by the move: the drop is handled after this event.
    QTimer::singleShot(0, this, [this, draggedId, targetId] { dropOn(draggedId, targetId); });
}

void DictDragHost::dropOn(qint64 draggedId, qint64 targetId)
{
    if (!_controller)
        return;
    // The reply can arrive after the dialog has closed. The message is then skipped, while the
    // move itself has already been sent.
    QPointer<QWidget> surface(_surface);
    _controller->drop(draggedId, targetId, [surface](WriteEnding ending) {
        if (surface)
            CustomerWidgets::saved(surface, ending, QStringLiteral("排序成功"));
    });
}

// ---- management dialog ----

CustomerDataDicEditManageDialog::CustomerDataDicEditManageDialog(qint64 type, QWidget *parent)
    : QWidget(parent), _type(type)
{
    // Taken first, because the drag host, the signal connection and the first _rebuild below all
    // use the controller.
    _lease = Registry::shared().leaseNew<CustomerDataDicManageController>(type, QString());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    _chipHost = new QWidget(this);
    _chips = new FlowLayout(12, 10, _chipHost);
    _chips->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_chipHost);
    auto *add = customerLink(QStringLiteral("+添加") + CustomerDataDicManageController::manageWord(type), this);
    connect(add, &QPushButton::clicked, this, &CustomerDataDicEditManageDialog::openCreate);
    layout->addWidget(add, 0, Qt::AlignLeft);
    layout->addStretch();
    setMinimumWidth(520);
    // Has to exist before the first _rebuild, which clears it and adds the chips to it.
    _drag = new DictDragHost(this, controller());
    connect(controller(), &CustomerDataDicManageController::changed, this, &CustomerDataDicEditManageDialog::_rebuild);
    // Shows what the controller holds now. After this, only the changed signal brings a rebuild.
    _rebuild();
}

CustomerDataDicEditManageDialog::~CustomerDataDicEditManageDialog() = default;

DialogHandle CustomerDataDicEditManageDialog::open(QWidget *context, qint64 type)
{
    CommonDialogOptions options;
    options.title = CustomerDataDicManageController::manageTitle(type);
    options.maxWidth = 600;
    options.maxHeight = 560;
    options.showCloseButton = true;
    return ViewUtil::showMyDialog(context, new CommonDialog(new CustomerDataDicEditManageDialog(type), options));
}

void CustomerDataDicEditManageDialog::_rebuild()
{
    // The chips are kept by entry: a refresh gives each its entry again and
    // puts them in the new order; only the chips of entries gone go.
    _drag->clear();
    // Deleting a layout item leaves its widget alive, so the chips survive and can be put back in
    // the new order.
    while (QLayoutItem *item = _chips->takeAt(0))
        delete item;
    QHash<qint64, DictDragItem *> held;
    // All earlier chips start as held, and each entry takes its own out. With chips 1, 2, 3 and
    // entries 3, 1, 4, chips 3 and 1 are reused in that order, 4 is created, and 2 remains to be
    // removed at the end.
    held.swap(_chipById);
    // The member list is emptied before its old chips are dropped. They go through deleteLater
    // because a rebuild may run inside an event of one of them, and are hidden at once because
    // deletion waits for the event loop.
    for (DictDragItem *chip : std::exchange(_unkeyedChips, {})) {
        chip->hide();
        chip->deleteLater();
    }
    CustomerDataDicManageController *c = controller();
    // The conditional yields a list of its own, so the loop does not walk the controller's list
    // directly. Without a controller it is empty and the chips are removed.
    for (const CustomerDataDic &entry : c ? c->dics() : QList<CustomerDataDic>()) {
        const qint64 id = entry.id.value_or(0);
        const bool own = !CustomerDataDicManageController::isSystem(entry);
        // An entry read without an id gets a chip of its own each time.
        DictDragItem *chip = entry.id ? held.take(id) : nullptr;
        // A chip is reused only while its entry stays on the same side, system or own. The
        // handlers and the cross depend on that, so a changed entry gets a fresh chip without
        // leftover handlers.
        if (chip && chip->draggable == own) {
            chip->setEntry(entry);
        } else {
            if (chip) {
                chip->hide();
                chip->deleteLater();
            }
            chip = new DictDragItem(entry, DictDragItem::manageChip, own, _chipHost);
        }
        if (own) {
            // The handlers are stored in the chip they capture, so they don't outlive it, and they
            // read its entry only when run.
            chip->doubleClicked = [this, chip] { openRename(chip->entry); };
            chip->deleteClicked = [this, chip] { confirmDelete(chip->entry); };
            // System chips are not added, so they can neither be dragged nor serve as a drop
            // target.
            _drag->add(chip);
        } else {
            chip->clicked = [this] { refuseSystem(); };
        }
        _chips->addWidget(chip);
        chip->show();
        if (entry.id)
            _chipById.insert(id, chip);
        else
            _unkeyedChips.append(chip);
    }
    // What is still held belongs to entries that are no longer in the list.
    for (DictDragItem *gone : std::as_const(held)) {
        gone->hide();
        gone->deleteLater();
    }
    // A different number or width of chips can change the height the flow layout needs, so the
    // outer layout is told to ask again.
    _chipHost->updateGeometry();
}

void CustomerDataDicEditManageDialog::refuseSystem()
{
    ViewUtil::showGlobalInfoBar(QStringLiteral("系统") + CustomerDataDicManageController::manageWord(_type)
                                    + QStringLiteral("不可编辑"),
                                {}, InfoBarSeverity::warning);
}

void CustomerDataDicEditManageDialog::openCreate()
{
    // The name dialog fills its box from the controller's name while it is constructed, so the
    // name left from an earlier edit has to be cleared before opening.
    if (controller())
        controller()->name.reset();
    CustomerDataDicEditDialog::open(this, std::nullopt, _type, QString());
}

void CustomerDataDicEditManageDialog::openRename(const CustomerDataDic &entry)
{
    // The old name goes two ways: through the controller to fill the box, and as an argument that
    // save compares with the typed text.
    if (controller())
        controller()->name = entry.name;
    CustomerDataDicEditDialog::open(this, entry.id, _type, QString(), entry.name);
}

void CustomerDataDicEditManageDialog::confirmDelete(const CustomerDataDic &entry)
{
    // Name and id are copied because the entry belongs to a chip, which a refresh may change or
    // remove while the question is open.
    const QString name = entry.name.value_or(QString());
    const qint64 id = entry.id.value_or(0);
    QPointer<CustomerDataDicEditManageDialog> self(this);
    ConfirmDialogOptions options;
    options.confirmText = QStringLiteral("确认");
    // The dialog is checked twice, since it can close while the question is open and again while
    // the deletion is under way.
    options.callback = [self, name, id] {
        if (!self || !self->controller())
            return;
        self->controller()->deleteDataDic(id, [self, name](WriteEnding ending) {
            if (self)
                CustomerWidgets::saved(self, ending, QStringLiteral("删除【%1】成功").arg(name));
        });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确认删除【%1】吗？").arg(name), options);
}

// ---- name dialog ----

CustomerDataDicEditDialog::CustomerDataDicEditDialog(std::optional<qint64> id, qint64 type, QString tag,
                                                     std::optional<QString> oldName, QWidget *parent)
    : QWidget(parent), _id(id), _type(type), _tag(std::move(tag)), _oldName(std::move(oldName))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(Theme::label(QStringLiteral("*"), 14, Theme::error(), false, this));
    row->addWidget(Theme::label(QStringLiteral("名称："), 14, Theme::text(), false, this));
    _box = new QLineEdit(this);
    _box->setPlaceholderText(QStringLiteral("输入名称"));
    _box->setMaxLength(50);
    DroppedChars::apply(_box);
    _box->setFixedHeight(34);
    // setText does not emit textEdited, so this first fill neither writes back to the controller
    // nor shows an error on an empty box.
    if (CustomerDataDicManageController *c = _controller())
        _box->setText(c->name.value_or(QString()));
    row->addWidget(_box, 1);
    layout->addLayout(row);
    _error = Theme::label(QString(), 12, Theme::error(), false, this);
    _error->setContentsMargins(56, 0, 0, 0);
    // The height is kept even without a message, so the buttons don't jump when an error appears.
    _error->setFixedHeight(18);
    layout->addWidget(_error);
    // Each edit by the user goes to the controller at once, so the shared name matches the box
    // before save is pressed.
    connect(_box, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (CustomerDataDicManageController *c = _controller())
            c->name = text;
        _validate();
    });
    connect(_box, &QLineEdit::returnPressed, this, &CustomerDataDicEditDialog::save);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = customerButton(QStringLiteral("取消"), false, this);
    connect(cancel, &QPushButton::clicked, this, [this] { dictCloseBody(this); });
    _ok = customerButton(QStringLiteral("保存"), true, this);
    connect(_ok, &QPushButton::clicked, this, &CustomerDataDicEditDialog::save);
    buttons->addWidget(cancel);
    buttons->addWidget(_ok);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

QString CustomerDataDicEditDialog::titleFor(std::optional<qint64> id, qint64 type)
{
    return (id ? QStringLiteral("编辑") : QStringLiteral("添加")) + CustomerDataDicManageController::editWord(type);
}

DialogHandle CustomerDataDicEditDialog::open(QWidget *context, std::optional<qint64> id, qint64 type,
                                             const QString &tag, std::optional<QString> oldName)
{
    CommonDialogOptions options;
    options.title = titleFor(id, type);
    options.maxWidth = 460;
    options.showCloseButton = true;
    return ViewUtil::showMyDialog(context,
                                  new CommonDialog(new CustomerDataDicEditDialog(id, type, tag, std::move(oldName)), options));
}

// Looked up at each use instead of being kept, because the lease belongs to the opener. Callers
// have to handle null.
CustomerDataDicManageController *CustomerDataDicEditDialog::_controller() const
{
    return Registry::shared().find<CustomerDataDicManageController>(_tag);
}

QString CustomerDataDicEditDialog::errorText() const
{
    return _error->text();
}

void CustomerDataDicEditDialog::_validate()
{
    // Only an empty box is an error. The text is not trimmed here.
    _error->setText(_box->text().isEmpty() ? QStringLiteral("名称不能为空") : QString());
}

void CustomerDataDicEditDialog::save()
{
    CustomerDataDicManageController *c = _controller();
    // Runs before the early return, so that pressing save on an empty box shows the reason.
    _validate();
    // A disabled button means a write is under way. The check is needed here as well because Enter
    // in the box calls save without going through the button.
    if (!c || _box->text().isEmpty() || !_ok->isEnabled())
        return;
    c->name = _box->text();
    // A new entry is sent straight away. Only a rename asks for confirmation.
    if (!_id) {
        _send();
        return;
    }
    // An unchanged name closes the dialog without a write. If no old name was given, the two are
    // never equal and the question is asked.
    if (c->name == _oldName) {
        dictCloseBody(this);
        return;
    }
    // Only "确认" (or Enter) goes on; "再想想", Esc and a click outside keep the old name.
    QPointer<CustomerDataDicEditDialog> self(this);
    ConfirmDialogOptions options;
    options.confirmText = QStringLiteral("确认");
    options.callback = [self] {
        if (self)
            self->_send();
    };
    // Both names go into one arg call, so a "%2" inside the old name is left as text and not
    // replaced by the new one.
    ViewUtil::showConfirmDialog(this,
                                QStringLiteral("确认修改【%1】为【%2】吗？").arg(_oldName.value_or(QString()), *c->name),
                                options);
}

void CustomerDataDicEditDialog::_send()
{
    CustomerDataDicManageController *c = _controller();
    if (!c)
        return;
    QPointer<CustomerDataDicEditDialog> self(this);
    // The write waits behind the loading dialog; the typed name stays
    // unless the backend holds it.
    const auto finish = [self](WriteEnding ending) {
        if (!self)
            return;
        // Enabled again whatever the ending, so a failed write can be tried again from the same
        // dialog.
        self->_ok->setEnabled(true);
        if (CustomerWidgets::saved(self, ending, QStringLiteral("成功")))
            dictCloseBody(self);
    };
    CustomerDataDic entry;
    entry.name = c->name;
    // Switched off before the call. If the reply came before the call returned, switching it off
    // afterwards would leave it off for good.
    _ok->setEnabled(false);
    // An update carries the id and the name, while a new entry carries the type and the name and
    // has no id.
    if (_id) {
        entry.id = _id;
        c->updateDataDic(entry, finish);
    } else {
        entry.type = _type;
        c->createDataDic(entry, finish);
    }
}

// ---- custom fields pane ----

CustomerFieldsPane::CustomerFieldsPane(QWidget *parent) : QWidget(parent)
{
    // The pane and the choice dialog lease under different tags, so each keeps a typed name and a
    // list of its own although the type is the same.
    _lease = Registry::shared().leaseTagged<CustomerDataDicManageController>(CustomerDataDicManageController::paneTag(),
                                                                             kDictFieldType,
                                                                             CustomerDataDicManageController::paneTag());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 20);
    layout->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->addWidget(Theme::label(QStringLiteral("客户字段"), 18, Theme::text(), true, this));
    header->addSpacing(12);
    auto *add = customerButton(QStringLiteral("+ 添加字段"), true, this);
    connect(add, &QPushButton::clicked, this, &CustomerFieldsPane::openChoice);
    header->addWidget(add);
    header->addStretch();
    auto *close = customerLink(QStringLiteral("\u2715"), this);
    close->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; background: transparent; }")
                             .arg(Theme::textStyle(Theme::text(), 18)));
    connect(close, &QPushButton::clicked, this, [this] { dictCloseBody(this); });
    header->addWidget(close);
    layout->addLayout(header);

    // The heading and the system rows share these margins and the 3 to 2 to 1 widths. _newFieldRow
    // repeats the same numbers for custom rows, so they have to be changed together.
    const auto columns = [](QWidget *a, QWidget *b, QWidget *c) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(16, 0, 16, 0);
        row->addWidget(a, 3);
        row->addWidget(b, 2);
        row->addWidget(c, 1);
        return row;
    };
    auto *headings = new QWidget(this);
    headings->setFixedHeight(40);
    headings->setObjectName(QStringLiteral("fieldHeadings"));
    headings->setStyleSheet(QStringLiteral("#fieldHeadings { %1 }").arg(Theme::fillStyle(Theme::whiteAt(0.05), 4)));
    headings->setLayout(columns(Theme::label(QStringLiteral("字段名称"), 14, Theme::secondaryText(), false, headings),
                                Theme::label(QStringLiteral("类型"), 14, Theme::secondaryText(), false, headings),
                                Theme::label(QStringLiteral("操作"), 14, Theme::secondaryText(), false, headings)));
    layout->addWidget(headings);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _rowHost = new QWidget;
    _rows = new QVBoxLayout(_rowHost);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    // The system rows are built once and stay at the top of the layout. _rebuild only touches the
    // custom rows that follow them.
    for (const QString &title : systemFields()) {
        auto *row = new DictDragItem(CustomerDataDic(), DictDragItem::fieldRow, false, _rowHost);
        row->setFixedHeight(44);
        row->setLayout(columns(Theme::label(title, 14, Theme::text(), false, row), Theme::label(QStringLiteral("系统字段"), 14, Theme::secondaryText(), false, row),
                               new QWidget(row)));
        row->clicked = [] {
            ViewUtil::showGlobalInfoBar(QStringLiteral("系统字段不可编辑"), {}, InfoBarSeverity::warning);
        };
        _rows->addWidget(row);
    }
    // Keeps the rows at the top when there are few. Custom rows are inserted before this stretch.
    _rows->addStretch();
    scroll->setWidget(_rowHost);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns the background fill on for the widget it is given.
    _rowHost->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
    setMinimumSize(640, 560);

    _drag = new DictDragHost(this, controller());
    connect(controller(), &CustomerDataDicManageController::changed, this, &CustomerFieldsPane::_rebuild);
    _rebuild();
}

CustomerFieldsPane::~CustomerFieldsPane() = default;

QStringList CustomerFieldsPane::systemFields()
{
    QStringList titles;
    const auto &columns = CustomerTableWidget::headConfMap();
    // Takes every column title except the last. Five columns give the titles at 0 to 3, and an
    // empty list gives none.
    for (qsizetype i = 0; i + 1 < columns.size(); ++i)
        titles.append(columns.at(i).title);
    return titles;
}

DialogHandle CustomerFieldsPane::open(QWidget *context)
{
    CommonDialogOptions options;
    options.showTitleBar = false;
    options.maxWidth = 720;
    options.maxHeight = 640;
    options.expandBody = true;
    return ViewUtil::showMyDialog(context, new CommonDialog(new CustomerFieldsPane, options));
}

DictDragItem *CustomerFieldsPane::_newFieldRow(const CustomerDataDic &field)
{
    auto *row = new DictDragItem(field, DictDragItem::fieldRow, true, _rowHost);
    row->setFixedHeight(44);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    auto *name = Theme::label(QString(), 14, Theme::text(), false, row);
    // _rebuild finds the label by this name to fill in the text, which is why the label starts
    // empty.
    name->setObjectName(QStringLiteral("fieldName"));
    layout->addWidget(name, 3);
    layout->addWidget(Theme::label(QStringLiteral("自定义字段"), 14, Theme::secondaryText(), false, row), 2);
    auto *remove = customerLink(QStringLiteral("移除"), row);
    // The row's entry is read at the click, so the question shows the name from the latest
    // refresh.
    connect(remove, &QPushButton::clicked, this, [this, row] { confirmRemove(row->entry); });
    auto *cell = new QHBoxLayout;
    cell->addWidget(remove);
    cell->addStretch();
    layout->addLayout(cell, 1);
    return row;
}

void CustomerFieldsPane::_rebuild()
{
    // The rows are kept by field: a refresh sets their names and order;
    // only the rows of fields no longer in use go.
    _drag->clear();
    QHash<qint64, DictDragItem *> held;
    for (DictDragItem *row : std::as_const(_fieldRows)) {
        _rows->removeWidget(row);
        // A row without an id, or with an id already held, can't be matched to a field and is
        // dropped. Its field, if still listed, gets a new row.
        if (row->entry.id && !held.contains(*row->entry.id)) {
            held.insert(*row->entry.id, row);
        } else {
            row->hide();
            row->deleteLater();
        }
    }
    _fieldRows.clear();
    CustomerDataDicManageController *c = controller();
    // The layout index of the first custom row, which must equal the number of system rows built
    // in the constructor. With 8 of them at 0 to 7, custom rows go to 8, 9 and so on, and the
    // stretch stays last.
    const int first = int(systemFields().size());
    for (const CustomerDataDic &field : c ? c->dics() : QList<CustomerDataDic>()) {
        // Taking the row out of held marks it as still in use. Whatever is left there after the
        // loop is removed.
        DictDragItem *row = field.id ? held.take(*field.id) : nullptr;
        if (!row)
            row = _newFieldRow(field);
        row->setEntry(field);
        auto *name = row->findChild<QLabel *>(QStringLiteral("fieldName"));
        name->setText(field.name.value_or(QString()));
        name->setToolTip(field.name.value_or(QString()));
        _rows->insertWidget(first + int(_fieldRows.size()), row);
        row->show();
        _fieldRows.append(row);
        _drag->add(row);
    }
    for (DictDragItem *gone : std::as_const(held)) {
        gone->hide();
        gone->deleteLater();
    }
}

void CustomerFieldsPane::openChoice()
{
    CustomerDataDicChoiceExtFieldsDialog::open(this);
}

void CustomerFieldsPane::confirmRemove(const CustomerDataDic &field)
{
    // Only the id is kept for the callback, since the row that owns the field may be gone by the
    // time the user confirms.
    const qint64 id = field.id.value_or(0);
    QPointer<CustomerFieldsPane> self(this);
    ConfirmDialogOptions options;
    options.titleSize = 20;
    options.content = QStringLiteral("该操作不可撤销");
    options.confirmText = QStringLiteral("确认");
    options.callback = [self, id] {
        if (!self || !self->controller())
            return;
        self->controller()->unchoiceDataDics({id}, [self](WriteEnding ending) {
            if (self)
                CustomerWidgets::saved(self, ending, QStringLiteral("移除成功"));
        });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确认移除【%1】吗？").arg(field.name.value_or(QString())), options);
}

// ---- choice of custom fields ----

CustomerDataDicChoiceExtFieldsDialog::CustomerDataDicChoiceExtFieldsDialog(QWidget *parent) : QWidget(parent)
{
    _lease = Registry::shared().leaseTagged<CustomerDataDicManageController>(
        CustomerDataDicManageController::choiceTag(), kDictFieldType, CustomerDataDicManageController::choiceTag());
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(24, 16, 24, 20);
    setMinimumWidth(520);
    connect(controller(), &CustomerDataDicManageController::changed, this,
            &CustomerDataDicChoiceExtFieldsDialog::_rebuild);
    _rebuild();
}

CustomerDataDicChoiceExtFieldsDialog::~CustomerDataDicChoiceExtFieldsDialog() = default;

DialogHandle CustomerDataDicChoiceExtFieldsDialog::open(QWidget *context)
{
    CommonDialogOptions options;
    options.title = QStringLiteral("请选择需要的字段");
    options.maxWidth = 600;
    options.showCloseButton = true;
    return ViewUtil::showMyDialog(context, new CommonDialog(new CustomerDataDicChoiceExtFieldsDialog, options));
}

void CustomerDataDicChoiceExtFieldsDialog::_rebuild()
{
    CustomerDataDicManageController *c = controller();
    // A choice toggled, or the same fields read again: the chips stay and
    // show whether they are chosen.
    QList<qint64> ids;
    // The ids in display order tell whether the chips can stay. The same fields in another order,
    // such as 5, 3 after 3, 5, count as a change and are built anew.
    for (const CustomerDataDic &field : c ? c->dics() : QList<CustomerDataDic>())
        ids.append(field.id.value_or(0));
    // Keeping the chips lets a double click reach the same widget although its first click has
    // already changed the choice. A non-empty id list also means there is a controller, and _chips
    // has one chip for each id.
    if (_content && !ids.isEmpty() && ids == _chipIds) {
        const QList<CustomerDataDic> &fields = c->dics();
        for (qsizetype i = 0; i < _chips.size(); ++i) {
            _chips.at(i)->setEntry(fields.at(i));
            // setEntry has only scheduled the repaint, so a choice set after it is still in time
            // to be drawn.
            _chips.at(i)->chosen = c->isChosen(ids.at(i));
        }
        return;
    }
    _chipIds = ids;
    // These point into the old content, so they are reset before it is deleted. With no fields to
    // offer, _ok stays null.
    _chips.clear();
    _ok = nullptr;
    if (_content) {
        // A toggle runs inside a chip's own mouse event, so the old content is not deleted
        // directly. Hiding it keeps it from showing beside the new content until then.
        _content->hide();
        _content->deleteLater();
    }
    _content = new QWidget(this);
    auto *layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    _layout->addWidget(_content);
    if (!c || c->dics().isEmpty()) {
        auto *none = Theme::label(QStringLiteral("暂无可添加的字段"), 14, Theme::secondaryText(), false, _content);
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(80);
        layout->addWidget(none);
        // A widget added to a parent that is already visible stays hidden until it is shown.
        _content->show();
        return;
    }
    layout->addWidget(Theme::label(QStringLiteral("请选择需要的字段"), 16, Theme::text(), true, _content), 0,
                      Qt::AlignHCenter);
    auto *chipHost = new QWidget(_content);
    auto *chips = new FlowLayout(12, 10, chipHost);
    chips->setContentsMargins(0, 0, 0, 0);
    for (const CustomerDataDic &field : c->dics()) {
        auto *chip = new DictDragItem(field, DictDragItem::choiceChip, false, chipHost);
        _chips.append(chip);
        const qint64 id = field.id.value_or(0);
        chip->chosen = c->isChosen(id);
        QPointer<CustomerDataDicManageController> guard(c);
        // A click only changes the controller. The chip's look follows when changed brings
        // _rebuild.
        chip->clicked = [guard, id] {
            if (guard)
                guard->toggleChosen(id);
        };
        // The first release of a double click has already toggled the choice. The second one
        // toggles it back if it reaches the chip.
        chip->doubleClicked = [this, chip] {
            const CustomerDataDic field = chip->entry;
            if (controller())
                controller()->name = field.name;
            CustomerDataDicEditDialog::open(this, field.id, kDictFieldType, CustomerDataDicManageController::choiceTag(),
                                            field.name);
        };
        chips->addWidget(chip);
    }
    layout->addWidget(chipHost);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = customerButton(QStringLiteral("取消"), false, _content);
    connect(cancel, &QPushButton::clicked, this, [this] { dictCloseBody(this); });
    _ok = customerButton(QStringLiteral("确定"), true, _content);
    connect(_ok, &QPushButton::clicked, this, &CustomerDataDicChoiceExtFieldsDialog::confirm);
    buttons->addWidget(cancel);
    buttons->addWidget(_ok);
    buttons->addStretch();
    layout->addLayout(buttons);
    _content->show();
}

void CustomerDataDicChoiceExtFieldsDialog::confirm()
{
    CustomerDataDicManageController *c = controller();
    // A disabled button means the earlier write has not ended yet, so a second one is not sent.
    if (!c || (_ok && !_ok->isEnabled()))
        return;
    // "确定" stays off until the write has ended.
    QPointer<QPushButton> button(_ok);
    if (button)
        button->setEnabled(false);
    QPointer<CustomerDataDicChoiceExtFieldsDialog> self(this);
    // The button is guarded apart from the dialog, because a rebuild during the write can replace
    // it while the dialog stays open. The dialog closes only when saved returns true, so after a
    // failure the choice can be sent again.
    c->choiceDataDics([self, button](WriteEnding ending) {
        if (button)
            button->setEnabled(true);
        if (self && CustomerWidgets::saved(self, ending, QStringLiteral("选择成功")))
            dictCloseBody(self);
    });
}

namespace {

// The pane's dictionary buttons and "客户字段" open these dialogs.
const bool dictScreensSet = [] {
    CustomerPane::screens().dictionary = [](QWidget *context, int type) {
        CustomerDataDicEditManageDialog::open(context, type);
    };
    CustomerPane::screens().fields = [](QWidget *context) { CustomerFieldsPane::open(context); };
    return true;
}();

} // namespace

} // namespace vantrel
