/*
 * Keeps a working copy of the card settings between the account record and the backend. The code
 * is requested on init, and the switches are filled from the account once the controller is ready.
 * Setters and a stored cover change only this copy and flag it; saving sends the copy as a whole
 * and clears the flag when the write counts as saved.
 */
#include "controller/photog_home/photog_info_card_controller.h"

#include "controller/home/home_controller.h"
#include "controller/photog_home/showcase_rules.h"
#include "service/photog_service.h"
#include "utils/clock.h"
#include "widget/done_bar.h"
#include "widget/view_util.h"


namespace vantrel {

PhotogInfoCardController::PhotogInfoCardController(QObject *parent) : Controller(parent) {}

PhotogInfoCardController::~PhotogInfoCardController() = default;

void PhotogInfoCardController::onInit()
{
    loadMiniCode();
}

void PhotogInfoCardController::onReady()
{
    initSetting();
}

void PhotogInfoCardController::loadMiniCode()
{
    PhotogService().getMiniCode(this, [this](std::optional<QString> code, const CallStatus &) {
        // The status is not looked at: a failed request also counts as arrived, just without a
        // code.
        _miniCode = std::move(code);
        _codeArrived = true;
        emit changed();
    });
}

void PhotogInfoCardController::initSetting()
{
    const HomeController *home = HomeController::find();
    // Without an account the switches stay as they are, but the cover and the flag are still
    // reset. A stored 0 means off, 1 means on.
    if (home && home->photog()) {
        _showContactNum = home->photog()->showContactNum > 0;
        _showWxQrCode = home->photog()->showWxQrCode > 0;
    }
    _infoCover.reset();
    _coverBytes.clear();
    _changed = false;
    emit changed();
}

void PhotogInfoCardController::setShowContactNum(bool on)
{
    _showContactNum = on;
    _changed = true;
    emit changed();
}

void PhotogInfoCardController::setShowWxQrCode(bool on)
{
    _showWxQrCode = on;
    _changed = true;
    emit changed();
}

void PhotogInfoCardController::uploadCover(const QString &file, std::function<void(bool)> done)
{
    const DialogHandle loading = ViewUtil::showLoading();
    // Studio id and the current milliseconds go into the object key, along with the picked file's
    // own extension.
    const QString key = ShowcaseRules::objectKey(QStringLiteral("image/card/"), ShowcaseRules::studioId(),
                                                 Clock::now().toMSecsSinceEpoch(), ShowcaseRules::extensionOf(file));
    ShowcaseRules::compressAndPut(this, file, ShowcaseRules::kCoverPixels, key, [this, loading, done](const ShowcaseRules::PutPicture &put) {
        ViewUtil::hideLoading(loading);
        if (!put.key) {
            ViewUtil::showGlobalInfoBar(put.error);
        } else {
            // Key and bytes are set together and only after the put answered a key, so a failed
            // upload leaves the earlier cover in place.
            _infoCover = put.key;
            _coverBytes = put.jpeg;
            _changed = true;
            emit changed();
        }
        if (done)
            done(put.key.has_value());
    });
}

void PhotogInfoCardController::save(std::function<void(bool)> done)
{
    // The account is read again after it ("photogUpdated"): the card shows
    // what the backend holds, whatever the ending.
    PhotogService().updateInfoSetting(_infoCover, _showContactNum, _showWxQrCode, this,
                                      [this, done](const Written<NoData> &written) {
                                          const bool saved = DoneBar::tell(written.ending, QStringLiteral("已保存"));
                                          if (saved) {
                                              _changed = false;
                                              emit changed();
                                          }
                                          if (done)
                                              done(saved);
                                      });
}

} // namespace vantrel
