#include "service/photog_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/service_rules.h"
#include "service/write.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

const QString kInfoUpdatePath = QStringLiteral("/photog/info/update");

// A text key of the profile as the backend keeps it: trimmed, "null" (none
// sent as a value) clears it; a key left out is not compared.
bool photogSameText(const Json &sent, const char *key, const std::optional<QString> &held)
{
    const auto found = sent.find(key);
    if (found == sent.end())
        return true;
    const QString value = found->is_string() ? QString::fromStdString(found->get<std::string>()).trimmed() : QString();
    return held.value_or(QString()) == value;
}

// A picture key sent is the end of the address the record holds.
bool photogSamePicture(const Json &sent, const char *key, const QString &held)
{
    const auto found = sent.find(key);
    return found == sent.end() || !found->is_string()
           || held.endsWith(QString::fromStdString(found->get<std::string>()));
}

// A fresh read of the account, and whether it holds what the save sent.
void findPhotogInfo(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    PhotogService().getInfo(context, [sent, answer](std::optional<Photog> p, const CallStatus &) {
        const auto same = [&sent](const char *key, qint64 held) {
            const std::optional<qint64> value = JsonReader(sent).optIntOrText(key);
            return !value || *value == held;
        };
        const bool holds = p && photogSameText(sent, "nickname", p->nickname) && photogSameText(sent, "intro", p->intro)
                           && photogSameText(sent, "province", p->province)
                           && photogSameText(sent, "cityNew", p->cityNew) && photogSameText(sent, "address", p->address)
                           && photogSameText(sent, "location", p->location)
                           && photogSameText(sent, "contactNum", p->contactNum)
                           && photogSameText(sent, "redBookId", p->redBookId)
                           && photogSamePicture(sent, "avatar", p->avatar)
                           && photogSamePicture(sent, "wxQrCode", p->wxQrCode.value_or(QString()))
                           && photogSamePicture(sent, "infoCover", p->infoCover)
                           && same("showContactNum", p->showContactNum) && same("showWxQrCode", p->showWxQrCode);
        answer({p.has_value(), holds});
    });
}

// Both forms save through the one path: the profile, and the business
// card's switches and cover. Every screen that shows the account reads it
// again on "photogUpdated".
const Write &kPhotogInfoSave =
    declareWrite(Write::post(kInfoUpdatePath, {Events::photogUpdated}).checkedBy(findPhotogInfo));

// The wallet's binding of a withdrawal account: its screen settles an
// unknown outcome itself, by the account read again.
// A binding whose answer was lost is settled by the studio's record read
// again: it holds the account and the name that were sent.
void photogHoldsAlipay(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    const QString account = QString::fromStdString(sent.value("account", std::string()));
    const QString name = QString::fromStdString(sent.value("name", std::string()));
    PhotogService().getInfo(context, [account, name, answer](std::optional<Photog> studio, const CallStatus &read) {
        answer({read.ok() && studio.has_value(),
                studio && studio->wallet.accountAlipay.value_or(QString()) == account
                    && studio->wallet.nameAlipay.value_or(QString()) == name});
    });
}

const Write &kPhotogBindAlipay = declareWrite(
    Write::post(QStringLiteral("/photog/account/bind/alipay"), {Events::photogUpdated}).checkedBy(photogHoldsAlipay));

} // namespace

void PhotogService::getInfo(QObject *context, Done<std::optional<Photog>> done) const
{
    getData(QStringLiteral("/photog/info"), Json::object(), context,
            ServiceRules::quietRecord<Photog>(std::move(done)));
}

void PhotogService::updateInfo(const ProfileUpdate &profile, QObject *context, WriteDone<> done) const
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
    write(kPhotogInfoSave, form.take(), context, std::move(done));
}

void PhotogService::updateInfoSetting(const std::optional<QString> &infoCover, bool showContactNum,
                                      bool showWxQrCode, QObject *context, WriteDone<> done) const
{
    JsonWriter form;
    form.add("showContactNum", qint64(showContactNum ? 1 : 0))
        .add("showWxQrCode", qint64(showWxQrCode ? 1 : 0))
        .addIfPresent("infoCover", infoCover);
    write(kPhotogInfoSave, form.take(), context, std::move(done));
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
    postRead(QStringLiteral("/photog/mini/code"), JsonWriter().add("width", 375).take(), context,
             ServiceRules::raw<QString>(AnswerReader::text(), std::move(done)));
}

void PhotogService::getCodeToBind(QObject *context, Done<std::optional<QString>> done) const
{
    getData(QStringLiteral("/photog/account/bind/code"), Json::object(), context,
            ServiceRules::quietRecord<QString>(AnswerReader::text(), std::move(done)));
}

void PhotogService::bindAlipayCount(const QString &account, const QString &name, QObject *context,
                                    WriteDone<> done) const
{
    write(kPhotogBindAlipay, JsonWriter().add("account", account).add("name", name).take(), context, std::move(done));
}

} // namespace vantrel
