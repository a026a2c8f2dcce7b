#pragma once

#include "model/combo_sku.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>

namespace vantrel {

// The priced variants of a multi-option package.
class ComboSkuService : public BaseService
{
public:
    // `cid`: the package id.
    void getList(qint64 cid, QObject *context, Done<QList<ComboSku>> done) const;
};

} // namespace vantrel
