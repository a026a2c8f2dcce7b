#pragma once

#include "model/back_music.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>

namespace vantrel {

// The background music customers may hear while they pick.
class BackMusicService : public BaseService
{
public:
    void getList(QObject *context, Done<QList<BackMusic>> done) const;
};

} // namespace vantrel
