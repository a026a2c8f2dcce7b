/*
 * Edits one consumption record and has the customer's detail controller write it. The fields work
 * on a draft reached through CustomerConsumeForm's static functions: the constructor fills them
 * from it, and edits go straight back into it. save() checks the draft and sends a copy; success
 * and cancel both reset it and end in _finish, which closes the dialog through its overlay host.
 * The result travels as a QVariant to the callback given to open().
 */
#include "page/customer/customer_consume_edit_dialog.h"

#include "controller/customer/customer_controller.h"
#include "controller/customer/customer_detail_controller.h"
#include "controller/customer/customer_util.h"
#include "page/customer/customer_widgets.h"
#include "platform/overlay_host.h"
#include "widget/common_dialog.h"
#include "widget/picker/my_date_picker.h"
#include "widget/picker/my_time_picker.h"
#include "widget/theme.h"
#include "widget/typing_limit.h"
#include "widget/view_util.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Keeps "no time" apart from a time: nothing gives an empty picker, while 0 is a real moment, the
// start of the epoch. The result is in local time.
std::optional<QDateTime> consumeMoment(const std::optional<qint64> &ms)
{
    if (!ms)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms);
}

} // namespace

// Whatever the draft holds at this moment fills the fields, so a caller that wants preset values
// has to write them into the form before opening.
CustomerConsumeEditDialog::CustomerConsumeEditDialog(CustomerDetailController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller)
{
    CustomerConsumeRecord &record = CustomerConsumeForm::record();
    setMinimumWidth(480);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 16, 28, 20);
    column->setSpacing(8);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);

    grid->addWidget(CustomerWidgets::rowLabel(QStringLiteral("标题："), true, this, 72), 0, 0);
    _title = new QLineEdit(record.title.value_or(QString()), this);
    _title->setPlaceholderText(QStringLiteral("输入标题，例如：婚纱照拍摄"));
    _title->setMaxLength(100);
    _title->setFixedHeight(34);
    grid->addWidget(_title, 0, 1);
    _titleError = Theme::label({}, 12, Theme::error(), false, this);
    grid->addWidget(_titleError, 1, 1);
    // textEdited fires for the user's typing but not for setText, so filling the field by code
    // neither marks it as typed nor brings up an error.
    connect(_title, &QLineEdit::textEdited, this, [this](const QString &text) {
        CustomerConsumeForm::record().title = text;
        _titleTyped = true;
        _showChecks();
    });

    grid->addWidget(CustomerWidgets::rowLabel(QStringLiteral("时间："), true, this, 72), 2, 0);
    auto *when = new QHBoxLayout;
    when->setSpacing(8);
    MyDatePicker::Options dateOptions;
    // Both pickers start from the same moment, since the draft has a single consumeTime; pickDate
    // and pickTime each replace their part of it.
    dateOptions.selected = consumeMoment(record.consumeTime);
    dateOptions.onChanged = [this](const QDateTime &picked) { pickDate(picked); };
    _date = new MyDatePicker(dateOptions, this);
    MyTimePicker::Options timeOptions;
    timeOptions.selected = consumeMoment(record.consumeTime);
    timeOptions.onChanged = [this](const QDateTime &picked) { pickTime(picked); };
    _time = new MyTimePicker(timeOptions, this);
    when->addWidget(_date, 3);
    when->addWidget(_time, 2);
    grid->addLayout(when, 2, 1);
    grid->setRowMinimumHeight(3, 12);

    grid->addWidget(CustomerWidgets::rowLabel(QStringLiteral("类型："), true, this, 72), 4, 0);
    _type = new QComboBox(this);
    _type->setPlaceholderText(QStringLiteral("选择类型"));
    _type->setFixedHeight(34);
    const CustomerSummaryController *summary = CustomerSummaryController::to();
    // Without a summary controller the list is empty, and the box shows only its placeholder.
    const QList<CustomerDataDic> types = summary ? summary->consumeTypesForSaveConsume() : QList<CustomerDataDic>();
    for (const CustomerDataDic &type : types)
        _type->addItem(type.name.value_or(QString()), type.id.value_or(0));
    // Index -1 selects nothing and brings up the placeholder. It also results when the draft's
    // type is not among those offered.
    _type->setCurrentIndex(record.consumeType ? _type->findData(*record.consumeType) : -1);
    // activated reports only the user's choice, so the preselection above does not write to the
    // draft. The types are captured by value, because the local list ends with the constructor.
    connect(_type, &QComboBox::activated, this, [this, types](int index) {
        CustomerConsumeForm::chooseType(_type->itemData(index).toLongLong(), types);
    });
    grid->addWidget(_type, 4, 1);
    grid->setRowMinimumHeight(5, 12);

    grid->addWidget(CustomerWidgets::rowLabel(QStringLiteral("金额："), true, this, 72), 6, 0);
    auto *amountRow = new QHBoxLayout;
    amountRow->setSpacing(8);
    // A missing amount leaves the field empty, so that the placeholder shows instead of a zero.
    _amount = new QLineEdit(record.amount ? CustomerUtil::amountText(*record.amount) : QString(), this);
    _amount->setPlaceholderText(QStringLiteral("输入消费金额"));
    _amount->setFixedHeight(34);
    TypingLimit::apply(_amount, TypingLimit::amount(), 8);
    amountRow->addWidget(_amount, 1);
    amountRow->addWidget(Theme::label(QStringLiteral("元"), 14, Theme::secondaryText(), false, this));
    grid->addLayout(amountRow, 6, 1);
    _amountError = Theme::label({}, 12, Theme::error(), false, this);
    grid->addWidget(_amountError, 7, 1);
    connect(_amount, &QLineEdit::textEdited, this, [this](const QString &text) {
        CustomerConsumeForm::setAmountText(text);
        _amountTyped = true;
        _showChecks();
    });
    column->addLayout(grid);
    column->addStretch();

    QPushButton *cancelButton = nullptr;
    // Hands both buttons back through the pointers, so they can be connected only after this call.
    column->addLayout(CustomerWidgets::dialogButtons(QStringLiteral("保存"), this, &cancelButton, &_save));
    connect(cancelButton, &QPushButton::clicked, this, &CustomerConsumeEditDialog::cancel);
    connect(_save, &QPushButton::clicked, this, &CustomerConsumeEditDialog::save);
}

CustomerConsumeEditDialog::~CustomerConsumeEditDialog() = default;

void CustomerConsumeEditDialog::open(QWidget *context, CustomerDetailController *controller,
                                     std::function<void(const std::optional<CustomerConsumeRecord> &)> done)
{
    // The body goes into the frame that showMyDialog displays; a guarded pointer is kept for the
    // close button, in case the body is gone first.
    auto *body = new CustomerConsumeEditDialog(controller);
    CommonDialogOptions options;
    options.title = QStringLiteral("添加消费记录");
    options.maxWidth = 520;
    options.maxHeight = 420;
    options.showCloseButton = true;
    // The frame's close button acts as "取消".
    QPointer<CustomerConsumeEditDialog> guard(body);
    options.onClose = [guard] {
        if (guard)
            guard->cancel();
    };
    MyDialogOptions dialogOptions;
    // Only a result that really holds a record is passed on as one. An empty QVariant, from a
    // cancel or from a save that brought no record back, arrives as nullopt.
    dialogOptions.onClosed = [done = std::move(done)](const QVariant &result) {
        if (done)
            done(result.metaType() == QMetaType::fromType<CustomerConsumeRecord>() ? std::optional(result.value<CustomerConsumeRecord>())
                                                            : std::nullopt);
    };
    ViewUtil::showMyDialog(context, new CommonDialog(body, options), dialogOptions);
}

// The label's text is itself the state of the check: save() reads it too, and empty means no
// error.
QString CustomerConsumeEditDialog::titleError() const
{
    return _titleError->text();
}

QString CustomerConsumeEditDialog::amountError() const
{
    return _amountError->text();
}

void CustomerConsumeEditDialog::pickDate(const QDateTime &picked)
{
    CustomerConsumeRecord &record = CustomerConsumeForm::record();
    record.consumeTime = CustomerConsumeForm::withDate(record.consumeTime, picked);
    // The time field follows once the date picker has closed.
    QTimer::singleShot(330, this, [this] {
        // Reads the draft when the timer fires and not when the date was picked, so a change made
        // in between is shown as well. Bound to the dialog, the timer is dropped if that closes
        // first.
        _time->setSelected(consumeMoment(CustomerConsumeForm::record().consumeTime));
    });
}

// The counterpart of pickDate: it replaces the time part and updates the date field at once,
// without a delay.
void CustomerConsumeEditDialog::pickTime(const QDateTime &picked)
{
    CustomerConsumeRecord &record = CustomerConsumeForm::record();
    record.consumeTime = CustomerConsumeForm::withTime(record.consumeTime, picked, QDate::currentDate());
    _date->setSelected(consumeMoment(record.consumeTime));
}

// A field shows its message only after it has been typed in or a save was tried: with the title
// untouched, typing an amount can bring up only the amount's message. The amount is checked as the
// typed text, not as the draft's value.
void CustomerConsumeEditDialog::_showChecks()
{
    const CustomerConsumeRecord &record = CustomerConsumeForm::record();
    _titleError->setText(_titleTyped ? CustomerConsumeForm::titleMessage(record.title) : QString());
    _amountError->setText(_amountTyped ? CustomerConsumeForm::amountMessage(_amount->text()) : QString());
}

void CustomerConsumeEditDialog::save()
{
    // Counts both fields as typed, so that untouched empty ones are checked as well; the labels
    // then decide whether to go on.
    _titleTyped = true;
    _amountTyped = true;
    _showChecks();
    if (!_titleError->text().isEmpty() || !_amountError->text().isEmpty())
        return;
    const CustomerConsumeRecord record = CustomerConsumeForm::record();
    // Time and type have no message label of their own, so what is lacking beyond the two checked
    // fields is told in an info bar.
    if (!CustomerConsumeForm::isComplete(record)) {
        ViewUtil::showInfoBar(this, QStringLiteral("请完善必要信息"));
        return;
    }
    // The disabled button doubles as the sign that a write is under way, so a second call to
    // save() sends nothing.
    if (!_controller || !_save->isEnabled())
        return;
    // The write waits behind the loading dialog and tells what went wrong;
    // a record whose answer was lost is looked for before a second press
    // sends it, so it is never recorded twice.
    QPointer<CustomerConsumeEditDialog> self(this);
    _save->setEnabled(false);
    _controller->createConsumeRecord(record, [self](const Written<CustomerConsumeRecord> &written) {
        if (!self)
            return;
        // Enabled again before the outcome is looked at, so that the user can retry after a
        // failure.
        self->_save->setEnabled(true);
        if (!CustomerWidgets::saved(self, written.ending))
            return; // the form stays as typed
        // Reset only now that the write has succeeded; before this point a failure would lose what
        // was typed.
        CustomerConsumeForm::reset();
        if (written.value)
            emit self->saved(*written.value);
        // Found among the records read again (no record then): the page
        // reads them again.
        self->_finish(written.value);
    });
}

// Also reached by the frame's close button, so both ways out clear the draft and the next opening
// does not find the abandoned entries.
void CustomerConsumeEditDialog::cancel()
{
    CustomerConsumeForm::reset();
    _finish(std::nullopt);
}

// The single way out of the dialog. Without a record it passes an empty QVariant, which open()
// turns into nullopt; outside an overlay host there is nothing to close and the call does nothing.
void CustomerConsumeEditDialog::_finish(const std::optional<CustomerConsumeRecord> &record)
{
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this, record ? QVariant::fromValue(*record) : QVariant());
}

} // namespace vantrel
