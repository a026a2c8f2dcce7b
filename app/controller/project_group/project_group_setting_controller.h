#pragma once

#include "controller/setting/setting_state_controller.h"
#include "model/project_group.h"

#include <memory>

namespace vantrel {

struct DialogHandle;

// The settings of a group project that its save applies to every member:
// the sections of a project's settings over a copy of the group record.
// No status lock and no re-read of paid fees: the backend guards its
// members. Nothing is sent before the dialog's confirmation; a saved group
// is announced as "projectGroupUpdated". Registered under "id-" + the
// group id while its dialog is open.
class ProjectGroupSettingController : public SettingStateController
{
    Q_OBJECT
public:
    static inline const QString kWatermarkFolder = QStringLiteral("image/watermark/group/");

    explicit ProjectGroupSettingController(const ProjectGroup &group, QObject *parent = nullptr);
    ~ProjectGroupSettingController() override;

    // Fills the state from the record, then loads the songs.
    void onReady() override;
    void onClose() override;

    const ProjectGroup &projectGroup() const { return _group; }
    void initSetting();

    bool isPreset() const override { return false; }
    bool offersJpegWatermark() const override { return true; }
    QString savedWatermarkUrl() const override;
    QString savedShareText() const override;
    // Off forgets the image uploaded here; placement and opacity stay.
    void changeMarkCheck(bool on) override;
    void uploadWatermark(const QString &file, Answer done = {}) override;
    std::optional<SettingCheck> check() const override { return checkRecord(true); }
    // Needs "manageProject"; the checks (a refusal shows its tab), then the
    // write, whose shared wait says "正在同步至子项目".
    void save(Answer done = {}) override;

protected:
    QString savedMusicUrl() const override { return _group.music.value_or(QString()); }

private:
    void _closeLoading();

    ProjectGroup _group;
    std::shared_ptr<DialogHandle> _loading;
};

} // namespace vantrel
