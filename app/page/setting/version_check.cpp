#include "page/setting/version_check.h"

#include "controller/home/home_controller.h"
#include "model/json_reader.h"
#include "platform/key_value_store.h"
#include "platform/platform_services.h"
#include "platform/url_opener.h"
#include "widget/view_util.h"

#include <QUrl>

namespace vantrel {

std::optional<qint64> VersionCheck::runningBuild(const KeyValueStore *store)
{
    if (!store)
        return std::nullopt;
    const nlohmann::ordered_json value = store->value(StoredKeys::version);
    if (value.is_number())
        return JsonReader::wholeNumber(value);
    if (!value.is_string())
        return std::nullopt;
    bool ok = false;
    const qint64 build = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(build) : std::nullopt;
}

QString VersionCheck::runningName(const KeyValueStore *store)
{
    return store ? store->stringValue(StoredKeys::versionName) : QString();
}

bool VersionCheck::isNewer(std::optional<qint64> running, const std::optional<Version> &latest)
{
    return latest && running && *running < latest->version;
}

bool VersionCheck::hasUpdate()
{
    const HomeController *home = HomeController::find();
    return home && isNewer(runningBuild(KeyValueStore::shared()), home->version());
}

bool VersionCheck::openDownload(const QString &address)
{
    const QUrl url(address.trimmed());
    UrlOpener *opener = platform::urlOpener();
    if (!UrlOpener::isOpenable(url) || !opener || !opener->openUrl(url)) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("无法打开下载地址"),
                              QStringLiteral("请前往官网下载最新版本"), InfoBarSeverity::error);
        return false;
    }
    return true;
}

} // namespace vantrel
