/*
 * Fills the settings state from its own copy of a group record, takes the edits and a watermark
 * upload, and sends the result as one write. `onReady` loads the record before the songs. An
 * upload leaves only a file and a key in the state, which `save` then has to send. `_loading` is
 * the upload's wait dialog and also the busy mark that turns away a second upload or a save.
 */
#include "controller/project_group/project_group_setting_controller.h"

#include "constants/my_strings.h"
#include "controller/main/main_controller.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "service/project_group_service.h"
#include "widget/dialog_handle.h"
#include "widget/view_util.h"

#include <nlohmann/json.hpp>

#include <QVariantMap>

namespace vantrel {

ProjectGroupSettingController::ProjectGroupSettingController(const ProjectGroup &group, QObject *parent)
    : SettingStateController(parent), _group(group)
{
    _state.defaultWatermarkUrl = MyStrings::defaultWatermark();
}

ProjectGroupSettingController::~ProjectGroupSettingController()
{
    _closeLoading();
}

void ProjectGroupSettingController::onReady()
{
    initSetting();
    loadMusicList();
}

void ProjectGroupSettingController::onClose()
{
    _closeLoading();
}

void ProjectGroupSettingController::initSetting()
{
    // The state is filled before the signal, so listeners that read it on `stateChanged` find the
    // record's values.
    loadRecord(_group, _group.addServiceType.value_or(3));
    emit stateChanged();
}

QString ProjectGroupSettingController::savedWatermarkUrl() const
{
    // An empty key counts as no watermark, like a missing one, and falls back to the default set
    // in the constructor.
    if (_group.watermark && !_group.watermark->isEmpty())
        return imageAddress(*_group.watermark);
    return _state.defaultWatermarkUrl;
}

QString ProjectGroupSettingController::savedShareText() const
{
    return shareText(_group.negativeDnUrl, _group.negativePwd);
}

void ProjectGroupSettingController::changeMarkCheck(bool on)
{
    if (on == _state.watermarkCheck)
        return;
    edit([on](SettingState &s) {
        s.watermarkCheck = on;
        // File and key go together, just as an upload sets them together; a key left behind would
        // outlive its preview.
        if (!on) {
            s.watermarkFile.clear();
            s.watermark.reset();
        }
    });
}

void ProjectGroupSettingController::uploadWatermark(const QString &file, Answer done)
{
    // A second upload would overwrite `_loading` and lose the handle needed to hide the first
    // dialog.
    if (_loading) {
        if (done)
            done(false);
        return;
    }
    _loading = std::make_shared<DialogHandle>(ViewUtil::showLoading());
    putWatermark(
        file, _group.id,
        [this, file, done](std::optional<QString> key) {
            // Released before `done` runs, because `done` may start a save or another upload, and
            // both are turned away while `_loading` is set.
            _closeLoading();
            if (!key) {
                ViewUtil::showGlobalInfoBar(QStringLiteral("水印上传失败"));
                if (done)
                    done(false);
                return;
            }
            edit([&](SettingState &s) {
                s.watermarkFile = file;
                s.watermark = *key;
            });
            if (done)
                done(true);
        },
        kWatermarkFolder);
}

void ProjectGroupSettingController::save(Answer done)
{
    auto answer = [done](bool ok) {
        if (done)
            done(ok);
    };
    // The new key reaches the state only when the upload answers, so a save before that would go
    // without it.
    if (_loading)
        return answer(false);
    if (!mayStartSave())
        return answer(false);
    const std::optional<Json> body = recordBody(_group.id);
    if (!body) {
        refuse(SettingCheck{QStringLiteral("选片人数限制过大"), false, SettingSection::Rights, false});
        return answer(false);
    }
    // The write waits behind the shared loading dialog ("正在同步至子项目");
    // the group's screens read it again on what it touched, whatever its
    // ending.
    ProjectGroupService().updateSetting(*body, this, [answer](const Written<ProjectGroup> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
            ViewUtil::showGlobalInfoBar(QStringLiteral("设置成功"), {}, InfoBarSeverity::success);
            return answer(true);
        // `Settled` counts as saved for the caller, but no success bar is shown here.
        case WriteEnding::Settled:
            return answer(true);
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            // The dialog stays open with every edit in place.
            return answer(false);
        }
    });
}

void ProjectGroupSettingController::_closeLoading()
{
    // The reset makes a second call do nothing, so `onClose` and the destructor can both call
    // this.
    if (_loading) {
        ViewUtil::hideLoading(*_loading);
        _loading.reset();
    }
}

} // namespace vantrel
