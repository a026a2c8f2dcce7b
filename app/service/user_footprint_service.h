#pragma once

#include "model/user.h"
#include "model/user_footprint.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>

namespace vantrel {

// What visitors did in the studio's mini program. Lists page by "offset"
// (the number already held) with 20 a page.
class UserFootprintService : public BaseService
{
public:
    void getList(qint64 offset, QObject *context, Done<QList<UserFootprint>> done) const;
    void getListByUser(qint64 uid, qint64 offset, QObject *context, Done<QList<UserFootprint>> done) const;
    // The latest visitors, at most three.
    void getLastUsers(QObject *context, Done<QList<User>> done) const;
};

} // namespace vantrel
