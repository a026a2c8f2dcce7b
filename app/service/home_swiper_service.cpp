#include "service/home_swiper_service.h"

#include "model/json_writer.h"
#include "service/call_forms.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void HomeSwiperService::getList(QObject *context, Done<QList<HomeSwiper>> done) const
{
    getData(QStringLiteral("/home/swiper/list"), Json::object(), context,
            ServiceRules::list<HomeSwiper>(std::move(done)));
}

void HomeSwiperService::save(std::optional<qint64> id, const std::optional<QString> &cover,
                             std::optional<qint64> targetId, qint64 targetType, QObject *context,
                             Done<std::optional<HomeSwiper>> done) const
{
    postData(QStringLiteral("/home/swiper/save"),
             JsonWriter()
                 .add("targetType", targetType)
                 .addIfPresent("id", id)
                 .addIfPresent("cover", cover)
                 .addIfPresent("targetId", targetId)
                 .take(),
             context, ServiceRules::record<HomeSwiper>(std::move(done)), CallForms::once());
}

void HomeSwiperService::remove(qint64 id, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/home/swiper/remove"), JsonWriter().add("id", id).take(), context,
             ServiceRules::flag(std::move(done)));
}

void HomeSwiperService::reorder(qint64 oldId, qint64 newId, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/home/swiper/reorder"), JsonWriter().add("oldId", oldId).add("newId", newId).take(),
             context, ServiceRules::flag(std::move(done)));
}

} // namespace vantrel
