/*
 * Answers questions about the app's version and opens the download page, keeping no state of its
 * own. A missing store or home controller is a normal case, giving an empty name or no update.
 */
#include "page/setting/version_check.h"

#include "controller/home/home_controller.h"
#include "platform/key_value_store.h"
#include "platform/platform_services.h"
#include "platform/url_opener.h"
#include "widget/view_util.h"

#include <QUrl>

namespace vantrel {

QString VersionCheck::runningName(const KeyValueStore *store)
{
    return store ? store->stringValue(StoredKeys::versionName) : QString();
}

bool VersionCheck::hasUpdate()
{
    const HomeController *home = HomeController::find();
    return home && home->hasNewerVersion();
}

bool VersionCheck::openDownload(const QString &address)
{
    const QUrl url(address.trimmed());
    UrlOpener *opener = platform::urlOpener();
    // The order matters: the address is judged before the opener is used, and a missing opener
    // ends in the same message as a failed opening.
    if (!UrlOpener::isOpenable(url) || !opener || !opener->openUrl(url)) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("无法打开下载地址"),
                              QStringLiteral("请前往官网下载最新版本"), InfoBarSeverity::error);
        return false;
    }
    return true;
}

} // namespace vantrel
