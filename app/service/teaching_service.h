/*
 * Declares a service with a single read, whose list of videos arrives through the `done` callback.
 */
#pragma once

#include "model/teaching_video.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>

namespace vantrel {

// The tutorial videos.
class TeachingService : public BaseService
{
public:
    void getVideoList(QObject *context, Done<QList<TeachingVideo>> done) const;
};

} // namespace vantrel
