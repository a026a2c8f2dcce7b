/*
 * Reads the template categories with an empty body and the templates of one category by its id,
 * sent as "cid". Both answers reach the caller's callback through the shared list rule; nothing is
 * written here.
 */
#include "service/home_template_service.h"

#include "model/json_writer.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void HomeTemplateService::getCatList(QObject *context, Done<QList<HomeTemplateCategory>> done) const
{
    getData(QStringLiteral("/home/temp/cat/list"), Json::object(), context,
            ServiceRules::list<HomeTemplateCategory>(std::move(done)));
}

void HomeTemplateService::getTempList(qint64 cid, QObject *context, Done<QList<HomeTemplate>> done) const
{
    getData(QStringLiteral("/home/temp/list"), JsonWriter().add("cid", cid).take(), context,
            ServiceRules::list<HomeTemplate>(std::move(done)));
}

} // namespace vantrel
