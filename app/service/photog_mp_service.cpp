#include "service/photog_mp_service.h"

#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void PhotogMpService::getInfo(QObject *context, Done<std::optional<PhotogMp>> done) const
{
    getData(QStringLiteral("/mp/info"), Json::object(), context, ServiceRules::quietRecord<PhotogMp>(std::move(done)));
}

void PhotogMpService::getQrCode(QObject *context, Done<std::optional<QString>> done) const
{
    getData(QStringLiteral("/mp/qr/bind"), Json::object(), context,
            ServiceRules::quietRecord<QString>(AnswerReader::text(), std::move(done)));
}

void PhotogMpService::openMsg(QObject *context, Done<bool> done) const
{
    getData(QStringLiteral("/mp/msg/open"), Json::object(), context, ServiceRules::flag(std::move(done)));
}

void PhotogMpService::closeMsg(QObject *context, Done<bool> done) const
{
    getData(QStringLiteral("/mp/msg/close"), Json::object(), context, ServiceRules::flag(std::move(done)));
}

} // namespace vantrel
