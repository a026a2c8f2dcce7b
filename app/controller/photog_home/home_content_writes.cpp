#include "controller/photog_home/home_content_writes.h"

#include "controller/main/main_controller.h"
#include "controller/main/permission_keys.h"
#include "service/home_swiper_service.h"
#include "service/photog_home_service.h"
#include "widget/view_util.h"

namespace vantrel {

namespace {

CallStatus homeContentNoRight()
{
    return CallStatus::refused(QString(), MainController::noRightText());
}

} // namespace

bool HomeContentWrites::mayEdit(bool report)
{
    const MainController *main = MainController::find();
    // Without a signed-in main controller (a screen shown alone) the
    // backend's own test decides.
    const bool allowed = !main || main->hasPermission(PermissionKeys::viewShowcase);
    if (!allowed && report)
        ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
    return allowed;
}

void HomeContentWrites::saveHome(const Json &form, QObject *context, Done<std::optional<PhotogHome>> done)
{
    if (!mayEdit()) {
        done(std::nullopt, homeContentNoRight());
        return;
    }
    PhotogHomeService().save(form, context, std::move(done));
}

void HomeContentWrites::saveSwiper(std::optional<qint64> id, const std::optional<QString> &cover,
                                   std::optional<qint64> targetId, qint64 targetType, QObject *context,
                                   Done<std::optional<HomeSwiper>> done)
{
    if (!mayEdit()) {
        done(std::nullopt, homeContentNoRight());
        return;
    }
    HomeSwiperService().save(id, cover, targetId, targetType, context, std::move(done));
}

void HomeContentWrites::removeSwiper(qint64 id, QObject *context, Done<bool> done)
{
    if (!mayEdit()) {
        done(false, homeContentNoRight());
        return;
    }
    HomeSwiperService().remove(id, context, std::move(done));
}

void HomeContentWrites::reorderSwiper(qint64 oldId, qint64 newId, QObject *context, Done<bool> done)
{
    if (!mayEdit()) {
        done(false, homeContentNoRight());
        return;
    }
    HomeSwiperService().reorder(oldId, newId, context, std::move(done));
}

} // namespace vantrel
