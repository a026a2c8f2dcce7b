/*
 * Sends the code requests and sign-ins as declared writes, and the studio lookup and the two plain
 * lists as reads. signInForm builds the body for the five calls that carry a mobile number, so
 * main account and staff calls differ by path, by the studio id and by the answer type asked for.
 * One factory makes the four writes, which vary just in their path and in the text shown for an
 * unknown outcome.
 */
#include "service/login_service.h"

#include "model/json_writer.h"
#include "service/mobile_prefix_param.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// "gid" when given, "mobileNum", "code" when given, then the prefix.
Json signInForm(std::optional<qint64> gid, const QString &mobileNum, std::optional<QString> code,
                const QString &prefix)
{
    JsonWriter form;
    // An empty optional adds no key: a code request with prefix 86 is just "mobileNum", while a
    // staff sign-in also has "gid" and "code".
    form.addIfPresent("gid", gid).add("mobileNum", mobileNum).addIfPresent("code", code);
    MobilePrefixParam::add(form, prefix);
    return form.take();
}

// A code request and a sign-in: the form shows its own busy sign, a
// refusal is the backend's message alone.
Write loginServiceWrite(const char *path, const QString &unknown)
{
    // The empty braces name no event to send after the write. The path is read as Latin-1, so it
    // has to stay plain ASCII like those below.
    return Write::post(QString::fromLatin1(path), {})
        .shows(Write::Shows::OwnBusySign)
        .unknownSays(unknown)
        .refusalTitled(QString());
}

const Write &kLoginCodeGet = declareWrite(loginServiceWrite("/login/code/get", LoginService::codeMaybeSentText()));
const Write &kLoginStaffCodeGet =
    declareWrite(loginServiceWrite("/login/staff/code/get", LoginService::codeMaybeSentText()));
const Write &kLoginCode = declareWrite(loginServiceWrite("/login/code", LoginService::signInUnknownText()));
const Write &kLoginStaffCode = declareWrite(loginServiceWrite("/login/staff/code", LoginService::signInUnknownText()));

} // namespace

void LoginService::getCode(const QString &mobileNum, const QString &prefix, QObject *context,
                           WriteDone<> done) const
{
    // The empty braces stand for the studio id and the code, in that order, so neither key is
    // sent.
    write(kLoginCodeGet, signInForm({}, mobileNum, {}, prefix), context, std::move(done));
}

void LoginService::getStaffCode(const QString &mobileNum, const QString &prefix, QObject *context,
                                WriteDone<> done) const
{
    write(kLoginStaffCodeGet, signInForm({}, mobileNum, {}, prefix), context, std::move(done));
}

void LoginService::loginByCode(const QString &mobileNum, const QString &code, const QString &prefix,
                               QObject *context, WriteDone<Photog> done) const
{
    write<Photog>(kLoginCode, signInForm({}, mobileNum, code, prefix), context, std::move(done));
}

void LoginService::getPhotogByStaff(const QString &mobileNum, const QString &code, const QString &prefix,
                                    QObject *context, Done<Result<QList<PhotogSimple>>> done) const
{
    // Sent as a post but handled as a read, with no declared write behind it. The result rule
    // hands over a Result around the list, where the two lists below arrive bare.
    postRead(QStringLiteral("/login/list"), signInForm({}, mobileNum, code, prefix), context,
             ServiceRules::result<QList<PhotogSimple>>(AnswerReader::list<PhotogSimple>(), std::move(done)));
}

void LoginService::loginStaffByCode(qint64 gid, const QString &mobileNum, const QString &code,
                                    const QString &prefix, QObject *context, WriteDone<Photog> done) const
{
    // The only call that passes a gid: one number can belong to several studios, so the number and
    // code do not name the account.
    write<Photog>(kLoginStaffCode, signInForm(gid, mobileNum, code, prefix), context, std::move(done));
}

void LoginService::getMobileNumPrefixList(QObject *context, Done<QList<MobileNumPrefix>> done) const
{
    getData(QStringLiteral("/login/prefix/list"), Json::object(), context,
            ServiceRules::list<MobileNumPrefix>(std::move(done)));
}

void LoginService::getPermissions(QObject *context, Done<QList<Permission>> done) const
{
    getData(QStringLiteral("/login/permissions"), Json::object(), context,
            ServiceRules::list<Permission>(std::move(done)));
}

} // namespace vantrel
