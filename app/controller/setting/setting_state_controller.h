#pragma once

#include "controller/main/permission_keys.h"
#include "controller/setting/setting_state.h"
#include "model/json.h"
#include "platform/controller.h"
#include "service/call_status.h"

#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

// What the five settings sections (basic, delivery, tags and remarks,
// security, music) work against, for a project's pane and for the preset
// dialog alike. It holds the SettingState; every edit goes through one of the
// setters below, which store the value, mark the settings changed (a project
// shows its save button) and emit stateChanged() once. Views update their
// controls in place on stateChanged(); a box whose text equals the state
// keeps its cursor.
class PickingSettings;
class ProjectBase;
class Storage;

class SettingStateController : public Controller
{
    Q_OBJECT
public:
    using Answer = std::function<void(bool ok)>;
    using Change = std::function<void(SettingState &state)>;
    using PermissionTest = std::function<bool(PermissionKey key)>;

    explicit SettingStateController(QObject *parent = nullptr);
    ~SettingStateController() override;

    // The state the sections show.
    const SettingState &state() const { return _state; }

    // Applies the change, marks the settings changed and emits stateChanged().
    void edit(const Change &change);
    // The same for one field; nothing happens when the value is already there.
    void setText(QString SettingState::*field, const QString &value);
    void setFlag(bool SettingState::*field, bool value);
    void setNumber(int SettingState::*field, int value);

    // True for the preset dialog's controller.
    virtual bool isPreset() const = 0;
    // A project whose customer has submitted the picks (status above 2): the
    // basic, tags, security sections and the music switch are read-only.
    // Never for a preset.
    virtual bool isLocked() const { return false; }
    // A fast project (type 3): four tabs, no delivery section.
    virtual bool isFast() const { return false; }
    // Unsaved edits (projects; a preset has no flag and answers false).
    virtual bool isSettingChanged() const { return false; }
    // The watermark shown by the preview when no file was picked: the saved
    // one of the project or preset, else the default watermark.
    virtual QString savedWatermarkUrl() const = 0;

    // The watermark switch. Off clears the picked file and the uploaded key;
    // in a project's pane it also puts placement and opacity back to 1 and 30.
    virtual void changeMarkCheck(bool on) = 0;
    // Uploads the picked image (PNG, checked below 200,000 bytes by the
    // section) and keeps its key in `watermark`. Answers false and shows
    // "水印上传失败" when the image cannot be read or the put fails; the
    // state and the changed flag then stay as they were.
    virtual void uploadWatermark(const QString &file, Answer done = {}) = 0;
    // Fetches the backend's songs and selects the saved one. A failed read
    // keeps the songs and the choice as they were.
    void loadMusicList(std::function<void()> done = {});
    // The last read of the songs failed.
    bool musicFailed() const { return !_musicStatus.ok(); }
    const CallStatus &musicStatus() const { return _musicStatus; }
    // Opens the song's address in the system's player (http or https only).
    void musicOnTap(const BackMusic &music) const;
    // A new four-digit password from the system's secure generator.
    static QString genDnPwd();
    // The object key of a watermark image (the suffix keeps letters and
    // digits of the file name's last suffix only).
    // An image saved as an object key, as its address on the CDN (an address
    // stays as it is).
    static QString imageAddress(const QString &keyOrUrl);
    static QString watermarkKey(const QString &file, qint64 number, qint64 ms, int width, int height,
                                const QString &folder = kWatermarkFolder);
    static inline const QString kWatermarkFolder = QStringLiteral("image/watermark/");
    // Whether the watermark picker offers ".jpeg" beside ".jpg" and ".png".
    virtual bool offersJpegWatermark() const { return isPreset(); }
    // The text the share-link box starts with: the record's saved link and code.
    virtual QString savedShareText() const { return {}; }
    static QString shareText(const std::optional<QString> &url, const std::optional<QString> &code);

    // The body a project's or a group's save posts for the state, in its key
    // order; none when the picker limit does not fit a 64-bit integer or
    // the deadline cannot be read.
    std::optional<Json> recordBody(qint64 id) const;

    // The first refused value, or none when the save may go on.
    virtual std::optional<SettingCheck> check() const = 0;
    // Checks, then sends everything; answers whether the backend stored it.
    virtual void save(Answer done = {}) = 0;

    // The tab shown (projects: 0-based, 4 tabs for a fast project, else 5).
    int settingTab() const { return _settingTab; }
    int tabCount() const { return isFast() ? 4 : 5; }
    // Shows the tab; a project's controller also moves the page's entry.
    virtual void setSettingTab(int tab);
    // The tab that shows a section (none for delivery on a fast project).
    std::optional<int> tabOf(SettingSection section) const;

    // The permission test of the signed-in user (MainController's unless set).
    bool hasPermission(PermissionKey key) const;
    void setPermissionTest(PermissionTest test) { _permissionTest = std::move(test); }
    // Runs on every cloud storage client made for a watermark put (tests
    // point it at the stand-in's storage).
    void setStorageSetup(std::function<void(Storage &)> setup) { _storageSetup = std::move(setup); }

signals:
    // Any item of the state, the changed flag or the tab changed.
    void stateChanged();

protected:
    // Called by every setter: a project raises its changed flag.
    virtual void markChanged() {}
    SettingState &mutableState() { return _state; }
    // The music saved on the record, to select after the list arrives.
    virtual QString savedMusicUrl() const = 0;

    // Reads the image's size from its header, fetches a token and puts the
    // file once under `folder` + "<number>-<ms>-<w>x<h>-.<suffix>".
    // Answers the stored key, or none when any step failed.
    void putWatermark(const QString &file, qint64 number, std::function<void(std::optional<QString> key)> done,
                      const QString &folder = kWatermarkFolder);

    // The items a project and a preset load alike: free count, add-on
    // prices (read by the given type), tags, remarks, capture, music switch,
    // delivery, submitter rules. Unknown timings show 5.
    void loadShared(const PickingSettings &record, qint64 addServiceType);
    // The body's keys after its flags that a project and a preset write
    // alike, in their order: add-on prices, watermark, music, downloads and
    // "finalPrice".
    void writeSharedBody(Json &body) const;
    // The checks of the delivery section, from the retouched fee on.
    std::optional<SettingCheck> checkDelivery(bool onDialog) const;
    // The tags as the body carries them.
    Json tagsJson() const;

    // Shows the refusal's tab and its message on the home page.
    void refuse(const SettingCheck &check);
    // A project's or a group's save may go on: "manageProject" (else the
    // bar "抱歉："), then the checks (else the refusal).
    bool mayStartSave();
    // A project's or a group's record into the state: the shared items,
    // the watermark, the net-disk link, password, picker limit and deadline.
    void loadRecord(const ProjectBase &record, qint64 addServiceType);
    // The checks of a project's or a group's save, in their order (the
    // delivery ones only when asked for).
    std::optional<SettingCheck> checkRecord(bool withDelivery) const;

    SettingState _state;
    int _settingTab = 0;
    quint64 _musicGeneration = 0;
    CallStatus _musicStatus = CallStatus::done();
    PermissionTest _permissionTest;
    std::function<void(Storage &)> _storageSetup;
};

} // namespace vantrel
