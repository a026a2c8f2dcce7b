#pragma once

#include "model/lbs_location.h"
#include "model/photog.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// The studio record of the signed-in account: profile, business-card
// settings, place search, mini-program code and the withdrawal accounts.
class PhotogService : public BaseService
{
public:
    // The profile editor's values. Keys without a value that are always sent
    // travel as "null"; the others are left out.
    struct ProfileUpdate
    {
        std::optional<QString> nickname;    // always sent
        std::optional<QString> avatar;      // object key of a new avatar, when given
        std::optional<QString> intro;       // when given
        std::optional<QString> province;    // always sent
        std::optional<QString> cityNew;     // always sent
        std::optional<QString> address;     // always sent
        std::optional<QString> location;    // always sent: "latitude,longitude"
        std::optional<QString> contactNum;  // when given
        std::optional<QString> wxQrCode;    // object key of a new WeChat code image, when given
        std::optional<QString> redBookId;   // always sent
    };

    void getInfo(QObject *context, Done<std::optional<Photog>> done) const;
    // Settled by reading the account again; "photogUpdated" follows.
    void updateInfo(const ProfileUpdate &profile, QObject *context, WriteDone<> done) const;
    // The business card: the switches as 1 or 0, a new cover when given.
    void updateInfoSetting(const std::optional<QString> &infoCover, bool showContactNum, bool showWxQrCode,
                           QObject *context, WriteDone<> done) const;
    void getLocation(const QString &province, const QString &city, const QString &address, QObject *context,
                     Done<QList<LbsLocation>> done) const;
    // A data URI of the PNG of the studio's mini-program code; no value
    // without data, whatever the code.
    void getMiniCode(QObject *context, Done<std::optional<QString>> done) const;
    // A data URI of the PNG code the studio scans to bind its WeChat
    // withdrawal account.
    void getCodeToBind(QObject *context, Done<std::optional<QString>> done) const;
    void bindAlipayCount(const QString &account, const QString &name, QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
