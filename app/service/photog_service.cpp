#include "service/photog_service.h"

#include "model/json_writer.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

const QString kInfoUpdatePath = QStringLiteral("/photog/info/update");

} // namespace

void PhotogService::getInfo(QObject *context, Done<std::optional<Photog>> done) const
{
    getData(QStringLiteral("/photog/info"), Json::object(), context,
            ServiceRules::quietRecord<Photog>(std::move(done)));
}

void PhotogService::updateInfo(const ProfileUpdate &profile, QObject *context, Done<bool> done) const
{
    JsonWriter form;
    form.add("nickname", profile.nickname)
        .addIfPresent("avatar", profile.avatar)
        .addIfPresent("intro", profile.intro)
        .add("province", profile.province)
        .add("cityNew", profile.cityNew)
        .add("address", profile.address)
        .add("location", profile.location)
        .addIfPresent("contactNum", profile.contactNum)
        .addIfPresent("wxQrCode", profile.wxQrCode)
        .add("redBookId", profile.redBookId);
    postData(kInfoUpdatePath, form.take(), context, ServiceRules::flag(std::move(done)));
}

void PhotogService::updateInfoSetting(const std::optional<QString> &infoCover, bool showContactNum,
                                      bool showWxQrCode, QObject *context, Done<bool> done) const
{
    JsonWriter form;
    form.add("showContactNum", qint64(showContactNum ? 1 : 0))
        .add("showWxQrCode", qint64(showWxQrCode ? 1 : 0))
        .addIfPresent("infoCover", infoCover);
    postData(kInfoUpdatePath, form.take(), context, ServiceRules::flag(std::move(done)));
}

void PhotogService::getLocation(const QString &province, const QString &city, const QString &address,
                                QObject *context, Done<QList<LbsLocation>> done) const
{
    getData(QStringLiteral("/photog/location"),
            JsonWriter().add("province", province).add("city", city).add("address", address).take(), context,
            ServiceRules::list<LbsLocation>(std::move(done)));
}

void PhotogService::getMiniCode(QObject *context, Done<std::optional<QString>> done) const
{
    postData(QStringLiteral("/photog/mini/code"), JsonWriter().add("width", 375).take(), context,
             ServiceRules::raw<QString>(AnswerReader::text(), std::move(done)), {.readsOnly = true});
}

void PhotogService::getCodeToBind(QObject *context, Done<std::optional<QString>> done) const
{
    getData(QStringLiteral("/photog/account/bind/code"), Json::object(), context,
            ServiceRules::quietRecord<QString>(AnswerReader::text(), std::move(done)));
}

void PhotogService::bindAlipayCount(const QString &account, const QString &name, QObject *context,
                                    Done<bool> done) const
{
    postData(QStringLiteral("/photog/account/bind/alipay"), JsonWriter().add("account", account).add("name", name).take(),
             context, ServiceRules::flag(std::move(done)));
}

} // namespace vantrel
