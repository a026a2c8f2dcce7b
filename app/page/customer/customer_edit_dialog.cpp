/*
 * Shows the form for entering or changing one customer, and hooks it into the register's two entry
 * points. The customer being edited lives in CustomerEditController: controls write what the user
 * does into it, and its refreshed signal brings the changed group back to the matching row. The
 * caller loads the customer before the dialog is built, because the constructor reads the title
 * and fields from the controller. Rows start as empty slots keyed by group and get their controls
 * on the first refresh. Saving checks the name, sends the write, and closes with the customer,
 * which the opener's callback puts into the list.
 */
#include "page/customer/customer_edit_dialog.h"

#include "controller/customer/customer_controller.h"
#include "controller/customer/customer_edit_controller.h"
#include "controller/customer/customer_util.h"
#include "page/customer/customer_pane.h"
#include "page/customer/customer_widgets.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "service/error_bar.h"
#include "service/write.h"
#include "widget/dropped_chars.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/flyout/flyout.h"
#include "widget/picker/my_date_picker.h"
#include "widget/plain_scroll_area.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The register's "登记" and a row's "编辑" open the dialog.
void editOpenFor(QWidget *context, const QString &tag, qint64 id)
{
    CustomerEditController *edit = CustomerEditController::to();
    if (!edit || !context)
        return;
    // The load answers through a callback, by which time the widget that asked may be gone; the
    // QPointer then reads as null and the answer is dropped.
    QPointer<QWidget> guard(context);
    edit->loadCustomerDetail(id, [guard, tag, id] {
        // Looked up again instead of capturing the pointer from above, as the controller may have
        // ended while the load ran.
        CustomerEditController *controller = CustomerEditController::to();
        if (!guard || !controller)
            return;
        if (controller->isCustomerNone()) {
            ViewUtil::showInfoBar(guard, QStringLiteral("失败"), QStringLiteral("请确认客户是否被删除或合并"));
            return;
        }
        // Runs when the dialog closes, with no customer after a cancel. The list is looked up at
        // that moment: an edit with id 42 replaces the row in the list registered under its tag,
        // while a create with id 0 goes into the list registered under the empty tag.
        CustomerEditDialog::open(guard, [tag, id](const std::optional<Customer> &saved) {
            CustomerController *list = Registry::shared().find<CustomerController>(id > 0 ? tag : QString());
            if (!saved || !list)
                return;
            if (id > 0)
                list->replaceCustomerFromList(*saved);
            else
                list->insertCustomerIntoList(*saved);
        });
    });
}

// The lambda runs once during static initialisation and installs both hooks; the bool exists just
// to carry that call. CustomerPane::screens() must therefore be usable before main runs.
const bool editScreensSet = [] {
    CustomerPane::screens().create = [](QWidget *context) { editOpenFor(context, {}, 0); };
    CustomerPane::screens().edit = [](QWidget *context, const QString &tag, const Customer &customer) {
        // A row without a positive id is ignored: editOpenFor takes 0 as a new customer, so
        // passing it on would open a create form from an edit.
        if (customer.id.value_or(0) > 0)
            editOpenFor(context, tag, *customer.id);
    };
    return true;
}();

// One colour mark: a round dot, a tick on the customer's, larger under the pointer.
class EditMarkDot : public QAbstractButton
{
public:
    // The fixed 30 px square leaves room for the larger hover circle, whose diameter is 24 px, so
    // growing needs no new layout.
    EditMarkDot(std::optional<quint32> color, bool chosen, QWidget *parent)
        : QAbstractButton(parent), _color(color), _chosen(chosen)
    {
        setFixedSize(30, 30);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal r = underMouse() ? 12 : 10;
        // Through QRectF the centre of the 30 px square is (15, 15); QRect::center() would round
        // it to (14, 14) and shift the dot. The tick below is placed relative to this point, from
        // (10, 15) over (13.5, 19) to (20, 11).
        const QPointF c = QRectF(rect()).center();
        painter.setPen(Qt::NoPen);
        // An entry whose name gave no colour is drawn in dark grey, so it can still be seen and
        // clicked.
        painter.setBrush(_color ? QColor::fromRgba(*_color) : QColor(80, 80, 84));
        painter.drawEllipse(c, r, r);
        if (_chosen) {
            painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(QPolygonF({c + QPointF(-5, 0), c + QPointF(-1.5, 4), c + QPointF(5, -4)}));
        }
    }
    // The radius is chosen while painting, from underMouse(), so entering and leaving must ask for
    // a repaint.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

public:
    // Called for the dots on each refresh of the row; comparing first avoids repainting those
    // whose tick stays as it was.
    void setChosen(bool chosen)
    {
        if (chosen != _chosen) {
            _chosen = chosen;
            update();
        }
    }

private:
    std::optional<quint32> _color;
    bool _chosen;
};

// The calendar glyph at the end of the birthday field.
class EditCalendarIcon : public QWidget
{
public:
    explicit EditCalendarIcon(QWidget *parent) : QWidget(parent) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::secondaryText(), 1.4));
        painter.drawRoundedRect(QRectF(2.5, 4.5, 15, 13), 2, 2);
        painter.drawLine(QPointF(2.5, 8.5), QPointF(17.5, 8.5));
        painter.drawLine(QPointF(6.5, 2.5), QPointF(6.5, 6));
        painter.drawLine(QPointF(13.5, 2.5), QPointF(13.5, 6));
    }
};

// The placeholder shows while no entry is current, which is the state editFillCombo sets when the
// customer has no choice.
QComboBox *editCombo(const QString &placeholder, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setPlaceholderText(placeholder);
    box->setFixedHeight(34);
    box->setMinimumWidth(120);
    return box;
}

// The key of a custom field's row: id 7 gives the group of "extFields:7". The constructor files
// the slot under it and _refresh finds the row by it, so a refresh must name the group in the same
// way.
QString editFieldGroup(const CustomerDataDic &field)
{
    return CustomerEditController::group(QStringLiteral("extFields:") + QString::number(field.id.value_or(0)));
}

// The fallback where there is no summary controller. The list is static, so the returned reference
// stays valid after the call.
const QList<CustomerDataDic> &editNoEntries()
{
    static const QList<CustomerDataDic> none;
    return none;
}

} // namespace

// Lays out the labels and slots, then lets the closing _refresh make and fill the controls. A
// missing controller is allowed: the name and phone boxes start empty and the other slots stay
// without controls.
CustomerEditDialog::CustomerEditDialog(QWidget *parent) : QWidget(parent), _controller(CustomerEditController::to())
{
    setMinimumWidth(560);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 20);
    column->setSpacing(12);
    _scroll = plainScrollArea();
    auto *form = new QWidget;
    form->setAutoFillBackground(false);
    _form = new QVBoxLayout(form);
    _form->setContentsMargins(24, 4, 32, 4);
    _form->setSpacing(14);
    _scroll->setWidget(form);
    column->addWidget(_scroll, 1);

    // Must live as long as the reference below, which binds to it when there is no controller.
    const Customer empty;
    const Customer &customer = _controller ? _controller->customer() : empty;
    // The label is aligned to the top and as high as a one-line control (34 px), so beside a
    // taller control, such as a three-line text box, it stays level with the first line.
    const auto addRow = [this, form](const QString &label, bool required, QWidget *control) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        QLabel *text = CustomerWidgets::rowLabel(label, required, form, 110);
        text->setMinimumHeight(34);
        row->addWidget(text, 0, Qt::AlignTop);
        row->addWidget(control, 1);
        _form->addLayout(row);
    };

    // The name box and its message share one column, so the message stands directly under the box
    // and the row's label stays beside the box.
    auto *nameColumn = new QWidget(form);
    auto *nameLayout = new QVBoxLayout(nameColumn);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(2);
    _name = new QLineEdit(customer.nickname, nameColumn);
    _name->setPlaceholderText(QStringLiteral("输入客户姓名"));
    DroppedChars::apply(_name);
    _name->setMaxLength(30);
    _name->setFixedHeight(34);
    _nameError = Theme::label({}, 12, Theme::error(), false, nameColumn);
    nameLayout->addWidget(_name);
    nameLayout->addWidget(_nameError);
    // textEdited fires for the user's typing but not for setText, so _refresh can set the box
    // without the text coming back here. _nameTyped lets the message appear from now on; before
    // that an untouched empty name shows none.
    connect(_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        _nameTyped = true;
        if (_controller)
            _controller->setNickname(text);
    });
    addRow(QStringLiteral("客户姓名："), true, nameColumn);

    _phone = new QLineEdit(customer.mobileNum.value_or(QString()), form);
    _phone->setPlaceholderText(QStringLiteral("输入客户电话"));
    DroppedChars::apply(_phone);
    _phone->setMaxLength(30);
    _phone->setFixedHeight(34);
    connect(_phone, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (_controller)
            _controller->setMobileNum(text);
    });
    addRow(QStringLiteral("电话："), false, _phone);

    // The field names become group keys, and the array order is the order on screen. _makeRow and
    // _fillRow compare against the same names; a name they don't know would be handled there as a
    // custom field.
    const struct
    {
        const char *field;
        const char *label;
    } fixed[] = {{"birthday", "生日："},     {"gender", "性别："},        {"sourceChannel", "渠道："},
                 {"colorMark", "标记："},    {"vipLevel", "客户等级："}, {"tags", "标签："}};
    // Each slot starts with an empty layout, which _buildRow takes as the sign that the controls
    // still have to be made, so nothing is added to it here.
    for (const auto &row : fixed) {
        const QString group = CustomerEditController::group(QString::fromUtf8(row.field));
        auto *slot = new QWidget(form);
        auto *slotLayout = new QHBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        slotLayout->setSpacing(10);
        _rows.insert(group, slot);
        addRow(QString::fromUtf8(row.label), false, slot);
    }
    const CustomerSummaryController *summary = CustomerSummaryController::to();
    for (const CustomerDataDic &field : summary ? summary->extFieldsForSaveCustomer() : editNoEntries()) {
        static const QStringList forms{QStringLiteral("text"), QStringLiteral("string"), QStringLiteral("address")};
        // A field without a form, or with one outside these three, gets no row, since
        // _makeFieldRow has no control meant for it.
        if (!field.form || !forms.contains(*field.form))
            continue;
        auto *slot = new QWidget(form);
        auto *slotLayout = new QHBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        slotLayout->setSpacing(10);
        // The field travels with its slot: later calls get just the group and the slot, and
        // _makeFieldRow and _fillField read the field back from this property.
        slot->setProperty("field", QVariant::fromValue(field));
        _rows.insert(editFieldGroup(field), slot);
        addRow(field.name.value_or(QString()) + QStringLiteral("："), false, slot);
    }
    _form->addStretch();

    QPushButton *cancel = nullptr;
    column->addLayout(CustomerWidgets::dialogButtons(QStringLiteral("保存"), this, &cancel, &_save));
    connect(cancel, &QPushButton::clicked, this, [this] { _finish(std::nullopt); });
    connect(_save, &QPushButton::clicked, this, &CustomerEditDialog::save);

    // The signal's argument is the group that changed and goes straight to _refresh, where an
    // empty one means the whole form.
    if (_controller)
        connect(_controller, &CustomerEditController::refreshed, this, &CustomerEditDialog::_refresh);
    // The channels, levels, marks, tags and fields offered follow the
    // dictionary as it is read again.
    if (CustomerSummaryController *summary = CustomerSummaryController::to())
        connect(summary, &CustomerSummaryController::dataDicsRead, this, [this] { _refresh({}); });
    // The first pass makes the controls, so it has to come after the slots are in _rows.
    _refresh({});
}

// _tagMenu is set just while the tag menu is open; the menu is asked to close so that it doesn't
// stay on screen without its form.
CustomerEditDialog::~CustomerEditDialog()
{
    if (_tagMenu)
        _tagMenu->requestClose();
}

// Builds the form from what the controller holds at this moment, so the customer must already be
// loaded. `done` is called on closing, with the saved customer or with none.
void CustomerEditDialog::open(QWidget *context, std::function<void(const std::optional<Customer> &)> done)
{
    auto *body = new CustomerEditDialog;
    CommonDialogOptions options;
    options.title = body->titleText();
    options.maxWidth = 620;
    // Keeps 80 px of the window free but never goes below 420: a 900 px window gives 820, a 450 px
    // window gives 420, and without a window the assumed 720 gives 640.
    const int windowHeight = context && context->window() ? context->window()->height() : 720;
    options.maxHeight = qMax(420, windowHeight - 80);
    options.expandBody = true;
    options.showCloseButton = true;
    MyDialogOptions dialogOptions;
    // The result crosses the dialog layer as a QVariant. _finish puts a Customer in it after a
    // save and leaves it invalid otherwise; comparing the type turns anything but a Customer into
    // no customer.
    dialogOptions.onClosed = [done = std::move(done)](const QVariant &result) {
        if (done)
            done(result.metaType() == QMetaType::fromType<Customer>() ? std::optional(result.value<Customer>()) : std::nullopt);
    };
    ViewUtil::showMyDialog(context, new CommonDialog(body, options), dialogOptions);
}

QString CustomerEditDialog::titleText() const
{
    return QStringLiteral("客户") + (_controller && _controller->isUpdate() ? QStringLiteral("编辑") : QStringLiteral("登记"));
}

QString CustomerEditDialog::nameError() const
{
    return _nameError->text();
}

QString CustomerEditDialog::tagButtonText() const
{
    // As the button shows it, without its colours.
    const QLabel *text = _tagButton ? _tagButton->findChild<QLabel *>(QStringLiteral("editTagText")) : nullptr;
    // The label holds rich text with the tag names escaped; reading it back as HTML drops the
    // colours and undoes the escaping, so an ampersand in a name comes out as typed.
    return text ? QTextDocumentFragment::fromHtml(text->text()).toPlainText() : QString();
}

// An empty group refreshes the whole form, another one just its own row; a group without a row is
// passed over, except that the nickname still updates its message.
void CustomerEditDialog::_refresh(const QString &group)
{
    if (!_controller)
        return;
    const Customer &customer = _controller->customer();
    if (group.isEmpty()) {
        // Set only when different, because setText moves the cursor to the end. When typing in the
        // middle of the name leads to a refresh, the texts are already equal and the cursor stays
        // where it was.
        if (_name->text() != customer.nickname)
            _name->setText(customer.nickname);
        if (_phone->text() != customer.mobileNum.value_or(QString()))
            _phone->setText(customer.mobileNum.value_or(QString()));
        for (auto it = _rows.cbegin(); it != _rows.cend(); ++it)
            _buildRow(it.key());
    } else if (_rows.contains(group)) {
        _buildRow(group);
    }
    // The nickname has no slot in _rows, so its message is handled apart. It stays empty until the
    // user has typed or tried to save.
    if (group.isEmpty() || group == CustomerEditController::group(QStringLiteral("nickname")))
        _nameError->setText(_nameTyped ? CustomerEditController::nameMessage(customer.nickname) : QString());
}

// Makes the row's controls if its slot is still empty, then fills them, so a new control shows the
// customer's value at once. An unknown group gives a null slot.
QWidget *CustomerEditDialog::_buildRow(const QString &group)
{
    // A row's controls are made once; a refresh sets what they show.
    QWidget *slot = _rows.value(group);
    if (!slot || !_controller)
        return slot;
    if (slot->layout()->isEmpty())
        _makeRow(group, slot);
    _fillRow(group, slot);
    return slot;
}

// Makes the controls for one group and connects them to the controller's setters; showing the
// values is left to _fillRow. The handlers hold the controller through a QPointer, as the controls
// may outlast it.
void CustomerEditDialog::_makeRow(const QString &group, QWidget *slot)
{
    auto *layout = static_cast<QHBoxLayout *>(slot->layout());
    CustomerEditController *edit = _controller;
    QPointer<CustomerEditController> guard(edit);
    const auto field = [&group](const char *name) { return group == CustomerEditController::group(QString::fromUtf8(name)); };
    // `activated` fires when the user picks an entry and not when the code sets the index, so
    // _fillRow can select an entry without writing it back. The setter gets the id held in the
    // item's data, not the position in the list.
    const auto dictionaryBox = [&](const QString &placeholder, void (CustomerEditController::*set)(qint64)) {
        QComboBox *box = editCombo(placeholder, slot);
        connect(box, &QComboBox::activated, slot, [box, guard, set](int index) {
            if (guard)
                (guard.data()->*set)(box->itemData(index).toLongLong());
        });
        layout->addWidget(box, 1);
    };
    if (field("birthday")) {
        MyDatePicker::Options options;
        // The picker hands over a date with a time; the birthday takes just the date.
        options.onChanged = [guard](const QDateTime &picked) {
            if (guard)
                guard->setBirthday(picked.date());
        };
        options.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        layout->addWidget(new MyDatePicker(options, slot), 1);
        layout->addWidget(new EditCalendarIcon(slot));
    } else if (field("gender")) {
        _makeGenderRow(slot);
    } else if (field("sourceChannel")) {
        dictionaryBox(QStringLiteral("选择渠道"), &CustomerEditController::setSourceChannel);
    } else if (field("vipLevel")) {
        dictionaryBox(QStringLiteral("选择客户等级"), &CustomerEditController::setVipLevel);
    } else if (field("colorMark")) {
        // The dots depend on the marks offered, so _fillMarks makes them; here the row gets just
        // its stretch.
        layout->addStretch();
    } else if (field("tags")) {
        _makeTagButton(slot);
    } else {
        _makeFieldRow(slot);
    }
}

void CustomerEditDialog::_makeGenderRow(QWidget *slot)
{
    auto *layout = static_cast<QHBoxLayout *>(slot->layout());
    CustomerEditController *edit = _controller;
    // The number is the stored gender, kept as a property on the button. _fillRow checks the
    // button whose number equals the customer's.
    const std::pair<const char *, qint64> genders[] = {{"男", 1}, {"女", 2}, {"未知", 0}};
    for (const auto &[text, value] : genders) {
        auto *button = new QPushButton(QString::fromUtf8(text), slot);
        button->setCheckable(true);
        button->setProperty("gender", value);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(30);
        button->setStyleSheet(QStringLiteral(
            "QPushButton { border: 1px solid %1; border-radius: 15px; padding: 0 16px; %2 background: transparent; }"
            "QPushButton:checked { border-color: %3; %4 }")
                                  .arg(Theme::css(Theme::disabledText()), Theme::textStyle(Theme::text()),
                                       Theme::css(Theme::accent()), Theme::textStyle(Theme::accent())));
        // Copied because a structured binding can't be captured by a lambda before C++20.
        const qint64 v = value;
        // With the controller as context the connection ends together with it, which is why the
        // raw pointer can be captured here.
        connect(button, &QPushButton::clicked, edit, [edit, v] { edit->clickGender(v); });
        layout->addWidget(button);
    }
    layout->addStretch();
}

// A QPushButton can't draw rich text, so the coloured tag names sit in a label inside it. The
// object names given here are how _fillRow and tagButtonText find the labels again.
void CustomerEditDialog::_makeTagButton(QWidget *slot)
{
    _tagButton = new QPushButton(slot);
    _tagButton->setFixedHeight(34);
    _tagButton->setCursor(Qt::PointingHandCursor);
    auto *inner = new QHBoxLayout(_tagButton);
    inner->setContentsMargins(10, 0, 10, 0);
    auto *text = new QLabel(_tagButton);
    text->setObjectName(QStringLiteral("editTagText"));
    text->setTextFormat(Qt::RichText);
    // Lets a click on the label reach the button underneath; the arrow needs the same.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->setMinimumWidth(0);
    // With an ignored width a long list of tags is cut off instead of widening the button and with
    // it the form.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    inner->addWidget(text, 1);
    auto *arrowLabel = Theme::label(QString(), 14, Theme::text(), false, _tagButton);
    arrowLabel->setObjectName(QStringLiteral("editTagArrow"));
    arrowLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(arrowLabel);
    _tagButton->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: 1px solid %1; %2 }")
                                  .arg(Theme::css(Theme::whiteAt(0.2)),
                                       Theme::fillStyle(Theme::surfaceRaised(), Theme::buttonRadius())));
    connect(_tagButton, &QPushButton::clicked, this, &CustomerEditDialog::openTagMenu);
    static_cast<QHBoxLayout *>(slot->layout())->addWidget(_tagButton, 1);
}

// Makes three linked boxes for an address, a three-line box for "text", and a single line for what
// remains, which is "string" given the constructor's filter.
void CustomerEditDialog::_makeFieldRow(QWidget *slot)
{
    auto *layout = static_cast<QHBoxLayout *>(slot->layout());
    const CustomerDataDic entry = slot->property("field").value<CustomerDataDic>();
    QPointer<CustomerEditController> guard(_controller);
    if (entry.form == QStringLiteral("address")) {
        // Each item's data is a string of code and name, as editRegionItems builds it, and is
        // passed on whole. The object name lets _fillField tell the three boxes apart.
        const auto partBox = [&](const QString &placeholder, const char *name,
                                 void (CustomerEditController::*set)(const CustomerDataDic &, const QString &)) {
            QComboBox *box = editCombo(placeholder, slot);
            box->setObjectName(QString::fromLatin1(name));
            connect(box, &QComboBox::activated, slot, [box, guard, entry, set](int index) {
                if (guard)
                    (guard.data()->*set)(entry, box->itemData(index).toString());
            });
            layout->addWidget(box, 1);
        };
        partBox(QStringLiteral("省"), "editProvince", &CustomerEditController::setProvince);
        partBox(QStringLiteral("市"), "editCity", &CustomerEditController::setCity);
        partBox(QStringLiteral("区"), "editRegion", &CustomerEditController::setRegion);
    } else if (entry.form == QStringLiteral("text")) {
        auto *box = new QPlainTextEdit(slot);
        box->setPlaceholderText(QStringLiteral("输入") + entry.name.value_or(QString()));
        box->setFixedHeight(box->fontMetrics().lineSpacing() * 3 + 14);
        // QPlainTextEdit has no length limit, so the cut is made here. With 53 characters the text
        // is cut to 50 and set again, which fires textChanged once more; that nested call stores
        // the 50, and the outer one returns without storing.
        connect(box, &QPlainTextEdit::textChanged, slot, [box, guard, entry] {
            QString text = box->toPlainText();
            if (text.size() > 50) {
                text.truncate(50);
                box->setPlainText(text);
                box->moveCursor(QTextCursor::End);
                return;
            }
            if (guard)
                guard->setExtFieldText(entry, text);
        });
        layout->addWidget(box, 1);
    } else {
        auto *box = new QLineEdit(slot);
        box->setPlaceholderText(QStringLiteral("输入") + entry.name.value_or(QString()));
        box->setMaxLength(50);
        box->setFixedHeight(34);
        // The length limit above does the cutting here, and textEdited keeps quiet when _fillField
        // sets the text.
        connect(box, &QLineEdit::textEdited, slot, [guard, entry](const QString &text) {
            if (guard)
                guard->setExtFieldText(entry, text);
        });
        layout->addWidget(box, 1);
    }
}

namespace {

// A box's choices as `items` (text, data), refilled only when they changed,
// and the chosen one current (none without a choice or when it is gone).
void editFillCombo(QComboBox *box, const QList<std::pair<QString, QVariant>> &items, const QVariant &chosen)
{
    // Both text and data are compared, so a renamed entry with the same id also causes a refill.
    bool same = box->count() == items.size();
    for (int i = 0; same && i < box->count(); ++i)
        same = box->itemText(i) == items.at(i).first && box->itemData(i) == items.at(i).second;
    if (!same) {
        box->clear();
        for (const auto &[text, data] : items)
            box->addItem(text, data);
    }
    // findData gives -1 for a value not among the items: with ids 3 and 5, a choice of 5 selects
    // index 1, and a choice of 9 selects nothing and shows the placeholder.
    box->setCurrentIndex(chosen.isValid() ? box->findData(chosen) : -1);
}

// The data is the id as qint64, the type editChosen wraps too, so findData compares like with
// like.
QList<std::pair<QString, QVariant>> editDictionaryItems(const QList<CustomerDataDic> &entries)
{
    QList<std::pair<QString, QVariant>> items;
    for (const CustomerDataDic &entry : entries)
        items.append({entry.name.value_or(QString()), entry.id.value_or(0)});
    return items;
}

// Key "12" with name "X" gives the text "X" and the data "12:X". The customer's stored value must
// have the same form to be found. QMap iterates in key order, so the items are sorted by key, not
// by name.
QList<std::pair<QString, QVariant>> editRegionItems(const QMap<QString, QString> &names)
{
    QList<std::pair<QString, QVariant>> items;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        items.append({it.value(), it.key() + QLatin1Char(':') + it.value()});
    return items;
}

// An absent id becomes an invalid QVariant, which editFillCombo reads as no choice; an id of 0 is
// still looked up.
QVariant editChosen(const std::optional<qint64> &id)
{
    return id ? QVariant(*id) : QVariant();
}

QVariant editChosen(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

// Shows the customer's present values in controls that _makeRow has already made. It doesn't check
// the controller itself, so it must be reached through _buildRow, which does.
void CustomerEditDialog::_fillRow(const QString &group, QWidget *slot)
{
    const Customer &customer = _controller->customer();
    const CustomerSummaryController *summary = CustomerSummaryController::to();
    const auto field = [&group](const char *name) { return group == CustomerEditController::group(QString::fromUtf8(name)); };
    if (field("birthday")) {
        // The birthday is stored as milliseconds since the epoch and is turned into local time for
        // the picker; without one the picker is set to no date.
        if (auto *picker = slot->findChild<MyDatePicker *>())
            picker->setSelected(customer.birthday ? std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(*customer.birthday))
                                                  : std::nullopt);
    } else if (field("gender")) {
        for (QPushButton *button : slot->findChildren<QPushButton *>())
            button->setChecked(customer.gender == button->property("gender").toLongLong());
    } else if (field("sourceChannel") || field("vipLevel")) {
        const bool channel = field("sourceChannel");
        const QList<CustomerDataDic> entries = !summary ? editNoEntries()
                                               : channel ? summary->sourceChannelsForSaveCustomer()
                                                         : summary->vipLevelsForSaveCustomer();
        editFillCombo(slot->findChild<QComboBox *>(), editDictionaryItems(entries),
                      editChosen(channel ? customer.sourceChannel : customer.vipLevel));
    } else if (field("colorMark")) {
        _fillMarks(slot);
    } else if (field("tags")) {
        // The label reads its text as HTML, so the names are escaped first; otherwise an angle
        // bracket in a tag name would be taken as markup.
        const QString names = CustomerEditController::tagNames(customer);
        _tagButton->findChild<QLabel *>(QStringLiteral("editTagText"))
            ->setText(names.isEmpty() ? Theme::span(QStringLiteral("选择标签"), QColor(0x8A8A8E))
                                      : QStringLiteral("已选择：") + Theme::span(names.toHtmlEscaped(), Theme::accent()));
        // The arrow points up while _tagMenu is set, so openTagMenu and the menu's closing change
        // _tagMenu first and then rebuild this row.
        _tagButton->findChild<QLabel *>(QStringLiteral("editTagArrow"))
            ->setText(_tagMenu ? QStringLiteral("\u25B4") : QStringLiteral("\u25BE"));
        // The label may cut the names off, so the tooltip carries them in full.
        _tagButton->setToolTip(names);
    } else {
        _fillField(slot);
    }
}

void CustomerEditDialog::_fillMarks(QWidget *slot)
{
    // The dots are made again only when the marks offered changed.
    const Customer &customer = _controller->customer();
    const CustomerSummaryController *summary = CustomerSummaryController::to();
    const QList<CustomerDataDic> entries = summary ? summary->colorMarkesForSaveCustomer() : editNoEntries();
    // Ids and names alternate in one flat list: marks 4 \"A\" and 5 \"B\" give 4, A, 5, B. The
    // name belongs in the comparison because the dot's colour and tooltip come from it.
    QStringList offered;
    for (const CustomerDataDic &entry : entries)
        offered << QString::number(entry.id.value_or(0)) << entry.name.value_or(QString());
    auto *layout = static_cast<QHBoxLayout *>(slot->layout());
    // An unset property also reads as an empty list, so isValid tells the first pass apart from
    // one where no marks were offered.
    if (!slot->property("marksOffered").isValid() || slot->property("marksOffered").toStringList() != offered) {
        slot->setProperty("marksOffered", offered);
        clearLayout(layout, WidgetLifetime::endsLater);
        CustomerEditController *edit = _controller;
        for (const CustomerDataDic &entry : entries) {
            const qint64 id = entry.id.value_or(0);
            auto *dot = new EditMarkDot(CustomerUtil::markColor(entry.name), false, slot);
            dot->setProperty("markId", id);
            dot->setToolTip(entry.name.value_or(QString()));
            connect(dot, &QAbstractButton::clicked, edit, [edit, id] { edit->clickColorMark(id); });
            layout->addWidget(dot);
        }
        layout->addStretch();
    }
    // The tick is set on each pass, for dots that were kept as well as for new ones, which start
    // without it.
    for (EditMarkDot *dot : slot->findChildren<EditMarkDot *>())
        dot->setChosen(customer.colorMark == dot->property("markId").toLongLong());
}

// Fills a custom field's control from the customer's entry with the same id. If the customer holds
// none, the value stays empty and a text control is cleared.
void CustomerEditDialog::_fillField(QWidget *slot)
{
    const Customer &customer = _controller->customer();
    const CustomerSummaryController *summary = CustomerSummaryController::to();
    const CustomerDataDic entry = slot->property("field").value<CustomerDataDic>();
    const qint64 id = entry.id.value_or(0);
    QString value;
    for (const CustomerDataDic &held : customer.extFields.value_or(QList<CustomerDataDic>()))
        if (held.id == id)
            value = held.value.value_or(QString());
    if (entry.form == QStringLiteral("address")) {
        static const QMap<QString, QString> noRegions;
        // The boxes depend on each other: the province picks the cities offered, and the city
        // picks the districts. Without a province the lookup finds no entry, so the city box is
        // left empty, and likewise the district box without a city.
        const QString province = customer.getProvinceDataDicId(id).value_or(QString());
        const QString city = customer.getCityDataDicId(id).value_or(QString());
        editFillCombo(slot->findChild<QComboBox *>(QStringLiteral("editProvince")),
                      editRegionItems(summary ? summary->provinces() : noRegions), editChosen(customer.getProvinceValue(id)));
        editFillCombo(slot->findChild<QComboBox *>(QStringLiteral("editCity")),
                      editRegionItems(summary ? summary->cities().value(province) : noRegions),
                      editChosen(customer.getCityValue(id)));
        editFillCombo(slot->findChild<QComboBox *>(QStringLiteral("editRegion")),
                      editRegionItems(summary ? summary->districts().value(city) : noRegions),
                      editChosen(customer.getRegionValue(id)));
    } else if (auto *text = slot->findChild<QPlainTextEdit *>()) {
        // setPlainText moves the cursor and fires textChanged, which writes to the controller;
        // setting the text only when it differs keeps typing undisturbed and stops the two from
        // calling each other in circles.
        if (text->toPlainText() != value)
            text->setPlainText(value);
    } else if (auto *line = slot->findChild<QLineEdit *>()) {
        if (line->text() != value)
            line->setText(value);
    }
}

// Does nothing while a menu is already open. The tags are read once on opening, so the menu keeps
// the same rows until it closes.
void CustomerEditDialog::openTagMenu()
{
    if (!_controller || _tagMenu || !_tagButton)
        return;
    const CustomerSummaryController *summary = CustomerSummaryController::to();
    auto *menu = new QWidget;
    menu->setObjectName(QStringLiteral("editTagMenu"));
    menu->setStyleSheet(QStringLiteral("QWidget#editTagMenu { %1 }").arg(Theme::fillStyle(Theme::surfaceRaised(), 6)));
    // As wide as the button but at least 200 px. The names below are shortened to 40 px less, so
    // 160 px in the narrowest menu, with the full name in the tooltip.
    menu->setFixedWidth(qMax(200, _tagButton->width()));
    auto *rows = new QVBoxLayout(menu);
    rows->setContentsMargins(4, 6, 4, 6);
    rows->setSpacing(2);
    QPointer<CustomerEditController> edit(_controller);
    for (const CustomerDataDic &entry : summary ? summary->tagsForSaveCustomer() : editNoEntries()) {
        const QString name = entry.name.value_or(QString());
        auto *item = new QPushButton(menu->fontMetrics().elidedText(name, Qt::ElideRight, menu->width() - 40), menu);
        item->setToolTip(name);
        item->setCheckable(true);
        // Asks the controller afresh on each call, so it also gives the right answer after a
        // toggle; once the controller is gone no tag counts as chosen.
        const auto has = [edit, entry] {
            if (!edit)
                return false;
            for (const CustomerDataDic &tag : edit->customer().tags.value_or(QList<CustomerDataDic>()))
                if (tag.id == entry.id)
                    return true;
            return false;
        };
        item->setChecked(has());
        item->setFixedHeight(32);
        item->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 10px; border: none; %1"
                                           " background: transparent; border-radius: 4px; }"
                                           "QPushButton:hover { %2 }"
                                           "QPushButton:checked { %3 }")
                                .arg(Theme::textStyle(Theme::text()), Theme::fillStyle(Theme::whiteAt(0.08)),
                                     Theme::textStyle(Theme::accent())));
        connect(item, &QPushButton::clicked, menu, [edit, entry, item, has] {
            if (!edit)
                return;
            // The click has already flipped the checkable button. Setting it from the customer
            // afterwards makes it show what toggleTag really left there, even if the tag was not
            // taken.
            edit->toggleTag(entry);
            item->setChecked(has());
        });
        rows->addWidget(item);
    }
    FlyoutOptions options;
    options.placement = FlyoutPlacement::bottomLeft;
    options.barrierDismissible = false;
    options.dismissOnPointerMoveAway = true;
    QPointer<CustomerEditDialog> self(this);
    // The menu may finish closing after the dialog has ended, hence the guard. _tagMenu is cleared
    // before the row is rebuilt, so that the arrow points down again.
    options.onClosed = [self] {
        if (!self)
            return;
        self->_tagMenu = nullptr;
        self->_buildRow(CustomerEditController::group(QStringLiteral("tags")));
    };
    _tagMenu = Flyout::show(_tagButton, menu, options);
    _buildRow(CustomerEditController::group(QStringLiteral("tags")));
}

// Checks the name held by the controller, then creates or updates. Setting _nameTyped first makes
// the message appear even if the name was never touched.
void CustomerEditDialog::save()
{
    if (!_controller)
        return;
    _nameTyped = true;
    if (!CustomerEditController::nameMessage(_controller->customer().nickname).isEmpty()) {
        _refresh(CustomerEditController::group(QStringLiteral("nickname")));
        QPointer<QScrollArea> scroll(_scroll);
        // The name is the first row, so scrolling to 0 brings its message into view. With the
        // dialog as context the timer does nothing if the dialog ends within the 50 ms.
        QTimer::singleShot(50, this, [scroll] {
            if (!scroll)
                return;
            // No start value is set, so the animation begins at the present scroll position; it
            // deletes itself when it stops.
            auto *ease = new QPropertyAnimation(scroll->verticalScrollBar(), "value", scroll);
            ease->setDuration(200);
            ease->setEndValue(0);
            ease->setEasingCurve(QEasingCurve::InOutQuad);
            ease->start(QAbstractAnimation::DeleteWhenStopped);
        });
        return;
    }
    // The write waits behind the loading dialog and tells how it went; a
    // lost answer is settled by the controller's write, not here.
    QPointer<CustomerEditDialog> self(this);
    // Shared by create and update. The dialog may be gone when the answer comes, so it is reached
    // through the guard.
    const auto answered = [self](const Written<Customer> &written) {
        if (!self)
            return;
        // Comes before the check for failure, so that after a failed write the form can be saved
        // again.
        self->_save->setEnabled(true);
        if (!CustomerWidgets::saved(self, written.ending))
            return; // the form stays as typed
        if (written.value)
            emit self->saved(*written.value);
        // Found in the register read again (no customer then): the screens
        // that show it read it again.
        self->_finish(written.value);
    };
    // Disabled before the write starts: this blocks a second save while one is under way, and an
    // answer arriving at once still leaves the button enabled.
    _save->setEnabled(false);
    if (_controller->isUpdate())
        _controller->updateCustomer(answered);
    else
        _controller->createCustomer(answered);
}

// Closes through the overlay host that holds this dialog. The QVariant is a Customer or invalid,
// the two cases that open() tells apart; without a host nothing happens.
void CustomerEditDialog::_finish(const std::optional<Customer> &customer)
{
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this, customer ? QVariant::fromValue(*customer) : QVariant());
}

} // namespace vantrel
