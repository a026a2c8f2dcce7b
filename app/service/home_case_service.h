#pragma once

#include "model/home_case.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>

namespace vantrel {

// Example home pages that the studio can look at.
class HomeCaseService : public BaseService
{
public:
    void getList(QObject *context, Done<QList<HomeCase>> done) const;
};

} // namespace vantrel
