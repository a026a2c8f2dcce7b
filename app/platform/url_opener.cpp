/*
 * Puts a fixed check in front of a launch that derived classes supply: openUrl() asks isOpenable()
 * first and calls launch() only when it agrees.
 */
#include "platform/url_opener.h"

#include <QDebug>

namespace vantrel {

UrlOpener::~UrlOpener() = default;

bool UrlOpener::isOpenable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool UrlOpener::openUrl(const QUrl &url)
{
    if (!isOpenable(url)) {
        // Only the scheme: the rest of the address may carry anything.
        qDebug().noquote() << "open address: refused an address with the scheme"
                           << (url.scheme().isEmpty() ? QStringLiteral("(none)") : url.scheme());
        return false;
    }
    return launch(url);
}

} // namespace vantrel
