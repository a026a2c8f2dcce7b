/*
 * Builds the form for a project's deadline, submit rule, free photo count and extra photo packs,
 * and keeps it in step with a SettingStateController. Controls pass the user's requests to the
 * controller, and its stateChanged signal runs _refresh, which writes the state back into the
 * controls. Pickers and dialogs answer later through callbacks, so those hold guarded pointers to
 * the controller or the form. Without a controller the form is still built, but its settings
 * cannot be changed. A locked controller disables most controls and turns away pack changes.
 */
#include "page/setting/base_setting.h"

#include "controller/setting/setting_state_controller.h"
#include "constants/home_links.h"
#include "page/setting/photos_pack_dialog.h"
#include "page/setting/setting_form.h"
#include "page/setting/project_setting_pack_item.h"
#include "widget/dropped_chars.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/container_with_more.h"
#include "widget/message_dialog.h"
#include "widget/my_drop_down_button.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QTableView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>

namespace vantrel {

namespace {

constexpr int kBaseBoxHeight = 35;
// These two formats both write the state's text and read it back when a picker opens. Text in
// another form does not parse, and the picker then starts from the current date or time.
const QString kBaseDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kBaseTimeFormat = QStringLiteral("HH:mm");

// A read-only box that opens its picker when pressed.
class BasePressBox : public QObject
{
public:
    // The filter is a child of the edit and ends with it, so callers can create one without
    // keeping the pointer.
    BasePressBox(QLineEdit *edit, std::function<void()> press) : QObject(edit), _press(std::move(press))
    {
        edit->setReadOnly(true);
        edit->setCursor(Qt::PointingHandCursor);
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An event filter runs before the widget's own check for being disabled, so isEnabled is
        // asked here; without it a locked box would still call its picker.
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *edit = static_cast<QLineEdit *>(watched);
            if (edit->isEnabled() && _press)
                _press();
            // The release is consumed whether or not the picker was called; other events go on to
            // the edit as usual.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _press;
};


// What a box takes: the pattern's characters, once the invisible ones are
// taken out.
void baseValidator(QLineEdit *edit, const QString &pattern)
{
    // The patterns passed in this file end in `*`, so they match an empty text as well and a box
    // may be cleared.
    DroppedChars::allowOnly(edit, QRegularExpression(pattern));
}

// A picker in a small dialog: the given editor over "取消" and "确定";
// "确定" hands the editor's value on.
void basePickerDialog(QWidget *context, const QString &title, QWidget *editor, int height,
                      std::function<void()> onConfirm)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);
    column->addWidget(editor);
    auto *row = new QHBoxLayout;
    QPushButton *cancel = MessageDialog::makeButton(QStringLiteral("取消"), false, 36);
    QPushButton *ok = MessageDialog::makeButton(QStringLiteral("确定"), true, 36);
    ok->setObjectName(QStringLiteral("pickerConfirm"));
    row->addWidget(cancel, 1);
    row->addWidget(ok, 1);
    column->addLayout(row);
    CommonDialogOptions options;
    options.title = title;
    options.maxWidth = 360;
    options.maxHeight = height;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("deadlinePicker"));
    dialog->setFixedWidth(360);
    // The handle exists only once the dialog is shown, which is why the buttons are connected
    // afterwards. Both lambdas share it, and their connections keep it alive.
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(context, dialog));
    QObject::connect(cancel, &QPushButton::clicked, body, [handle] { handle->close(); });
    // The value is handed on before closing because onConfirm reads the editor, which sits inside
    // the dialog. With body as the context, the connection ends when the body does.
    QObject::connect(ok, &QPushButton::clicked, body, [handle, onConfirm] {
        onConfirm();
        handle->close();
    });
}

} // namespace

BaseSetting::BaseSetting(SettingStateController *controller, QWidget *parent) : QWidget(parent), _c(controller)
{
    setObjectName(QStringLiteral("baseSetting"));
    // Picks the wording of the last hint: a preset sends the user to the single project for an
    // extension, a project lets the deadline be set anew. _buildDeadline makes the same
    // distinction for its controls.
    const bool preset = _c && _c->isPreset();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 24, 30, 24);
    column->setSpacing(14);

    _deadline = new SettingSwitch;
    _deadline->setObjectName(QStringLiteral("deadlineSwitch"));
    const QString lastLine = preset ? QStringLiteral("·过期后若有继续选片的需求，可在具体的项目设置中进行延期；")
                                    : QStringLiteral("·过期后若有继续选片的需求，可重新设置截止时间；");
    column->addWidget(SettingForm::heading(
        QStringLiteral("限时选片"),
        SettingForm::tooltip(QStringLiteral("限时选片："),
                             {QStringLiteral("·客人需在规定时间内提交选片，过期将无法继续选片；"), lastLine}),
        _deadline));
    column->addWidget(_buildDeadline());
    column->addWidget(_buildSubmit());

    _basic = new SettingBox(QStringLiteral("可选张数"), QStringLiteral("张"), 8);
    _basic->setObjectName(QStringLiteral("basicServiceNumBox"));
    _basic->setFixedWidth(131);
    baseValidator(_basic->edit(), QStringLiteral("\\d*"));
    column->addWidget(SettingForm::heading(
        QStringLiteral("免费可选张数"),
        SettingForm::tooltip(
            QStringLiteral("免费可选张数："),
            {QStringLiteral("·客户可能已经提前支付相关费用或提前达成沟通协定，摄影师可设置一定的免费张数，选片时未超出该张数时无需付费；"),
             QStringLiteral("·具体数量建议与客户提前沟通好，以免选片过程中与客户产生的误会与纠纷；")})));
    column->addWidget(_basic);
    column->addSpacing(6);
    column->addWidget(SettingForm::divider());
    column->addSpacing(6);

    _add = new SettingSwitch;
    _add->setObjectName(QStringLiteral("addSettingSwitch"));
    column->addWidget(SettingForm::heading(QStringLiteral("允许客户加片"), {}, _add));
    column->addWidget(_buildPackBlock());
    column->addStretch(1);

    // The handler just passes the request on. The switch gets its position from the state in
    // _refresh, so the state decides what is shown.
    connect(_deadline, &SettingSwitch::requested, this, [this](bool on) {
        if (_c)
            _c->setFlag(&SettingState::timeLimitCheck, on);
    });
    connect(_basic, &SettingBox::edited, this, [this](const QString &text) {
        if (_c)
            _c->setText(&SettingState::basicServiceNum, text);
    });
    connect(_add, &SettingSwitch::requested, this, [this](bool on) {
        if (_c)
            _c->setFlag(&SettingState::addSettingOpen, on);
    });
    if (_c)
        connect(_c, &SettingStateController::stateChanged, this, &BaseSetting::_refresh);
    // The signal reports later changes, so the first fill is called by hand. It has to stay after
    // the building above, because _refresh uses most of the controls without a null test.
    _refresh();
}

QWidget *BaseSetting::_buildDeadline()
{
    // A preset has no calendar deadline, so it takes a number of days counted from the creation of
    // a selection; a project takes a date and a time. One branch runs, leaving the other's
    // pointers unset, and _refresh tests _days and _date for that reason.
    _deadlineRow = new QWidget;
    auto *row = new QHBoxLayout(_deadlineRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (_c && _c->isPreset()) {
        row->addWidget(Theme::label(QStringLiteral("创建选片后，客人需在"), 14, Theme::whiteAt(0.85)));
        _days = new SettingBox({}, QStringLiteral("天"), 3);
        _days->setObjectName(QStringLiteral("timeLimitDaysBox"));
        _days->setFixedWidth(80);
        row->addWidget(_days);
        row->addWidget(Theme::label(QStringLiteral("内提交选片"), 14, Theme::whiteAt(0.85)));
        connect(_days, &SettingBox::edited, this, [this](const QString &text) {
            // The filtered text goes back into the box and into the state, so both hold the same
            // value. Typing "0" first, for example, leaves the box blank and stores an empty text.
            const QString kept = daysFilter(text);
            _days->setValue(kept);
            if (_c)
                _c->setText(&SettingState::timeLimitDays, kept);
        });
    } else {
        row->addWidget(Theme::label(QStringLiteral("选片截止时间"), 14, Theme::whiteAt(0.85)));
        _date = new SettingBox(QStringLiteral("选择日期"), {}, 10);
        _date->setObjectName(QStringLiteral("timeLimitDateBox"));
        _date->setFixedWidth(200);
        QLabel *calendar = Theme::label(QStringLiteral("\u25A6"), 15, Theme::whiteAt(0.59));
        // The glyph is decoration: mouse events pass through it as if it were not there, so it
        // does not catch a press meant for the box.
        calendar->setAttribute(Qt::WA_TransparentForMouseEvents);
        _date->addTrailing(calendar);
        new BasePressBox(_date->edit(), [this] { openDatePicker(); });
        row->addWidget(_date);
        _time = new SettingBox(QStringLiteral("选择时间"), {}, 5);
        _time->setObjectName(QStringLiteral("timeLimitTimeBox"));
        _time->setFixedWidth(200);
        QLabel *clock = Theme::label(QStringLiteral("\u25F7"), 15, Theme::whiteAt(0.59));
        clock->setAttribute(Qt::WA_TransparentForMouseEvents);
        _time->addTrailing(clock);
        new BasePressBox(_time->edit(), [this] { openTimePicker(); });
        row->addWidget(_time);
    }
    row->addStretch(1);
    return _deadlineRow;
}

QWidget *BaseSetting::_buildSubmit()
{
    QVBoxLayout *column = nullptr;
    QWidget *box = SettingForm::group(10, &column);
    column->setContentsMargins(0, 6, 0, 0);
    column->addWidget(SettingForm::heading(
        QStringLiteral("谁可以提交选片"),
        SettingForm::tooltip(
            QStringLiteral("谁可以提交选片："),
            {QStringLiteral("·每个选片项目仅可提交一次，提交后，除非摄影师在后台选择“重新选片”，否则该选片项目不能被再次提交；"),
             QStringLiteral("·仅主选人：只有主选人可以提交选片，其他选片人只能选片，不能提交（默认第一个扫码进入该选片项目的顾客为主选人）；"),
             QStringLiteral("·任一选片人：任意一个选片人都可以提交选片，无论其是否为主选人；")})));
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    // Starts empty and is filled by _refresh. The menu entries do not touch it, so a choice
    // cancelled in the confirm dialog leaves the old text standing.
    _submitTitle = Theme::label(QString());
    _submitTitle->setMinimumWidth(110);
    auto *chooser = new MyDropDownButton(
        _submitTitle, {MenuFlyoutItem::entry(QStringLiteral("仅主选人"), [this] { chooseSubmitWho(1); }),
                       MenuFlyoutItem::entry(QStringLiteral("任一选片人"), [this] { chooseSubmitWho(2); })});
    chooser->setObjectName(QStringLiteral("submitWhoChooser"));
    _submit = new QWidget;
    _submit->setObjectName(QStringLiteral("submitField"));
    _submit->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one object, which keeps the fill from spreading to the child widgets
    // inside the field.
    _submit->setStyleSheet(QStringLiteral("#submitField { %1 }").arg(Theme::fillStyle(Theme::surfaceRaised(), 4)));
    _submit->setFixedHeight(kBaseBoxHeight);
    auto *inner = new QHBoxLayout(_submit);
    inner->setContentsMargins(12, 0, 8, 0);
    inner->addWidget(chooser);
    row->addWidget(_submit);
    _canApply = new SettingCheckBox(QStringLiteral("可自由申请主选人"));
    _canApply->setObjectName(QStringLiteral("canApplyOwnerCheck"));
    row->addWidget(_canApply);
    row->addStretch(1);
    column->addLayout(row);
    connect(_canApply, &SettingCheckBox::pressed, this, [this] {
        // The state holds a number, not a flag: 0 becomes 1, and another value becomes 0. _refresh
        // shows the box as checked for values above 0.
        if (_c)
            _c->setNumber(&SettingState::canApplyOwner, _c->state().canApplyOwner == 0 ? 1 : 0);
    });
    return box;
}

QWidget *BaseSetting::_buildPackBlock()
{
    // Price, packs and link share one parent, so _refresh can hide them together when extra photos
    // are switched off.
    _packBlock = new QWidget;
    _packBlock->setObjectName(QStringLiteral("packBlock"));
    auto *column = new QVBoxLayout(_packBlock);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *priceRow = new QHBoxLayout;
    priceRow->setSpacing(10);
    priceRow->addWidget(Theme::label(QStringLiteral("超过可选张数后，每张加收："), 14, Theme::whiteAt(0.85)));
    _extra = new SettingBox({}, QStringLiteral("元"), 5);
    _extra->setObjectName(QStringLiteral("extraPhotoPriceBox"));
    _extra->setFixedWidth(80);
    baseValidator(_extra->edit(), QStringLiteral("[0-9.]*"));
    priceRow->addWidget(_extra);
    priceRow->addStretch(1);
    column->addLayout(priceRow);

    auto *packsRow = new QHBoxLayout;
    packsRow->addWidget(SettingForm::heading(
        QStringLiteral("设置加片套餐"),
        SettingForm::tooltip(QStringLiteral("加片套餐说明："),
                             {QStringLiteral("·加片套餐旨在帮助摄影师线上提升二销收入，提升客户的选片体验；"),
                              QStringLiteral("·客户选片超出可选（免费可选+套餐可选）张数后，超出部分按照单张加片来收费；"),
                              QStringLiteral("·加片套餐可设置套餐照片的张数、套餐金额及优惠价格；")})));
    _packMultiple = new SettingCheckBox(QStringLiteral("套餐可多选"));
    _packMultiple->setObjectName(QStringLiteral("packMultipleCheck"));
    packsRow->addWidget(_packMultiple);
    auto *packsBox = new QWidget;
    // Holds the row to 470, the width of the add tile and the pack cards, so it reaches no wider
    // than they do.
    packsBox->setMaximumWidth(470);
    packsBox->setLayout(packsRow);
    packsRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(packsBox);

    auto *add = new QPushButton(QStringLiteral("+  新增套餐"));
    add->setObjectName(QStringLiteral("addPackTile"));
    add->setCursor(Qt::PointingHandCursor);
    add->setFixedSize(470, 45);
    add->setFont(Theme::font(14));
    QColor edge = Theme::accent();
    edge.setAlpha(120);
    // %1 and %3 take colours, while %2 and %4 take whole declarations from Theme::fillStyle. The
    // four go in through one arg call, so a percent sign inside an inserted text is not taken for
    // a place marker.
    add->setStyleSheet(QStringLiteral("QPushButton { color: %1; %2 border: 1px dashed %3; }"
                                      "QPushButton:hover { %4 }")
                           .arg(Theme::css(Theme::accent()), Theme::fillStyle(Theme::whiteAt(0.06), 8), Theme::css(edge),
                                Theme::fillStyle(Theme::whiteAt(0.1))));
    column->addWidget(add);
    auto *list = new QWidget;
    // The cards have a layout of their own, so _showPacks can clear and refill it without
    // disturbing the rest of the block.
    _packList = new QVBoxLayout(list);
    _packList->setContentsMargins(0, 0, 0, 0);
    _packList->setSpacing(10);
    column->addWidget(list);

    auto *link = new SettingLink(QStringLiteral("看优秀加片案例"), Theme::secondaryText(), 12);
    link->setObjectName(QStringLiteral("packExamplesLink"));
    connect(link, &SettingLink::pressed, this, [] { HomeLinks::open(HomeLinks::shared().packExamples()); });
    column->addWidget(link, 0, Qt::AlignLeft);
    connect(add, &QPushButton::clicked, this, [this] { addPack(); });
    connect(_extra, &SettingBox::edited, this, [this](const QString &text) {
        if (_c)
            _c->setText(&SettingState::extraPhotoPrice, text);
    });
    // Same toggle between 0 and 1 as for the owner application box.
    connect(_packMultiple, &SettingCheckBox::pressed, this, [this] {
        if (_c)
            _c->setNumber(&SettingState::packMultiple, _c->state().packMultiple == 0 ? 1 : 0);
    });
    return _packBlock;
}

// Keeps a whole number from 1 to 999 without leading zeros and turns other text into an empty one:
// "7" and "120" stay, while "07", "0" and "1000" give "".
QString BaseSetting::daysFilter(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[1-9]\\d{0,2}$"));
    return whole.match(text).hasMatch() ? text : QString();
}

QString BaseSetting::submitText() const
{
    return _submitTitle->text();
}

// Value 2 is stored after the user confirms the notice; other values are stored as 1 at once. On a
// locked project the call does nothing and shows no message, unlike the pack methods.
void BaseSetting::chooseSubmitWho(int who)
{
    if (!_c || _c->isLocked())
        return;
    if (who != 2) {
        _c->setNumber(&SettingState::submitWho, 1);
        return;
    }
    ConfirmDialogOptions options;
    options.content = QStringLiteral("若选择「任一选片人」，则代表任一参与该项目的选片人都可提交，请知晓。");
    options.cancelText = QStringLiteral("先不设置");
    options.confirmText = QStringLiteral("我已知晓");
    // The answer may come after the controller is gone, so the callback holds a guarded pointer
    // and does not use the form itself.
    QPointer<SettingStateController> controller(_c);
    options.callback = [controller] {
        if (controller)
            controller->setNumber(&SettingState::submitWho, 2);
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("温馨提示"), std::move(options));
}

// Besides refusing on a lock, this answers true when there is no controller, without a message. A
// false answer therefore also promises callers that _c can be used.
bool BaseSetting::_refusedWhenLocked()
{
    if (!_c)
        return true;
    if (!_c->isLocked())
        return false;
    ViewUtil::showInfoBar(this, QStringLiteral("客户已提交选片，无法继续修改配置"), {}, InfoBarSeverity::warning);
    return true;
}

// Serves both adding and replacing. With three packs, index 1 replaces the second, while -1 or 3
// appends a fourth. The range is checked inside the edit, against the very list being changed.
void BaseSetting::_putPack(int index, const PhotosPack &pack)
{
    if (!_c)
        return;
    _c->edit([index, pack](SettingState &state) {
        if (index < 0 || index >= state.packs.size())
            state.packs.append(pack);
        else
            state.packs[index] = pack;
    });
}

void BaseSetting::addPack()
{
    if (_refusedWhenLocked())
        return;
    QPointer<BaseSetting> self(this);
    // An answer without a pack leaves the list alone, and so does one that arrives after the form
    // is gone. The -1 asks _putPack to append.
    PhotosPackDialog::open(this, std::nullopt, [self](const std::optional<PhotosPack> &pack) {
        if (self && pack)
            self->_putPack(-1, *pack);
    });
}

void BaseSetting::editPack(int index)
{
    // The order matters: the lock test comes first because it also rules out a missing controller,
    // which the size test would otherwise dereference.
    if (_refusedWhenLocked() || index < 0 || index >= _c->state().packs.size())
        return;
    QPointer<BaseSetting> self(this);
    // The list may change while the dialog is open: the answer goes to the
    // pack that was edited, found again by its text.
    const QString edited = _c->state().packs[index].toStr();
    PhotosPackDialog::open(this, _c->state().packs[index], [self, index, edited](const std::optional<PhotosPack> &pack) {
        if (!self || !pack || !self->_c)
            return;
        const QList<PhotosPack> &packs = self->_c->state().packs;
        // The old position is tried first, which also settles the case of two packs with equal
        // text; after that the first match wins. If C in A, B, C is edited at 2 and A is removed
        // meanwhile, index 2 is past the end, and the loop finds C at 1.
        int at = index < packs.size() && packs[index].toStr() == edited ? index : -1;
        for (int i = 0; at < 0 && i < packs.size(); ++i)
            if (packs[i].toStr() == edited)
                at = i;
        // If the edited pack is gone or its text has changed, at is still -1 and the answer is
        // dropped. Passing -1 on would make _putPack append it as a new pack.
        if (at >= 0)
            self->_putPack(at, *pack);
    });
}

void BaseSetting::toggleRecommend(int index)
{
    if (_refusedWhenLocked() || index < 0 || index >= _c->state().packs.size())
        return;
    // Just this pack's mark is flipped, and the others keep theirs, so several packs can be
    // recommended at once.
    _c->edit([index](SettingState &state) {
        PhotosPack &pack = state.packs[index];
        pack.isRecommend = pack.isRecommend == 0 ? 1 : 0;
    });
}

void BaseSetting::removePack(int index)
{
    if (_refusedWhenLocked() || index < 0 || index >= _c->state().packs.size())
        return;
    // Removes without asking. The packs behind it move down by one, so card indexes from before
    // the change no longer fit, and _showPacks has to build the cards again.
    _c->edit([index](SettingState &state) { state.packs.removeAt(index); });
}

void BaseSetting::openDatePicker()
{
    // _date is unset on a preset form, where there is no date to pick.
    if (!_c || _c->isLocked() || !_date)
        return;
    // An empty or malformed text gives an invalid date, and the calendar then opens on today.
    QDate initial = QDate::fromString(_c->state().timeLimitDate, kBaseDateFormat);
    if (!initial.isValid())
        initial = QDate::currentDate();
    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("deadlineCalendar"));
    // The range is set before the date, as the calendar keeps its selection within these bounds.
    calendar->setMinimumDate(QDate(2024, 1, 1));
    calendar->setMaximumDate(QDate(2100, 1, 1));
    calendar->setSelectedDate(initial);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The seven day columns share the width: none is pushed out of view
    // (the last, a Saturday, was).
    if (auto *days = calendar->findChild<QTableView *>()) {
        // The calendar has no call of its own for this inner table, hence the lookup by type. The
        // minimum of 0 lets stretched columns become narrower than the style's smallest section.
        days->horizontalHeader()->setMinimumSectionSize(0);
        days->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    }
    QPointer<SettingStateController> controller(_c);
    // The plain calendar pointer is usable here because basePickerDialog runs this callback before
    // it closes the dialog that holds the calendar.
    basePickerDialog(this, QStringLiteral("选择日期"), calendar, 420, [controller, calendar] {
        if (controller)
            controller->setText(&SettingState::timeLimitDate, calendar->selectedDate().toString(kBaseDateFormat));
    });
}

void BaseSetting::openTimePicker()
{
    if (!_c || _c->isLocked() || !_time)
        return;
    // Same approach as for the date: text that does not parse falls back to now. The editor is
    // then given hour and minute alone, since the stored format has no seconds.
    QTime initial = QTime::fromString(_c->state().timeLimitTime, kBaseTimeFormat);
    if (!initial.isValid())
        initial = QTime::currentTime();
    // Typed in, hours and minutes.
    auto *editor = new QTimeEdit(QTime(initial.hour(), initial.minute()));
    editor->setObjectName(QStringLiteral("deadlineTime"));
    editor->setDisplayFormat(kBaseTimeFormat);
    editor->setFixedHeight(40);
    editor->setFont(Theme::font(18));
    editor->setAlignment(Qt::AlignCenter);
    QPointer<SettingStateController> controller(_c);
    basePickerDialog(this, QStringLiteral("选择时间"), editor, 200, [controller, editor] {
        if (controller)
            controller->setText(&SettingState::timeLimitTime, editor->time().toString(kBaseTimeFormat));
    });
}

// Writes the whole state into the controls, whatever has changed, so a new setting needs its line
// here as well as its handler.
void BaseSetting::_refresh()
{
    if (!_c)
        return;
    const SettingState &state = _c->state();
    const bool locked = _c->isLocked();
    _deadline->setOn(state.timeLimitCheck);
    _deadline->setEnabled(!locked);
    // The row is hidden, not emptied: nothing here clears the date, time or days in the state.
    _deadlineRow->setVisible(state.timeLimitCheck);
    if (_days)
        _days->setValue(state.timeLimitDays);
    // _date and _time are created together, so one test covers both.
    if (_date) {
        _date->setValue(state.timeLimitDate);
        _time->setValue(state.timeLimitTime);
        _date->setEnabled(!locked);
        _time->setEnabled(!locked);
    }
    // Reads the number as chooseSubmitWho writes it: 2 means anyone may submit, and other values
    // show as the main chooser alone.
    _submitTitle->setText(state.submitWho == 2 ? QStringLiteral("任一选片人") : QStringLiteral("仅主选人"));
    _submit->setEnabled(!locked);
    _canApply->setChecked(state.canApplyOwner > 0);
    _canApply->setEnabled(!locked);
    _basic->setValue(state.basicServiceNum);
    _basic->setEnabled(!locked);
    _add->setOn(state.addSettingOpen);
    _add->setEnabled(!locked);
    _packBlock->setVisible(state.addSettingOpen);
    _extra->setValue(state.extraPhotoPrice);
    _extra->setEnabled(!locked);
    _packMultiple->setChecked(state.packMultiple > 0);
    _packMultiple->setEnabled(!locked);
    _showPacks(state.packs);
}

// Compares the packs' texts, in order, with those last shown and rebuilds on a difference. Typing
// in the price box thus refreshes the form but leaves the cards standing. A pack field that toStr
// leaves out would not reach the screen by itself.
void BaseSetting::_showPacks(const QList<PhotosPack> &packs)
{
    QStringList shown;
    for (const PhotosPack &pack : packs)
        shown << pack.toStr();
    if (shown == _shownPacks)
        return;
    _shownPacks = shown;
    // The change may have come from the menu of one of these cards, whose handler is then still
    // running, so the old cards must not be destroyed within this call.
    clearLayout(_packList, WidgetLifetime::endsLater);
    for (int i = 0; i < packs.size(); ++i) {
        ContainerWithMore::Options options;
        options.padding = QMargins(16, 12, 40, 12);
        // Each card keeps its position by value. This works because a list with different texts
        // gets new cards, and the methods called check the range again.
        options.onPressed = [this, i] { editPack(i); };
        options.menu = {MenuFlyoutItem::entry(packs[i].isRecommend == 1 ? QStringLiteral("取消推荐")
                                                                        : QStringLiteral("设为推荐"),
                                              [this, i] { toggleRecommend(i); }),
                        MenuFlyoutItem::entry(QStringLiteral("编辑"), [this, i] { editPack(i); }),
                        MenuFlyoutItem::entry(QStringLiteral("删除"), [this, i] { removePack(i); })};
        auto *card = new ContainerWithMore(new ProjectSettingPackItem(packs[i]), options);
        card->setObjectName(QStringLiteral("packCard"));
        card->setFixedWidth(470);
        _packList->addWidget(card);
    }
}

} // namespace vantrel
