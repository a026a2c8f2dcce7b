#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// The studio's wallet; amounts in integer cents.
class Wallet
{
public:
    qint64 photogId = 0;
    std::optional<qint64> rate; // fee at withdrawal, tenths of a percent
    std::optional<QString> subMchid;
    std::optional<QString> account;
    std::optional<QString> name;
    std::optional<QString> accountAlipay;
    std::optional<QString> nameAlipay;
    qint64 income = 0;
    qint64 withdraw = 0;
    qint64 balance = 0;
    qint64 balanceFroze = 0;

    bool hasWxAccount() const;
    bool hasAliAccount() const;

    static Wallet fromJson(const Json &json);
    Json toJson() const;
};

} // namespace vantrel
