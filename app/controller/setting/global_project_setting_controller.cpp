/*
 * Holds the preset dialog's form between the stored record and the request that saves it.
 * initSetting() takes the given preset or builds one from defaults, _fill() copies it into the
 * state, and save() tests the right, runs check() and posts what body() makes. _loading bars an
 * upload or save while an upload runs, and _edited tells whether closing would lose work. Answers
 * come through callbacks, so a new preset's working record is still empty when onReady() returns.
 * The two static calls serve the preset list without a controller object.
 */
#include "controller/setting/global_project_setting_controller.h"

#include "constants/my_strings.h"
#include "controller/main/main_controller.h"
#include "platform/event_bus.h"
#include "model/decimal_text.h"
#include "model/json.h"

#include <nlohmann/json.hpp>
#include "model/record_error.h"
#include "service/project_setting_service.h"
#include "model/setting_text.h"
#include "widget/dialog_handle.h"
#include "widget/view_util.h"

#include <QCoreApplication>

namespace vantrel {

namespace {

SettingCheck presetRefusal(const char *message, bool asTitle, SettingSection section, bool onDialog)
{
    // The messages are UTF-8 literals and are decoded here. asTitle and onDialog only travel
    // along, and presetShowBar() acts on them.
    return SettingCheck{QString::fromUtf8(message), asTitle, section, onDialog};
}

// The defaults of a preset that is being made, its tags from the backend's
// picking configuration.
ProjectSetting presetNew(const std::optional<Json> &configs)
{
    ProjectSetting p;
    // The 0 is a placeholder: body() sends an id only for a preset that was given to the
    // constructor.
    p.id = 0;
    p.watermark = MyStrings::defaultWatermark();
    p.watermarkType = 1;
    p.watermarkOpacity = 30;
    p.statusCapture = 1;
    p.statusRemark = 0;
    p.statusTags = 1;
    p.basicServiceNum = 0;
    p.packMultiple = 0;
    p.isDefault = 0;
    p.downEnable = 0;
    p.negativeDnWay = 2;
    p.negativeDnLimit = 1;
    p.negativeDnWhichStatus = 5;
    p.finalDnWhichStatus = 5;
    p.pwdCheck = 1;
    p.timeLimitCheck = 0;
    p.submitWho = 1;
    p.canApplyOwner = 1;
    p.finalContrast = 1;
    // configs may be none or of another shape, and the preset then simply starts without tags.
    // contains() has to come first, because reading a missing key from a const Json object is
    // undefined.
    if (configs && configs->is_object() && configs->contains("tagsNew") && (*configs)["tagsNew"].is_array()) {
        for (const Json &tag : (*configs)["tagsNew"]) {
            // The try sits inside the loop so that one bad tag costs only itself and the rest are
            // still added.
            try {
                p.tagsNew << ProjectSettingTag::fromJson(tag);
            } catch (const RecordError &) {
                // An unreadable tag is left out.
            }
        }
    }
    return p;
}

void presetShowBar(QWidget *context, const SettingCheck &check)
{
    const QString title = check.asTitle ? check.message : QString();
    const QString content = check.asTitle ? QString() : check.message;
    // Falls back to the global bar when the dialog has gone, so the message still shows.
    if (check.onDialog && context)
        ViewUtil::showInfoBar(context, title, content);
    else
        ViewUtil::showGlobalInfoBar(title, content);
}

bool presetMayManage()
{
    const MainController *main = MainController::find();
    // With no main controller to ask, the right counts as missing.
    if (main && main->hasPermission(PermissionKeys::manageProject))
        return true;
    ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
    return false;
}

} // namespace

// _isEditing is read from _given, not from `preset`, which has been moved from by then. This
// relies on _given being declared before _isEditing in the class, since members are initialised in
// declaration order.
GlobalProjectSettingController::GlobalProjectSettingController(QWidget *context, std::optional<ProjectSetting> preset,
                                                               QObject *parent)
    : SettingStateController(parent), _context(context), _given(std::move(preset)), _isEditing(_given.has_value())
{
    // Set before anything is loaded, so savedWatermarkUrl() has an address to return from the
    // start.
    _state.defaultWatermarkUrl = MyStrings::defaultWatermark();
    _state.negativeDnWay = 2;
}

GlobalProjectSettingController::~GlobalProjectSettingController()
{
    // Repeats onClose() for the case that it never ran. A second call finds no handle and does
    // nothing.
    _closeLoading();
}

void GlobalProjectSettingController::onReady()
{
    // The music list waits for the form, so savedMusicUrl() has a working preset to read by then.
    initSetting([this] { loadMusicList(); });
}

void GlobalProjectSettingController::onClose()
{
    _closeLoading();
}

void GlobalProjectSettingController::initSetting(std::function<void()> done)
{
    // A given preset is filled in at once and `done` runs before this returns. A new one goes
    // through the backend, and `done` runs later.
    if (_given) {
        _workingPreset = _given;
        _fill(*_workingPreset);
        if (done)
            done();
        return;
    }
    // The call's status is ignored on purpose of the flow: without configs presetNew() still
    // returns a usable preset, and the dialog opens with the defaults.
    ProjectSettingService().getConfigs(this, [this, done](std::optional<Json> configs, const CallStatus &) {
        _workingPreset = presetNew(configs);
        _fill(*_workingPreset);
        if (done)
            done();
    });
}

void GlobalProjectSettingController::_fill(const ProjectSetting &p)
{
    SettingState &s = _state;
    s.title = p.title;
    // The older short items read as the same packs, whatever the type.
    loadShared(p, 3);
    s.addSettingOpen = p.addServiceType.has_value();
    s.watermarkCheck = p.watermark.has_value();
    // Any type other than 2 is taken as 1, so the state holds one of these two values.
    s.watermarkType = p.watermarkType == 2 ? 2 : 1;
    // A missing opacity becomes 30 and the rest is held within 0 to 100: 150 gives 100 and -5
    // gives 0.
    s.watermarkOpacity = int(qBound(qint64(0), p.watermarkOpacity.value_or(30), qint64(100)));
    // With downloads on there must be a password to show, so one is generated if the record has
    // none. A stored one is kept as it is.
    if (p.downEnable > 0)
        s.negativePwd = p.negativePwd ? *p.negativePwd : genDnPwd();
    // Presets deliver negatives by direct download with a password only.
    s.negativeDnWay = 2;
    // The working record is brought in line as well, so it and the state name the same way of
    // delivery.
    if (_workingPreset)
        _workingPreset->negativeDnWay = 2;
    s.pwdCheck = p.pwdCheck == 1;
    // The switch follows from a limit being stored, whereas the time limit has a flag of its own
    // and may be off while its days are still shown.
    s.limitCheck = p.limit.has_value();
    if (p.limit)
        s.limit = QString::number(*p.limit);
    s.timeLimitCheck = p.timeLimitCheck == 1;
    if (p.timeLimitDays)
        s.timeLimitDays = QString::number(*p.timeLimitDays);
    // Sent last, so listeners read a state that is completely filled.
    emit stateChanged();
}

QString GlobalProjectSettingController::savedWatermarkUrl() const
{
    // An empty watermark text is treated like none: both lead to the default picture.
    if (_workingPreset && _workingPreset->watermark && !_workingPreset->watermark->isEmpty())
        return imageAddress(*_workingPreset->watermark);
    return _state.defaultWatermarkUrl;
}

QString GlobalProjectSettingController::savedMusicUrl() const
{
    return _workingPreset ? _workingPreset->music.value_or(QString()) : QString();
}

void GlobalProjectSettingController::changeMarkCheck(bool on)
{
    edit([on](SettingState &s) {
        s.watermarkCheck = on;
        if (on)
            return;
        // Switching off also drops the picked file and its uploaded key, so switching on again
        // starts without them.
        s.watermarkFile.clear();
        s.watermark.reset();
    });
}

void GlobalProjectSettingController::uploadWatermark(const QString &file, Answer done)
{
    if (_loading) {
        if (done)
            done(false);
        return;
    }
    // _loading is set even when the dialog is gone, with an empty handle, because it also serves
    // as the mark that an upload is running.
    _loading = std::make_shared<DialogHandle>(_context ? ViewUtil::showLoadingDialog(_context) : DialogHandle());
    // A preset has no id before its first save: the process id stands in.
    putWatermark(file, QCoreApplication::applicationPid(), [this, file, done](std::optional<QString> key) {
        // Closed before either outcome is reported, so `done` may start a new upload or a save
        // without being turned away by the _loading test.
        _closeLoading();
        if (!key) {
            presetShowBar(_context, SettingCheck{QStringLiteral("水印上传失败"), true, SettingSection::Rights, true});
            if (done)
                done(false);
            return;
        }
        // File and key change together and only after success, so a failed upload leaves the
        // earlier watermark in place.
        _state.watermarkFile = file;
        _state.watermark = *key;
        emit stateChanged();
        if (done)
            done(true);
    });
}

std::optional<SettingCheck> GlobalProjectSettingController::check() const
{
    const SettingState &s = _state;
    using S = SettingSection;
    // The first failing test wins, so the order here decides which message the user sees when
    // several fields are wrong.
    if (s.title.trimmed().isEmpty())
        return presetRefusal("请填写预设名称", true, S::Basic, true);
    if (s.timeLimitCheck && s.timeLimitDays.trimmed().isEmpty())
        return presetRefusal("请填写限时选片的天数", true, S::Basic, true);
    if (s.basicServiceNum.trimmed().isEmpty())
        return presetRefusal("请填写免费可选张数", true, S::Basic, true);
    if (s.addSettingOpen) {
        const bool noPrice = s.extraPhotoPrice.trimmed().isEmpty();
        if (noPrice && s.packs.isEmpty())
            return presetRefusal("开启加片后，单张价格与优惠套餐至少填写一项", false, S::Basic, true);
        // Packs alone are allowed: only a typed price is tested.
        if (!noPrice && SettingText::cents(s.extraPhotoPrice) < 10)
            return presetRefusal("单张价格不能小于0.1元", false, S::Basic, true);
    }
    if (std::optional<SettingCheck> delivery = checkDelivery(false))
        return delivery;
    if (s.limitCheck) {
        if (s.limit.trimmed().isEmpty())
            return presetRefusal("未填写最大选片人数", false, S::Rights, false);
        // A limit that toInteger() can't read stops here with a message. body() makes the same
        // conversion and would otherwise return none without telling the user why.
        if (!DecimalText::toInteger(s.limit.trimmed()))
            return presetRefusal("选片人数限制过大", false, S::Rights, false);
    }
    if (s.musicCheck && !s.selectedMusic)
        return presetRefusal("背景音乐已开启，但未选择任何歌曲", false, S::Music, true);
    return std::nullopt;
}

std::optional<QByteArray> GlobalProjectSettingController::body() const
{
    const SettingState &s = _state;
    // Switches travel as the numbers 1 and 0, not as JSON booleans.
    auto flag = [](bool on) { return on ? 1 : 0; };
    auto whole = [](const QString &text) { return DecimalText::toInteger(text.trimmed()); };
    Json body = Json::object();
    body["title"] = s.title.trimmed().toStdString();
    body["watermarkCheck"] = flag(s.watermarkCheck);
    body["captureCheck"] = flag(s.captureCheck);
    // check() only asks that this field isn't blank, so text that can't be read as a whole number
    // is sent as 0.
    body["basicServiceNum"] = whole(s.basicServiceNum).value_or(0);
    body["packMultiple"] = s.packMultiple;
    body["addSettingOpen"] = flag(s.addSettingOpen);
    body["musicCheck"] = flag(s.musicCheck);
    body["remarkCheck"] = flag(s.remarkCheck);
    body["tagsNew"] = tagsJson();
    body["tagsCheck"] = flag(s.tagsCheck);
    body["downEnable"] = flag(s.downEnable);
    body["negativeDnWhichStatus"] = s.negativeDnWhichStatus;
    // Written as a constant, matching the value _fill() forces into the state.
    body["negativeDnWay"] = 2;
    body["negativeDnLimit"] = s.negativeDnLimit;
    body["finalCheck"] = 1;
    body["finalDnWhichStatus"] = s.finalDnWhichStatus;
    body["limitCheck"] = flag(s.limitCheck);
    body["pwdCheck"] = flag(s.pwdCheck);
    body["timeLimitCheck"] = flag(s.timeLimitCheck);
    body["submitWho"] = s.submitWho;
    body["canApplyOwner"] = s.canApplyOwner;
    body["finalContrast"] = s.finalContrast;
    // A new preset is posted without an id key, even though its working record holds 0.
    if (_isEditing && _given)
        body["id"] = _given->id;
    writeSharedBody(body);
    if (s.limitCheck) {
        const std::optional<qint64> limit = whole(s.limit);
        // No body at all is better than one that switches the limit on without a number. save()
        // answers false in that case.
        if (!limit)
            return std::nullopt;
        body["limit"] = *limit;
    }
    if (s.timeLimitCheck) {
        const std::optional<qint64> days = whole(s.timeLimitDays);
        // Unlike the limit, unreadable days don't stop the body: "7" is sent as 7, and text that
        // can't be read as null.
        body["timeLimitDays"] = days ? Json(*days) : Json(nullptr);
    }
    return QByteArray::fromStdString(body.dump());
}

void GlobalProjectSettingController::save(Answer done)
{
    // Wraps `done` so that the early returns and the write's callback can answer without testing
    // for an empty function each time.
    auto answer = [done](bool ok) {
        if (done)
            done(ok);
    };
    // _workingPreset is none until initSetting() has finished, so a save pressed before the
    // defaults have arrived is answered with false.
    if (_loading || !_workingPreset)
        return answer(false);
    if (!hasPermission(PermissionKeys::manageProject)) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
        return answer(false);
    }
    // Must run before body(), which converts the fields but shows no message of its own.
    if (const std::optional<SettingCheck> refused = check()) {
        presetShowBar(_context, *refused);
        return answer(false);
    }
    const std::optional<QByteArray> text = body();
    if (!text)
        return answer(false);
    // From here until the answer, hasUnsavedEdits() is false, so closing isn't held up by edits
    // that are already on their way.
    _saveUnderWay = true;
    // The service takes a Json value, so the text is parsed back. What is posted is therefore
    // exactly what body() returns.
    ProjectSettingService().save(Json::parse(text->toStdString()), this,
                                 [this, answer](const Written<ProjectSetting> &written) {
                                     // Cleared for every ending and before `done` is called, so a
                                     // caller that asks hasUnsavedEdits() there gets the new
                                     // state.
                                     _saveUnderWay = false;
                                     switch (written.ending) {
                                     case WriteEnding::Done:
                                         _edited = false;
                                         ViewUtil::showGlobalInfoBar(QStringLiteral("已保存"), {},
                                                                     InfoBarSeverity::success);
                                         return answer(true);
                                     // The form counts as saved just as for Done, but this branch
                                     // shows no "已保存" bar.
                                     case WriteEnding::Settled:
                                         _edited = false;
                                         return answer(true);
                                     // _edited is left alone in these three cases, so typed
                                     // changes count as unsaved again.
                                     case WriteEnding::Refused:
                                     case WriteEnding::NotArrived:
                                     case WriteEnding::StillUnknown:
                                         // The form stays as typed; a new preset's next
                                         // save looks for this one first.
                                         return answer(false);
                                     }
                                 });
}

void GlobalProjectSettingController::_closeLoading()
{
    if (!_loading)
        return;
    // The handle is used only while the dialog exists, but it is dropped either way, which lifts
    // the bar on uploads and saves.
    if (_context)
        ViewUtil::hideLoadingDialog(*_loading);
    _loading.reset();
}

void GlobalProjectSettingController::setDefault(qint64 id, QObject *context, WriteAnswer done)
{
    // Without the right, `done` hears Refused before this returns. Both arms of the conditional
    // are void, so an empty `done` is simply skipped.
    if (!presetMayManage())
        return done ? done(WriteEnding::Refused) : void();
    ProjectSettingService().setDefault(id, context, [done](const Written<NoData> &written) {
        if (done)
            done(written.ending);
    });
}

void GlobalProjectSettingController::remove(qint64 id, QObject *context, WriteAnswer done)
{
    if (!presetMayManage())
        return done ? done(WriteEnding::Refused) : void();
    ProjectSettingService().remove(id, context, [done](const Written<bool> &written) {
        // The default preset stays: the backend answers false for it.
        const bool kept = written.ending == WriteEnding::Done && !written.value.value_or(false);
        // A delete that ended as Done with false, or with no value at all, is reported as Refused.
        // Every other ending is passed on unchanged.
        if (done)
            done(kept ? WriteEnding::Refused : written.ending);
    });
}

} // namespace vantrel
