#pragma once

#include "model/json.h"
#include "model/mobile_num_prefix.h"
#include "model/permission.h"
#include "model/photog.h"
#include "model/photog_simple.h"
#include "service/base_service.h"
#include "service/call_status.h"
#include "service/result.h"

#include <QList>
#include <QString>

namespace vantrel {

// Sign-in by text-message code, for the studio's main account and for a
// staff member, the dialling prefixes and a staff member's permissions.
// Every sign-in call leaves "mobileNumPrefix" out for "86".
//
// Order the backend expects: main account: getCode, then loginByCode.
// Staff: getStaffCode, then getPhotogByStaff (the studios of the number),
// then loginStaffByCode with the chosen studio's id and the same code.
class LoginService : public BaseService
{
public:
    // The answer's data is never read: only code and message matter.
    void getCode(const QString &mobileNum, const QString &prefix, QObject *context, Done<Result<Json>> done) const;
    void getStaffCode(const QString &mobileNum, const QString &prefix, QObject *context,
                      Done<Result<Json>> done) const;
    void loginByCode(const QString &mobileNum, const QString &code, const QString &prefix, QObject *context,
                     Done<Result<Photog>> done) const;
    void getPhotogByStaff(const QString &mobileNum, const QString &code, const QString &prefix, QObject *context,
                          Done<Result<QList<PhotogSimple>>> done) const;
    void loginStaffByCode(qint64 gid, const QString &mobileNum, const QString &code, const QString &prefix,
                          QObject *context, Done<Result<Photog>> done) const;
    void getMobileNumPrefixList(QObject *context, Done<QList<MobileNumPrefix>> done) const;
    void getPermissions(QObject *context, Done<QList<Permission>> done) const;
};

} // namespace vantrel
