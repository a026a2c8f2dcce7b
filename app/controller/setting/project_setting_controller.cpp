#include "controller/setting/project_setting_controller.h"

#include "constants/my_strings.h"
#include "controller/project/project_detail_controller.h"
#include "controller/main/main_controller.h"
#include "model/decimal_text.h"
#include "model/json.h"

#include <nlohmann/json.hpp>
#include "platform/registry.h"
#include "service/project_service.h"
#include "utils/clock.h"
#include "utils/setting_text.h"
#include "widget/dialog_handle.h"
#include "widget/view_util.h"

#include <QDateTime>
#include <QPointer>
#include <QVariantMap>

namespace vantrel {

namespace {

const QString kProjectSettingDateTime = QStringLiteral("yyyy-MM-dd HH:mm");

SettingCheck projectSettingRefusal(const char *message, bool asTitle, SettingSection section)
{
    return SettingCheck{QString::fromUtf8(message), asTitle, section, false};
}

QDateTime projectSettingDeadline(const SettingState &s)
{
    return QDateTime::fromString(s.timeLimitDate.trimmed() + ' ' + s.timeLimitTime.trimmed(), kProjectSettingDateTime);
}

} // namespace

ProjectSettingController::ProjectSettingController(qint64 projectId, int initialTab, QObject *parent)
    : SettingStateController(parent), _projectId(projectId), _initialTab(initialTab)
{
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
    loadMusicList();
    _settingTab = qBound(0, _initialTab, tabCount() - 1);
    if (ProjectDetailController *detail = _detail()) {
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
}

void ProjectSettingController::onClose()
{
    bus().off(_projectSettingTabChangeCallback);
    bus().off(_refreshCallback);
    _projectSettingTabChangeCallback = 0;
    _refreshCallback = 0;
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
    SettingState &s = _state;
    s.mode = int(p.mode);
    loadShared(p, p.addServiceType.value_or(3));
    if (p.watermark) {
        s.watermarkCheck = true;
        if (p.watermarkType == 1 || p.watermarkType == 2)
            s.watermarkType = int(p.watermarkType);
        s.watermarkOpacity = int(qBound(qint64(0), p.watermarkOpacity, qint64(100)));
    }
    if (p.downEnable > 0) {
        s.negativeDnUrl = p.negativeDnUrl.value_or(QString());
        s.netDiskVendor = SettingText::vendorOfSavedLink(s.negativeDnUrl);
        s.negativePwd = p.negativePwd.value_or(QString());
    }
    if (p.password && !p.password->isEmpty()) {
        s.pwdCheck = true;
        s.pwd = *p.password;
    }
    if (p.limit && *p.limit > 0) {
        s.limitCheck = true;
        s.limit = QString::number(*p.limit);
    }
    s.timeLimitCheck = p.timeLimitCheck == 1;
    if (p.timeLimit) {
        const QDateTime deadline = QDateTime::fromMSecsSinceEpoch(*p.timeLimit);
        s.timeLimitDate = deadline.toString(QStringLiteral("yyyy-MM-dd"));
        s.timeLimitTime = deadline.toString(QStringLiteral("HH:mm"));
    }
    if (p.music && !s.musicList.isEmpty()) {
        s.selectedMusic.reset();
        for (const BackMusic &music : std::as_const(s.musicList))
            if (music.url == *p.music) {
                s.selectedMusic = music;
                break;
            }
    }
}

void ProjectSettingController::switchIsSettingChanged(bool value)
{
    // Every edit marks the settings changed and then tells the views itself:
    // telling them here too, when the flag stays, refreshed each section twice.
    const bool flips = _isSettingChanged != value;
    _isSettingChanged = value;
    if (flips)
        emit stateChanged();
    if (ProjectDetailController *detail = _detail())
        detail->setSettingChanged(value);
}

bool ProjectSettingController::isLocked() const
{
    const ProjectDetailController *detail = _detail();
    return detail && detail->project().status > 2;
}

bool ProjectSettingController::isFast() const
{
    const ProjectDetailController *detail = _detail();
    return detail && detail->project().type == 3;
}

QString ProjectSettingController::savedWatermarkUrl() const
{
    const ProjectDetailController *detail = _detail();
    if (detail && detail->project().watermark && !detail->project().watermark->isEmpty())
        return imageAddress(*detail->project().watermark);
    return _state.defaultWatermarkUrl;
}

QString ProjectSettingController::savedMusicUrl() const
{
    const ProjectDetailController *detail = _detail();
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
    _loading = std::make_shared<DialogHandle>(ViewUtil::showLoading());
    putWatermark(file, _projectId, [this, file, done](std::optional<QString> key) {
        _closeLoading();
        if (!key) {
            ViewUtil::showGlobalInfoBar(QStringLiteral("水印上传失败"));
            if (done)
                done(false);
            return;
        }
        _state.watermarkFile = file;
        _state.watermark = *key;
        switchIsSettingChanged(true);
        if (done)
            done(true);
    });
}

std::optional<SettingCheck> ProjectSettingController::check() const
{
    const SettingState &s = _state;
    using S = SettingSection;
    if (s.timeLimitCheck) {
        if (s.timeLimitDate.trimmed().isEmpty() || s.timeLimitTime.trimmed().isEmpty())
            return projectSettingRefusal("请完整填写选片截止时间", true, S::Basic);
        const QDateTime deadline = projectSettingDeadline(s);
        if (!deadline.isValid() || deadline < Clock::now())
            return projectSettingRefusal("请选择选片截止时间不能早于当前时间", true, S::Basic);
    }
    if (s.addSettingOpen) {
        const bool noPrice = s.extraPhotoPrice.trimmed().isEmpty();
        if (noPrice && s.packs.isEmpty())
            return projectSettingRefusal("开启加片后，单张价格与优惠套餐至少填写一项", false, S::Basic);
        if (!noPrice && SettingText::cents(s.extraPhotoPrice) < 10)
            return projectSettingRefusal("单张价格不能小于0.1元", false, S::Basic);
    }
    if (s.pwdCheck) {
        const QString pwd = s.pwd.trimmed();
        if (pwd.isEmpty())
            return projectSettingRefusal("未填写选片密码", false, S::Rights);
        if (pwd.size() < 4)
            return projectSettingRefusal("密码不能少于4个字符", false, S::Rights);
    }
    if (s.limitCheck) {
        const QString limit = s.limit.trimmed();
        if (limit.isEmpty())
            return projectSettingRefusal("未填写选片人数限制", false, S::Rights);
        if (!DecimalText::toInteger(limit))
            return projectSettingRefusal("选片人数限制过大", false, S::Rights);
    }
    if (s.musicCheck && !s.selectedMusic)
        return projectSettingRefusal("背景音乐已开启，但未选择任何歌曲", false, S::Music);
    // A fast project has no delivery tab: its stored values go back as loaded.
    if (isFast())
        return std::nullopt;
    return checkDelivery(false);
}

void ProjectSettingController::_refuse(const SettingCheck &check)
{
    if (const std::optional<int> tab = tabOf(check.section))
        setSettingTab(*tab);
    emit stateChanged();
    if (check.asTitle)
        ViewUtil::showGlobalInfoBar(check.message);
    else
        ViewUtil::showGlobalInfoBar({}, check.message);
}

std::optional<QByteArray> ProjectSettingController::body() const
{
    const SettingState &s = _state;
    auto flag = [](bool on) { return on ? 1 : 0; };
    Json body = Json::object();
    body["id"] = _projectId;
    body["mode"] = s.mode;
    body["basicServiceNum"] = s.basicServiceNum.trimmed().toStdString();
    body["addSettingOpen"] = flag(s.addSettingOpen);
    body["packMultiple"] = s.packMultiple;
    body["watermarkCheck"] = flag(s.watermarkCheck);
    body["captureCheck"] = flag(s.captureCheck);
    body["remarkCheck"] = flag(s.remarkCheck);
    body["tagsNew"] = tagsJson();
    body["tagsCheck"] = flag(s.tagsCheck);
    body["musicCheck"] = flag(s.musicCheck);
    body["downEnable"] = flag(s.downEnable);
    body["negativeDnWhichStatus"] = s.negativeDnWhichStatus;
    body["negativeDnWay"] = s.negativeDnWay;
    body["negativeDnLimit"] = s.negativeDnLimit;
    body["finalCheck"] = 1;
    body["finalDnWhichStatus"] = s.finalDnWhichStatus;
    body["timeLimitCheck"] = flag(s.timeLimitCheck);
    body["submitWho"] = s.submitWho;
    body["canApplyOwner"] = s.canApplyOwner;
    body["finalContrast"] = s.finalContrast;
    writeSharedBody(body);
    if (s.pwdCheck)
        body["pwd"] = s.pwd.trimmed().toStdString();
    if (s.limitCheck) {
        const std::optional<qint64> limit = DecimalText::toInteger(s.limit.trimmed());
        if (!limit)
            return std::nullopt;
        body["limit"] = *limit;
    }
    if (s.timeLimitCheck) {
        const QDateTime deadline = projectSettingDeadline(s);
        if (!deadline.isValid())
            return std::nullopt;
        body["timeLimit"] = deadline.toMSecsSinceEpoch();
    }
    body["apiVersion"] = 1;
    return QByteArray::fromStdString(body.dump());
}

void ProjectSettingController::save(Answer done)
{
    auto answer = [done](bool ok) {
        if (done)
            done(ok);
    };
    if (_loading)
        return answer(false);
    if (!hasPermission(PermissionKeys::manageProject)) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
        return answer(false);
    }
    if (const std::optional<SettingCheck> refused = check()) {
        _refuse(*refused);
        return answer(false);
    }
    _loading = std::make_shared<DialogHandle>(ViewUtil::showLoading());
    ProjectService().getInfo(_projectId, this, [this, answer](std::optional<Project> fresh, const CallStatus &) {
        if (fresh) {
            const SettingState &s = _state;
            const char *refusal = nullptr;
            if (fresh->statusNegative > 0 && (fresh->downEnable > 0) != s.downEnable)
                refusal = "客户已支付底片费用，不能设置为不允许下载";
            else if (fresh->statusNegative > 0 && fresh->negativePrice.value_or(0) != SettingText::cents(s.negativePrice))
                refusal = "客户已支付底片费用，不能修改打包价";
            else if (fresh->statusFinal > 0 && fresh->finalPrice.value_or(0) != SettingText::cents(s.finalPrice))
                refusal = "客户已支付精修片费用，不能修改精修片付费金额";
            if (refusal) {
                _closeLoading();
                _refuse(projectSettingRefusal(refusal, false, SettingSection::Download));
                return answer(false);
            }
        }
        _post(answer);
    });
}

void ProjectSettingController::_closeLoading()
{
    if (_loading) {
        ViewUtil::hideLoading(*_loading);
        _loading.reset();
    }
}

void ProjectSettingController::_post(Answer done)
{
    const std::optional<QByteArray> text = body();
    if (!text) {
        _closeLoading();
        return done(false);
    }
    ProjectService().updateSetting(Json::parse(text->toStdString()), this,
                                   [this, done](std::optional<Project> stored, const CallStatus &) {
                                       _closeLoading();
                                       if (!stored)
                                           return done(false);
                                       if (ProjectDetailController *detail = _detail())
                                           detail->setProject(std::move(*stored));
                                       switchIsSettingChanged(false);
                                       const QVariantMap value{{QStringLiteral("value"), _projectId}};
                                       bus().emitEvent(Events::projectSettingUpdated, value);
                                       bus().emitEvent(Events::projectUpdated, value);
                                       ViewUtil::showGlobalInfoBar(QStringLiteral("已保存"), {},
                                                                   InfoBarSeverity::success);
                                       done(true);
                                   });
}

void ProjectSettingController::setSettingTab(int tab)
{
    if (tab < 0 || tab >= tabCount())
        return;
    SettingStateController::setSettingTab(tab);
    ProjectDetailController *detail = _detail();
    if (!detail)
        return;
    const int index = indexOfTab(tab);
    if (detail->index() != index)
        detail->changeIndex(index);
}

int ProjectSettingController::indexOfTab(int tab) const
{
    const ProjectDetailController *detail = _detail();
    return tab + (detail ? detail->firstSettingsPosition() : 3);
}

ProjectDetailController *ProjectSettingController::_detail() const
{
    return ProjectDetailController::find(_projectId);
}

} // namespace vantrel
