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
    // Writes (write.h) with nothing to read again: the page shows its own
    // busy sign ("发送中", the ring of 登录), a refusal shows the backend's
    // message alone, and a lost answer is told in their own words
    // (codeMaybeSentText, signInUnknownText).
    // The answer's data of a code request is never read.
    void getCode(const QString &mobileNum, const QString &prefix, QObject *context, WriteDone<> done) const;
    void getStaffCode(const QString &mobileNum, const QString &prefix, QObject *context, WriteDone<> done) const;
    void loginByCode(const QString &mobileNum, const QString &code, const QString &prefix, QObject *context,
                     WriteDone<Photog> done) const;
    // A read: the studios the staff number works for, the code checked.
    void getPhotogByStaff(const QString &mobileNum, const QString &code, const QString &prefix, QObject *context,
                          Done<Result<QList<PhotogSimple>>> done) const;
    void loginStaffByCode(qint64 gid, const QString &mobileNum, const QString &code, const QString &prefix,
                          QObject *context, WriteDone<Photog> done) const;

    static QString codeMaybeSentText() { return QStringLiteral("网络异常，验证码可能已发送，请查收短信"); }
    static QString signInUnknownText() { return QStringLiteral("网络异常，登录结果未知，请再次登录或重新获取验证码"); }
    void getMobileNumPrefixList(QObject *context, Done<QList<MobileNumPrefix>> done) const;
    void getPermissions(QObject *context, Done<QList<Permission>> done) const;
};

} // namespace vantrel
