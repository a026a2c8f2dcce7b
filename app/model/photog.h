#pragma once

#include "model/json.h"
#include "model/staff.h"
#include "model/wallet.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// The studio account, and at the same time the record of the running
// sign-in. `staff` is there when a staff member rather than the main account
// signed in.
//
// The account's password is checked for its kind when read but never kept.
// `toJson` gives the stored copy of the account: it holds neither the
// password nor the session token, which lives in the credential store.
class Photog
{
public:
    qint64 id = 0;
    std::optional<QString> sessionToken;
    QString mobileNum;
    std::optional<QString> mobileNumPrefix;
    QString avatar;
    QString nickname;
    std::optional<qint64> gender;
    std::optional<qint64> type;
    std::optional<QString> province;
    std::optional<QString> city;
    std::optional<QString> cityNew;
    std::optional<QString> address;
    std::optional<QString> location;
    std::optional<QString> redBookId;
    std::optional<qint64> years;
    std::optional<QString> intro;
    std::optional<QString> contactNum;
    qint64 showContactNum = 1;
    std::optional<QString> wxQrCode;
    qint64 showWxQrCode = 1;
    QString infoCover;
    QString platform;
    qint64 storage = 0;     // KB
    qint64 storageUsed = 0; // KB
    qint64 lastUpdateTime = 0;
    qint64 createTime = 0;
    Wallet wallet;
    std::optional<Staff> staff;

    static Photog fromJson(const Json &json);
    Json toJson() const;
};

} // namespace vantrel
