/*
 * Holds one agreement address for the whole process behind current(), which address() and open()
 * read and setAddress() replaces.
 */
#include "page/login/user_agreement.h"

#include "platform/platform_services.h"
#include "platform/url_opener.h"

namespace vantrel {

namespace {

const QUrl kDefaultAddress(QStringLiteral("https://www.vantrel.com/agreement.html"));

QUrl &current()
{
    static QUrl address = kDefaultAddress;
    return address;
}

} // namespace

QUrl UserAgreement::address()
{
    return current();
}

bool UserAgreement::setAddress(const QUrl &url)
{
    if (!UrlOpener::isOpenable(url))
        return false;
    current() = url;
    return true;
}

bool UserAgreement::open()
{
    UrlOpener *opener = platform::urlOpener();
    // Without an opener the result is false and nothing is called.
    return opener && opener->openUrl(current());
}

} // namespace vantrel
