/*
 * Lets the user create or edit a plan in a form over a PlanEditController. The form is built once;
 * after that each `changed` signal runs `_refresh`, which brings the pay status and the time,
 * package and people rows in line with the controller. Those three rows keep a key of what they
 * show and are rebuilt only when it differs. Text boxes are left out of the refresh, so code that
 * changes their values in the controller must also fill the boxes. Typed money, address and remark
 * go to the controller at once, while name and phone wait in their boxes until saving. Loading
 * starts 100 ms after construction, and a failed opening closes the dialog.
 */
#include "page/schedule/plan_dialogs.h"

#include "page/schedule/plan_dialog_parts.h"

#include "page/project/project_plan_dialogs.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/schedule/plan_pickers.h"
#include "utils/common_util.h"
#include "widget/dropped_chars.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/flow_layout.h"
#include "widget/picker/my_date_picker.h"
#include "widget/picker/my_time_picker.h"
#include "widget/read_failed_view.h"
#include "widget/typing_limit.h"
#include "widget/view_util.h"
#include "widget/theme.h"
#include "widget/done_bar.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace vantrel {

// --- "创建计划" / "编辑计划" ---

namespace {

// The label is rich text even without the star, so its text is read as HTML. The fixed width of 72
// lines the boxes up below each other, and an empty label serves as an indent of the same width.
QLabel *planDlgRowLabel(const QString &label, bool required)
{
    auto *name = Theme::label((required ? QStringLiteral("<span style='color:%1'>*</span> ").arg(Theme::error().name()) : QString())
                              + label);
    name->setTextFormat(Qt::RichText);
    name->setFixedWidth(72);
    name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return name;
}

QLineEdit *planDlgMoneyBox(const QString &placeholder)
{
    auto *box = new QLineEdit;
    box->setPlaceholderText(placeholder);
    TypingLimit::apply(box, TypingLimit::amount(), 5);
    box->setFixedHeight(32);
    return box;
}

// Cents become yuan before formatting: 12345 is passed on as 123.45. No amount gives an empty
// text, so the box shows its placeholder, while 0 counts as an amount and is formatted.
QString planDlgMoneyText(const std::optional<qint64> &cents)
{
    return cents ? CommonUtil::formatPrice(double(*cents) / 100) : QString();
}

// Makes one of two buttons: with a `face`, a plain button holding that widget; without one, a
// dashed circle with "+", its radius of 17 being half of the 34 size. The layout makes the button
// the parent of the face, which lets clicks through to it.
QPushButton *planDlgRoundButton(QWidget *face, const QString &tip)
{
    auto *button = new QPushButton;
    button->setFixedSize(34, 34);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    button->setStyleSheet(face ? QStringLiteral("QPushButton { border: none; background: transparent; }")
                               : QStringLiteral("QPushButton { border: 1px dashed %1; border-radius: 17px; %2"
                                                " background: transparent; }")
                                     .arg(Theme::css(Theme::faintText()), Theme::textStyle(Theme::text())));
    if (face) {
        auto *inside = new QHBoxLayout(button);
        inside->setContentsMargins(0, 0, 0, 0);
        face->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(face);
    } else {
        button->setText(QStringLiteral("+"));
    }
    return button;
}

} // namespace

PlanEditDialog::PlanEditDialog(Opening opening, QWidget *parent) : QWidget(parent)
{
    _controller = new PlanEditController(std::move(opening), this);
    // Set before anything is loaded or saved, so the editor follows the same permission check as
    // the other plan screens, including one set by a test.
    _controller->setPermissionTest(planAllowed);
    // Has to come before the connections and the first `_refresh`, which use the widgets made here
    // without checking them for null.
    _build();
    connect(_controller, &PlanEditController::changed, this, &PlanEditDialog::_refresh);
    connect(_controller, &PlanEditController::readFailed, this, &ReadFailedView::showErrorBar);
    // Fills the boxes that `_refresh` leaves alone. Name and phone come with the signal, the other
    // values are read from the controller. `setText` does not emit `textEdited`, so filling a line
    // edit is not taken for typing and does not run `_validate`.
    connect(_controller, &PlanEditController::namesFilled, this, [this](const QString &name, const QString &mobile) {
        _name->setText(name);
        _mobile->setText(mobile);
        _address->setText(_controller->address().value_or(QString()));
        _remark->setPlainText(_controller->remark().value_or(QString()));
        _price->setText(planDlgMoneyText(_controller->price()));
        _payAmount->setText(planDlgMoneyText(_controller->payAmount()));
        // A message shown under a field that has just been filled (a
        // customer picked) is checked again; the others stay as they are.
        for (const auto &[box, error] : {std::pair{_name, _nameError}, std::pair{_mobile, _mobileError}})
            if (!error->isHidden() && !box->text().trimmed().isEmpty())
                error->hide();
    });
    // Draws the controller's state before loading, so the time, package and people rows already
    // have their widgets when the dialog appears.
    _refresh();
    // The dialog is the timer's context: if it is destroyed within the 100 ms, the load does not
    // start.
    QTimer::singleShot(100, this, [this] {
        const DialogHandle loading = ViewUtil::showLoading();
        // The answer may come after the dialog is gone. The handle of the loading overlay is
        // captured by value, so the overlay is taken away in any case, before the dialog is looked
        // at.
        QPointer<PlanEditDialog> self(this);
        _controller->init([self, loading](bool ok) {
            ViewUtil::hideLoading(loading);
            if (!self)
                return;
            // Two endings meet here: a status that is not ok shows the read error, and an ok
            // status means that there was no such plan. Both close the dialog.
            if (!ok) {
                // An edit without its plan would save an empty one over it.
                if (!self->_controller->openStatus().ok())
                    ReadFailedView::showErrorBar(self->_controller->openStatus());
                else
                    ViewUtil::showGlobalInfoBar(QStringLiteral("计划未找到"));
                if (CommonDialog *frame = planDlgFrameOf(self))
                    frame->close();
                return;
            }
            // Only these four boxes are filled here. Name and phone get their text in the
            // `namesFilled` handler and nowhere else.
            self->_address->setText(self->_controller->address().value_or(QString()));
            self->_remark->setPlainText(self->_controller->remark().value_or(QString()));
            self->_price->setText(planDlgMoneyText(self->_controller->price()));
            self->_payAmount->setText(planDlgMoneyText(self->_controller->payAmount()));
        });
    });
}

DialogHandle PlanEditDialog::open(QWidget *context, Opening opening)
{
    // An id in the opening means editing, none means creating. It is looked at before `opening` is
    // moved into the dialog below, after which its content can no longer be relied on.
    const bool edit = opening.id.has_value();
    CommonDialogOptions options;
    options.title = edit ? QStringLiteral("编辑计划") : QStringLiteral("创建计划");
    options.maxWidth = 630;
    options.maxHeight = 644;
    options.expandBody = true;
    options.showCloseButton = true;
    auto *body = new PlanEditDialog(std::move(opening));
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("planEditDialog"));
    return ViewUtil::showMyDialog(context, dialog);
}

// Sets up the parts that stay for the dialog's life. The time, package and people rows are only
// empty containers here and get their content from `_refresh`. The footer lies outside the scroll
// area, so "保存" stays in view however long the form grows.
void PlanEditDialog::_build()
{
    // The dialog's own width: the form never scrolls sideways.
    setMinimumWidth(630);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *form = new QWidget;
    auto *grid = new QVBoxLayout(form);
    grid->setContentsMargins(24, 16, 24, 16);
    grid->setSpacing(12);

    _buildNames(grid);
    _buildTimeAndPlace(grid);
    auto *comboLineRow = new QHBoxLayout;
    comboLineRow->addWidget(planDlgRowLabel(QStringLiteral("套系"), false), 0, Qt::AlignTop);
    _comboRow = new QWidget;
    // Giving the layout its widget installs it, so no variable is needed. `_refreshCombo` casts it
    // back to QHBoxLayout without a check, so the type here and the cast there must change
    // together.
    new QHBoxLayout(_comboRow);
    _comboRow->layout()->setContentsMargins(0, 0, 0, 0);
    comboLineRow->addWidget(_comboRow, 1);
    grid->addLayout(comboLineRow);

    _buildMoney(grid);
    _peopleRow = new QWidget;
    // `_refreshPeople` casts this layout to QVBoxLayout in the same unchecked way and puts two
    // lines into it.
    new QVBoxLayout(_peopleRow);
    _peopleRow->layout()->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(_peopleRow);

    _buildRemark(grid);
    grid->addStretch();
    scroll->setWidget(form);
    // The scroll area has the only stretch, so it takes the height that the footer leaves.
    outer->addWidget(scroll, 1);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(24, 12, 24, 16);
    footer->addStretch();
    _save = new QPushButton(QStringLiteral("保存"));
    _save->setObjectName(QStringLiteral("planSaveButton"));
    _save->setFixedSize(160, 36);
    _save->setCursor(Qt::PointingHandCursor);
    _save->setStyleSheet(Theme::accentButtonStyle());
    connect(_save, &QPushButton::clicked, this, &PlanEditDialog::save);
    footer->addWidget(_save);
    outer->addLayout(footer);
}

void PlanEditDialog::_buildNames(QVBoxLayout *form)
{
    // Name and phone side by side.
    auto *names = new QHBoxLayout;
    names->addWidget(planDlgRowLabel(QStringLiteral("客户姓名"), true));
    auto *nameColumn = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    _name = new QLineEdit;
    _name->setPlaceholderText(QStringLiteral("输入客户的姓名"));
    DroppedChars::apply(_name);
    _name->setMaxLength(30);
    _name->setFixedHeight(32);
    nameRow->addWidget(_name);
    auto *search = new QPushButton(QStringLiteral("搜索"));
    search->setObjectName(QStringLiteral("customerSearchButton"));
    // As wide as its text with the style's padding needs, 44 at least.
    search->setFixedHeight(32);
    search->setMinimumWidth(44);
    connect(search, &QPushButton::clicked, this, &PlanEditDialog::pickCustomer);
    nameRow->addWidget(search);
    nameColumn->addLayout(nameRow);
    _nameError = Theme::label({}, 12, Theme::error());
    // Hidden means that there is no message. `errors()` and the `namesFilled` handler go by this
    // state, so the label must not start visible.
    _nameError->hide();
    nameColumn->addWidget(_nameError);
    names->addLayout(nameColumn, 1);
    names->addWidget(planDlgRowLabel(QStringLiteral("联系电话"), true));
    auto *mobileColumn = new QVBoxLayout;
    _mobile = new QLineEdit;
    _mobile->setPlaceholderText(QStringLiteral("输入客户的联系电话"));
    DroppedChars::apply(_mobile);
    _mobile->setMaxLength(20);
    _mobile->setFixedHeight(32);
    mobileColumn->addWidget(_mobile);
    _mobileError = Theme::label({}, 12, Theme::error());
    _mobileError->hide();
    mobileColumn->addWidget(_mobileError);
    names->addLayout(mobileColumn, 1);
    form->addLayout(names);
    // Typing in either box checks name, phone and price together. The text itself is not sent to
    // the controller; `save` reads both boxes.
    connect(_name, &QLineEdit::textEdited, this, [this] { _validate(); });
    connect(_mobile, &QLineEdit::textEdited, this, [this] { _validate(); });
}

void PlanEditDialog::_buildTimeAndPlace(QVBoxLayout *form)
{
    // Date, slot, time and "档期待定".
    auto *timeLine = new QHBoxLayout;
    timeLine->addWidget(planDlgRowLabel(QStringLiteral("拍摄时间"), true));
    _timeRow = new QWidget;
    // Must stay a QHBoxLayout, as `_refreshTimeRow` casts it to one.
    new QHBoxLayout(_timeRow);
    _timeRow->layout()->setContentsMargins(0, 0, 0, 0);
    timeLine->addWidget(_timeRow, 1);
    form->addLayout(timeLine);
    // A container of its own, so the failure and its indent show and hide together. It takes no
    // room until a read of the day has failed.
    _dayFailedRow = new QWidget;
    auto *failedLine = new QHBoxLayout(_dayFailedRow);
    failedLine->setContentsMargins(0, 0, 0, 0);
    failedLine->addWidget(planDlgRowLabel(QString(), false));
    // The view's action asks the controller to read the day's setting again; the row itself is
    // shown or hidden by `_refreshDayFailure` alone.
    _dayFailed = new ReadFailedView([this] { _controller->reloadSetting(); }, nullptr, true);
    _dayFailed->setObjectName(QStringLiteral("daySettingFailed"));
    failedLine->addWidget(_dayFailed);
    failedLine->addStretch();
    _dayFailedRow->hide();
    form->addWidget(_dayFailedRow);

    auto *addressLine = new QHBoxLayout;
    addressLine->addWidget(planDlgRowLabel(QStringLiteral("拍摄地点"), false));
    _address = new QLineEdit;
    _address->setPlaceholderText(QStringLiteral("输入拍摄地点"));
    _address->setMaxLength(50);
    _address->setFixedHeight(32);
    // `textEdited` comes from the user's typing only, so an address filled in by code is not sent
    // back to the controller.
    connect(_address, &QLineEdit::textEdited, this, [this](const QString &t) { _controller->setAddress(t); });
    addressLine->addWidget(_address, 1);
    form->addLayout(addressLine);
    form->addWidget(planDlgDivider());
}

void PlanEditDialog::_buildMoney(QVBoxLayout *form)
{
    auto *money = new QHBoxLayout;
    money->addWidget(planDlgRowLabel(QStringLiteral("拍摄价格"), false));
    auto *priceColumn = new QVBoxLayout;
    _price = planDlgMoneyBox(QStringLiteral("输入拍摄价格"));
    _price->setObjectName(QStringLiteral("priceBox"));
    auto *yuan = new QLabel(QStringLiteral("￥"));
    yuan->setStyleSheet(Theme::textStyle(Theme::text()));
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(yuan);
    priceRow->addWidget(_price, 1);
    priceColumn->addLayout(priceRow);
    _priceError = Theme::label({}, 12, Theme::error());
    _priceError->hide();
    priceColumn->addWidget(_priceError);
    money->addLayout(priceColumn, 1);
    // The controller gets the new text first, then the form is checked. `_validate` reads the box
    // itself, so a message about the price follows each keystroke.
    connect(_price, &QLineEdit::textEdited, this, [this](const QString &t) {
        _controller->setPriceText(t);
        _validate();
    });
    money->addWidget(planDlgRowLabel(QStringLiteral("付款情况"), false));
    _payStatus = new QComboBox;
    // The data of each entry equals its index, 0 to 2. `_refresh` relies on this when it uses the
    // pay status directly as the index, so a new or moved entry must keep the two equal.
    _payStatus->addItem(QStringLiteral("未付款"), 0);
    _payStatus->addItem(QStringLiteral("已付定金"), 1);
    _payStatus->addItem(QStringLiteral("已付全款"), 2);
    _payStatus->setFixedHeight(32);
    // `activated` is sent for the user's choice and not for `setCurrentIndex`, so a refresh does
    // not write the status back.
    connect(_payStatus, &QComboBox::activated, this, [this](int index) {
        _controller->setPayStatus(_payStatus->itemData(index).toInt());
    });
    money->addWidget(_payStatus, 1);
    form->addLayout(money);

    // Label, currency sign and box share one widget, so `_refresh` can hide the whole line at
    // once.
    _payAmountRow = new QWidget;
    auto *amountLine = new QHBoxLayout(_payAmountRow);
    amountLine->setContentsMargins(0, 0, 0, 0);
    amountLine->addWidget(planDlgRowLabel(QStringLiteral("付款金额"), false));
    auto *yuan2 = new QLabel(QStringLiteral("￥"));
    yuan2->setStyleSheet(Theme::textStyle(Theme::text()));
    amountLine->addWidget(yuan2);
    _payAmount = planDlgMoneyBox(QStringLiteral("输入已经付款的金额"));
    connect(_payAmount, &QLineEdit::textEdited, this, [this](const QString &t) { _controller->setPayAmountText(t); });
    amountLine->addWidget(_payAmount, 1);
    amountLine->addStretch(1);
    form->addWidget(_payAmountRow);
    form->addWidget(planDlgDivider());
}

void PlanEditDialog::_buildRemark(QVBoxLayout *form)
{
    auto *remarkLine = new QHBoxLayout;
    remarkLine->addWidget(planDlgRowLabel(QStringLiteral("备注"), false), 0, Qt::AlignTop);
    _remark = new QPlainTextEdit;
    _remark->setPlaceholderText(QStringLiteral("添加备注"));
    _remark->setFixedHeight(90);
    // The text edit has no length limit of its own, so it is kept here. `textChanged` also follows
    // `setPlainText`, so a remark filled in by code passes through this handler too.
    connect(_remark, &QPlainTextEdit::textChanged, this, [this] {
        QString t = _remark->toPlainText();
        // With 1001 characters the text is cut to 1000 and set again, which runs this handler a
        // second time inside the first. That run finds 1000, does not cut and stores the text; the
        // outer run then stores the same text once more, so the nesting ends there.
        if (t.size() > 1000) {
            t.truncate(1000);
            _remark->setPlainText(t);
        }
        _controller->setRemark(t);
    });
    remarkLine->addWidget(_remark, 1);
    form->addLayout(remarkLine);
}

// Runs after each `changed` signal. Name, phone, address, remark and the two amounts are not set
// here, so a refresh caused by typing does not disturb the box being typed in.
void PlanEditDialog::_refresh()
{
    _refreshTimeRow();
    _refreshDayFailure();
    _refreshCombo();
    // The status is held to 0 to 2 before it serves as an index: 5 would select the last entry and
    // -1 the first.
    _payStatus->setCurrentIndex(int(qBound<qint64>(qint64(0), _controller->payStatus(), qint64(2))));
    // The paid amount is shown from "已付定金" on and hidden for an unpaid plan.
    _payAmountRow->setVisible(_controller->payStatus() >= 1);
    _refreshPeople();
}

void PlanEditDialog::_refreshTimeRow()
{
    PlanEditController &c = *_controller;
    const bool pending = c.isPending();
    // The time row is rebuilt only when what it shows changed.
    QStringList keyParts{QString::number(c.time().value_or(-1)), QString::number(pending), QString::number(c.selectedSlot()),
                         QString::number(c.offersPending()), c.dayReadFailure()};
    // The state of each slot is part of the key, so a slot that fills up redraws the row even when
    // the choice stays the same. A slot with startTime 1 and endTime 2 that is over and not the
    // original adds "1-2-1-0". Whatever else the row comes to show must be added to the key, or it
    // will not be redrawn.
    for (const OpenTime &slot : c.openSlots())
        keyParts << QStringLiteral("%1-%2-%3-%4").arg(slot.startTime).arg(slot.endTime).arg(int(c.isOver(slot))).arg(int(c.isOriginal(slot)));
    const QString key = keyParts.join(QLatin1Char(','));
    if (key != _shownTimeKey) {
        _shownTimeKey = key;
        // A rebuild may be set off by a signal from a widget in this very row, such as the slot
        // box or the checkbox, so the old widgets must not be destroyed while that signal is still
        // being handled.
        clearLayout(_timeRow->layout(), WidgetLifetime::endsLater);
        // Neither widget is made on every rebuild: the slot box needs slots and the checkbox needs
        // `offersPending()`. Null tells `chooseSlot` and the users of the accessors that there is
        // none now.
        _slotBox = nullptr;
        _pendingBox = nullptr;
        auto *row = static_cast<QHBoxLayout *>(_timeRow->layout());
        MyDatePicker::Options dateOptions;
        if (c.time())
            dateOptions.selected = QDateTime::fromMSecsSinceEpoch(*c.time());
        // While the plan is pending, the date, the slot and the time are all disabled; only the
        // checkbox can still be used.
        dateOptions.disable = pending;
        // The pickers keep these callbacks, so they hold a guarded pointer and do nothing once the
        // dialog is gone.
        QPointer<PlanEditDialog> self(this);
        dateOptions.onChanged = [self](const QDateTime &date) {
            if (self)
                self->_controller->pickDate(date.date());
        };
        _datePicker = new MyDatePicker(dateOptions);
        _datePicker->setFixedWidth(150);
        row->addWidget(_datePicker);
        const QList<OpenTime> daySlots = c.openSlots();
        if (!daySlots.isEmpty()) {
            _slotBox = new QComboBox;
            _slotBox->setObjectName(QStringLiteral("slotBox"));
            for (int i = 0; i < daySlots.size(); ++i) {
                const OpenTime &slot = daySlots.at(i);
                // Over and not the original gives the "满" mark. A slot that is over but is the
                // plan's original one is listed without it.
                const bool full = c.isOver(slot) && !c.isOriginal(slot);
                QString label = Plan::formatHours(slot.startTime) + QStringLiteral(" - ") + Plan::formatHours(slot.endTime);
                if (full)
                    label += QStringLiteral(" 满");
                _slotBox->addItem(label, i);
            }
            // The entries are added in the order of the open slots, so an index in the box is the
            // index of the slot. `chooseSlot` passes it to the controller on the same terms.
            _slotBox->setCurrentIndex(c.selectedSlot());
            _slotBox->setEnabled(!pending);
            connect(_slotBox, &QComboBox::activated, this, &PlanEditDialog::chooseSlot);
            row->addWidget(_slotBox);
        }
        MyTimePicker::Options timeOptions;
        if (c.time())
            timeOptions.selected = QDateTime::fromMSecsSinceEpoch(*c.time());
        timeOptions.disable = pending;
        timeOptions.within = c.timeBounds();
        timeOptions.onChanged = [self](const QDateTime &time) {
            if (!self)
                return;
            self->_controller->pickTime(time.time());
            // Without a day no time is taken: the field shows none again.
            if (!self->_controller->time() && self->_timePicker)
                self->_timePicker->setSelected(std::nullopt);
        };
        _timePicker = new MyTimePicker(timeOptions);
        _timePicker->setFixedWidth(110);
        row->addWidget(_timePicker);
        if (c.offersPending()) {
            _pendingBox = new QCheckBox(QStringLiteral("档期待定"));
            // Set before connecting: `toggled` is also sent when code changes the box, and showing
            // the present state must not call `setPending`.
            _pendingBox->setChecked(pending);
            connect(_pendingBox, &QCheckBox::toggled, this, [this](bool on) { _controller->setPending(on); });
            row->addWidget(_pendingBox);
        }
        row->addStretch();
    }
}

void PlanEditDialog::_refreshDayFailure()
{
    // The day's slots could not be read: said so under the time, with 重新加载.
    const QString failure = _controller->dayReadFailure();
    // An empty failure text is what hides the row. The text and the status are set first, so the
    // row does not appear with those of an earlier failure.
    _dayFailed->setText(failure);
    _dayFailed->setStatus(_controller->dayReadStatus());
    _dayFailedRow->setVisible(!failure.isEmpty());
}

void PlanEditDialog::_refreshCombo()
{
    PlanEditController &c = *_controller;
    // Rebuilt only when the package changed.
    const QString key = c.combo() ? QStringLiteral("%1|%2|%3|%4|%5")
                                        .arg(c.combo()->id)
                                        .arg(c.combo()->title, c.combo()->cover)
                                        .arg(c.combo()->price)
                                        .arg(c.combo()->priceDiscuss)
                                  : QStringLiteral("-");
    // No package gives the key "-", which differs from the empty `_shownComboKey` of a new dialog,
    // so the first refresh always goes on to build the "+" button.
    if (key == _shownComboKey)
        return;
    _shownComboKey = key;
    clearLayout(_comboRow->layout(), WidgetLifetime::endsLater);
    auto *comboLayout = static_cast<QHBoxLayout *>(_comboRow->layout());
    if (const auto &combo = c.combo()) {
        // Copied for the click handler, which runs long after this reference to the controller's
        // package has gone out of scope.
        const qint64 id = combo->id;
        comboLayout->addWidget(planDlgComboTile(*combo, [this, id] { openPlanCombo(this, id); }), 1);
        auto *remove = new QPushButton(QStringLiteral("✕"));
        remove->setObjectName(QStringLiteral("removeComboButton"));
        remove->setFixedSize(28, 28);
        // Only the controller is told. The tile goes away when `_refresh` next finds another key,
        // so the row and the controller cannot disagree.
        connect(remove, &QPushButton::clicked, this, [this] { _controller->removeCombo(); });
        comboLayout->addWidget(remove);
    } else {
        auto *add = new QPushButton(QStringLiteral("+"));
        add->setObjectName(QStringLiteral("addComboButton"));
        add->setFixedSize(54, 54);
        add->setStyleSheet(QStringLiteral("QPushButton { border: 1px dashed %1; border-radius: 6px; %2 background: transparent; }")
                               .arg(Theme::css(Theme::faintText()), Theme::textStyle(Theme::text(), 20)));
        connect(add, &QPushButton::clicked, this, &PlanEditDialog::pickCombo);
        comboLayout->addWidget(add);
        comboLayout->addStretch();
    }
}

void PlanEditDialog::_refreshPeople()
{
    PlanEditController &c = *_controller;
    // Rebuilt only when the people chosen changed.
    QStringList keyParts;
    // The role leads each entry, 1 for the head and 0 for the others, so moving the same person
    // from one role to the other changes the key. Nickname, avatar and number are included because
    // the buttons and their tips show them.
    for (bool head : {true, false}) {
        for (const PlanParticipant &one : c.chosen(head))
            keyParts << QStringLiteral("%1:%2:%3:%4:%5:%6")
                            .arg(int(head))
                            .arg(one.staffId)
                            .arg(one.isMain)
                            .arg(one.nickname, one.avatar, one.mobileNum);
    }
    const QString key = keyParts.join(QLatin1Char(','));
    // With nobody chosen the key is empty, just like `_shownPeopleKey` in a new dialog. The look
    // at the layout lets that first call through; otherwise an empty form would never get its "+"
    // buttons.
    if (key == _shownPeopleKey && !_peopleRow->layout()->isEmpty())
        return;
    _shownPeopleKey = key;
    clearLayout(_peopleRow->layout(), WidgetLifetime::endsLater);
    auto *people = static_cast<QVBoxLayout *>(_peopleRow->layout());
    auto *headLine = new QHBoxLayout;
    headLine->addWidget(planDlgRowLabel(QStringLiteral("负责人"), false));
    const QList<PlanParticipant> heads = c.chosen(true);
    // Only the first head gets a button. With none chosen a "+" takes its place, and both open the
    // same picker.
    QPushButton *headButton = heads.isEmpty() ? planDlgRoundButton(nullptr, {})
                                              : planDlgRoundButton(planDlgAvatarOf(heads.first(), 34), planDlgStarTip(heads.first()));
    headButton->setObjectName(QStringLiteral("headButton"));
    connect(headButton, &QPushButton::clicked, this, &PlanEditDialog::pickHead);
    headLine->addWidget(headButton);
    headLine->addStretch();
    people->addLayout(headLine);
    auto *othersLine = new QHBoxLayout;
    othersLine->addWidget(planDlgRowLabel(QStringLiteral("参与人"), false), 0, Qt::AlignTop);
    auto *wrap = new QWidget;
    auto *flow = new FlowLayout(10, wrap);
    for (const PlanParticipant &one : c.chosen(false)) {
        // A click on a participant opens the picker for the whole group, just as the "+" at the
        // end does; it does not remove that person.
        QPushButton *button = planDlgRoundButton(planDlgAvatarOf(one, 34), planDlgStarTip(one));
        connect(button, &QPushButton::clicked, this, &PlanEditDialog::pickOthers);
        flow->addWidget(button);
    }
    QPushButton *addOther = planDlgRoundButton(nullptr, {});
    addOther->setObjectName(QStringLiteral("addParticipantButton"));
    connect(addOther, &QPushButton::clicked, this, &PlanEditDialog::pickOthers);
    flow->addWidget(addOther);
    othersLine->addWidget(wrap, 1);
    people->addLayout(othersLine);
}

QStringList PlanEditDialog::errors() const
{
    QStringList out;
    // `isHidden` tells whether the label itself was hidden, not whether it is on the screen, so
    // the messages can be read even before the dialog is shown.
    for (QLabel *label : {_nameError, _mobileError, _priceError})
        if (!label->isHidden() && !label->text().isEmpty())
            out << label->text();
    return out;
}

bool PlanEditDialog::_validate()
{
    // Shows or clears one message and returns true when there is none, so setting the label and
    // judging the field cannot come apart.
    const auto show = [](QLabel *label, const QString &message) {
        label->setText(message);
        label->setVisible(!message.isEmpty());
        return message.isEmpty();
    };
    bool ok = show(_nameError, _name->text().trimmed().isEmpty() ? QStringLiteral("姓名不能为空") : QString());
    // `show` stands before `&& ok`, so it runs even after an earlier field has failed. With name
    // and phone both empty, both messages appear; the other way round, the second would be
    // skipped. Text made of spaces counts as empty.
    ok = show(_mobileError, _mobile->text().trimmed().isEmpty() ? QStringLiteral("联系电话不能为空") : QString()) && ok;
    ok = show(_priceError, PlanEditController::priceError(_price->text())) && ok;
    return ok;
}

void PlanEditDialog::save()
{
    // The checks that have a label under a box come first, and they stop the save without any bar.
    if (!_validate())
        return;
    QString error;
    // Asks the controller whether the input can be made into a plan. What it refuses has no label
    // in the form, so its message goes to the global bar and nothing is sent.
    if (!_controller->body(_name->text(), _mobile->text(), &error))
        return void(ViewUtil::showGlobalInfoBar(error));
    // The write waits behind the loading dialog, lives on when this dialog
    // closes and has the schedule read its plans again; a plan whose save
    // was not answered is looked for before a second press sends it.
    QPointer<PlanEditDialog> self(this);
    _controller->save(_name->text(), _mobile->text(), [self](WriteEnding ending) {
        // Otherwise the dialog stays as typed; the write has told why.
        if (!self || !carriedOut(ending))
            return;
        // Reached only when the dialog still exists and the write was carried out. The bar is told
        // first, then the frame closes, after which this dialog should not be used.
        DoneBar::tell(ending, QStringLiteral("已保存"));
        if (CommonDialog *frame = planDlgFrameOf(self))
            frame->close();
    });
}

// By the time this runs the box already shows the new entry. If the controller refuses it, the box
// is put back to the slot still selected there. That does not send `activated`, so this method is
// not called again.
void PlanEditDialog::chooseSlot(int index)
{
    if (!_controller->pickSlot(index)) {
        ViewUtil::showInfoBar(this, QStringLiteral("当前场次已饱和"));
        if (_slotBox)
            _slotBox->setCurrentIndex(_controller->selectedSlot());
    }
}

void PlanEditDialog::pickHead()
{
    // The picker may answer after the editor has gone, so the answer is dropped unless the editor
    // is still there. The choice goes to the controller and not straight into the people row.
    QPointer<PlanEditDialog> self(this);
    SelectParticipantDialog::open(this, true, _controller, [self](const QList<PlanParticipant> &chosen) {
        if (self)
            self->_controller->setHead(chosen);
    });
}

void PlanEditDialog::pickOthers()
{
    QPointer<PlanEditDialog> self(this);
    // Differs from `pickHead` only in the role asked for and in the setter that takes the answer.
    SelectParticipantDialog::open(this, false, _controller, [self](const QList<PlanParticipant> &chosen) {
        if (self)
            self->_controller->setOthers(chosen);
    });
}

void PlanEditDialog::pickCombo()
{
    QPointer<PlanEditDialog> self(this);
    // The id of the present package goes along to the picker, or nothing when the plan has none.
    const std::optional<qint64> current = _controller->combo() ? std::optional<qint64>(_controller->combo()->id) : std::nullopt;
    ComboSelectDialog::open(this, current, [self](const std::optional<Combo> &combo) {
        if (!self || !combo)
            return;
        // An answer without a package has already returned, so the present one stays. The price is
        // read back from the controller after this call because `_refresh` does not fill the price
        // box, and `setText` does not run the check, hence the call to `_validate`.
        self->_controller->setCombo(*combo);
        self->_price->setText(planDlgMoneyText(self->_controller->price()));
        self->_validate();
    });
}

void PlanEditDialog::pickCustomer()
{
    QPointer<PlanEditDialog> self(this);
    // Only the controller gets the customer. The boxes are not filled here but in the
    // `namesFilled` handler, which also hides a name or phone message that no longer applies.
    CustomerSearchDialog::open(this, [self](const Customer &customer) {
        if (self)
            self->_controller->setCustomer(customer);
    });
}

} // namespace vantrel
