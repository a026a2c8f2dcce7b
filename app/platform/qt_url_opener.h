/*
 * Declares the UrlOpener whose launch step uses Qt's desktop services.
 */
#pragma once

#include "platform/url_opener.h"

namespace vantrel {

class QtUrlOpener : public UrlOpener
{
protected:
    bool launch(const QUrl &url) override;
};

} // namespace vantrel
