#pragma once

#include "model/photog_mp.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QString>

#include <optional>

namespace vantrel {

// Message reminders through the WeChat official account. The two switches
// are GET requests although they change state.
class PhotogMpService : public BaseService
{
public:
    void getInfo(QObject *context, Done<std::optional<PhotogMp>> done) const;
    // The text to show as a QR code that binds the official account.
    void getQrCode(QObject *context, Done<std::optional<QString>> done) const;
    void openMsg(QObject *context, Done<bool> done) const;
    void closeMsg(QObject *context, Done<bool> done) const;
};

} // namespace vantrel
