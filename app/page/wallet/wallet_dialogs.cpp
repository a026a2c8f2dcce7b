/*
 * Builds the dialogs for an order's money: its details, withdrawal, refunds and the binding of
 * payout accounts. Each open() makes a body widget, wires its buttons to a shared handle, and
 * shows it through openWalletDialog(), which fills that handle. A button closes the dialog with a
 * result value, and the closing callback turns that value into a call to the caller, who carries
 * out the withdrawal or refund. The withdrawal dialogs are nested: a confirmation closes the inner
 * one first, and its result travels outwards dialog by dialog.
 */
#include "page/wallet/wallet_dialogs.h"

#include "controller/home/home_controller.h"
#include "controller/wallet/order_money_actions.h"
#include "controller/wallet/wallet_controller.h"
#include "iconfont/icon_font.h"
#include "widget/dropped_chars.h"
#include "widget/wallet_widgets.h"
#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "service/photog_service.h"
#include "service/project_order_service.h"
#include "service/project_service.h"
#include "utils/common_util.h"
#include "utils/date_format_util.h"
#include "widget/avatar/char_avatar.h"
#include "widget/common_dialog.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace vantrel {

namespace {

// The handle of a dialog, known to its buttons once it is open.
using WalletHandle = std::shared_ptr<DialogHandle>;

// Returns a borrowed pointer, null when there is no home controller or it has no studio loaded.
// Use it at once and fetch it again in later callbacks, as refreshChip() and walletAlipayBound()
// do; do not capture it in a click handler.
const Photog *walletStudio()
{
    const HomeController *home = HomeController::find();
    return home && home->photog() ? home->photog().get() : nullptr;
}

// The height is fixed and the width is left to the caller or the layout. Only the filled form has
// a disabled look, the accent at 90/255, about 35 %.
QPushButton *walletDialogButton(const QString &text, bool filled)
{
    auto *b = new QPushButton(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(36);
    b->setStyleSheet(filled ? Theme::accentButtonStyle()
                                  + QStringLiteral(" QPushButton:disabled { %1 }").arg(Theme::fillStyle(Theme::accentAt(90 / 255.0)))
                            : QStringLiteral("QPushButton { %1 %2 border: none; }")
                                  .arg(Theme::fillStyle(Theme::whiteAt(26 / 255.0), Theme::buttonRadius()), Theme::textStyle(Theme::text())));
    return b;
}

// A label and a right-aligned value.
QHBoxLayout *walletFactLine(const QString &label, QWidget *value)
{
    // The stretch between the two takes up the spare width and pushes the value to the right edge.
    auto *row = new QHBoxLayout;
    row->addWidget(Theme::label(label, 13, Theme::secondaryText()));
    row->addStretch(1);
    row->addWidget(value);
    return row;
}

// Selection by mouse is off unless asked for; the order numbers turn it on so that they can be
// copied.
QLabel *walletFactValue(const QString &text, bool selectable = false)
{
    QLabel *value = Theme::label(text, 13);
    value->setObjectName(QStringLiteral("walletFact"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (selectable)
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return value;
}

// The currency sign is set 3 px smaller than the digits, 12 px at the default size of 15. Rich
// text is needed for the two sizes in one label.
QLabel *walletAmountValue(qint64 cents, int size = 15)
{
    QLabel *value = Theme::label({}, size, Theme::accent(), true);
    value->setObjectName(QStringLiteral("walletAmount"));
    value->setTextFormat(Qt::RichText);
    value->setText(QStringLiteral("<span style=\"font-size:%1px\">￥</span>%2").arg(size - 3).arg(WalletController::yuanText(cents)));
    return value;
}

// Runs fill before returning, so callers may capture their locals by reference in it. The style is
// bound to the object name, which keeps the background off the labels inside.
QWidget *walletFactBox(const std::function<void(QVBoxLayout *)> &fill)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("walletFacts"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#walletFacts { %1 }").arg(Theme::fillStyle(Theme::whiteAt(10 / 255.0), 6)));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    fill(column);
    return box;
}

// A radius of half the side makes the ground a circle: side 26 gives radius 13, with the glyph
// drawn at 16.9.
QLabel *walletPayIcon(IconNames name, const QString &ground, int side)
{
    auto *icon = new QLabel;
    icon->setPixmap(IconFont::pixmap(name, side * 0.65, Theme::text().name(), 2.0));
    icon->setFixedSize(side, side);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(ground).arg(side / 2));
    return icon;
}

// Shows the body in a frame and stores the open dialog in *handle. The buttons are wired before
// the dialog exists, so they hold the shared pointer and not the handle itself; it is filled here,
// before the user can click. The handle pointer must not be null. onClosed receives the value that
// the dialog was closed with.
DialogHandle openWalletDialog(QWidget *context, QWidget *body, CommonDialogOptions frame, bool barrierDismissible,
                              std::function<void(const QVariant &)> onClosed, const WalletHandle &handle)
{
    auto *dialog = new CommonDialog(body, std::move(frame));
    MyDialogOptions options;
    options.barrierDismissible = barrierDismissible;
    options.onClosed = std::move(onClosed);
    *handle = ViewUtil::showMyDialog(context, dialog, std::move(options));
    return *handle;
}

QString walletStaffLine(const QString &nickname, const QString &mobile)
{
    return nickname + QStringLiteral("（") + mobile + QStringLiteral("）");
}

// Parsing the stored service data may throw. The row then reads "无", and one bad order does not
// keep the dialog from opening.
QString walletAddServiceText(const ProjectOrder &order)
{
    try {
        return ProjectOrder::getAddService(order.addServicePrice);
    } catch (const std::exception &) {
        return QStringLiteral("无");
    }
}

} // namespace

// ---- order detail ----------------------------------------------------------

QString OrderInfoDialog::typeText(qint64 type)
{
    // Types count from 1 while the array counts from 0, so type 2 reads texts[1], "底片下载". The
    // range is tested before the array is touched, and an unknown type gives an empty text.
    static const char *const texts[] = {"加片", "底片下载", "精修片下载"};
    return type >= 1 && type <= 3 ? QString::fromUtf8(texts[type - 1]) : QString();
}

// An unknown way gives an empty text. The 2 for Alipay is the same value that the withdrawal
// dialogs hand on as their result.
QString OrderInfoDialog::payWayText(qint64 payWay)
{
    return payWay == 1 ? QStringLiteral("微信") : payWay == 2 ? QStringLiteral("支付宝") : QString();
}

QString OrderInfoDialog::statusText(qint64 status)
{
    // States count from 0 and index the array directly: 1 is "已支付". Anything outside 0 to 4 gives
    // an empty text.
    static const char *const texts[] = {"待支付", "已支付", "已申请退款", "已部分退款", "已退款"};
    return status >= 0 && status <= 4 ? QString::fromUtf8(texts[status]) : QString();
}

// The pending state is tested first, so an order with its own merchant account still reads "待提现"
// until its withdrawal status leaves 0. After that the account decides between the automatic and
// the plain wording.
QString OrderInfoDialog::withdrawText(const ProjectOrder &order)
{
    if (order.statusWithdraw == 0)
        return QStringLiteral("待提现");
    return order.subMchid ? QStringLiteral("已自动提现") : QStringLiteral("已提现");
}

// The pieces join to a form like "2024-05-01 09:30". Note that "mm" stands in the date part and
// "nn" follows the hour.
QString OrderInfoDialog::payTimeText(qint64 ms)
{
    return DateFormatUtil::formatSimple(ms, {QStringLiteral("yyyy"), QStringLiteral("-"), QStringLiteral("mm"),
                                             QStringLiteral("-"), QStringLiteral("dd"), QStringLiteral(" "),
                                             QStringLiteral("HH"), QStringLiteral(":"), QStringLiteral("nn")});
}

// The order's own staff member comes first, then the studio; without either the text is empty.
QString OrderInfoDialog::photographerText(const ProjectOrder &order, const Photog *studio)
{
    if (order.staff)
        return walletStaffLine(order.staff->nickname, order.staff->mobileNum);
    return studio ? walletStaffLine(studio->nickname, studio->mobileNum) : QString();
}

// Builds one line per fact from the same text functions that the dialog uses, so the copied text
// and the rows agree. The add-on line holds the full text, which the dialog itself may show
// elided.
QString OrderInfoDialog::copyText(const ProjectOrder &order, const Photog *studio)
{
    const QStringList lines{
        QStringLiteral("商户订单号：") + order.id,
        QStringLiteral("项目名称：") + order.project.title,
        QStringLiteral("摄影师：") + photographerText(order, studio),
        QStringLiteral("场景：") + typeText(order.type),
        QStringLiteral("加片套餐：") + walletAddServiceText(order),
        QStringLiteral("支付方式：") + payWayText(order.payWay),
        QStringLiteral("支付时间：") + payTimeText(order.payTime),
        QStringLiteral("交易状态：") + statusText(order.status),
        QStringLiteral("金额：￥") + WalletController::yuanText(order.amount),
        QStringLiteral("提现情况：") + withdrawText(order),
    };
    return lines.join(QLatin1Char('\n'));
}

// A single shared slot, returned by reference so that it can be assigned from outside. It starts
// empty; _projectHead() tests it before the call, and until it is set the link loads the project
// but opens nothing.
std::function<void(const Project &)> &OrderInfoDialog::projectScreen()
{
    static std::function<void(const Project &)> screen;
    return screen;
}

// The title takes the spare width and the link sits at its right. A click loads the project anew,
// because it may have been removed since the order was read; just a project that is found and not
// removed is passed to projectScreen().
QHBoxLayout *OrderInfoDialog::_projectHead(QWidget *body, const ProjectOrder &order)
{
    auto *head = new QHBoxLayout;
    QLabel *title = Theme::label(order.project.title, 18, Theme::text(), true);
    head->addWidget(title, 1);
    auto *link = new QPushButton(QStringLiteral("项目详情"));
    link->setObjectName(QStringLiteral("orderProjectLink"));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; text-decoration: underline; }")
                            .arg(Theme::accent().name()));
    // Falls back to the id inside the embedded project when the order's own field is 0.
    const qint64 projectId = order.projectId ? order.projectId : order.project.id;
    QObject::connect(link, &QPushButton::clicked, body, [body, projectId] {
        const DialogHandle loading = ViewUtil::showLoading();
        // The answer comes later, when the dialog may be gone. The guarded pointer tells so, and
        // the screen is then not opened; the loading display is closed before any of the outcomes
        // is looked at.
        QPointer<QWidget> self(body);
        ProjectService().getInfo(projectId, body, [self, loading](std::optional<Project> project, const CallStatus &) {
            ViewUtil::hideLoading(loading);
            if (!project)
                ViewUtil::showGlobalInfoBar(QStringLiteral("项目查找失败"));
            else if (project->statusRemoved != 0)
                ViewUtil::showGlobalInfoBar(QStringLiteral("项目已删除"));
            else if (self && projectScreen())
                projectScreen()(*project);
        });
    });
    head->addWidget(link);
    return head;
}

// Shows the add-on text, cut to 260 px with the whole of it in the tooltip, and a link to the
// packs when there are any. The packs are copied into the click handler, which does not depend on
// the order still existing.
QWidget *OrderInfoDialog::_packsValue(QWidget *body, const ProjectOrder &order)
{
    auto *packs = new QWidget;
    auto *packRow = new QHBoxLayout(packs);
    packRow->setContentsMargins(0, 0, 0, 0);
    QLabel *packText = walletFactValue({});
    const QString packLine = walletAddServiceText(order);
    packText->setText(packText->fontMetrics().elidedText(packLine, Qt::ElideRight, 260));
    packText->setToolTip(packLine);
    packRow->addWidget(packText);
    QList<PhotosPack> packList;
    // Packs that cannot be parsed leave the list empty, and the link is left out just as for an
    // order without packs.
    try {
        packList = order.packs();
    } catch (const std::exception &) {
    }
    if (!packList.isEmpty()) {
        auto *more = new QPushButton(QStringLiteral("查看"));
        more->setObjectName(QStringLiteral("orderPacksLink"));
        more->setFlat(true);
        more->setCursor(Qt::PointingHandCursor);
        more->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; text-decoration: underline; }")
                                .arg(Theme::accent().name()));
        // The list is built anew on each click, since the dialog that shows it takes over the
        // widget.
        QObject::connect(more, &QPushButton::clicked, body, [body, packList] {
            auto *list = new QWidget;
            list->setFixedWidth(440);
            auto *cards = new QVBoxLayout(list);
            cards->setContentsMargins(20, 8, 20, 20);
            cards->setSpacing(10);
            for (const PhotosPack &pack : packList) {
                QLabel *card = Theme::label(pack.title + QStringLiteral("  ￥") + WalletController::yuanText(pack.price), 13);
                card->setObjectName(QStringLiteral("walletPackCard"));
                card->setContentsMargins(12, 10, 12, 10);
                card->setStyleSheet(QStringLiteral("#walletPackCard { %1 %2 }")
                                        .arg(Theme::fillStyle(Theme::whiteAt(10 / 255.0), 6), Theme::textStyle(Theme::text())));
                cards->addWidget(card);
            }
            CommonDialogOptions frame;
            frame.title = QStringLiteral("加片套餐明细");
            frame.maxWidth = 500;
            frame.maxHeight = 700;
            ViewUtil::showMyDialog(body, new CommonDialog(list, frame));
        });
        packRow->addWidget(more);
    }
    return packs;
}

// Adds the copy button for any order and the withdrawal button for those that qualify. The order
// is captured by value, because the caller's reference may not outlive the open dialog.
QHBoxLayout *OrderInfoDialog::_buttons(QWidget *body, const ProjectOrder &order, const Photog *studio,
                                       const std::shared_ptr<DialogHandle> &handle)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *copy = walletDialogButton(QStringLiteral("复制信息"), false);
    copy->setObjectName(QStringLiteral("orderCopy"));
    copy->setFixedWidth(120);
    // The text is made now, while the studio pointer is known to be valid, and the handler keeps
    // the finished string.
    const QString text = copyText(order, studio);
    QObject::connect(copy, &QPushButton::clicked, body, [body, text] {
        if (auto *service = platform::clipboard())
            service->setText(text);
        ViewUtil::showInfoBar(body, QStringLiteral("已复制"), {}, InfoBarSeverity::success);
    });
    buttons->addWidget(copy);
    // Paid and not yet withdrawn, in the terms of statusText() and withdrawText(). An order with a
    // refund requested or made has a status above 1 and gets no button.
    if (order.status == 1 && order.statusWithdraw == 0) {
        QPushButton *now = walletDialogButton(QStringLiteral("立即提现"), true);
        now->setObjectName(QStringLiteral("orderWithdraw"));
        now->setFixedWidth(120);
        QObject::connect(now, &QPushButton::clicked, body, [body, order, handle] {
            // Asked at the click and not when the button is built, since a money action for the
            // same order may have started while the dialog was open.
            if (OrderMoneyActions::shared().isBusy(OrderMoneyActions::keyOf(order)) || !OrderMoneyActions::mayMoveMoney())
                return;
            // The chosen way closes this dialog too, with the same value. For Alipay, 2 goes from
            // the confirmation to WithdrawDialog, from there to this handle, and at last to
            // onWithdraw.
            WithdrawDialog::open(body, order, [handle](qint64 payWay) { handle->close(payWay); });
        });
        buttons->addSpacing(12);
        buttons->addWidget(now);
    }
    buttons->addStretch(1);
    return buttons;
}

// Lays out the rows from top to bottom, with the project head just when showProject is set.
// onWithdraw may be empty and gets the pay way after the dialog has closed. It is the only one of
// these dialogs opened with the dismissible barrier, as closing it loses no decision or input.
DialogHandle OrderInfoDialog::open(QWidget *context, const ProjectOrder &order, bool showProject,
                                   std::function<void(qint64 payWay)> onWithdraw)
{
    auto handle = std::make_shared<DialogHandle>();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("orderInfoDialog"));
    body->setFixedWidth(460);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 8, 24, 22);
    column->setSpacing(15);
    const Photog *studio = walletStudio();
    if (showProject) {
        column->addLayout(_projectHead(body, order));
        auto *divider = new QWidget;
        divider->setFixedHeight(1);
        divider->setStyleSheet(Theme::fillStyle(Theme::whiteAt(26 / 255.0)));
        column->addWidget(divider);
    }
    column->addLayout(walletFactLine(QStringLiteral("商户订单号："), walletFactValue(order.id, true)));
    auto *photographer = new QWidget;
    auto *who = new QHBoxLayout(photographer);
    who->setContentsMargins(0, 0, 0, 0);
    who->setSpacing(6);
    // Follows the same order as photographerText(): staff, then studio, then empty. The row shows
    // the nickname alone and the tooltip adds the mobile number.
    const QString nickname = order.staff ? order.staff->nickname : studio ? studio->nickname : QString();
    const QString avatar = order.staff ? order.staff->avatar : studio ? studio->avatar : QString();
    who->addWidget(new CharAvatar(avatar, nickname, 20));
    who->addWidget(walletFactValue(nickname));
    photographer->setToolTip(photographerText(order, studio));
    column->addLayout(walletFactLine(QStringLiteral("摄影师："), photographer));
    column->addLayout(walletFactLine(QStringLiteral("场景："), walletFactValue(typeText(order.type))));
    column->addLayout(walletFactLine(QStringLiteral("加片套餐："), _packsValue(body, order)));
    column->addLayout(walletFactLine(QStringLiteral("支付方式："), walletFactValue(payWayText(order.payWay))));
    column->addLayout(walletFactLine(QStringLiteral("可提现账户："),
                               walletFactValue(order.subMchid ? QStringLiteral("独立账户") : QStringLiteral("临时账户"))));
    column->addLayout(walletFactLine(QStringLiteral("支付时间："), walletFactValue(payTimeText(order.payTime))));
    column->addLayout(walletFactLine(QStringLiteral("交易状态："), walletFactValue(statusText(order.status))));
    column->addSpacing(6);
    column->addLayout(walletFactLine(QStringLiteral("金额："), walletAmountValue(order.amount)));
    column->addSpacing(6);
    column->addLayout(walletFactLine(QStringLiteral("提现情况："), walletFactValue(withdrawText(order))));
    column->addSpacing(14);
    column->addLayout(_buttons(body, order, studio, handle));

    CommonDialogOptions frame;
    frame.title = QStringLiteral("订单详情");
    frame.maxWidth = 500;
    frame.maxHeight = 700;
    return openWalletDialog(context, body, frame, true,
                            [onWithdraw = std::move(onWithdraw)](const QVariant &result) {
                                // Closing without a choice gives an invalid value, and the caller
                                // is then not told anything.
                                if (result.isValid() && onWithdraw)
                                    onWithdraw(result.toLongLong());
                            },
                            handle);
}

// ---- withdrawal ------------------------------------------------------------

namespace {

// The pre-check's "ali" object, or nullptr when the answer has none.
const Json *withdrawAli(const std::optional<Json> &preview)
{
    // The result points into the preview, so it is valid as long as the caller's object lives and
    // stays unchanged. A missing answer, one that is no object and an "ali" of another type are
    // all treated alike.
    if (!preview || !preview->is_object())
        return nullptr;
    const auto ali = preview->find("ali");
    return ali != preview->end() && ali->is_object() ? &*ali : nullptr;
}

} // namespace

// Strict on purpose of the type: "able" must be a boolean and true. A 1 or the string "true"
// counts as not able, so doubtful answers leave the way disabled.
bool WithdrawDialog::isAble(const std::optional<Json> &preview)
{
    const Json *ali = withdrawAli(preview);
    if (!ali)
        return false;
    const auto able = ali->find("able");
    return able != ali->end() && able->is_boolean() && able->get<bool>();
}

// Separates a clear refusal from an answer that makes no sense. {"ali":{"able":false}} is readable
// and disables the way with a tip, whereas {"ali":{"able":"no"}} is not and leads to the failure
// view with its reload. A missing or null "msg" is accepted; one of another type is not.
bool WithdrawDialog::isReadable(const std::optional<Json> &preview)
{
    const Json *ali = withdrawAli(preview);
    if (!ali)
        return false;
    const auto able = ali->find("able");
    const auto msg = ali->find("msg");
    return able != ali->end() && able->is_boolean() && (msg == ali->end() || msg->is_string() || msg->is_null());
}

// Empty when the way is able. Otherwise it is the answer's own message, and the general sentence
// when that is missing, empty or not a string. The type tests come before the reads because taking
// a string from another JSON type would throw.
QString WithdrawDialog::unavailableTip(const std::optional<Json> &preview)
{
    if (isAble(preview))
        return {};
    if (preview && preview->is_object() && preview->value("ali", Json()).is_object()) {
        const Json &msg = (*preview)["ali"].value("msg", Json());
        if (msg.is_string() && !msg.get<std::string>().empty())
            return QString::fromStdString(msg.get<std::string>());
    }
    return QStringLiteral("该提现方式当前不可用");
}

namespace {

// The row for choosing Alipay: a push button with its icon and labels laid out inside it. It keeps
// its look in step with two outside changes: the owner calls refreshChip() when the account data
// changes, and changeEvent() catches each switch between enabled and disabled.
class WalletPayWayItem : public QPushButton
{
public:
    WalletPayWayItem()
    {
        setObjectName(QStringLiteral("withdrawAlipay"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(48);
        setStyleSheet(QStringLiteral("QPushButton { %1 border: none; } QPushButton:hover { %2 } QPushButton:disabled { %3 }")
                          .arg(Theme::fillStyle(Theme::whiteAt(20 / 255.0), 6), Theme::fillStyle(Theme::whiteAt(30 / 255.0)), Theme::fillStyle(Theme::whiteAt(8 / 255.0))));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(8);
        row->addWidget(walletPayIcon(IconNames::zhifubao, QStringLiteral("#1677FF"), 26));
        row->addWidget(Theme::label(QStringLiteral("提现到支付宝")));
        _chip = Theme::chip({}, 12, Theme::text(), Theme::whiteAt(26 / 255.0), 8, QStringLiteral("1px 6px"));
        _chip->setObjectName(QStringLiteral("withdrawChip"));
        _chip->setFixedHeight(20);
        row->addWidget(_chip, 0, Qt::AlignVCenter);
        row->addStretch(1);
        row->addWidget(Theme::label(QStringLiteral("\u203A"), 16, Theme::secondaryText()));
        refreshChip();
        // Sets the first look, as no change event has reached this class's handler yet.
        _showEnabled();
    }

    // Reads the studio again on each call, so a binding made while the dialog is open appears. The
    // chip holds the account name in masked form and is hidden when no account is bound.
    void refreshChip()
    {
        const Photog *studio = walletStudio();
        const bool bound = studio && studio->wallet.hasAliAccount();
        _chip->setVisible(bound);
        if (bound)
            _chip->setText(WalletController::maskedName(studio->wallet.nameAlipay.value_or(QString())));
    }

protected:
    void changeEvent(QEvent *event) override
    {
        // The base class handles the event first; the fading is then set for the new state.
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::EnabledChange)
            _showEnabled();
    }

private:
    // A way that cannot be chosen is drawn faded, with no hand cursor; its
    // labels paint in their own colours, so the fading is over all of it.
    void _showEnabled()
    {
        // One effect is made on the first call and reused, with its opacity going between 1.0 and
        // 0.4.
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(fade);
        }
        fade->setOpacity(isEnabled() ? 1.0 : 0.4);
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

    QLabel *_chip;
};

// Both the account and the name must be present and not empty; an account without a name counts as
// not bound.
bool walletAlipayBound()
{
    const Photog *studio = walletStudio();
    return studio && !studio->wallet.accountAlipay.value_or(QString()).isEmpty()
           && !studio->wallet.nameAlipay.value_or(QString()).isEmpty();
}

// Asks whether the money should go to the bound account, shown by its masked name. Both buttons
// close through the handle, and onConfirmed runs from the closing callback, so this dialog is
// already closing when the outer one is told. onConfirmed must not be empty, as it is called
// without a test.
DialogHandle openWithdrawConfirm(QWidget *context, std::function<void()> onConfirmed)
{
    auto handle = std::make_shared<DialogHandle>();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("withdrawConfirmDialog"));
    body->setFixedWidth(316);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(22, 4, 22, 20);
    column->setSpacing(14);
    column->addWidget(Theme::label(QStringLiteral("确认收款到支付宝账户？"), 16, Theme::text(), true));
    const Photog *studio = walletStudio();
    column->addWidget(walletFactBox([&](QVBoxLayout *box) {
        auto *row = new QHBoxLayout;
        row->addWidget(walletPayIcon(IconNames::zhifubao, QStringLiteral("#1677FF"), 26));
        row->addWidget(Theme::label(WalletController::maskedName(studio ? studio->wallet.nameAlipay.value_or(QString()) : QString())));
        row->addStretch(1);
        box->addLayout(row);
    }));
    column->addWidget(Theme::label(QStringLiteral("* 请确认提现账户，账户错误金额将无法退回!"), 12, Theme::secondaryText()));
    auto *buttons = new QHBoxLayout;
    QPushButton *cancel = walletDialogButton(QStringLiteral("取消"), false);
    QPushButton *ok = walletDialogButton(QStringLiteral("确定"), true);
    ok->setObjectName(QStringLiteral("withdrawConfirmOk"));
    QObject::connect(cancel, &QPushButton::clicked, body, [handle] { handle->close(); });
    QObject::connect(ok, &QPushButton::clicked, body, [handle] { handle->close(2); });
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    CommonDialogOptions frame;
    frame.maxWidth = 336;
    frame.maxHeight = 355;
    return openWalletDialog(context, body, frame, false,
                            [onConfirmed = std::move(onConfirmed)](const QVariant &result) {
                                // Cancel closes without a value, which converts to 0, so that just
                                // the 2 sent by the confirm button passes.
                                if (result.toLongLong() == 2)
                                    onConfirmed();
                            },
                            handle);
}

} // namespace

// Shows the amount and the fee and offers Alipay once the pre-check allows it. The order is: build
// the row disabled, define the check, run it, then show the dialog; the answer enables the row,
// explains why not, or brings up the failure view. A click on the row leads through the
// confirmation, which closes this dialog with 2, and onPayWay receives it.
DialogHandle WithdrawDialog::open(QWidget *context, const ProjectOrder &order, std::function<void(qint64 payWay)> onPayWay)
{
    auto handle = std::make_shared<DialogHandle>();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("withdrawDialog"));
    body->setFixedWidth(280);
    auto *column = new QVBoxLayout(body);
    // The first line keeps clear of the title strip.
    column->setContentsMargins(20, 18, 20, 22);
    column->setSpacing(10);
    column->addWidget(Theme::label(QStringLiteral("提现金额"), 13, Theme::secondaryText()));
    QLabel *amount = Theme::label(QStringLiteral("￥") + WalletController::yuanText(order.amount), 28, Theme::text(), true);
    amount->setObjectName(QStringLiteral("withdrawAmount"));
    column->addWidget(amount);
    const Photog *studio = walletStudio();
    // A studio that is not loaded, or has no rate, is shown with a rate of 0.
    QLabel *fee = Theme::label(QStringLiteral("手续费") + WalletController::feeText(studio ? studio->wallet.rate.value_or(0) : 0), 13);
    fee->setObjectName(QStringLiteral("withdrawFee"));
    column->addWidget(fee);
    QLabel *official = Theme::label(QStringLiteral("\u24D8 不含微信/支付宝官方收取的0.6%"), 12, Theme::secondaryText());
    official->setToolTip(QStringLiteral("客户在支付时，微信/支付宝官方会直接收取0.6%的通道费"));
    column->addWidget(official);
    column->addSpacing(8);
    auto *item = new WalletPayWayItem;
    // Disabled until the pre-check answers; the tooltip tells only what an
    // answer said.
    item->setEnabled(false);
    column->addWidget(item);
    // A pre-check that failed or could not be read is no "not possible":
    // its failure, the reason and "重新加载" under the way.
    auto check = std::make_shared<std::function<void()>>();
    auto *failed = new ReadFailedView([check] { (*check)(); }, body);
    failed->setObjectName(QStringLiteral("withdrawPreFailed"));
    failed->hide();
    column->addWidget(failed);
    // Keeps the masked name current while the dialog is open. The row is the context of the
    // connection, which therefore ends when the row is deleted.
    if (HomeController *home = HomeController::find())
        QObject::connect(home, &HomeController::changed, item, [item] { item->refreshChip(); });
    QObject::connect(item, &QPushButton::clicked, body, [body, handle] {
        // Tested at the click, so an account bound since the dialog opened is accepted. Without
        // one the dialog stays open and nothing is chosen.
        if (!walletAlipayBound()) {
            ViewUtil::showInfoBar(body, QStringLiteral("你还没有绑定临时账户：支付宝"));
            return;
        }
        openWithdrawConfirm(body, [handle] { handle->close(2); });
    });
    // Copied out because the check can run again long after open() has returned and the order
    // reference is gone.
    const QString orderId = order.id;
    *check = [item, failed, orderId] {
        // A reload starts from the same state as the first run: row disabled, old tip cleared,
        // failure view hidden. A tip or an enabled row from an earlier answer cannot remain while
        // the new one is awaited.
        item->setEnabled(false);
        item->setToolTip({});
        failed->hide();
        ProjectOrderService().preWithdraw(orderId, item, [item, failed](std::optional<Json> preview, const CallStatus &status) {
            // Three outcomes become one status: a failed call keeps its own, an answer that
            // isReadable() accepts counts as done, and one it rejects becomes a malformed read. A
            // clear "not able" is thus no failure and goes on to the tip below.
            const CallStatus failure = !status.ok() ? status : isReadable(preview) ? CallStatus::done()
                                                                                    : CallStatus::malformedRead();
            if (!failure.ok()) {
                ReadFailedView::showErrorBar(failure);
                failed->setStatus(failure);
                failed->show();
                // The row stays disabled, since nothing is known about whether the withdrawal is
                // possible.
                return;
            }
            item->setEnabled(isAble(preview));
            item->setToolTip(unavailableTip(preview));
        });
    };
    (*check)();

    CommonDialogOptions frame;
    frame.maxWidth = 300;
    frame.maxHeight = 420;
    return openWalletDialog(context, body, frame, false,
                            [onPayWay = std::move(onPayWay)](const QVariant &result) {
                                // The value is tested before it is converted: without that,
                                // closing the dialog unanswered would reach the caller as pay way
                                // 0.
                                if (result.isValid() && onPayWay)
                                    onPayWay(result.toLongLong());
                            },
                            handle);
}

// ---- refunds ---------------------------------------------------------------

namespace {

// Builds the body that both refund dialogs share: heading, optional warning, fact box, optional
// note and two buttons. Empty warning or note texts add no label. The facts function runs during
// the call. cancel and ok must point to variables of the caller, who connects the buttons itself,
// because the two dialogs close with different kinds of result.
QWidget *walletRefundBody(const QString &name, const QString &heading, const QString &warning,
                    const std::function<void(QVBoxLayout *)> &facts, const QString &note, QPushButton **cancel,
                    QPushButton **ok)
{
    auto *body = new QWidget;
    body->setObjectName(name);
    body->setFixedWidth(380);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(22, 18, 22, 22);
    column->setSpacing(12);
    column->addWidget(Theme::label(heading, 18, Theme::text(), true));
    if (!warning.isEmpty())
        column->addWidget(Theme::label(warning, 13, Theme::warning()));
    column->addWidget(walletFactBox(facts));
    if (!note.isEmpty()) {
        QLabel *n = Theme::label(note, 12, Theme::secondaryText());
        n->setObjectName(QStringLiteral("refundNote"));
        n->setWordWrap(true);
        column->addWidget(n);
    }
    auto *buttons = new QHBoxLayout;
    *cancel = walletDialogButton(QStringLiteral("取消"), false);
    *ok = walletDialogButton(QStringLiteral("确定"), true);
    (*ok)->setObjectName(QStringLiteral("refundOk"));
    (*cancel)->setObjectName(QStringLiteral("refundCancel"));
    buttons->addWidget(*cancel, 1);
    buttons->addWidget(*ok, 1);
    column->addLayout(buttons);
    return body;
}

const QString kWalletRefundNote = QStringLiteral("* 该订单将从独立账户中退款，请确保独立账户中的余额充足；");

} // namespace

// Confirms the refund of a project order. The note about the balance is added just for orders with
// their own merchant account. The buttons close with false or true, and onConfirmed, which may be
// empty, runs on true.
DialogHandle RefundProjectDialog::open(QWidget *context, const ProjectOrder &order, std::function<void()> onConfirmed)
{
    auto handle = std::make_shared<DialogHandle>();
    QPushButton *cancel = nullptr;
    QPushButton *ok = nullptr;
    QWidget *body = walletRefundBody(
        QStringLiteral("refundProjectDialog"), QStringLiteral("确认将该订单退款吗？"), {},
        [&](QVBoxLayout *box) {
            box->addLayout(walletFactLine(QStringLiteral("商户单号："), walletFactValue(order.id, true)));
            box->addLayout(walletFactLine(QStringLiteral("项目："), walletFactValue(order.project.title)));
            box->addLayout(walletFactLine(QStringLiteral("场景："), walletFactValue(OrderInfoDialog::typeText(order.type))));
            box->addLayout(walletFactLine(QStringLiteral("支付方式："), walletFactValue(OrderInfoDialog::payWayText(order.payWay))));
            box->addLayout(walletFactLine(QStringLiteral("支付时间："), walletFactValue(OrderInfoDialog::payTimeText(order.payTime))));
            box->addLayout(walletFactLine(QStringLiteral("金额："), walletAmountValue(order.amount)));
        },
        order.subMchid ? kWalletRefundNote : QString(), &cancel, &ok);
    QObject::connect(cancel, &QPushButton::clicked, body, [handle] { handle->close(false); });
    QObject::connect(ok, &QPushButton::clicked, body, [handle] { handle->close(true); });
    CommonDialogOptions frame;
    frame.maxWidth = 400;
    frame.maxHeight = 500;
    return openWalletDialog(context, body, frame, false,
                            [onConfirmed = std::move(onConfirmed)](const QVariant &result) {
                                // An invalid value converts to false, so closing without a press
                                // on a button refunds nothing.
                                if (result.toBool() && onConfirmed)
                                    onConfirmed();
                            },
                            handle);
}

// This scale is not that of OrderInfoDialog::statusText(): here 1 is a paid deposit and 3 a
// refund, and -1 means that no payment is needed. Unknown values give an empty text.
QString RefundReservationDialog::payStatusText(qint64 payStatus)
{
    switch (payStatus) {
    case 0:
        return QStringLiteral("待付款");
    case 1:
        return QStringLiteral("已付定金");
    case 2:
        return QStringLiteral("已付全款");
    case 3:
        return QStringLiteral("已退款");
    case -1:
        return QStringLiteral("无需付款");
    default:
        return {};
    }
}

// Confirms the refund of a reservation and, when it has a plan, asks whether that goes too. The
// result is a map: "flag" says whether to refund and "force" whether to delete the plan. Cancel
// gives flag false; a reservation without a plan gives flag true and force false at once; with a
// plan, the second dialog decides force.
DialogHandle RefundReservationDialog::open(QWidget *context, const Reservation &r, std::function<void(bool force)> onRefund)
{
    auto handle = std::make_shared<DialogHandle>();
    QPushButton *cancel = nullptr;
    QPushButton *ok = nullptr;
    QWidget *body = walletRefundBody(
        QStringLiteral("refundReservationDialog"), QStringLiteral("确认将该预约退款吗？"), QStringLiteral("退款后，该预约将被取消！"),
        [&](QVBoxLayout *box) {
            box->addLayout(walletFactLine(QStringLiteral("商户单号："), walletFactValue(r.orderId.value_or(QString()), true)));
            box->addLayout(walletFactLine(QStringLiteral("客户姓名："), walletFactValue(r.name)));
            box->addLayout(walletFactLine(QStringLiteral("客户电话："), walletFactValue(r.mobile)));
            // The price is divided by 100.0 and not by 100, which keeps the fraction: 19950 gives
            // 199.5 and not 199.
            const QString combo = r.combo ? r.combo->title + QStringLiteral("｜￥") + CommonUtil::formatPrice(r.combo->price / 100.0)
                                          : QString();
            box->addLayout(walletFactLine(QStringLiteral("套系："), walletFactValue(combo)));
            box->addLayout(walletFactLine(QStringLiteral("支付时间："), walletFactValue(r.payTime ? OrderInfoDialog::payTimeText(*r.payTime) : QString())));
            box->addLayout(walletFactLine(QStringLiteral("付款情况："), walletFactValue(payStatusText(r.payStatus))));
            box->addLayout(walletFactLine(QStringLiteral("金额："), walletAmountValue(r.amount.value_or(0))));
        },
        kWalletRefundNote, &cancel, &ok);
    QObject::connect(cancel, &QPushButton::clicked, body, [handle] { handle->close(QVariantMap{{QStringLiteral("flag"), false}}); });
    // Taken now, since the reservation reference may no longer be valid when the button is
    // pressed.
    const bool hasPlan = r.plan.has_value();
    QObject::connect(ok, &QPushButton::clicked, body, [body, handle, hasPlan] {
        // Closes the refund dialog itself, so it stays open beneath the question until one of the
        // two answers is given.
        const auto decide = [handle](bool force) {
            handle->close(QVariantMap{{QStringLiteral("flag"), true}, {QStringLiteral("force"), force}});
        };
        if (!hasPlan) {
            decide(false);
            return;
        }
        ConfirmDialogOptions options;
        options.content = QStringLiteral("该预约已经创建了相关计划，是否将相关的计划及其选片项目一并删除？");
        options.cancelText = QStringLiteral("仅退款");
        options.confirmText = QStringLiteral("退款且删除计划");
        // Deleting a plan and its project takes a press, never Enter.
        options.enterConfirms = false;
        options.callback = [decide] { decide(true); };
        // The cancel button of the question is no way back: it still refunds and merely keeps the
        // plan, as its label says.
        options.cancelCallback = [decide] { decide(false); };
        ViewUtil::showConfirmDialog(body, QStringLiteral("谨慎！"), std::move(options));
    });
    CommonDialogOptions frame;
    frame.maxWidth = 400;
    frame.maxHeight = 600;
    return openWalletDialog(context, body, frame, false,
                            [onRefund = std::move(onRefund)](const QVariant &result) {
                                // A close without a result converts to an empty map, whose missing
                                // "flag" reads as false, so no refund is started.
                                const QVariantMap map = result.toMap();
                                if (map.value(QStringLiteral("flag")).toBool() && onRefund)
                                    onRefund(map.value(QStringLiteral("force")).toBool());
                            },
                            handle);
}

// ---- binding ---------------------------------------------------------------

DialogHandle BindAlipayAccountDialog::open(
    QWidget *context, std::function<void(const QString &account, const QString &name, Finished finished)> onBind)
{
    auto handle = std::make_shared<DialogHandle>();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("bindAlipayDialog"));
    body->setFixedWidth(385);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 8, 24, 22);
    column->setSpacing(10);
    const Photog *studio = walletStudio();
    // Adds a label and its input to the column and returns the input. It captures the layout by
    // reference and is used just while open() runs. Input is limited to 30 characters, and the
    // fields start with the account already bound, if there is one.
    const auto box = [&](const QString &label, const QString &hint, const QString &value, const QString &name) {
        column->addWidget(Theme::label(label));
        auto *edit = new QLineEdit(value);
        edit->setObjectName(name);
        edit->setPlaceholderText(hint);
        edit->setMaxLength(30);
        edit->setFixedHeight(36);
        DroppedChars::apply(edit);
        column->addWidget(edit);
        column->addSpacing(6);
        return edit;
    };
    QLineEdit *account = box(QStringLiteral("支付宝账号"), QStringLiteral("输入支付宝账号（一般为手机号或邮箱）"),
                             studio ? studio->wallet.accountAlipay.value_or(QString()) : QString(),
                             QStringLiteral("alipayAccount"));
    QLineEdit *name = box(QStringLiteral("支付宝姓名"), QStringLiteral("输入已实名认证过的真实姓名"),
                          studio ? studio->wallet.nameAlipay.value_or(QString()) : QString(), QStringLiteral("alipayName"));
    column->addWidget(Theme::label(QStringLiteral("* 填写错误或未实名认证过的姓名会导致提现失败"), 12, Theme::secondaryText()));
    column->addSpacing(10);
    auto *buttons = new QHBoxLayout;
    QPushButton *cancel = walletDialogButton(QStringLiteral("取消"), false);
    QPushButton *ok = walletDialogButton(QStringLiteral("确定"), true);
    ok->setObjectName(QStringLiteral("alipayOk"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(ok, 1);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, body, [handle] { handle->close(); });
    QPointer<QPushButton> okButton(ok);
    QObject::connect(ok, &QPushButton::clicked, body, [body, handle, account, name, okButton, onBind] {
        // The check runs before anything is sent. On an error the dialog stays open with the input
        // as typed, and the info bar shows the two texts of the error.
        if (const auto error = WalletController::bindingError(account->text(), name->text())) {
            ViewUtil::showInfoBar(body, error->first, error->second);
            return;
        }
        // With no one to do the binding, the dialog simply closes.
        if (!onBind) {
            handle->close();
            return;
        }
        // The dialog stays, with what was typed, until the backend's answer
        // (or a fresh read of the account) says the binding is stored.
        okButton->setEnabled(false);
        // The answer may come after the dialog has been closed, and the body may be deleted by
        // then; the guarded pointers turn a late answer into nothing. The button stays disabled in
        // the meantime, so the same binding cannot be sent twice from here.
        QPointer<QWidget> alive(body);
        // The receiver must call this with true to close the dialog, or with false to enable the
        // button for another try. If it is not called at all, the button stays disabled.
        onBind(account->text(), name->text(), [alive, handle, okButton](bool close) {
            if (!alive)
                return;
            if (close) {
                handle->close();
                return;
            }
            if (okButton)
                okButton->setEnabled(true);
        });
    });
    CommonDialogOptions frame;
    frame.title = QStringLiteral("绑定支付宝账户");
    frame.maxWidth = 405;
    frame.maxHeight = 480;
    return openWalletDialog(context, body, frame, false, [](const QVariant &) {}, handle);
}

// Takes the part after the first comma of a data URL as Base64 and loads it as an image.
// "data:image/png;base64,AAAA" thus decodes "AAAA"; the media type before the comma is not looked
// at, as the image format is found from the bytes. Each failure gives a null image, which open()
// tests for.
QImage BindAccountDialog::decodeCode(const QString &dataUrl)
{
    if (!dataUrl.startsWith(QLatin1String("data:")))
        return {};
    const qsizetype comma = dataUrl.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {};
    // Decoding stops at a character that is not Base64. The default would skip it and pass altered
    // bytes on to the image loader.
    const auto decoded = QByteArray::fromBase64Encoding(dataUrl.mid(comma + 1).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return QImage::fromData(*decoded);
}

// Shows a progress ring until the code to scan has arrived, then swaps it for the picture. The
// dialog gives no result, so it has no closing callback.
DialogHandle BindAccountDialog::open(QWidget *context)
{
    auto handle = std::make_shared<DialogHandle>();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("bindAccountDialog"));
    body->setFixedWidth(360);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(14);
    auto *ring = new ProgressRing(28);
    ring->setObjectName(QStringLiteral("bindCodeRing"));
    column->addWidget(ring, 0, Qt::AlignHCenter);
    auto *code = new QLabel;
    code->setObjectName(QStringLiteral("bindCode"));
    code->setFixedSize(144, 144);
    code->hide();
    column->addWidget(code, 0, Qt::AlignHCenter);
    column->addWidget(Theme::label(QStringLiteral("使用微信扫码以绑定收款账号"), 13, Theme::secondaryText()), 0, Qt::AlignHCenter);
    PhotogService().getCodeToBind(body, [ring, code](std::optional<QString> text, const CallStatus &) {
        const QImage image = text ? decodeCode(*text) : QImage();
        // Anything but a readable picture keeps the loading look.
        if (image.isNull())
            return;
        // Drawn at twice the size for sharp edges: 288 pixels at a ratio of 2 are 144 logical
        // units, the fixed size of the label. The painter below works in those logical units.
        QPixmap round(144 * 2, 144 * 2);
        round.setDevicePixelRatio(2);
        round.fill(Qt::transparent);
        QPainter p(&round);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(0, 0, 144, 144));
        p.fillPath(circle, Qt::white);
        // The clip is needed because the picture is square: its corners lie about 88 from the
        // centre, outside the circle's radius of 72.
        p.setClipPath(circle);
        // An inset of 10 on each side leaves 144 - 20 = 124 for the picture.
        p.drawImage(QRectF(10, 10, 124, 124), image);
        // Painting must end before the pixmap is handed to the label, which takes a copy of it.
        p.end();
        code->setPixmap(round);
        ring->hide();
        code->show();
    });
    CommonDialogOptions frame;
    frame.title = QStringLiteral("绑定微信收款账户");
    frame.maxWidth = 400;
    frame.maxHeight = 800;
    return openWalletDialog(context, body, frame, false, {}, handle);
}

} // namespace vantrel
