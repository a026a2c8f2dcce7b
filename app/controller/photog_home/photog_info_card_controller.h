#pragma once

#include "platform/controller.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

// The business card's settings: the two switches and a new cover, saved
// together; and the studio's mini-program code the card carries.
class PhotogInfoCardController : public Controller
{
    Q_OBJECT
public:
    explicit PhotogInfoCardController(QObject *parent = nullptr);
    ~PhotogInfoCardController() override;

    void onInit() override;
    void onReady() override;

    const std::optional<QString> &miniCode() const { return _miniCode; }
    // The code's request has answered (with a code or without).
    bool codeArrived() const { return _codeArrived; }
    bool showContactNum() const { return _showContactNum; }
    bool showWxQrCode() const { return _showWxQrCode; }
    const std::optional<QString> &infoCover() const { return _infoCover; }
    // The picked cover's JPEG, shown once its put answered the key.
    const QByteArray &coverBytes() const { return _coverBytes; }
    bool isChanged() const { return _changed; }

    void loadMiniCode();
    // The switches and the cover back to the saved record.
    void initSetting();
    void setShowContactNum(bool on);
    void setShowWxQrCode(bool on);
    void uploadCover(const QString &file, std::function<void(bool)> done = {});
    void save(std::function<void(bool)> done = {});

signals:
    void changed();

private:
    std::optional<QString> _miniCode;
    bool _codeArrived = false;
    bool _showContactNum = true;
    bool _showWxQrCode = true;
    std::optional<QString> _infoCover;
    QByteArray _coverBytes;
    bool _changed = false;
};

} // namespace vantrel
