/*
 * Reads, edits and saves the global settings of one showcase kind, packages or portfolios, chosen
 * at construction. A read turns the kind's record into one shared `_values`, with out-of-range
 * fields replaced by defaults, and derives the watermark switch from it. An uploaded mark is held
 * apart from `_values` until a save sends its key. Saving needs a successful read first, then
 * passes the permission and the form check before the body is built from `_values`, the switch and
 * the uploaded key.
 */
#include "controller/combo/showcase_setting_controller.h"

#include "controller/combo/showcase_access.h"
#include "model/combo_setting.h"
#include "model/portfolio_setting.h"
#include "service/combo_service.h"
#include "service/portfolio_service.h"
#include "utils/clock.h"
#include "widget/view_util.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

ShowcaseSettingController::Values settingValues(const ShowcaseSetting &s)
{
    ShowcaseSettingController::Values v;
    // An empty key counts as no watermark, because the switch is later set from whether this holds
    // a value.
    v.watermark = s.watermark && !s.watermark->isEmpty() ? s.watermark : std::nullopt;
    v.watermarkType = s.watermarkType;
    // A stored 130 becomes 100 and a stored -5 becomes 0; 30 applies only when nothing is stored,
    // so a stored 0 stays 0.
    v.watermarkOpacity = s.watermarkOpacity ? std::clamp<qint64>(*s.watermarkOpacity, 0, 100) : 30;
    v.statusCapture = s.statusCapture;
    return v;
}

} // namespace

ShowcaseSettingController::ShowcaseSettingController(Kind kind) : _kind(kind) {}

ShowcaseSettingController::~ShowcaseSettingController() = default;

void ShowcaseSettingController::onReady()
{
    initSetting();
}

void ShowcaseSettingController::initSetting(std::function<void()> done)
{
    _readStatus = CallStatus::done();
    // Shared ending of both reads. A failed read leaves the earlier `_values` and switch in place,
    // and `done` runs on failure too, without being told which it was.
    const auto apply = [this, done](std::optional<Values> values, const CallStatus &status) {
        // An answer that reports success but carries no setting is recorded as malformed, so it
        // does not pass for a good read.
        _readStatus = values ? CallStatus::done() : (status.ok() ? CallStatus::malformedRead() : status);
        if (values) {
            _values = std::move(values);
            _markCheck = _values->watermark.has_value();
        }
        emit changed();
        if (done)
            done();
    };
    if (_kind == Kind::combo) {
        ComboService().getGlobalSetting(this, [apply](std::optional<ComboSetting> s, const CallStatus &status) {
            if (!s) {
                apply(std::nullopt, status);
                return;
            }
            Values v = settingValues(*s);
            // Only 1 to 3 are kept: a stored 0 or 4 becomes 1.
            v.needPay = s->needPay >= 1 && s->needPay <= 3 ? s->needPay : 1;
            v.payRate = s->payRate;
            apply(v, status);
        });
    } else {
        PortfolioService().getGlobalSetting(this, [apply](std::optional<PortfolioSetting> s, const CallStatus &status) {
            if (!s) {
                apply(std::nullopt, status);
                return;
            }
            Values v = settingValues(*s);
            v.hiddenDisplay = s->hiddenDisplay == 2 ? 2 : 1;
            v.hiddenPassword = s->hiddenPassword.value_or(QString());
            apply(v, status);
        });
    }
}

void ShowcaseSettingController::changeMarkCheck(bool on)
{
    _markCheck = on;
    if (!on) {
        // The uploaded key is dropped with the switch, so turning it on again without a new upload
        // sends no "watermark" field.
        _markFile.clear();
        _uploaded.reset();
    }
    emit changed();
}

// For a package mark `a.png` of 200 by 100 at ms 5000 the key is
// "image/watermark/combo-5000-200x100-.png"; for portfolios the process id, say 42, stands in
// place of "combo". The suffix is what follows the last dot of the file name.
QString ShowcaseSettingController::watermarkKey(Kind kind, qint64 processId, const QString &file, qint64 ms, int width,
                                                int height)
{
    const QString head = kind == Kind::combo ? QStringLiteral("image/watermark/combo-")
                                             : QStringLiteral("image/watermark/%1-").arg(processId);
    return head + QStringLiteral("%1-%2x%3-.%4").arg(ms).arg(width).arg(height).arg(QFileInfo(file).suffix());
}

void ShowcaseSettingController::uploadWatermark(const QString &file, std::function<void(bool ok)> done)
{
    const std::optional<QSize> size = ShowcaseMarkUpload::check(file);
    if (!size) {
        if (done)
            done(false);
        return;
    }
    const QString key = watermarkKey(_kind, QCoreApplication::applicationPid(), file,
                                     Clock::now().toMSecsSinceEpoch(), size->width(), size->height());
    // `done` reports whether the file was stored, so it hears true even when the switch went off
    // meanwhile and the key was not kept.
    ShowcaseMarkUpload::put(this, _storageSetup, file, key, [this, file, done](std::optional<QString> stored) {
        // Remembered only while the switch stays on.
        if (stored && _markCheck) {
            _uploaded = *stored;
            _markFile = file;
        }
        emit changed();
        if (done)
            done(stored.has_value());
    });
}

std::optional<QString> ShowcaseSettingController::refusal() const
{
    // Trimming serves this test only: a password of blanks is refused, while one with outer blanks
    // is sent with them.
    if (_kind == Kind::portfolio && _values && _values->hiddenDisplay == 2 && _values->hiddenPassword.trimmed().isEmpty())
        return QStringLiteral("请填写访问密码");
    return std::nullopt;
}

Json ShowcaseSettingController::saveBody() const
{
    Json body = Json::object();
    if (!_values)
        return body;
    const Values &v = *_values;
    body["watermarkCheck"] = _markCheck ? 1 : 0;
    body["captureCheck"] = v.statusCapture;
    if (_kind == Kind::portfolio)
        body["hiddenDisplay"] = v.hiddenDisplay;
    if (_markCheck) {
        if (v.watermarkType)
            body["watermarkType"] = *v.watermarkType;
        body["watermarkOpacity"] = v.watermarkOpacity;
        // Sent only after a new upload; otherwise the body leaves the key out, even when a stored
        // one was read.
        if (_uploaded)
            body["watermark"] = _uploaded->toStdString();
    }
    if (_kind == Kind::combo) {
        body["needPay"] = v.needPay;
        // The rate goes along only with `needPay` 2, as 10 when none is held.
        if (v.needPay == 2)
            body["payRate"] = v.payRate.value_or(10);
    } else if (v.hiddenDisplay == 2) {
        // As typed: the studio hands it out.
        body["hiddenPassword"] = v.hiddenPassword.toStdString();
    }
    return body;
}

// `done` must be callable, since every path calls it untested. Refusals made here end at once and
// send nothing.
void ShowcaseSettingController::save(std::function<void(WriteEnding ending)> done)
{
    const PermissionKey key = _kind == Kind::combo ? PermissionKeys::manageCombo : PermissionKeys::managePortfolio;
    // Without values the body would be an empty object, so nothing is saved before a read has
    // succeeded.
    if (!_values || !ShowcaseAccess::check(_permissionTest, key, true)) {
        done(WriteEnding::Refused);
        return;
    }
    if (const auto refused = refusal()) {
        ViewUtil::showGlobalInfoBar({}, *refused);
        done(WriteEnding::Refused);
        return;
    }
    const Json body = saveBody();
    if (_kind == Kind::combo)
        ComboService().updateGlobalSetting(body, this, [done](const Written<ComboSetting> &w) { done(w.ending); });
    else
        PortfolioService().updateGlobalSetting(body, this,
                                               [done](const Written<PortfolioSetting> &w) { done(w.ending); });
}

} // namespace vantrel
