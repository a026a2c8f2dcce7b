#pragma once

#include "controller/setting/setting_state_controller.h"
#include "model/json.h"
#include "platform/event_bus.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <optional>


namespace vantrel {

class Project;
class ProjectDetailController;
struct DialogHandle;

// The settings of one open project: copied from the record that the page's
// ProjectDetailController holds, edited by the five sections of the settings
// pane, checked and saved in one request. Registered under "id-" + project
// id by the first settings entry shown; the project page's lease removes it.
class ProjectSettingController : public SettingStateController
{
    Q_OBJECT
public:

    ProjectSettingController(qint64 projectId, int initialTab, QObject *parent = nullptr);
    ~ProjectSettingController() override;

    static QString tagOf(qint64 projectId);
    // The one registered for the project, or nullptr.
    static ProjectSettingController *find(qint64 projectId);

    // Starts the music list, takes the tab count and listens to tab moves.
    void onInit() override;
    // Loads the project's settings and listens to "refreshProject" and to
    // "projectSettingUpdated" (a save ended: the settings are read again).
    void onReady() override;
    // Removes the listeners; nothing answers afterwards.
    void onClose() override;

    // Copies the page controller's current record into the state. While
    // unsaved edits are held, a reload leaves the state alone.
    void initSetting();
    // Sets the changed flag and mirrors it into the page controller.
    void switchIsSettingChanged(bool value);

    bool isPreset() const override { return false; }
    bool isLocked() const override;
    bool isFast() const override;
    bool isSettingChanged() const override { return _isSettingChanged; }
    QString savedWatermarkUrl() const override;
    QString savedShareText() const override;
    void changeMarkCheck(bool on) override;
    void uploadWatermark(const QString &file, Answer done = {}) override;
    std::optional<SettingCheck> check() const override;
    // The checks (a refusal shows its tab and message), the loading
    // indicator over a fresh read for the paid-fee guards, then the save,
    // behind the write's own wait. Done or settled by a fresh read, the flag
    // goes off (on Done the stored record goes to the page controller, with
    // "已保存"); the save's touched events ("projectSettingUpdated",
    // "projectUpdated") read the record again. Not carried out, the edits
    // stay as typed; still unknown, they count as saved once the record read
    // again holds them and nothing was edited since.
    void save(Answer done = {}) override;
    // Shows the tab and moves the page's selected entry with it.
    void setSettingTab(int tab) override;

    // The body that save() posts for the current state, in its key order
    // (none when the picker limit does not fit a 64-bit integer).
    std::optional<QByteArray> body() const;
    // The page's selected entry for a tab, and back.
    int indexOfTab(int tab) const;

    qint64 projectId() const { return _projectId; }
    int initialTab() const { return _initialTab; }

protected:
    void markChanged() override { switchIsSettingChanged(true); }
    QString savedMusicUrl() const override;

private:
    ProjectDetailController *_detail() const;
    void _load(const Project &project);
    void _post(Answer done);
    // Reads the record again after a save ended and shows it.
    void _readSaved();
    void _closeLoading();

    qint64 _projectId = 0;
    int _initialTab = 0;
    bool _isSettingChanged = false;
    std::shared_ptr<DialogHandle> _loading; // the indicator of a save or upload under way
    EventBus::ListenerId _projectSettingTabChangeCallback = 0;
    EventBus::ListenerId _refreshCallback = 0;
    EventBus::ListenerId _savedCallback = 0;
    // What a save whose outcome is not known sent.
    std::optional<Json> _unsettledSave;
};

} // namespace vantrel
