/*
 * Converts the wallet from and to JSON and tells which payout accounts are set up. The two
 * conversions share their keys, so a renamed key must change in both.
 */
#include "model/wallet.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace vantrel {

namespace {

bool filled(const std::optional<QString> &text)
{
    // An absent text and an empty one both count as not filled in.
    return text && !text->isEmpty();
}

} // namespace

bool Wallet::hasWxAccount() const
{
    return filled(account);
}

bool Wallet::hasAliAccount() const
{
    // Alipay needs both the account and the holder's name, whereas the WeChat check looks at the
    // account alone.
    return filled(accountAlipay) && filled(nameAlipay);
}

Wallet Wallet::fromJson(const Json &json)
{
    const JsonReader r(json);
    Wallet w;
    w.photogId = r.integer("photogId");
    w.rate = r.optInteger("rate");
    w.subMchid = r.optText("subMchid");
    w.account = r.optText("account");
    w.name = r.optShortText("name");
    w.accountAlipay = r.optText("accountAlipay");
    w.nameAlipay = r.optShortText("nameAlipay");
    w.income = r.nonNegative("income");
    w.withdraw = r.nonNegative("withdraw");
    // The two balances use the plain integer reader, without the non-negative check applied to
    // income and withdraw.
    w.balance = r.integer("balance");
    w.balanceFroze = r.integer("balanceFroze");
    return w;
}

Json Wallet::toJson() const
{
    return JsonWriter()
        .add("photogId", photogId)
        .add("rate", rate)
        .add("subMchid", subMchid)
        .add("account", account)
        .add("name", name)
        .add("accountAlipay", accountAlipay)
        .add("nameAlipay", nameAlipay)
        .add("income", income)
        .add("withdraw", withdraw)
        .add("balance", balance)
        .add("balanceFroze", balanceFroze)
        .take();
}

} // namespace vantrel
