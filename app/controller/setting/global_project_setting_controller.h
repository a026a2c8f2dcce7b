#pragma once

#include "controller/setting/setting_state_controller.h"
#include "service/write.h"
#include "model/project_setting.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace vantrel {

struct DialogHandle;

// The state of the preset dialog: the preset being edited (or a new one),
// the five sections' items, the watermark upload and the save. Registered by
// type, without a tag, while the dialog is open. The preset list's calls
// (make default, delete) live here too.
class GlobalProjectSettingController : public SettingStateController
{
    Q_OBJECT
public:
    // `context` is the dialog (loading dialog and its info bars); `preset`
    // the record to edit, none for a new preset.
    GlobalProjectSettingController(QWidget *context, std::optional<ProjectSetting> preset,
                                   QObject *parent = nullptr);
    ~GlobalProjectSettingController() override;

    // Loads the form (a new preset first fetches the default tags), then
    // the music list.
    void onReady() override;
    void onClose() override;

    // Builds or takes the working record and fills the form.
    void initSetting(std::function<void()> done = {});
    // The record being edited; none until initSetting has finished (the
    // dialog shows an empty body meanwhile).
    const std::optional<ProjectSetting> &workingPreset() const { return _workingPreset; }
    bool isEditing() const { return _isEditing; }

    bool isPreset() const override { return true; }
    // The user changed the form since it was filled or last saved (and no
    // save or upload is under way): closing the dialog would lose them.
    bool hasUnsavedEdits() const { return _edited && !_loading && !_saveUnderWay; }
    QString savedWatermarkUrl() const override;
    void changeMarkCheck(bool on) override;
    void uploadWatermark(const QString &file, Answer done = {}) override;
    // For a preset the state's watermarkType and watermarkOpacity stand for
    // the working record's. The dialog's 13 checks, with where each shows.
    std::optional<SettingCheck> check() const override;
    // Checks (a refusal shows its bar), then the save, behind its wait; the
    // preset lists read again on its touched "globalSettingUpdated". Done
    // shows "已保存"; `done` hears whether the backend holds it (Done, or
    // settled by a fresh read); not carried out, the form stays as typed.
    void save(Answer done = {}) override;

    // The body that save() posts (none when the limit does not fit).
    std::optional<QByteArray> body() const;

    // The preset list: both test "manageProject" first and answer how the
    // write ended (a default preset's delete, which the backend keeps, as
    // Refused); the lists read again on "globalSettingUpdated".
    using WriteAnswer = std::function<void(WriteEnding ending)>;
    static void setDefault(qint64 id, QObject *context, WriteAnswer done);
    static void remove(qint64 id, QObject *context, WriteAnswer done);

protected:
    QString savedMusicUrl() const override;
    void markChanged() override { _edited = true; }

private:
    void _fill(const ProjectSetting &preset);
    void _closeLoading();

    QPointer<QWidget> _context;
    std::optional<ProjectSetting> _given;
    std::optional<ProjectSetting> _workingPreset;
    bool _isEditing = false;
    bool _edited = false;
    // A save is on its way (its wait is shown by the write).
    bool _saveUnderWay = false;
    std::shared_ptr<DialogHandle> _loading; // the loading dialog of a save or upload under way
};

} // namespace vantrel
