/*
 * Loads a record into SettingState, edits it, checks it and writes it out as a request body, for
 * project settings and presets alike. Edits made through setText, setFlag and setNumber end in
 * edit(), which marks the settings changed and tells the views. loadRecord builds on loadShared as
 * recordBody builds on writeSharedBody, so an item added to one side needs its counterpart on the
 * other. Before a save, mayStartSave tests the permission and then check(), and refuse() brings up
 * the section at fault. The song list answers later, and a generation count drops answers that a
 * newer request has overtaken.
 */
#include "controller/setting/setting_state_controller.h"

#include "constants/my_strings.h"
#include "controller/main/main_controller.h"
#include "platform/platform_services.h"
#include "platform/url_opener.h"
#include "service/back_music_service.h"
#include "service/cloud_put.h"
#include "model/decimal_text.h"
#include "model/picking_settings.h"
#include "model/project_base.h"
#include "model/setting_text.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"

#include <nlohmann/json.hpp>

#include "utils/clock.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QUrl>

namespace vantrel {

SettingStateController::SettingStateController(QObject *parent) : Controller(parent) {}

SettingStateController::~SettingStateController() = default;

void SettingStateController::edit(const Change &change)
{
    // An empty change still counts as an edit: the settings are marked and the views told.
    if (change)
        change(_state);
    // A tag's count is a number of photos to tag: none below 1.
    for (ProjectSettingTag &tag : _state.tagsNew)
        if (tag.count && *tag.count < 1)
            tag.count.reset();
    // Marked before the signal, so a view that asks isSettingChanged() while refreshing gets the
    // new answer.
    markChanged();
    emit stateChanged();
}

// One setter serves all text fields through a pointer to member. An equal value stops here, so a
// view that writes back the text it was given does not mark the settings changed; setFlag and
// setNumber keep the same rule.
void SettingStateController::setText(QString SettingState::*field, const QString &value)
{
    if (_state.*field == value)
        return;
    edit([&](SettingState &state) { state.*field = value; });
}

void SettingStateController::setFlag(bool SettingState::*field, bool value)
{
    if (_state.*field == value)
        return;
    edit([&](SettingState &state) { state.*field = value; });
}

void SettingStateController::setNumber(int SettingState::*field, int value)
{
    if (_state.*field == value)
        return;
    edit([&](SettingState &state) { state.*field = value; });
}

void SettingStateController::loadMusicList(std::function<void()> done)
{
    // Each request takes a new number. If a second starts while the first is under way, the first
    // answer carries 1, finds 2 and changes nothing, though its done is still called.
    const quint64 generation = ++_musicGeneration;
    BackMusicService().getList(this, [this, generation, done](QList<BackMusic> list, const CallStatus &status) {
        if (generation == _musicGeneration && !status.ok()) {
            // The songs shown and the one chosen stay; with none, the list
            // shows the failure.
            _musicStatus = status;
            ReadFailedView::showErrorBar(status);
            emit stateChanged();
        } else if (generation == _musicGeneration) {
            _musicStatus = status;
            _state.musicList = std::move(list);
            const QString saved = savedMusicUrl();
            // Cleared first, so a saved song that is no longer in the list leaves no selection;
            // checkRecord then refuses a save with music on. The first song with the saved address
            // wins.
            _state.selectedMusic.reset();
            if (!saved.isEmpty()) {
                for (const BackMusic &music : std::as_const(_state.musicList)) {
                    if (music.url == saved) {
                        _state.selectedMusic = music;
                        break;
                    }
                }
            }
            emit stateChanged();
        }
        // Called for every outcome: loaded, failed or overtaken.
        if (done)
            done();
    });
}

void SettingStateController::musicOnTap(const BackMusic &music) const
{
    const QUrl url(music.url);
    UrlOpener *opener = platform::urlOpener();
    // Does nothing when the address cannot be opened or the platform offers no opener.
    if (UrlOpener::isOpenable(url) && opener)
        opener->openUrl(url);
}

QString SettingStateController::genDnPwd()
{
    QString password;
    // bounded(10) gives 0 to 9. The digits are joined as text, so leading zeros survive, as in
    // "0427".
    for (int i = 0; i < 4; ++i)
        password += QChar(u'0' + int(QRandomGenerator::system()->bounded(10)));
    return password;
}

QString SettingStateController::imageAddress(const QString &keyOrUrl)
{
    // A full address passes through unchanged; anything else is taken as a storage key.
    if (keyOrUrl.startsWith(QLatin1String("http://")) || keyOrUrl.startsWith(QLatin1String("https://")))
        return keyOrUrl;
    // Slashes stay as they are so that folders survive: "a/b c.png" becomes "a/b%20c.png" before
    // the address is built.
    return MyStrings::cdnAddress(QString::fromLatin1(QUrl::toPercentEncoding(keyOrUrl, "/")));
}

QString SettingStateController::watermarkKey(const QString &file, qint64 number, qint64 ms, int width, int height,
                                             const QString &folder)
{
    QString suffix;
    // Keeps only ASCII letters and digits of the part after the last dot, so no other character of
    // the file name can enter the key.
    for (const QChar c : QFileInfo(file).suffix())
        if (c.unicode() < 128 && c.isLetterOrNumber())
            suffix += c;
    // For "logo.png", number 12, ms 1000, 640 by 480 and folder "wm/", the key is
    // "wm/12-1000-640x480-.png". The folder is joined after the placeholders are filled, so a
    // percent sign in it is not taken for one.
    return folder + QStringLiteral("%1-%2-%3x%4-.%5").arg(number).arg(ms).arg(width).arg(height).arg(suffix);
}

void SettingStateController::putWatermark(const QString &file, qint64 number,
                                          std::function<void(std::optional<QString>)> done, const QString &folder)
{
    // Only the header is read: the size is all the key needs.
    QImageReader reader(file);
    const QSize size = reader.size();
    // With no usable size, done is called before this method returns, so callers must have their
    // own state ready by then.
    if (!size.isValid() || size.isEmpty()) {
        done(std::nullopt);
        return;
    }
    // The current time in the key gives a later upload for the same number its own object instead
    // of replacing the earlier one.
    const QString key =
        watermarkKey(file, number, Clock::now().toMSecsSinceEpoch(), size.width(), size.height(), folder);
    CloudPut{_storageSetup, key}.file(file, this, std::move(done));
}

namespace {

int settingStateTiming(qint64 value, std::initializer_list<int> allowed)
{
    for (int one : allowed)
        if (value == one)
            return one;
    // A value outside the allowed set becomes 5: a negative timing of 4 does, and so does a final
    // timing of 99, as finals allow only 5 and 6.
    return 5;
}

SettingCheck settingStateDelivery(const char *message, bool asTitle, bool onDialog)
{
    return SettingCheck{QString::fromUtf8(message), asTitle, SettingSection::Download, onDialog};
}

} // namespace

// Copies what projects and presets have in common. On a new state, an item that the record lacks
// keeps SettingState's default.
void SettingStateController::loadShared(const PickingSettings &p, qint64 addServiceType)
{
    SettingState &s = _state;
    s.packMultiple = int(p.packMultiple);
    if (p.basicServiceNum)
        s.basicServiceNum = QString::number(*p.basicServiceNum);
    if (p.addServiceType) {
        s.addSettingOpen = true;
        if (p.addServicePrice) {
            // One stored value holds both the single-photo price and the packs, and addServiceType
            // tells how to read it. The price comes in cents and is shown in yuan.
            const SettingText::AddServicePrice read = SettingText::readAddServicePrice(addServiceType, *p.addServicePrice);
            if (read.extraPhotoCents)
                s.extraPhotoPrice = SettingText::yuan(*read.extraPhotoCents);
            s.packs = read.packs;
        }
    }
    s.captureCheck = p.statusCapture > 0;
    s.remarkCheck = p.statusRemark > 0;
    s.tagsNew.clear();
    for (const ProjectSettingTag &tag : p.tagsNew) {
        // The record is const, so a copy is corrected. Counts below 1 are dropped as in edit(),
        // which keeps loaded and edited tags under the same rule.
        ProjectSettingTag copy = tag.copyWith();
        if (copy.count && *copy.count < 1)
            copy.count.reset();
        s.tagsNew << copy;
    }
    s.tagsCheck = p.statusTags > 0;
    s.musicCheck = p.music && !p.music->isEmpty();
    // The price of the negatives is read only when downloading is on; the final price below does
    // not depend on that switch.
    if (p.downEnable > 0) {
        s.downEnable = true;
        if (p.negativePrice)
            s.negativePrice = SettingText::yuan(*p.negativePrice);
    }
    if (p.finalPrice)
        s.finalPrice = SettingText::yuan(*p.finalPrice);
    s.negativeDnWhichStatus = settingStateTiming(p.negativeDnWhichStatus, {0, 3, 5, 6, 99});
    s.negativeDnWay = int(p.negativeDnWay);
    s.negativeDnLimit = int(p.negativeDnLimit);
    if (p.negativeDnCount)
        s.negativeDnCount = QString::number(*p.negativeDnCount);
    if (p.negativeDnPhotoPrice)
        s.negativeDnPhotoPrice = SettingText::yuan(*p.negativeDnPhotoPrice);
    s.finalDnWhichStatus = settingStateTiming(p.finalDnWhichStatus, {5, 6});
    // Any value other than 2 is read as 1, so only the main picker submits.
    s.submitWho = p.submitWho == 2 ? 2 : 1;
    s.canApplyOwner = int(p.canApplyOwner);
    s.finalContrast = int(p.finalContrast);
}

QString SettingStateController::shareText(const std::optional<QString> &url, const std::optional<QString> &code)
{
    // Each line appears only when it has a value; with neither, the text is empty.
    QString text;
    if (url && !url->isEmpty())
        text = QStringLiteral("链接：") + *url;
    if (code && !code->isEmpty())
        text += QStringLiteral("\n提取码：") + *code;
    return text;
}

void SettingStateController::loadRecord(const ProjectBase &p, qint64 addServiceType)
{
    SettingState &s = _state;
    loadShared(p, addServiceType);
    // A stored watermark turns the switch on, but its key is not copied to s.watermark, which
    // stands for a new upload. An unknown type keeps the current one, and an opacity of 130 is cut
    // to 100.
    if (p.watermark) {
        s.watermarkCheck = true;
        if (p.watermarkType == 1 || p.watermarkType == 2)
            s.watermarkType = int(p.watermarkType);
        s.watermarkOpacity = int(qBound(qint64(0), p.watermarkOpacity, qint64(100)));
    }
    if (p.downEnable > 0) {
        s.negativeDnUrl = p.negativeDnUrl.value_or(QString());
        // The vendor is not stored, so it is worked out from the link each time.
        s.netDiskVendor = SettingText::vendorOfSavedLink(s.negativeDnUrl);
        s.negativePwd = p.negativePwd.value_or(QString());
    }
    if (p.password && !p.password->isEmpty()) {
        s.pwdCheck = true;
        s.pwd = *p.password;
    }
    // A stored limit of 0 or less means no limit.
    if (p.limit && *p.limit > 0) {
        s.limitCheck = true;
        s.limit = QString::number(*p.limit);
    }
    s.timeLimitCheck = p.timeLimitCheck == 1;
    if (p.timeLimit) {
        // Shown in local time, as settingStateDeadline reads it back. The boxes hold no seconds,
        // so a stored 18:30:45 is sent back as 18:30:00.
        const QDateTime deadline = QDateTime::fromMSecsSinceEpoch(*p.timeLimit);
        s.timeLimitDate = deadline.toString(QStringLiteral("yyyy-MM-dd"));
        s.timeLimitTime = deadline.toString(QStringLiteral("HH:mm"));
    }
    // With the list not there yet, the choice is left to loadMusicList, which looks up the saved
    // address when the songs arrive.
    if (p.music && !s.musicList.isEmpty()) {
        s.selectedMusic.reset();
        for (const BackMusic &music : std::as_const(s.musicList))
            if (music.url == *p.music) {
                s.selectedMusic = music;
                break;
            }
    }
}

namespace {

SettingCheck settingStateRefusal(const char *message, bool asTitle, SettingSection section)
{
    return SettingCheck{QString::fromUtf8(message), asTitle, section, false};
}

QDateTime settingStateDeadline(const SettingState &s)
{
    // Text that forms no real date, such as "2023-02-30", gives an invalid QDateTime, so callers
    // must test isValid() before using it.
    return QDateTime::fromString(s.timeLimitDate.trimmed() + ' ' + s.timeLimitTime.trimmed(),
                                 QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

void SettingStateController::refuse(const SettingCheck &check)
{
    // A fast project has no tab for the download section; the shown tab then stays and only the
    // message appears.
    if (const std::optional<int> tab = tabOf(check.section))
        setSettingTab(*tab);
    // setSettingTab stays silent when the tab is already shown, so the views are told here in any
    // case.
    emit stateChanged();
    if (check.asTitle)
        ViewUtil::showGlobalInfoBar(check.message);
    else
        ViewUtil::showGlobalInfoBar({}, check.message);
}

bool SettingStateController::mayStartSave()
{
    // The permission comes first, so a user without it is not asked to correct fields. Both
    // refusals show their own message, and the caller only has to stop.
    if (!hasPermission(PermissionKeys::manageProject)) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
        return false;
    }
    if (const std::optional<SettingCheck> refused = check()) {
        refuse(*refused);
        return false;
    }
    return true;
}

// Returns the first refusal in the order below. Items behind a switch are checked only while it is
// on, so leftover text in a switched-off box does not block a save.
std::optional<SettingCheck> SettingStateController::checkRecord(bool withDelivery) const
{
    const SettingState &s = _state;
    using S = SettingSection;
    if (s.timeLimitCheck) {
        if (s.timeLimitDate.trimmed().isEmpty() || s.timeLimitTime.trimmed().isEmpty())
            return settingStateRefusal("请完整填写选片截止时间", true, S::Basic);
        const QDateTime deadline = settingStateDeadline(s);
        // The boxes name the start of a minute: at 10:30:20 a deadline of 10:30 is already past
        // and refused.
        if (!deadline.isValid() || deadline < Clock::now())
            return settingStateRefusal("请选择选片截止时间不能早于当前时间", true, S::Basic);
    }
    if (s.addSettingOpen) {
        // An empty price is fine as long as there is a pack. A filled one must reach 10 cents:
        // "0.05" is 5 cents and is refused, as is text that is no number, which counts as 0.
        const bool noPrice = s.extraPhotoPrice.trimmed().isEmpty();
        if (noPrice && s.packs.isEmpty())
            return settingStateRefusal("开启加片后，单张价格与优惠套餐至少填写一项", false, S::Basic);
        if (!noPrice && SettingText::cents(s.extraPhotoPrice) < 10)
            return settingStateRefusal("单张价格不能小于0.1元", false, S::Basic);
    }
    if (s.pwdCheck) {
        const QString pwd = s.pwd.trimmed();
        if (pwd.isEmpty())
            return settingStateRefusal("未填写选片密码", false, S::Rights);
        // Counted after trimming, as the password is sent trimmed: " 123 " has three characters
        // and is refused.
        if (pwd.size() < 4)
            return settingStateRefusal("密码不能少于4个字符", false, S::Rights);
    }
    if (s.limitCheck) {
        const QString limit = s.limit.trimmed();
        if (limit.isEmpty())
            return settingStateRefusal("未填写选片人数限制", false, S::Rights);
        // recordBody converts the limit the same way and gives no body when that fails, so it is
        // caught here with a message.
        if (!DecimalText::toInteger(limit))
            return settingStateRefusal("选片人数限制过大", false, S::Rights);
    }
    if (s.musicCheck && !s.selectedMusic)
        return settingStateRefusal("背景音乐已开启，但未选择任何歌曲", false, S::Music);
    // This leaves out the final price too, since checkDelivery is where it is checked.
    if (!withDelivery)
        return std::nullopt;
    return checkDelivery(false);
}

std::optional<Json> SettingStateController::recordBody(qint64 id) const
{
    const SettingState &s = _state;
    // Switches travel as the numbers 1 and 0, not as JSON booleans.
    auto flag = [](bool on) { return on ? 1 : 0; };
    Json body = Json::object();
    body["id"] = id;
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
    // The switches above are sent in any case; the values that belong to them are added here and
    // below only while they are on.
    writeSharedBody(body);
    if (s.pwdCheck)
        body["pwd"] = s.pwd.trimmed().toStdString();
    if (s.limitCheck) {
        const std::optional<qint64> limit = DecimalText::toInteger(s.limit.trimmed());
        // No body at all is returned, so a limit that cannot be converted never leaves a request
        // with the switch on and the value missing.
        if (!limit)
            return std::nullopt;
        body["limit"] = *limit;
    }
    if (s.timeLimitCheck) {
        const QDateTime deadline = settingStateDeadline(s);
        if (!deadline.isValid())
            return std::nullopt;
        body["timeLimit"] = deadline.toMSecsSinceEpoch();
    }
    body["apiVersion"] = 1;
    return body;
}

Json SettingStateController::tagsJson() const
{
    // Starts as an array, so an empty tag list is sent as [] and not as null.
    Json tags = Json::array();
    for (const ProjectSettingTag &tag : _state.tagsNew)
        tags.push_back(tag.toJson());
    return tags;
}

void SettingStateController::writeSharedBody(Json &body) const
{
    const SettingState &s = _state;
    if (s.addSettingOpen) {
        // Type 3 goes with the combined text of single price and packs; both are always written
        // together.
        body["addServiceType"] = 3;
        body["addServicePrice"] = SettingText::writeAddServicePrice(s.extraPhotoPrice, s.packs).toStdString();
    }
    if (s.watermarkCheck) {
        body["watermarkType"] = s.watermarkType;
        body["watermarkOpacity"] = s.watermarkOpacity;
        // Left out when nothing was uploaded in this state, while type and opacity are still sent.
        if (s.watermark)
            body["watermark"] = s.watermark->toStdString();
    }
    if (s.musicCheck && s.selectedMusic)
        body["music"] = s.selectedMusic->url.toStdString();
    if (s.downEnable) {
        body["negativePwd"] = s.negativePwd.trimmed().toStdString();
        // The way and the range decide which prices go along. Way 1 sends the link and the
        // whole-set price, way 2 with range 3 sends the free count and the price per photo, and
        // way 2 otherwise sends just the whole-set price.
        if (s.negativeDnWay == 1) {
            body["negativeDnUrl"] = s.negativeDnUrl.trimmed().toStdString();
            body["negativePrice"] = SettingText::cents(s.negativePrice);
        } else if (s.negativeDnWay == 2 && s.negativeDnLimit == 3) {
            body["negativeDnCount"] = s.negativeDnCount.trimmed().toStdString();
            body["negativeDnPhotoPrice"] = SettingText::cents(s.negativeDnPhotoPrice);
        } else if (s.negativeDnWay == 2) {
            body["negativePrice"] = SettingText::cents(s.negativePrice);
        }
    }
    // Sent whether or not negatives may be downloaded; an empty box goes out as 0.
    body["finalPrice"] = SettingText::cents(s.finalPrice);
}

std::optional<SettingCheck> SettingStateController::checkDelivery(bool onDialog) const
{
    const SettingState &s = _state;
    // "Below 0.1" is below 10 cents; a box that is no number counts as 0.
    auto belowTen = [](const QString &text) { return SettingText::cents(text) < 10; };
    // Zero passes as free of charge: "" and "0" are accepted, "0.05" gives 5 cents and is refused,
    // "0.1" gives 10 and passes.
    auto chargedBelowTen = [](const QString &text) {
        const qint64 cents = SettingText::cents(text);
        return cents > 0 && cents < 10;
    };
    // Comes before the downEnable test because the final price is sent even with downloads off.
    if (chargedBelowTen(s.finalPrice))
        return settingStateDelivery("精修片付费金额不能小于0.1元", false, onDialog);
    if (!s.downEnable)
        return std::nullopt;
    if (s.negativeDnWay == 1) {
        // A share link is required for way 1, but its extraction code may stay empty; for way 2
        // the password is required.
        if (s.negativeDnUrl.trimmed().isEmpty())
            return settingStateDelivery("未识别到有效的网盘链接", true, onDialog);
        if (chargedBelowTen(s.negativePrice))
            return settingStateDelivery("打包价不能小于0.1元", false, onDialog);
        return std::nullopt;
    }
    if (s.negativeDnWay != 2)
        return std::nullopt;
    if (s.negativePwd.trimmed().isEmpty())
        return settingStateDelivery("未填写电脑端下载密码", false, onDialog);
    if (s.negativeDnLimit == 3) {
        if (s.negativeDnCount.trimmed().isEmpty())
            return settingStateDelivery("未填写免费张数", false, onDialog);
        if (s.negativeDnPhotoPrice.trimmed().isEmpty())
            return settingStateDelivery("未填写照片单价", false, onDialog);
        // Unlike the whole-set price, the price per photo may not be 0, so the stricter test is
        // used.
        if (belowTen(s.negativeDnPhotoPrice))
            return settingStateDelivery("照片单价不能小于0.1元", false, onDialog);
        return std::nullopt;
    }
    if (chargedBelowTen(s.negativePrice))
        return settingStateDelivery("打包价不能小于0.1元", false, onDialog);
    return std::nullopt;
}

bool SettingStateController::hasPermission(PermissionKey key) const
{
    // A test function that is set replaces the main controller's answer entirely. With neither of
    // them, the permission is denied.
    if (_permissionTest)
        return _permissionTest(key);
    const MainController *main = MainController::find();
    return main && main->hasPermission(key);
}

void SettingStateController::setSettingTab(int tab)
{
    // A tab out of range or already shown is ignored without a signal, so callers that need a
    // refresh must emit it themselves.
    if (tab < 0 || tab >= tabCount() || tab == _settingTab)
        return;
    _settingTab = tab;
    emit stateChanged();
}

std::optional<int> SettingStateController::tabOf(SettingSection section) const
{
    // The enum follows the standard tab order, so its value is the tab. A fast project lacks
    // Download, and the sections after it move up by one: Basic stays 0, Remark goes from 2 to 1,
    // Rights from 3 to 2 and Music from 4 to 3.
    const int standard = int(section);
    if (!isFast())
        return standard;
    if (section == SettingSection::Download)
        return std::nullopt;
    return section == SettingSection::Basic ? 0 : standard - 1;
}

} // namespace vantrel
