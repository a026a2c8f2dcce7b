#pragma once

#include "model/permission.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>

namespace vantrel {

// Every permission a role can hold, with its group, title, description and key.
class PermissionService : public BaseService
{
public:
    void getList(QObject *context, Done<QList<Permission>> done) const;
};

} // namespace vantrel
