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
    // The reminders switched on or off; the record reads again after every
    // ending ("mpUpdated").
    void openMsg(QObject *context, WriteDone<> done) const;
    void closeMsg(QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
