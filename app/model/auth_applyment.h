#pragma once

#include "model/json.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <optional>

namespace vantrel {

// The studio's application to become a payment sub-merchant ("商户认证").
// The verification page edits the fields of a loaded record in place and
// saves it with `toMap`.
class AuthApplyment
{
public:
    QString id; // a text, not an integer
    std::optional<QString> subjectType; // "SUBJECT_TYPE_PERSONAL", "..._INDIVIDUAL", "..._ENTERPRISE"
    std::optional<QString> licenseCopy;
    std::optional<QString> licenseNumber;
    std::optional<QString> licenseAddress;
    std::optional<QString> periodBegin;
    std::optional<QString> periodEnd;
    std::optional<QString> legalPerson;
    std::optional<QString> idCardCopy;
    std::optional<QString> idCardNational;
    std::optional<QString> idCardName;
    std::optional<QString> idCardNumber;
    std::optional<QString> idCardAddress;
    std::optional<QString> cardPeriodBegin;
    std::optional<QString> cardPeriodEnd;
    std::optional<QString> contactEmail;
    std::optional<QString> merchantName;
    std::optional<QString> merchantShortname;
    std::optional<QString> servicePhone;
    std::optional<QString> bankAccountType;
    std::optional<QString> accountName;
    std::optional<QString> accountBank;
    std::optional<QString> bankAddressCode;
    std::optional<QString> bankBranchId;
    std::optional<QString> bankName;
    std::optional<QString> accountNumber;
    std::optional<QString> reviewMessage;
    // 0 draft, 1 in review, 2 first review passed, 3 approved,
    // -1 and -2 rejected, -3 withdrawn
    qint64 status = 0;
    // The payment platform's state of the application, as received. Its
    // "applyment_state", when there, is a text (checked on reading).
    std::optional<Json> wxInfo;

    // The payment platform's state: "applyment_state" of `wxInfo`.
    std::optional<QString> applymentState() const;
    QString statusDesc() const;
    QString statusTips() const;
    QString statusButton() const;
    QColor statusColor() const;
    // "个体工商户", "企业", or "个人" for anything else.
    QString typeDesc() const;

    static AuthApplyment fromJson(const Json &json);
    // The form body of the save: "id" and the 25 form fields in order, every
    // one of them also without a value (null).
    Json toMap() const;
};

} // namespace vantrel
