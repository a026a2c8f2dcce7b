/*
 * Fills one shared set of addresses with built-in defaults and passes an address to the platform's
 * URL opener on request.
 */
#include "constants/home_links.h"

#include "platform/platform_services.h"
#include "platform/url_opener.h"

namespace vantrel {

HomeLinks::HomeLinks()
{
    resetToDefaults();
}

HomeLinks &HomeLinks::shared()
{
    static HomeLinks links;
    return links;
}

// Overwrites all nine addresses, so values given through the setters are lost.
void HomeLinks::resetToDefaults()
{
    _productSite = QStringLiteral("https://www.vantrel.com");
    _helpCentre = QStringLiteral("https://help.vantrel.com");
    _customerService = QStringLiteral("https://www.vantrel.com/service");
    _functionManual = QStringLiteral("https://help.vantrel.com/manual");
    _packExamples = QStringLiteral("https://help.vantrel.com/pack-examples");
    _merchantPlatform = QStringLiteral("https://pay.weixin.qq.com");
    _signQrImagePrefix = QStringLiteral("https://pay.weixin.qq.com/public/qrcode");
    _bankBranchLookup = QStringLiteral("https://www.lianhanghao.com");
    _photoSortingHelp = QStringLiteral("https://help.vantrel.com/manual/photo-sorting");
}

void HomeLinks::open(const QString &url)
{
    // Without an opener the call does nothing.
    if (UrlOpener *opener = platform::urlOpener())
        opener->openUrl(QUrl(url));
}

void HomeLinks::openHttps(const QString &url)
{
    // QUrl gives the scheme in lower case, so "HTTPS" passes too; an address without a scheme is
    // dropped.
    if (QUrl(url).scheme() == QLatin1String("https"))
        open(url);
}

} // namespace vantrel
