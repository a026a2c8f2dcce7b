/*
 * Builds the editor for a package's specifications: a card for each one with its values as chips,
 * and below them the table of SKUs. Both lists live in the controller, and the widgets hold only
 * indices into them, so a change to the specs has to be followed by _rebuildCards, which makes the
 * cards anew and ends by refreshing the table. Changes to single values go through the controller
 * and rebuild once it reports them carried out. A rebuild set off from inside a card is queued,
 * because it removes the widget whose event is still running.
 */
#include "page/combo/combo_mul_spec_view.h"

#include "page/combo/combo_dialogs.h"
#include "controller/combo/combo_detail_controller.h"
#include "page/combo/combo_sku_table.h"
#include "page/combo/combo_spec_dialogs.h"
#include "widget/clear_layout.h"
#include "widget/flow_layout.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The button is made without a parent and gets one when it is added to a layout. The name becomes
// its object name, and the single colour argument fills both places of %1, text and border.
QPushButton *mulSpecButton(const QString &text, const char *name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px dashed %1;"
                                         " border-radius: 4px; padding: 4px 10px; }")
                              .arg(Theme::css(Theme::accent())));
    return button;
}

// The label of a value: its text, or for a photo count "底片N张|精修M张".
QString mulSpecValueText(const ComboSpec &spec, const ComboSpecVal &value)
{
    // A temporary item joins the count flag of the spec to the text of the value, so displayText
    // alone decides the wording.
    ComboSpecItem item;
    item.isCount = spec.isPhotoCount;
    item.val = value.content;
    return item.displayText();
}

} // namespace

ComboMulSpecView::ComboMulSpecView(ComboDetailController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("comboMulSpecView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(Theme::label(QStringLiteral("套系规格"), 14, Theme::text(), true));
    // The cards get a container of their own, so clearing its layout leaves the heading and the
    // add button alone.
    auto *cards = new QWidget;
    _cards = new QVBoxLayout(cards);
    _cards->setContentsMargins(0, 0, 0, 0);
    _cards->setSpacing(10);
    column->addWidget(cards);
    _addSpec = mulSpecButton(QStringLiteral("+ 添加规格项"), "comboAddSpec");
    connect(_addSpec, &QPushButton::clicked, this, [this] {
        // The selector answers later, when this view may already be gone; the guarded pointer
        // turns null then.
        QPointer<ComboMulSpecView> self = this;
        ComboSpecDialogs::openSelector(this, _controller, [self](const ComboSpec &spec) {
            // Limit and duplicates are tested when the answer comes, not when the dialog opens,
            // because the list may have changed in between.
            if (!self || self->_controller->specList().size() >= ComboDetailController::maxSpecs
                || self->_controller->specList().contains(spec))
                return;
            self->_controller->specList().append(spec);
            // The SKUs are brought up to date before the rebuild, which ends by showing them. The
            // rebuild can run directly here, since the add button is not part of a card.
            self->_controller->updateSkuList();
            self->_rebuildCards();
        });
    });
    column->addWidget(_addSpec, 0, Qt::AlignLeft);

    // Holds the heading together with the table, so _syncTable can hide both at once.
    _tableBox = new QWidget;
    auto *tableColumn = new QVBoxLayout(_tableBox);
    tableColumn->setContentsMargins(0, 8, 0, 0);
    tableColumn->setSpacing(10);
    tableColumn->addWidget(Theme::label(QStringLiteral("规格明细"), 14, Theme::text(), true));
    _table = new ComboSkuTable;
    // The table's model is pointed at the controller's own SKU list in _syncTable, so the hook has
    // only to mark the edit.
    _table->skuModel()->onEdited = [this] { _controller->markEdited(); };
    connect(_table, &ComboSkuTable::actionRequested, this, [this](int row, const QPoint &at) {
        if (row < 0 || row >= _controller->skuList().size())
            return;
        // Read only to choose the menu's labels. The entries keep the row number instead, and
        // applyAction tests it again, as the list may have changed by the time one is picked.
        const ComboSku &sku = _controller->skuList()[row];
        QPointer<ComboMulSpecView> self = this;
        QList<MenuFlyoutItem> items;
        items << MenuFlyoutItem::entry(sku.isDefault == 1 ? QStringLiteral("取消默认") : QStringLiteral("默认"), [self, row] {
            if (self)
                self->applyAction(row, 0);
        });
        items << MenuFlyoutItem::entry(sku.status == 1 ? QStringLiteral("下架") : QStringLiteral("上架"), [self, row] {
            if (self)
                self->applyAction(row, 1);
        });
        FlyoutOptions options;
        // Converts the screen point to the window's coordinates: with the window's content
        // starting at (100, 50), a click at (400, 300) opens the menu at (300, 250).
        options.at = window()->mapFromGlobal(at);
        options.distance = 0;
        MenuFlyout::open(this, items, options);
    });
    tableColumn->addWidget(_table);
    column->addWidget(_tableBox);

    // A change of the SKUs alone refreshes only the table and leaves the cards standing.
    connect(_controller, &ComboDetailController::skusChanged, this, &ComboMulSpecView::_syncTable);
    _rebuildCards();
}

void ComboMulSpecView::_rebuildCards()
{
    clearLayout(_cards, WidgetLifetime::endsNow);
    const QList<ComboSpec> &specs = _controller->specList();
    for (int s = 0; s < specs.size(); ++s) {
        const ComboSpec &spec = specs[s];
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("comboSpecCard"));
        // Read by eventFilter as the drop target; the handle below carries the same number as the
        // start of a drag.
        card->setProperty("specIndex", s);
        card->setStyleSheet(QStringLiteral("#comboSpecCard { %1 }").arg(Theme::fillStyle(Theme::surfaceRaised(), 6)));
        auto *grid = new QVBoxLayout(card);
        grid->setContentsMargins(12, 10, 12, 12);
        grid->setSpacing(8);
        auto *head = new QHBoxLayout;
        QLabel *handle = Theme::label(QStringLiteral("\u2630"), 14, Theme::disabledText());
        handle->setObjectName(QStringLiteral("comboSpecHandle"));
        handle->setCursor(Qt::OpenHandCursor);
        handle->setProperty("specIndex", s);
        // A label has no press or release signal, so the drag is followed through this view's
        // event filter.
        handle->installEventFilter(this);
        head->addWidget(handle);
        head->addWidget(Theme::label(QStringLiteral("规格名：") + spec.title, 13, Theme::text()));
        head->addStretch(1);
        auto *close = new QPushButton(QStringLiteral("\u2715"));
        close->setObjectName(QStringLiteral("comboSpecRemove"));
        close->setFixedSize(20, 20);
        close->setCursor(Qt::PointingHandCursor);
        close->setStyleSheet(Theme::textButtonStyle(Theme::whiteAt(0.55), Theme::text()));
        // The lambdas in this loop capture positions, which are right only until the list changes.
        // This is why each change of specs or values must end in a rebuild.
        connect(close, &QPushButton::clicked, this, [this, s] { removeSpec(s); });
        head->addWidget(close);
        grid->addLayout(head);
        auto *values = new QWidget;
        auto *flow = new FlowLayout(8, values);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->addWidget(Theme::label(QStringLiteral("规格值："), 13, Theme::secondaryText()));
        for (int v = 0; v < spec.values.size(); ++v) {
            auto *chip = new QFrame;
            chip->setObjectName(QStringLiteral("comboValueChip"));
            chip->setStyleSheet(QStringLiteral("#comboValueChip { %1 }").arg(Theme::fillStyle(Theme::raisedHover(), 4)));
            auto *chipRow = new QHBoxLayout(chip);
            chipRow->setContentsMargins(10, 3, 4, 3);
            chipRow->setSpacing(4);
            auto *text = new QPushButton(mulSpecValueText(spec, spec.values[v]));
            text->setCursor(Qt::PointingHandCursor);
            text->setStyleSheet(Theme::linkButtonStyle(Theme::text()) + QStringLiteral(" QPushButton { min-width: 0; }"));
            connect(text, &QPushButton::clicked, this, [this, s, v] {
                // Works on a copy. If the index has gone out of range, value() gives an empty
                // spec, and the size test below then stops before a value is read.
                const ComboSpec spec = _controller->specList().value(s);
                if (v >= spec.values.size())
                    return;
                QPointer<ComboMulSpecView> self = this;
                ComboSpecDialogs::openValue(this, spec, spec.values[v].content, [self, s, v](const QString &typed) {
                    if (self)
                        self->editSpecValue(s, v, typed);
                });
            });
            chipRow->addWidget(text);
            auto *remove = new QPushButton(QStringLiteral("\u2715"));
            remove->setObjectName(QStringLiteral("comboValueRemove"));
            remove->setFixedSize(18, 18);
            remove->setCursor(Qt::PointingHandCursor);
            remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                                 " padding: 0; min-width: 0; font-size: 10px; }"
                                                 " QPushButton:hover { color: %2; }")
                                      .arg(Theme::css(Theme::whiteAt(0.47)), Theme::css(Theme::alert())));
            connect(remove, &QPushButton::clicked, this, [this, s, v] { removeSpecValue(s, v); });
            chipRow->addWidget(remove);
            flow->addWidget(chip);
        }
        QPushButton *add = mulSpecButton(QStringLiteral("+ 添加规格值"), "comboAddValue");
        connect(add, &QPushButton::clicked, this, [this, s] {
            const ComboSpec spec = _controller->specList().value(s);
            QPointer<ComboMulSpecView> self = this;
            // No current text is passed, as a value is being added and not changed; the chip's
            // call above passes the present content.
            ComboSpecDialogs::openValue(this, spec, std::nullopt, [self, s](const QString &typed) {
                if (self)
                    self->addSpecValue(s, typed);
            });
        });
        flow->addWidget(add);
        grid->addWidget(values);
        _cards->addWidget(card);
    }
    // The button is hidden at the limit that the selector's answer also tests.
    _addSpec->setVisible(specs.size() < ComboDetailController::maxSpecs);
    _syncTable();
}

void ComboMulSpecView::_syncTable()
{
    // Specs without values get no column: with two values in the first spec and none in the
    // second, only the first title is passed on.
    QStringList titles;
    for (const ComboSpec &spec : _controller->specList())
        if (!spec.values.isEmpty())
            titles << spec.title;
    ComboSkuModel *model = _table->skuModel();
    // Compares addresses, not contents: the first call hands over the list, later ones only reset
    // the model with new titles. The model thus relies on the controller's list staying the same
    // object.
    if (model->source() != &_controller->skuList())
        model->setSource(&_controller->skuList(), titles);
    else
        model->reset(titles);
    // Called after the rows have changed, because the height depends on them.
    _table->fitHeight();
    _tableBox->setVisible(!_controller->skuList().isEmpty());
}

bool ComboMulSpecView::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed on the drag handles alone, so a press here starts a drag. Returning
    // true keeps the label from handling it as well.
    if (event->type() == QEvent::MouseButtonPress) {
        _dragFrom = watched->property("specIndex").toInt();
        static_cast<QWidget *>(watched)->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && _dragFrom >= 0) {
        static_cast<QWidget *>(watched)->setCursor(Qt::OpenHandCursor);
        // Qt sends the release to the handle that took the press, wherever the pointer is by then,
        // so the target has to be looked up by its screen position.
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        const int from = _dragFrom;
        _dragFrom = -1;
        // Climbs from the innermost widget to the card around it, so a drop on a chip or a button
        // inside a card counts for that card. Off the cards the loop runs out and nothing moves.
        for (QWidget *w = QApplication::widgetAt(global); w; w = w->parentWidget()) {
            if (w->objectName() == QLatin1String("comboSpecCard")) {
                moveSpec(from, w->property("specIndex").toInt());
                break;
            }
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ComboMulSpecView::moveSpec(int from, int to)
{
    QList<ComboSpec> &specs = _controller->specList();
    if (from == to || from < 0 || to < 0 || from >= specs.size() || to >= specs.size())
        return;
    // The moved spec takes the target's index and those between shift by one: A, B, C with from 0
    // and to 2 becomes B, C, A.
    specs.move(from, to);
    _controller->updateSkuList();
    // The menu's hooks hold indices: the cards are made again after the
    // event that moved them has been handled.
    QMetaObject::invokeMethod(this, &ComboMulSpecView::_rebuildCards, Qt::QueuedConnection);
}

void ComboMulSpecView::removeSpec(int index)
{
    QList<ComboSpec> &specs = _controller->specList();
    if (index < 0 || index >= specs.size())
        return;
    specs.removeAt(index);
    _controller->updateSkuList();
    // Queued because the call comes from the remove button of a card that the rebuild takes away.
    // The SKUs are already up to date when it runs.
    QMetaObject::invokeMethod(this, &ComboMulSpecView::_rebuildCards, Qt::QueuedConnection);
}

void ComboMulSpecView::addSpecValue(int specIndex, const QString &text)
{
    QPointer<ComboMulSpecView> self = this;
    // Without a value index the controller adds the text as a new value. If the write is not
    // carried out, the cards stay as they are.
    _controller->saveSpecValue(specIndex, text, std::nullopt, [self](WriteEnding ending) {
        if (self && carriedOut(ending))
            self->_rebuildCards();
    });
}

void ComboMulSpecView::editSpecValue(int specIndex, int valueIndex, const QString &text)
{
    QPointer<ComboMulSpecView> self = this;
    // The same call as for adding, but the value index makes it change that value.
    _controller->saveSpecValue(specIndex, text, valueIndex, [self](WriteEnding ending) {
        if (self && carriedOut(ending))
            self->_rebuildCards();
    });
}

void ComboMulSpecView::removeSpecValue(int specIndex, int valueIndex)
{
    QPointer<ComboMulSpecView> self = this;
    _controller->removeSpecValue(specIndex, valueIndex, [self](WriteEnding ending) {
        // Queued, unlike the two methods above, because this starts from a chip's own remove
        // button and the answer may arrive while its click is still being handled.
        if (self && carriedOut(ending))
            QMetaObject::invokeMethod(self, &ComboMulSpecView::_rebuildCards, Qt::QueuedConnection);
    });
}

// Action 0 switches the default mark, and another number switches between listed and unlisted. The
// row is tested here again because it was captured when the menu opened.
void ComboMulSpecView::applyAction(int row, int action)
{
    QList<ComboSku> &skus = _controller->skuList();
    if (row < 0 || row >= skus.size())
        return;
    // A reference into the controller's list, so the changes below take effect in place.
    ComboSku &sku = skus[row];
    if (action == 0) {
        // Taking the mark away sets no other row, so a package may be left without a default.
        if (sku.isDefault == 1) {
            sku.isDefault = 0;
        } else {
            // Together with the refusal further down, this keeps an unlisted SKU from becoming the
            // default and the default from being unlisted.
            if (sku.status == 0) {
                ViewUtil::showGlobalInfoBar(QStringLiteral("不能将已下架的规格设为默认，如需默认请先上架"));
                return;
            }
            // Clearing all rows before setting one leaves a single default: with marks 1, 0, 0 and
            // row 2 chosen, they become 0, 0, 0 and then 0, 0, 1.
            for (ComboSku &other : skus)
                other.isDefault = 0;
            sku.isDefault = 1;
        }
    } else {
        if (sku.status == 1) {
            if (sku.isDefault == 1) {
                ViewUtil::showGlobalInfoBar(QStringLiteral("不能将默认规格下架，如需下架请先取消默认"));
                return;
            }
            sku.status = 0;
        } else {
            sku.status = 1;
        }
    }
    // Reached only after a real change, since both refusals return earlier. The list was changed
    // without going through the model, so the table has to be told to repaint.
    _controller->markEdited();
    _table->viewport()->update();
}

} // namespace vantrel
