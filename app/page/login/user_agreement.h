#pragma once

#include <QUrl>

namespace vantrel {

// The user agreement web page that the login page links to: a setting with
// a built-in default, opened in the default browser (http and https only).
class UserAgreement
{
public:
    static QUrl address();
    // Refuses (false, keeping the current one) an address that is not
    // http or https with a host.
    static bool setAddress(const QUrl &url);

    // Opens the page; false when there is no browser service or it refused.
    static bool open();
};

} // namespace vantrel
