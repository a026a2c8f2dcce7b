#include "controller/setting/setting_state_controller.h"

#include "constants/my_strings.h"
#include "controller/main/main_controller.h"
#include "platform/platform_services.h"
#include "platform/url_opener.h"
#include "qiniu/storage/qn_storage.h"
#include "service/back_music_service.h"
#include "service/qiniu_service.h"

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
    if (change)
        change(_state);
    // A tag's count is a number of photos to tag: none below 1.
    for (ProjectSettingTag &tag : _state.tagsNew)
        if (tag.count && *tag.count < 1)
            tag.count.reset();
    markChanged();
    emit stateChanged();
}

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
    const quint64 generation = ++_musicGeneration;
    BackMusicService().getList(this, [this, generation, done](QList<BackMusic> list, const CallStatus &) {
        if (generation == _musicGeneration) {
            _state.musicList = std::move(list);
            const QString saved = savedMusicUrl();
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
        if (done)
            done();
    });
}

void SettingStateController::musicOnTap(const BackMusic &music) const
{
    const QUrl url(music.url);
    PlatformServices *services = PlatformServices::shared();
    if (UrlOpener::isOpenable(url) && services && services->urlOpener())
        services->urlOpener()->openUrl(url);
}

QString SettingStateController::genDnPwd()
{
    QString password;
    for (int i = 0; i < 4; ++i)
        password += QChar(u'0' + int(QRandomGenerator::system()->bounded(10)));
    return password;
}

QString SettingStateController::imageAddress(const QString &keyOrUrl)
{
    if (keyOrUrl.startsWith(QLatin1String("http://")) || keyOrUrl.startsWith(QLatin1String("https://")))
        return keyOrUrl;
    return MyStrings::cdnAddress(QString::fromLatin1(QUrl::toPercentEncoding(keyOrUrl, "/")));
}

QString SettingStateController::watermarkKey(const QString &file, qint64 number, qint64 ms, int width, int height)
{
    QString suffix;
    for (const QChar c : QFileInfo(file).suffix())
        if (c.unicode() < 128 && c.isLetterOrNumber())
            suffix += c;
    return QStringLiteral("image/watermark/%1-%2-%3x%4-.%5").arg(number).arg(ms).arg(width).arg(height).arg(suffix);
}

void SettingStateController::putWatermark(const QString &file, qint64 number,
                                          std::function<void(std::optional<QString>)> done)
{
    // Only the header is read: the size is all the key needs.
    QImageReader reader(file);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        done(std::nullopt);
        return;
    }
    const QString key = watermarkKey(file, number, Clock::now().toMSecsSinceEpoch(), size.width(), size.height());
    QiniuService().getUploadKey(this, [this, file, key, done](QString token, const CallStatus &) {
        auto *storage = new QnStorage(this);
        if (_storageSetup)
            _storageSetup(*storage);
        PutOptions options;
        options.key = key;
        options.forceSingleRequest = true;
        options.partSize = 4;
        options.maxConcurrentParts = 5;
        options.controller = std::make_shared<QnPutController>();
        storage->putFile(file, token, options, this, [storage, done](const Outcome<PutResponse> &outcome) {
            storage->deleteLater();
            if (outcome.ok() && outcome.value().key && !outcome.value().key->isEmpty())
                done(*outcome.value().key);
            else
                done(std::nullopt);
        });
    });
}

bool SettingStateController::hasPermission(PermissionKey key) const
{
    if (_permissionTest)
        return _permissionTest(key);
    const MainController *main = MainController::find();
    return main && main->hasPermission(key);
}

void SettingStateController::setSettingTab(int tab)
{
    if (tab < 0 || tab >= tabCount() || tab == _settingTab)
        return;
    _settingTab = tab;
    emit stateChanged();
}

std::optional<int> SettingStateController::tabOf(SettingSection section) const
{
    const int standard = int(section);
    if (!isFast())
        return standard;
    if (section == SettingSection::Download)
        return std::nullopt;
    return section == SettingSection::Basic ? 0 : standard - 1;
}

} // namespace vantrel
