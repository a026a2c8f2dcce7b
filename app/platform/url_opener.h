#pragma once

#include <QUrl>

namespace vantrel {

// Opens web addresses in the default browser. Only http and https addresses
// with a host are opened; anything else is refused with a debug line.
class UrlOpener
{
public:
    virtual ~UrlOpener();
    bool openUrl(const QUrl &url);
    static bool isOpenable(const QUrl &url);

protected:
    // Called with addresses that passed the check.
    virtual bool launch(const QUrl &url) = 0;
};

} // namespace vantrel
