/*
 * Asks the backend for the variants of one package and hands them to the callback as records,
 * through the list rule of ServiceRules.
 */
#include "service/combo_sku_service.h"

#include "model/json_writer.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void ComboSkuService::getList(qint64 cid, QObject *context, Done<QList<ComboSku>> done) const
{
    getData(QStringLiteral("/combo/sku/list"), JsonWriter().add("cid", cid).take(), context,
            ServiceRules::list<ComboSku>(std::move(done)));
}

} // namespace vantrel
