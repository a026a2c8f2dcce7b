/*
 * Carries one project's settings from the page controller's record, through the user's edits, to
 * the save request and back. onInit and onReady hook it to the page controller and the event bus,
 * and onClose undoes that. A save passes mayStartSave, then a fresh read for the paid-fee guards,
 * then _post, whose ending decides whether _isSettingChanged goes off. That flag also gates
 * reloads: while it is set, initSetting leaves the state alone, and _readSaved replaces it only
 * when the record already holds what was sent. _loading is both the indicator and the lock between
 * a save's fresh read and an upload.
 */
#include "controller/setting/project_setting_controller.h"

#include "constants/my_strings.h"
#include "controller/project/project_detail_controller.h"
#include "controller/main/main_controller.h"
#include "model/decimal_text.h"
#include "model/json.h"
#include "model/record_error.h"

#include <nlohmann/json.hpp>
#include "platform/registry.h"
#include "service/project_service.h"
#include "utils/clock.h"
#include "model/setting_text.h"
#include "widget/dialog_handle.h"
#include "widget/view_util.h"

#include <QDateTime>
#include <QPointer>
#include <QVariantMap>

namespace vantrel {


ProjectSettingController::ProjectSettingController(qint64 projectId, int initialTab, QObject *parent)
    : SettingStateController(parent), _projectId(projectId), _initialTab(initialTab)
{
    // Taken as given here; onInit bounds it against tabCount().
    _settingTab = initialTab;
    _state.defaultWatermarkUrl = MyStrings::defaultWatermark();
}

ProjectSettingController::~ProjectSettingController()
{
    // A save or upload cut short by the page closing leaves no indicator.
    if (_loading)
        ViewUtil::hideLoading(*_loading);
}

QString ProjectSettingController::tagOf(qint64 projectId)
{
    return Registry::tagFor(QString::number(projectId));
}

ProjectSettingController *ProjectSettingController::find(qint64 projectId)
{
    return Registry::shared().find<ProjectSettingController>(tagOf(projectId));
}

void ProjectSettingController::onInit()
{
    // The songs and the record may arrive in either order: the list's answer picks the saved song
    // through savedMusicUrl(), and loadRecord picks it when the list is already there.
    loadMusicList();
    // With five tabs, an initial tab of 7 becomes 4 and -1 becomes 0.
    _settingTab = qBound(0, _initialTab, tabCount() - 1);
    if (ProjectDetailController *detail = _detail()) {
        // The page controller keeps this function and may call it after this object is gone. The
        // QPointer is then null, and done(false) still answers, so the caller does not wait
        // forever.
        QPointer<ProjectSettingController> self(this);
        detail->setSettingsSaver([self](ProjectDetailController::Answer done) {
            if (self)
                self->save(std::move(done));
            else if (done)
                done(false);
        });
    }
    _projectSettingTabChangeCallback = bus().on(
        Events::projectSettingTabChanged,
        [this](const QVariant &argument) {
            // An argument that is no integer is ignored; without ok it would read as tab 0. The
            // base version is called so that the tab follows the event without moving the page's
            // selected entry in turn.
            bool ok = false;
            const int tab = argument.toInt(&ok);
            if (ok)
                SettingStateController::setSettingTab(tab);
        },
        this);
}

void ProjectSettingController::onReady()
{
    initSetting();
    _refreshCallback = bus().on(
        Events::refreshProject,
        [this](const QVariant &argument) {
            if (argument.toLongLong() == _projectId)
                initSetting();
        },
        this);
    // A save of the settings ended (also one whose outcome was not known):
    // the settings shown are what the backend holds, unless edits are held.
    _savedCallback = bus().on(
        Events::projectSettingUpdated,
        [this](const QVariant &argument) {
            // Here the project id sits in a map under "value", while refreshProject passes the id
            // itself.
            if (argument.toMap().value(QStringLiteral("value")).toLongLong() == _projectId)
                _readSaved();
        },
        this);
}

void ProjectSettingController::onClose()
{
    bus().off(_projectSettingTabChangeCallback);
    bus().off(_refreshCallback);
    bus().off(_savedCallback);
    _projectSettingTabChangeCallback = 0;
    _refreshCallback = 0;
    _savedCallback = 0;
    // The page controller drops its saver, so a later request to save no longer comes here.
    if (ProjectDetailController *detail = _detail())
        detail->setSettingsSaver({});
    _closeLoading();
}

void ProjectSettingController::initSetting()
{
    // Typed edits outlive a reload that another tab asked for.
    if (_isSettingChanged)
        return;
    if (const ProjectDetailController *detail = _detail())
        _load(detail->project());
    emit stateChanged();
}

void ProjectSettingController::_load(const Project &p)
{
    // loadRecord does not touch the mode, yet recordBody sends it back, so it has to be copied
    // here. The fallback type 3 is the one writeSharedBody writes.
    _state.mode = int(p.mode);
    loadRecord(p, p.addServiceType.value_or(3));
}

void ProjectSettingController::switchIsSettingChanged(bool value)
{
    // Every edit marks the settings changed and then tells the views itself:
    // telling them here too, when the flag stays, refreshed each section twice.
    const bool flips = _isSettingChanged != value;
    _isSettingChanged = value;
    if (flips)
        emit stateChanged();
    // Told on each call, also when nothing flips, so the page controller's copy cannot drift from
    // this flag.
    if (ProjectDetailController *detail = _detail())
        detail->setSettingChanged(value);
}

bool ProjectSettingController::isLocked() const
{
    // Without a page controller the project counts as not locked.
    const ProjectDetailController *detail = _detail();
    return detail && detail->project().status > 2;
}

// Decides the tab order in tabOf and whether check() covers delivery. Without a page controller
// the project counts as standard.
bool ProjectSettingController::isFast() const
{
    const ProjectDetailController *detail = _detail();
    return detail && detail->project().type == 3;
}

QString ProjectSettingController::savedWatermarkUrl() const
{
    // A stored watermark that is absent or empty falls back to the default image.
    const ProjectDetailController *detail = _detail();
    if (detail && detail->project().watermark && !detail->project().watermark->isEmpty())
        return imageAddress(*detail->project().watermark);
    return _state.defaultWatermarkUrl;
}

QString ProjectSettingController::savedShareText() const
{
    const ProjectDetailController *detail = _detail();
    return detail ? shareText(detail->project().negativeDnUrl, detail->project().negativePwd) : QString();
}

QString ProjectSettingController::savedMusicUrl() const
{
    const ProjectDetailController *detail = _detail();
    // An empty result tells loadMusicList that there is no saved song to select.
    return detail ? detail->project().music.value_or(QString()) : QString();
}

void ProjectSettingController::changeMarkCheck(bool on)
{
    if (on == _state.watermarkCheck)
        return;
    edit([on](SettingState &s) {
        s.watermarkCheck = on;
        if (on)
            return;
        // Switching off forgets the uploaded image and returns to SettingState's defaults, so
        // switching on again starts centred at 30 percent with no key to send.
        s.watermarkFile.clear();
        s.watermark.reset();
        s.watermarkType = 1;
        s.watermarkOpacity = 30;
    });
}

void ProjectSettingController::uploadWatermark(const QString &file, Answer done)
{
    if (_loading) {
        if (done)
            done(false);
        return;
    }
    // Set before putWatermark, which answers at once when the image has no readable size. In the
    // other order _closeLoading would run first and the indicator would stay up.
    _loading = std::make_shared<DialogHandle>(ViewUtil::showLoading());
    putWatermark(file, _projectId, [this, file, done](std::optional<QString> key) {
        _closeLoading();
        if (!key) {
            ViewUtil::showGlobalInfoBar(QStringLiteral("水印上传失败"));
            if (done)
                done(false);
            return;
        }
        // The local file feeds the preview and the key goes into the request. Both change only
        // after a successful upload, so a failed one keeps the former watermark.
        _state.watermarkFile = file;
        _state.watermark = *key;
        switchIsSettingChanged(true);
        if (done)
            done(true);
    });
}

std::optional<SettingCheck> ProjectSettingController::check() const
{
    // A fast project has no delivery tab: its stored values go back as loaded.
    return checkRecord(!isFast());
}

std::optional<QByteArray> ProjectSettingController::body() const
{
    // None when the picker limit does not fit 64 bits or the deadline is no date. The checks in
    // save() refuse both earlier, but the body is built from the state as it is after the fresh
    // read.
    const std::optional<Json> body = recordBody(_projectId);
    if (!body)
        return std::nullopt;
    return QByteArray::fromStdString(body->dump());
}

void ProjectSettingController::save(Answer done)
{
    // Lets each path below answer without testing for an empty done.
    auto answer = [done](bool ok) {
        if (done)
            done(ok);
    };
    if (_loading)
        return answer(false);
    // It shows the reason for a refusal itself, so nothing more is reported here.
    if (!mayStartSave())
        return answer(false);
    _loading = std::make_shared<DialogHandle>(ViewUtil::showLoading());
    ProjectService().getInfo(_projectId, this, [this, answer](std::optional<Project> fresh, const CallStatus &) {
        // The fees may have been paid since the page loaded, hence the fresh record. If the read
        // fails, the guards are skipped and the write goes ahead.
        if (fresh) {
            const SettingState &s = _state;
            const char *refusal = nullptr;
            // The first guard that applies wins. Prices are compared in cents, so a box with
            // "12.5" matches a stored 1250, and an absent stored price matches an empty box as 0.
            if (fresh->statusNegative > 0 && (fresh->downEnable > 0) != s.downEnable)
                refusal = "客户已支付底片费用，不能设置为不允许下载";
            else if (fresh->statusNegative > 0 && fresh->negativePrice.value_or(0) != SettingText::cents(s.negativePrice))
                refusal = "客户已支付底片费用，不能修改打包价";
            else if (fresh->statusFinal > 0 && fresh->finalPrice.value_or(0) != SettingText::cents(s.finalPrice))
                refusal = "客户已支付精修片费用，不能修改精修片付费金额";
            if (refusal) {
                // Closed before the message shows, which also frees the lock for the next save.
                _closeLoading();
                refuse(SettingCheck{QString::fromUtf8(refusal), false, SettingSection::Download, false});
                return answer(false);
            }
        }
        _post(answer);
    });
}

void ProjectSettingController::_closeLoading()
{
    // May be called with nothing shown; resetting the pointer is what allows the next save or
    // upload.
    if (_loading) {
        ViewUtil::hideLoading(*_loading);
        _loading.reset();
    }
}

void ProjectSettingController::_post(Answer done)
{
    // The write shows its own wait from here.
    _closeLoading();
    const std::optional<QByteArray> text = body();
    if (!text)
        return done(false);
    // Kept as parsed JSON because _readSaved parses a later body the same way and compares the
    // two.
    const Json sent = Json::parse(text->toStdString());
    ProjectService().updateSetting(sent, this, [this, done, sent](const Written<Project> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
            _unsettledSave.reset();
            // The write can be done without handing back a record; the page controller then keeps
            // the one it has.
            if (ProjectDetailController *detail = _detail(); detail && written.value)
                detail->setProject(*written.value);
            switchIsSettingChanged(false);
            ViewUtil::showGlobalInfoBar(QStringLiteral("已保存"), {}, InfoBarSeverity::success);
            return done(true);
        case WriteEnding::Settled:
            // The fresh record holds what was sent: saved. The settings read
            // again on the write's touched event.
            _unsettledSave.reset();
            switchIsSettingChanged(false);
            return done(true);
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
            // Nothing is pending any more, but the changed flag stays on, so the edits are still
            // held and can be sent again.
            _unsettledSave.reset();
            return done(false);
        case WriteEnding::StillUnknown:
            // The edits stay as typed; once the record read again holds them,
            // they count as saved.
            _unsettledSave = sent;
            return done(false);
        }
    });
}

void ProjectSettingController::_readSaved()
{
    ProjectService().getRecord(_projectId, this, [this](std::optional<Json> record, const CallStatus &) {
        if (!record)
            return;
        if (_isSettingChanged) {
            // Edits held since a save whose outcome was not known: the
            // backend holds them, and nothing was edited since, so they are
            // saved. Other edits stay as typed.
            const std::optional<QByteArray> now = body();
            // All three must hold: a save is pending, the record contains it, and the current body
            // still equals it. If a limit of 20 was sent and the box now says 30, the bodies
            // differ and the 30 stays as an unsaved edit.
            if (!_unsettledSave || !ProjectService::holdsSettings(*record, *_unsettledSave) || !now
                || Json::parse(now->toStdString()) != *_unsettledSave)
                return;
            _unsettledSave.reset();
            switchIsSettingChanged(false);
        }
        try {
            // An unreadable record throws before _load begins, so the state is never half
            // replaced.
            _load(Project::fromJson(*record));
        } catch (const RecordError &) {
            return;
        }
        emit stateChanged();
    });
}

void ProjectSettingController::setSettingTab(int tab)
{
    // The base version would ignore a bad tab silently, but the page's entry would still be moved
    // below, so the range is tested here too.
    if (tab < 0 || tab >= tabCount())
        return;
    SettingStateController::setSettingTab(tab);
    ProjectDetailController *detail = _detail();
    if (!detail)
        return;
    const int index = indexOfTab(tab);
    // Skipped when the entry already matches, so a tab change does not ask the page for a move it
    // has made.
    if (detail->index() != index)
        detail->changeIndex(index);
}

// Settings tabs follow the page's other entries: with the first one at position 3, tab 2 is entry
// 5. The same 3 is assumed when there is no page controller.
int ProjectSettingController::indexOfTab(int tab) const
{
    const ProjectDetailController *detail = _detail();
    return tab + (detail ? detail->firstSettingsPosition() : 3);
}

ProjectDetailController *ProjectSettingController::_detail() const
{
    // Looked up on each call instead of being stored, so no pointer outlives the page controller.
    // Callers must expect nullptr.
    return ProjectDetailController::find(_projectId);
}

} // namespace vantrel
