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
    form.addIfPresent("gid", gid).add("mobileNum", mobileNum).addIfPresent("code", code);
    MobilePrefixParam::add(form, prefix);
    return form.take();
}

// The data of a code request is not looked at, whatever it holds.
Json ignored(const Json &)
{
    return Json();
}

} // namespace

void LoginService::getCode(const QString &mobileNum, const QString &prefix, QObject *context,
                           Done<Result<Json>> done) const
{
    postData(QStringLiteral("/login/code/get"), signInForm({}, mobileNum, {}, prefix), context,
             ServiceRules::result<Json>(&ignored, std::move(done)));
}

void LoginService::getStaffCode(const QString &mobileNum, const QString &prefix, QObject *context,
                                Done<Result<Json>> done) const
{
    postData(QStringLiteral("/login/staff/code/get"), signInForm({}, mobileNum, {}, prefix), context,
             ServiceRules::result<Json>(&ignored, std::move(done)));
}

void LoginService::loginByCode(const QString &mobileNum, const QString &code, const QString &prefix,
                               QObject *context, Done<Result<Photog>> done) const
{
    postData(QStringLiteral("/login/code"), signInForm({}, mobileNum, code, prefix), context,
             ServiceRules::result<Photog>(std::move(done)));
}

void LoginService::getPhotogByStaff(const QString &mobileNum, const QString &code, const QString &prefix,
                                    QObject *context, Done<Result<QList<PhotogSimple>>> done) const
{
    postData(QStringLiteral("/login/list"), signInForm({}, mobileNum, code, prefix), context,
             ServiceRules::result<QList<PhotogSimple>>(AnswerReader::list<PhotogSimple>(), std::move(done)),
             {.readsOnly = true});
}

void LoginService::loginStaffByCode(qint64 gid, const QString &mobileNum, const QString &code,
                                    const QString &prefix, QObject *context, Done<Result<Photog>> done) const
{
    postData(QStringLiteral("/login/staff/code"), signInForm(gid, mobileNum, code, prefix), context,
             ServiceRules::result<Photog>(std::move(done)));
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
