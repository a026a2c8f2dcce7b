#pragma once

#include "service/call_status.h"
#include "service/write.h"

#include "controller/main/permission_keys.h"
#include "model/json.h"
#include "platform/controller.h"

#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

class Storage;

// The presets of new packages ("套系预设") or portfolios ("作品预设"), one
// design for both: the loaded preset, the mark switch and the mark
// uploaded in the dialog, and the save form. Nothing is shown until the
// preset has loaded. An absent opacity shows and is sent as 30; an absent
// type ticks neither radio, previews tiled and sends no "watermarkType".
class ShowcaseSettingController : public Controller
{
    Q_OBJECT
public:
    enum class Kind { combo, portfolio };
    using PermissionTest = std::function<bool(PermissionKey key)>;
    using StorageSetup = std::function<void(Storage &)>;
    static constexpr qint64 maxWatermarkBytes = 200000;

    // The preset as the dialog edits it.
    struct Values
    {
        std::optional<QString> watermark; // stored address
        std::optional<qint64> watermarkType;
        qint64 watermarkOpacity = 30;
        qint64 statusCapture = 0;
        qint64 needPay = 1;
        std::optional<qint64> payRate;
        qint64 hiddenDisplay = 1;
        QString hiddenPassword;
    };

    ~ShowcaseSettingController() override;

    void onReady() override;

    Kind kind() const { return _kind; }
    bool isLoaded() const { return _values.has_value(); }
    Values &values() { return *_values; }
    const std::optional<Values> &loaded() const { return _values; }
    bool markCheck() const { return _markCheck; }
    const QString &markFile() const { return _markFile; }
    const std::optional<QString> &uploadedMark() const { return _uploaded; }

    void initSetting(std::function<void()> done = {});
    // How the latest read of the preset ended: a failure (or an answer that
    // could not be read) leaves the preset unread; the dialog says so.
    const CallStatus &readStatus() const { return _readStatus; }
    // Off forgets the chosen file and the uploaded key.
    void changeMarkCheck(bool on);
    // As the editor's: under 200,000 bytes, jpg/jpeg/png; shown once stored;
    // "水印上传失败" on a failure.
    void uploadWatermark(const QString &file, std::function<void(bool ok)> done = {});
    static QString watermarkKey(Kind kind, qint64 processId, const QString &file, qint64 ms, int width, int height);

    // The first refusal of the form (the portfolio's password), if any.
    std::optional<QString> refusal() const;
    Json saveBody() const;
    // Checks the permission and the form, then sends; `done` hears the
    // ending (a check that failed here is a refusal).
    void save(std::function<void(WriteEnding ending)> done);

    void setPermissionTest(PermissionTest test) { _permissionTest = std::move(test); }
    void setStorageSetup(StorageSetup setup) { _storageSetup = std::move(setup); }

signals:
    void changed();

protected:
    explicit ShowcaseSettingController(Kind kind);

private:
    Kind _kind;
    std::optional<Values> _values;
    bool _markCheck = false;
    QString _markFile;
    std::optional<QString> _uploaded;
    CallStatus _readStatus = CallStatus::done();
    PermissionTest _permissionTest;
    StorageSetup _storageSetup;
};

class GlobalComboSettingController : public ShowcaseSettingController
{
    Q_OBJECT
public:
    GlobalComboSettingController() : ShowcaseSettingController(Kind::combo) {}
};

class GlobalPortSettingController : public ShowcaseSettingController
{
    Q_OBJECT
public:
    GlobalPortSettingController() : ShowcaseSettingController(Kind::portfolio) {}
};

} // namespace vantrel
