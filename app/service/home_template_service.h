#pragma once

#include "model/home_template.h"
#include "model/home_template_category.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>

namespace vantrel {

// The home page templates the backend offers, by category. Categories keep
// the order the backend sends.
class HomeTemplateService : public BaseService
{
public:
    void getCatList(QObject *context, Done<QList<HomeTemplateCategory>> done) const;
    void getTempList(qint64 cid, QObject *context, Done<QList<HomeTemplate>> done) const;
};

} // namespace vantrel
