#pragma once

#include "model/home_swiper.h"
#include "model/json.h"
#include "model/photog_home.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QObject>
#include <QString>

#include <optional>

namespace vantrel {

// The writes of the showcase's home content (the 快捷预约 switch, the
// featured packages and works, the banners). Each tests the showcase
// permission before it sends: without it the bar "抱歉：" is shown, nothing
// is sent and the ending is a refusal. The writes are declared in their
// services: they touch "photogHomeUpdated" or "homeSwipersChanged", on
// which the home content reads again, so a write of unknown outcome ends
// with the screen showing what the backend holds.
class HomeContentWrites
{
public:
    static bool mayEdit(bool report = true);

    static void saveHome(const Json &form, QObject *context, WriteDone<PhotogHome> done);
    static void saveSwiper(std::optional<qint64> id, const std::optional<QString> &cover,
                           std::optional<qint64> targetId, qint64 targetType, QObject *context,
                           WriteDone<HomeSwiper> done);
    static void removeSwiper(qint64 id, QObject *context, WriteDone<> done);
    static void reorderSwiper(qint64 oldId, qint64 newId, QObject *context, WriteDone<> done);
};

} // namespace vantrel
