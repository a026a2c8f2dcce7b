/*
 * Opens a local file by handing its path to QDesktopServices as a file URL.
 */
#include "platform/qt_file_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace vantrel {

bool QtFileOpener::launch(const QString &absolutePath)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(absolutePath));
}

} // namespace vantrel
