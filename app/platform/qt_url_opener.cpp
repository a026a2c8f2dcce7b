/*
 * Opens a URL by handing it to QDesktopServices.
 */
#include "platform/qt_url_opener.h"

#include <QDesktopServices>

namespace vantrel {

bool QtUrlOpener::launch(const QUrl &url) { return QDesktopServices::openUrl(url); }

} // namespace vantrel
