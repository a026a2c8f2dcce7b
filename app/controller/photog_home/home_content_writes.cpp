/*
 * Puts a permission test in front of each write to the home content. A permitted write goes to its
 * service with the caller's callback moved along, and the service reports the ending. A refused
 * one is answered here at once, before the call returns, so a caller gets an ending either way.
 */
#include "controller/photog_home/home_content_writes.h"

#include "controller/main/main_controller.h"
#include "controller/main/permission_keys.h"
#include "service/home_swiper_service.h"
#include "service/photog_home_service.h"
#include "widget/view_util.h"

namespace vantrel {

namespace {

// Answers a write that was not sent: no value, and a status carrying the same text as the bar. An
// empty callback is allowed.
template <class V> void homeContentNoRight(const WriteDone<V> &done)
{
    if (done)
        done(Written<V>{WriteEnding::Refused, std::nullopt,
                        CallStatus::refused(QString(), MainController::noRightText())});
}

} // namespace

// With report false the question is silent, for a caller that only wants to know; the writes below
// use the default, so their refusal shows the bar.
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

void HomeContentWrites::saveHome(const Json &form, QObject *context, WriteDone<PhotogHome> done)
{
    // The test comes first, so a refused form never reaches the service.
    if (!mayEdit()) {
        homeContentNoRight(done);
        return;
    }
    PhotogHomeService().save(form, context, std::move(done));
}

void HomeContentWrites::saveSwiper(std::optional<qint64> id, const std::optional<QString> &cover,
                                   std::optional<qint64> targetId, qint64 targetType, QObject *context,
                                   WriteDone<HomeSwiper> done)
{
    if (!mayEdit()) {
        homeContentNoRight(done);
        return;
    }
    HomeSwiperService().save(id, cover, targetId, targetType, context, std::move(done));
}

void HomeContentWrites::removeSwiper(qint64 id, QObject *context, WriteDone<> done)
{
    if (!mayEdit()) {
        homeContentNoRight(done);
        return;
    }
    HomeSwiperService().remove(id, context, std::move(done));
}

void HomeContentWrites::reorderSwiper(qint64 oldId, qint64 newId, QObject *context, WriteDone<> done)
{
    if (!mayEdit()) {
        homeContentNoRight(done);
        return;
    }
    HomeSwiperService().reorder(oldId, newId, context, std::move(done));
}

} // namespace vantrel
