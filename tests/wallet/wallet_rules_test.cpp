// The wallet's texts and checks: yuan and fee texts, masked holder names,
// the order buttons (money moves only for a paid order), the binding
// patterns, the WeChat code's picture, the day boundaries and the
// withdrawal pre-check's tooltip.

#include "controller/wallet/order_money_actions.h"
#include "controller/wallet/wallet_controller.h"
#include "model/project_order.h"
#include "model/reservation.h"
#include "page/wallet/wallet_dialogs.h"
#include "page/wallet/wallet_order_panes.h"
#include "page/wallet/wallet_pane.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

// Both helpers turn a stored integer into display text, but they treat trailing zeros differently:
// yuan amounts drop them, fee rates keep one decimal.
TEST(WalletRules, YuanAndFeeTexts)
{
    // Amounts are in cents. 12350 gives "123.5" and 12300 loses the point altogether, while 5 must
    // keep its inner zero as "0.05". The sign survives, so -250 reads "-2.5".
    const struct
    {
        qint64 cents;
        const char *yuan;
    } yuan[] = {{12345, "123.45"}, {12350, "123.5"}, {12300, "123"}, {0, "0"}, {100050, "1000.5"},
                {1, "0.01"},       {5, "0.05"},      {1050, "10.5"}, {-250, "-2.5"}};
    for (const auto &c : yuan)
        EXPECT_EQ(WalletController::yuanText(c.cents), QString::fromUtf8(c.yuan)) << c.cents;
    // Rates are in tenths of a percent: 6 is 0.6% and 1000 is 100.0%. The decimal stays even when
    // it is zero.
    const struct
    {
        qint64 rate;
        const char *text;
    } fees[] = {{6, "0.6%"}, {0, "0.0%"}, {10, "1.0%"}, {25, "2.5%"}, {1000, "100.0%"}};
    for (const auto &c : fees)
        EXPECT_EQ(WalletController::feeText(c.rate), QString::fromUtf8(c.text)) << c.rate;
}

TEST(WalletRules, MaskedHolderNames)
{
    // The mask is the first character, one star, then the last character, whatever the length. A
    // single character therefore serves as both ends ("李*李"), and an empty name leaves just the
    // star. 𠀋 lies outside the BMP and takes two UTF-16 units in a QString, so cutting by QChar
    // would split it and fail the last row.
    const struct
    {
        const char *name;
        const char *masked;
    } cases[] = {{"", "*"}, {"李", "李*李"}, {"王小明", "王*明"}, {"欧阳", "欧*阳"}, {"𠀋子", "𠀋*子"}};
    for (const auto &c : cases)
        EXPECT_EQ(WalletController::maskedName(QString::fromUtf8(c.name)), QString::fromUtf8(c.masked)) << c.name;
}

TEST(WalletRules, OrderButtonsActOnPaidOrdersOnly)
{
    // A withdrawn order loses its refund button only when the money went to the temporary account;
    // with an own account a paid order can still be refunded. Unpaid orders and those with a
    // pending refund request keep both buttons, dimmed, with a tooltip giving the reason.
    const struct
    {
        const char *name;
        qint64 status, withdrawn;
        bool own;
        const char *refund; // "" no refund button
        bool refundEnabled;
        const char *withdraw; // "" no withdrawal button
        bool withdrawEnabled;
        // The tooltips that say why a button is dimmed ("" none).
        const char *refundTip = "";
        // The defaults let rows without a tooltip stop early; the tooltip check then expects an
        // empty string.
        const char *withdrawTip = "";
    } cases[] = {
        {"paid", 1, 0, false, "退款", true, "提现", true},
        {"unpaid", 0, 0, false, "退款", false, "提现", false, "订单尚未支付，不能退款", "订单尚未支付，不能提现"},
        {"refund asked", 2, 0, false, "退款", false, "提现", false, "退款申请处理中，不能退款",
         "退款申请处理中，不能提现"},
        {"paid out, temporary account", 1, 1, false, "", false, "已提现", false, "", "已提现到临时账户"},
        {"paid out, own account", 1, 1, true, "退款", true, "已自动提现", false, "", "已提现到独立账户"},
        {"partly refunded", 3, 0, false, "已部分退款", false, "", false},
        {"refunded, own account", 4, 1, true, "已退款", false, "", false},
        {"refunded, withdrawn temporary", 4, 1, false, "", false, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectOrder order;
        order.status = c.status;
        order.statusWithdraw = c.withdrawn;
        // A non-empty subMchid is what marks the order as paid into its own account; the other
        // rows leave it unset.
        if (c.own)
            order.subMchid = QStringLiteral("1900000109");
        const OrderMoneyActions::Buttons b = OrderMoneyActions::buttonsFor(order);
        // Looks at the first byte of the expected text, so "" means the button must be absent.
        EXPECT_EQ(b.refund, *c.refund != 0);
        // Text, state and tooltip matter only for a button that is shown, so a hidden one is not
        // compared.
        if (b.refund) {
            EXPECT_EQ(b.refundText, QString::fromUtf8(c.refund));
            EXPECT_EQ(b.refundEnabled, c.refundEnabled);
            EXPECT_EQ(b.refundTip, QString::fromUtf8(c.refundTip));
        }
        EXPECT_EQ(b.withdraw, *c.withdraw != 0);
        if (b.withdraw) {
            EXPECT_EQ(b.withdrawText, QString::fromUtf8(c.withdraw));
            EXPECT_EQ(b.withdrawEnabled, c.withdrawEnabled);
            EXPECT_EQ(b.withdrawTip, QString::fromUtf8(c.withdrawTip));
        }
        // The predicates must agree with the buttons, including hidden ones, whose rows expect
        // false.
        EXPECT_EQ(OrderMoneyActions::canRefund(order), c.refundEnabled);
        EXPECT_EQ(OrderMoneyActions::canWithdraw(order), c.withdrawEnabled);
    }
    Reservation r;
    // The first element spells out std::pair so that the list's type can be deduced; the other
    // braces convert to it. Only pay states 1 and 2 allow a refund.
    for (const auto &[payStatus, refundable] : {std::pair{0, false}, {1, true}, {2, true}, {3, false}, {-1, false}}) {
        r.payStatus = payStatus;
        EXPECT_EQ(OrderMoneyActions::canRefund(r), refundable) << payStatus;
    }
}

// The first failing check decides the title: account missing, account malformed, name missing,
// name malformed.
TEST(WalletRules, BindingChecksInOrder)
{
    // Input is matched as typed, so a leading or trailing space is refused rather than trimmed.
    // The rows ending in a newline matter because a regex "$" also matches just before a final
    // newline; the patterns must anchor at the very end. A phone number needs exactly 11 digits,
    // and 128 is refused where 138 and 199 pass. A name needs at least two Chinese characters,
    // with no Latin letter or middle dot.
    const struct
    {
        const char *account;
        const char *name;
        const char *title; // "" accepted
    } cases[] = {
        {"", "", "请填写支付宝账号"},
        {"13812345678", "张三", ""},
        {"19912345678", "欧阳娜娜", ""},
        {"someone@example.com", "张三", ""},
        {"a.b@mail.example.cn", "张三", ""},
        {" 13812345678", "张三", "账号格式错误："},
        {"13812345678 ", "张三", "账号格式错误："},
        {"1381234567", "张三", "账号格式错误："},
        {"12812345678", "张三", "账号格式错误："},
        {"138123456789", "张三", "账号格式错误："},
        {"13812345678\n", "张三", "账号格式错误："},
        {"someone@example", "张三", "账号格式错误："},
        {"13812345678", "", "请填写支付宝姓名"},
        {"13812345678", "张", "请填写有效的真实姓名"},
        {"13812345678", "张A", "请填写有效的真实姓名"},
        {"13812345678", "阿依·木", "请填写有效的真实姓名"},
        {"13812345678", "张三\n", "请填写有效的真实姓名"},
        {"13812345678", " 张三", "请填写有效的真实姓名"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.account) + " / " + c.name);
        const auto error = WalletController::bindingError(QString::fromUtf8(c.account), QString::fromUtf8(c.name));
        if (!*c.title) {
            EXPECT_FALSE(error.has_value());
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences the optional.
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->first, QString::fromUtf8(c.title));
        }
    }
    // The second half of the pair is the hint under the title. The empty name here also shows that
    // a malformed account is reported before a missing name.
    EXPECT_EQ(WalletController::bindingError(QStringLiteral("x"), {})->second, QStringLiteral("通常是手机号或邮箱"));
}

TEST(WalletRules, CodePictureOnlyFromValidDataText)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QByteArray png;
    // The buffer writes straight into png, so the array must outlive it and holds the encoded file
    // once save returns.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString good = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    EXPECT_EQ(BindAccountDialog::decodeCode(good).size(), QSize(8, 8));
    // In order: no header, a header without a comma, a payload that is not base64, a real picture
    // behind a web address instead of a data header, and sound base64 whose bytes are no image.
    const QString bad[] = {QString::fromLatin1(png.toBase64()), QStringLiteral("data:image/png;base64"),
                           QStringLiteral("data:image/png;base64,@@@@"), QStringLiteral("https://x/a.png,") + QString::fromLatin1(png.toBase64()),
                           QStringLiteral("data:image/png;base64,") + QString::fromLatin1(QByteArray("not a picture").toBase64())};
    for (const QString &text : bad)
        EXPECT_TRUE(BindAccountDialog::decodeCode(text).isNull()) << text.left(40).toStdString();
}

TEST(WalletRules, DayBoundariesAndMerchantGroups)
{
    // Built in local time, as fromMSecsSinceEpoch also yields, so the comparisons do not depend on
    // the machine's zone offset.
    const QDateTime noon(QDate(2026, 12, 16), QTime(12, 30));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(WalletOrderPane::dayStart(noon)), QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
    // The end day keeps its whole last second.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(WalletOrderPane::dayEnd(noon)),
              QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59, 999)));
    // One day's end and the next day's start are one millisecond apart, so consecutive days
    // neither overlap nor leave a gap.
    EXPECT_EQ(WalletOrderPane::dayEnd(noon) + 1, WalletOrderPane::dayStart(noon.addDays(1)));
    // Statuses 0 and -3 fall in group 0, 3 in group 2, and 1, 2, -1 and -2 share group 1. The flag
    // is false only alongside status 0.
    const struct
    {
        qint64 status;
        bool has;
        int group;
    } groups[] = {{0, false, 0}, {0, true, 0}, {-3, true, 0}, {1, true, 1}, {2, true, 1},
                  {-1, true, 1}, {-2, true, 1}, {3, true, 2}};
    for (const auto &g : groups)
        EXPECT_EQ(WalletPane::merchantGroup(g.status, g.has), g.group) << g.status;
}

TEST(WalletRules, WithdrawPreCheckTooltip)
{
    using J = nlohmann::ordered_json;
    // Anything short of a boolean true counts as unavailable: no preview, no "ali" entry, or the
    // number 1. The server's msg becomes the tooltip only when it is not empty; otherwise the
    // general text stands in.
    const struct
    {
        std::optional<J> preview;
        bool able;
        const char *tip;
    } cases[] = {
        {std::nullopt, false, "该提现方式当前不可用"},
        {J::object(), false, "该提现方式当前不可用"},
        {J{{"ali", {{"able", false}, {"msg", ""}}}}, false, "该提现方式当前不可用"},
        {J{{"ali", {{"able", false}, {"msg", "余额不足"}}}}, false, "余额不足"},
        {J{{"ali", {{"able", 1}}}}, false, "该提现方式当前不可用"},
        {J{{"ali", {{"able", true}}}}, true, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WithdrawDialog::isAble(c.preview), c.able);
        EXPECT_EQ(WithdrawDialog::unavailableTip(c.preview), QString::fromUtf8(c.tip));
    }
}

TEST(WalletRules, OrderTextsAndCopy)
{
    ProjectOrder order;
    order.id = QStringLiteral("WX1");
    order.project.title = QStringLiteral("海边旅拍");
    // Neither this scene number nor the payment way below has a known text, so both lines end
    // after their colon.
    order.type = 7;
    order.payWay = 9;
    order.status = 1;
    order.amount = 1050;
    order.payTime = QDateTime(QDate(2024, 5, 1), QTime(9, 5)).toMSecsSinceEpoch();
    Photog studio;
    studio.nickname = QStringLiteral("演示影楼");
    studio.mobileNum = QStringLiteral("13800000000");
    const QStringList lines = OrderInfoDialog::copyText(order, &studio).split('\n');
    // Stops the test if the count is off, since the checks below index into the list.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[1], QStringLiteral("项目名称：海边旅拍"));
    EXPECT_EQ(lines[2], QStringLiteral("摄影师：演示影楼（13800000000）"));
    EXPECT_EQ(lines[3], QStringLiteral("场景：")) << "an unknown scene shows empty";
    EXPECT_EQ(lines[4], QStringLiteral("加片套餐：无"));
    EXPECT_EQ(lines[5], QStringLiteral("支付方式："));
    EXPECT_EQ(lines[6], QStringLiteral("支付时间：2024-05-01 09:05"));
    EXPECT_EQ(lines[8], QStringLiteral("金额：￥10.5"));
    EXPECT_EQ(lines[9], QStringLiteral("提现情况：待提现"));
    order.statusWithdraw = 1;
    EXPECT_EQ(OrderInfoDialog::withdrawText(order), QStringLiteral("已提现"));
    // The same withdrawn flag reads as automatic once the order has its own account.
    order.subMchid = QStringLiteral("1900000109");
    EXPECT_EQ(OrderInfoDialog::withdrawText(order), QStringLiteral("已自动提现"));
    StaffSimple staff;
    staff.nickname = QStringLiteral("小李");
    staff.mobileNum = QStringLiteral("13900000000");
    // An assigned staff member takes precedence over the studio passed in, which was named in the
    // copied text above.
    order.staff = staff;
    EXPECT_EQ(OrderInfoDialog::photographerText(order, &studio), QStringLiteral("小李（13900000000）"));
    EXPECT_EQ(RefundReservationDialog::payStatusText(-1), QStringLiteral("无需付款"));
    // An unknown pay state yields empty text instead of a guess.
    EXPECT_EQ(RefundReservationDialog::payStatusText(9), QString());
}

} // namespace
} // namespace vantrel
