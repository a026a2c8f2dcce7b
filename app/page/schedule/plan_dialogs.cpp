/*
 * Shows one plan read-only, either as a detail dialog or as a small summary of five rows. The
 * detail draws the opener's copy at once, reads the plan again by id and, when one comes back,
 * replaces `_plan` and rebuilds its whole column from it. Copying and editing work from that same
 * `_plan`, so they follow the reload. Opening the customer or the editor first passes a permission
 * check that a test can replace. While its statics are set up, the code also hands the project
 * screens a function that opens the detail.
 */
#include "page/schedule/plan_dialogs.h"

#include "page/schedule/plan_dialog_parts.h"

#include "controller/main/main_controller.h"
#include "controller/schedule/schedule_util.h"
#include "page/project/project_plan_dialogs.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/combo/combo_dialogs.h"
#include "page/customer/customer_detail_pane.h"
#include "page/schedule/plan_pickers.h"
#include "service/plan_service.h"
#include "utils/common_util.h"
#include "widget/clear_layout.h"
#include "widget/avatar/char_avatar.h"
#include "widget/common_dialog.h"
#include "widget/flow_layout.h"
#include "widget/typing_limit.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"
#include "widget/theme.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace vantrel {

// A project's bound plan shows its detail here.
const bool projectPlanScreenSet = [] {
    // The work is this assignment; the bool only gives the lambda a reason to run while the
    // statics are set up. The project screens get a function and need not know the detail dialog's
    // class.
    ProjectPlanDialog::planScreen() = [](QWidget *context, const Plan &plan) { PlanDetailDialog::open(context, plan); };
    return true;
}();

// Handed out by reference so that a caller can assign its own test. The static lives inside the
// function, so it is constructed on the first call, even one made while other statics are being
// set up. Left empty, it means that the signed-in user's permissions count.
std::function<bool(PermissionKey)> &planPermissionTest()
{
    static std::function<bool(PermissionKey)> test;
    return test;
}

// A test that has been set decides alone, and the main controller is not asked. Without a test and
// without a main controller the answer is no.
bool planAllowed(PermissionKey key)
{
    if (planPermissionTest())
        return planPermissionTest()(key);
    const MainController *main = MainController::find();
    return main && main->hasPermission(key);
}

// "详情" of a package: the package read and shown, or "套系未找到".
void openPlanCombo(QWidget *context, qint64 comboId)
{
    // The permission is not acted on here: its result goes along as an argument, so a refusal is
    // handled by the function that shows the package.
    ComboDialogs::showComboInfo(context, comboId, planAllowed(PermissionKeys::viewCombo));
}

// --- "计划详情" ---

PlanDetailDialog::PlanDetailDialog(const Plan &plan, QWidget *parent) : QWidget(parent), _plan(plan)
{
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(40, 20, 40, 30);
    // Spaced to fit a 720-high window with a package, a customer and participants.
    _column->setSpacing(9);
    // Drawn first from the opener's plan, so the dialog has content while the read is under way.
    // `_column` must exist by now, because `_rebuild` clears it and adds to it.
    _rebuild();
    _loadPlan();
}

// The one width is used twice, as the frame's limit and as the body's fixed width, so the two
// cannot drift apart. `name` becomes the frame's object name, by which the dialog can be found.
DialogHandle openScheduleDetail(QWidget *context, QWidget *body, const QString &title, int width, const QString &name,
                                bool barrierDismissible)
{
    CommonDialogOptions options;
    options.title = title;
    options.maxWidth = width;
    options.maxHeight = 700;
    options.showCloseButton = true;
    // The detail keeps its width however short its texts are.
    body->setFixedWidth(width);
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(name);
    MyDialogOptions route;
    route.barrierDismissible = barrierDismissible;
    return ViewUtil::showMyDialog(context, dialog, std::move(route));
}

DialogHandle PlanDetailDialog::open(QWidget *context, const Plan &plan)
{
    return openScheduleDetail(context, new PlanDetailDialog(plan), QStringLiteral("计划详情"), 500,
                              QStringLiteral("planDetailDialog"), true);
}

void PlanDetailDialog::_loadPlan()
{
    PlanService().getInfo(_plan.id, this, [this](std::optional<Plan> plan, const CallStatus &status) {
        // A failed read keeps the opener's plan, and says it could not be read again.
        if (!status.ok())
            ReadFailedView::showErrorBar(status);
        // No plan came back, whether the read failed or found nothing: `_plan` and the rows stay
        // as they are. Only the failure gets an error bar.
        if (!plan)
            return;
        // Stored before the rebuild, since `_rebuild` and `_addRows` take all they show from
        // `_plan`.
        _plan = *plan;
        _rebuild();
    });
}

// Reads the rows back from the widgets, not from `_plan`. Each row's label carries its value as a
// property, so a row that shows avatars still gives text: two participants come out as "参与人：|" and
// their two tips with a comma between.
QStringList PlanDetailDialog::rows() const
{
    QStringList out;
    for (QLabel *label : findChildren<QLabel *>(QStringLiteral("detailLabel"))) {
        const QString value = label->property("value").toString();
        out << label->text() + QStringLiteral("|") + value;
    }
    return out;
}

namespace {

// The plan's customer: avatar, nickname and number, "详情" to the customer.
QPushButton *planDetailCustomerTile(const Customer &customer)
{
    auto *card = new QPushButton;
    card->setObjectName(QStringLiteral("planCustomerTile"));
    card->setFixedHeight(60);
    card->setCursor(Qt::PointingHandCursor);
    card->setStyleSheet(QStringLiteral("QPushButton#planCustomerTile { %1 border: none; }")
                            .arg(Theme::fillStyle(Theme::whiteAt(0.06), 6)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(10, 8, 10, 8);
    auto *avatar = new CharAvatar(customer.avatar.value_or(QString()), customer.nickname, 34);
    // The card is a button with widgets laid on top of it. Each of them lets the mouse through, so
    // a click anywhere on the tile reaches the button.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(avatar);
    auto *names = new QVBoxLayout;
    auto *nickname = Theme::label(customer.nickname);
    nickname->setAttribute(Qt::WA_TransparentForMouseEvents);
    names->addWidget(nickname);
    if (customer.mobileNum) {
        auto *mobile = Theme::label(*customer.mobileNum, 14, Theme::faintText());
        mobile->setAttribute(Qt::WA_TransparentForMouseEvents);
        names->addWidget(mobile);
    }
    row->addLayout(names, 1);
    auto *link = Theme::linkLabel(QStringLiteral("详情"));
    link->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(link);
    // The customer is captured by value: the parameter refers into the dialog's `_plan`, which a
    // reload replaces while the tile may still be clicked.
    QObject::connect(card, &QPushButton::clicked, card, [customer] {
        // Asked at the click, so the tile is shown to everyone and the refusal comes only when it
        // is used.
        if (!planAllowed(PermissionKeys::viewCustomer))
            return planDlgRefuseGlobally();
        CustomerDetailPane::open({}, customer);
    });
    return card;
}

// A row of the detail: its label at the left, the value (or the widget
// showing it) at the right.
void planDetailRow(QVBoxLayout *column, const QString &label, const QString &value, QWidget *valueWidget = nullptr)
{
    auto *row = new QHBoxLayout;
    auto *name = Theme::label(label, 14, Theme::faintText());
    name->setObjectName(QStringLiteral("detailLabel"));
    // The value is kept here even when a widget shows it, because `rows()` reads this property and
    // not what stands at the right.
    name->setProperty("value", value);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(name, 0, Qt::AlignTop);
    row->addStretch();
    if (valueWidget) {
        row->addWidget(valueWidget);
    } else {
        auto *shown = Theme::label(value);
        // The text gets stretch 1 against the spacer's 0, so it has the whole spare width to wrap
        // in, and the right alignment brings a short text to the edge.
        shown->setWordWrap(true);
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(shown, 1);
    }
    column->addLayout(row);
}

// The participants' avatars, as wide as they are (20 and a gap of 5) up
// to 120, so a short row keeps to the right like the other values; their
// tips joined in `tips`.
QWidget *planDetailOthers(const QList<PlanParticipant> &others, QString *tips)
{
    auto *wrap = new QWidget;
    auto *flow = new FlowLayout(5, wrap);
    QStringList each;
    for (const PlanParticipant &one : others) {
        flow->addWidget(planDlgAvatarOf(one, 20));
        each << planDlgStarTip(one);
    }
    // Three avatars give 3 * 25 - 5 = 70, five give exactly 120, and six would give 145 and are
    // held at 120. An empty list would give -5, so the caller must pass at least one participant.
    wrap->setFixedWidth(int(std::min<qsizetype>(120, others.size() * 25 - 5)));
    // At least one row of avatars: the row beside it gives no height of its own.
    wrap->setMinimumHeight(20);
    *tips = each.join(QStringLiteral(","));
    return wrap;
}

} // namespace

// Runs once from the constructor and again after a successful read. It empties the column first,
// otherwise the second run would add the whole detail below the first.
void PlanDetailDialog::_rebuild()
{
    clearLayout(_column, WidgetLifetime::endsLater);
    const Plan &p = _plan;
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(Theme::label(p.name, 18, Theme::text(), true));
    auto *badge = new QLabel(p.statusDesc());
    badge->setStyleSheet(QStringLiteral("%1 font-size: 8pt; padding: 1px 6px; %2")
                             .arg(Theme::textStyle(Qt::black), Theme::fillStyle(p.statusColor(), 3)));
    head->addWidget(badge);
    head->addStretch();
    _column->addLayout(head);
    _column->addWidget(Theme::label(CommonUtil::formatMobile(p.mobile), 22));
    // The tile is left out for a plan without a customer; the name and the number above come from
    // the plan itself.
    if (p.customer)
        _column->addWidget(planDetailCustomerTile(*p.customer));
    _column->addWidget(planDlgDivider());
    _addRows();
    // The spare height goes here, which keeps the two buttons at the bottom when the plan has few
    // rows.
    _column->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    auto *copy = new QPushButton(QStringLiteral("复制信息"));
    auto *editButton = new QPushButton(QStringLiteral("编辑内容"));
    for (QPushButton *b : {copy, editButton}) {
        b->setFixedHeight(40);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b, 1);
    }
    editButton->setStyleSheet(Theme::accentButtonStyle());
    connect(copy, &QPushButton::clicked, this, &PlanDetailDialog::copyInfo);
    connect(editButton, &QPushButton::clicked, this, &PlanDetailDialog::edit);
    _column->addLayout(buttons);
}

void PlanDetailDialog::_addRows()
{
    const Plan &p = _plan;
    if (p.combo) {
        // The tile below already shows the title, so an empty widget stands at the right of this
        // row. The title is still passed as the value, for `rows()`.
        planDetailRow(_column, QStringLiteral("拍摄套系："), p.combo->title, new QWidget);
        // The id is copied for the click handler, which then does not depend on the package inside
        // `_plan`.
        const qint64 comboId = p.combo->id;
        _column->addWidget(planDlgComboTile(*p.combo, [this, comboId] { openPlanCombo(this, comboId); }));
    } else {
        planDetailRow(_column, QStringLiteral("拍摄套系："), QStringLiteral("无"));
    }
    planDetailRow(_column, QStringLiteral("录入时间："), planDlgEnteredText(p.createTime));
    planDetailRow(_column, QStringLiteral("拍摄时间："), p.timeFormat());
    planDetailRow(_column, QStringLiteral("拍摄价格："), planDlgPriceOrNone(p.price));
    planDetailRow(_column, QStringLiteral("付款情况："), ScheduleUtil::payText(p.payStatus));
    planDetailRow(_column, QStringLiteral("付款金额："), planDlgPriceOrNone(p.payAmount));
    planDetailRow(_column, QStringLiteral("拍摄地点："), p.address.value_or(QStringLiteral("无")));
    // Without a head this row is left out, and so is the participants' row when there are none;
    // the package, price, address and remark rows show "无" instead.
    if (const auto headOne = p.head())
        planDetailRow(_column, QStringLiteral("负责人："), planDlgStarTip(*headOne), planDlgAvatarOf(*headOne, 20));
    const QList<PlanParticipant> others = p.participantsNoHead();
    if (!others.isEmpty()) {
        QString tips;
        // Fills `tips` as well, so it has to run before the row that uses them is made.
        QWidget *wrap = planDetailOthers(others, &tips);
        planDetailRow(_column, QStringLiteral("参与人："), tips, wrap);
    }
    planDetailRow(_column, QStringLiteral("备注："), p.remark.value_or(QStringLiteral("无")));
}

void PlanDetailDialog::copyInfo()
{
    // Copies the plan as it stands now: the opener's until the read has answered, the reloaded one
    // after that.
    ScheduleUtil::copyPlan(_plan);
    ViewUtil::showInfoBar(this, QStringLiteral("已复制"), {}, InfoBarSeverity::success);
}

void PlanDetailDialog::edit()
{
    // Taken before the frame closes, since closing may end this dialog. What follows uses the
    // local id and global functions, no member.
    const qint64 id = _plan.id;
    // The detail closes first, so what follows shows on the home page.
    if (CommonDialog *frame = planDlgFrameOf(this))
        frame->close();
    if (!planAllowed(PermissionKeys::managePlan))
        return planDlgRefuseGlobally();
    // Only the id is handed over, not the plan on show, so the editor has to get the plan itself.
    PlanEditDialog::Opening opening;
    opening.id = id;
    PlanEditDialog::open(ViewUtil::globalContext(), opening);
}

// --- "相关计划" ---

QList<QPair<QString, QString>> PlanInfoDialog::rowsOf(const Plan &plan)
{
    // Static, so the rows can be had without building a dialog. A plan without a time shows "待定".
    return {{QStringLiteral("客户姓名"), plan.name},
            {QStringLiteral("联系电话"), plan.mobile},
            {QStringLiteral("录入时间"), planDlgEnteredText(plan.createTime)},
            {QStringLiteral("拍摄时间"), plan.time ? planDlgEnteredText(*plan.time) : QStringLiteral("待定")},
            {QStringLiteral("付款情况"), ScheduleUtil::payText(plan.payStatus)}};
}

PlanInfoDialog::PlanInfoDialog(const Plan &plan, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 20, 30, 30);
    column->setSpacing(18);
    for (const auto &row : rowsOf(plan)) {
        auto *line = new QHBoxLayout;
        line->addWidget(Theme::label(row.first, 14, Theme::faintText()));
        line->addStretch();
        line->addWidget(Theme::label(row.second));
        column->addLayout(line);
    }
    column->addStretch();
}

DialogHandle PlanInfoDialog::open(QWidget *context, const Plan &plan)
{
    CommonDialogOptions options;
    options.title = QStringLiteral("相关计划");
    options.maxWidth = 345;
    options.maxHeight = 460;
    options.showCloseButton = true;
    auto *body = new PlanInfoDialog(plan);
    // The body has a fixed size; 400 of the frame's 460 leaves at most 60 for what the frame adds
    // around it.
    body->setFixedSize(345, 400);
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("planInfoDialog"));
    MyDialogOptions route;
    route.barrierDismissible = true;
    return ViewUtil::showMyDialog(context, dialog, std::move(route));
}

} // namespace vantrel
